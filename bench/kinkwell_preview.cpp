// One Kinkwell preview run (the undo of the previous run, then the effect) on
// 1,000 selected paths of 1,000 points each, through the real host and module:
// each iteration is one value change in the open parameters dialog. Beside it,
// the same scaling as a plain loop over the same points.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/preview_pair.h"
#include "host/adm/adm.h"
#include "host/core/core.h"
#include "host/host.h"

namespace {

using namespace amb;

// The default record's factors with the horizontal reach of the in handle at
// `inH`: each handle coordinate relative to its anchor, scaled, absolute again.
void scaleHandles(const std::vector<PathSegment>& from, std::vector<PathSegment>& to, float inH) {
    const float f[4] = {inH, 0.0f, 0.0f, 0.0f};
    for (size_t j = 0; j < from.size(); ++j) {
        PathSegment s = from[j];
        s.in.h = (s.in.h - s.p.h) * f[0] + s.p.h;
        s.in.v = (s.in.v - s.p.v) * f[1] + s.p.v;
        s.out.h = (s.out.h - s.p.h) * f[2] + s.p.h;
        s.out.v = (s.out.v - s.p.v) * f[3] + s.p.v;
        to[j] = s;
    }
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
}

class PreviewDriver : public host::DialogDriver {
public:
    PreviewDriver(benchmark::State& state, const std::vector<PathSegment>& points)
        : pair_(state), points_(points), plain_(points.size()) {}
    void run(host::DialogModel& dialog) override {
        if (dialog.resourceId() != 16100) {
            dialog.press(1);
            return;
        }
        bool half = true;
        pair_.iterate([&] { dialog.setValue(8, half ? "50" : "25"); },
                      [&] {
                          scaleHandles(points_, plain_, half ? 0.5f : 0.25f);
                          half = !half;
                      });
        dialog.press(2);
        pair_.report();
    }

private:
    amb::bench::PreviewPair pair_;
    const std::vector<PathSegment>& points_;
    std::vector<PathSegment> plain_;
};

void BM_KinkwellPreview(benchmark::State& state) {
    const int paths = static_cast<int>(state.range(0));
    const int points = static_cast<int>(state.range(1));
    host::Host h;
    h.loadModule(std::string(AMB_PLUGIN_DIR) + "/amb_kinkwell.so");
    host::FilterEntry* filter = h.findFilter("kinkwell");
    if (!filter) {
        state.SkipWithError("amb_kinkwell did not load");
        return;
    }
    host::Document& doc = h.core().document();
    host::Layer* layer = doc.addLayer("Layer 1");
    std::vector<PathSegment> all;
    all.reserve(static_cast<size_t>(paths) * static_cast<size_t>(points));
    for (int i = 0; i < paths; ++i) {
        std::vector<PathSegment> segments(static_cast<size_t>(points));
        for (int j = 0; j < points; ++j) {
            const float x = static_cast<float>(j);
            const float y = static_cast<float>(i);
            segments[static_cast<size_t>(j)] = PathSegment{{x, y}, {x - 0.3f, y + 0.2f}, {x + 0.3f, y - 0.2f}, 0};
        }
        all.insert(all.end(), segments.begin(), segments.end());
        host::Art* art = doc.addArt(layer, kPathArt);
        doc.setSegments(art, std::move(segments));
        doc.setSelected(art, true);
    }
    PreviewDriver driver(state, all);
    h.setDriver(&driver);
    h.runFilter(*filter);
    state.SetItemsProcessed(state.iterations() * paths * points);
}

BENCHMARK(BM_KinkwellPreview)->Args({1000, 1000})->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
