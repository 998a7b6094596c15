// One Kinkwell preview run (the undo of the previous run, then the effect) on
// 1,000 selected paths of 1,000 points each, through the real host and module:
// each iteration is one value change in the open parameters dialog.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "host/adm/adm.h"
#include "host/core/core.h"
#include "host/host.h"

namespace {

using namespace amb;

class PreviewDriver : public host::DialogDriver {
public:
    explicit PreviewDriver(benchmark::State& state) : state_(state) {}
    void run(host::DialogModel& dialog) override {
        if (dialog.resourceId() != 16100) {
            dialog.press(1);
            return;
        }
        bool half = true;
        for (auto _ : state_) {
            dialog.setValue(8, half ? "50" : "25");
            half = !half;
        }
        dialog.press(2);
    }

private:
    benchmark::State& state_;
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
    for (int i = 0; i < paths; ++i) {
        std::vector<PathSegment> segments(static_cast<size_t>(points));
        for (int j = 0; j < points; ++j) {
            const float x = static_cast<float>(j);
            const float y = static_cast<float>(i);
            segments[static_cast<size_t>(j)] = PathSegment{{x, y}, {x - 0.3f, y + 0.2f}, {x + 0.3f, y - 0.2f}, 0};
        }
        host::Art* art = doc.addArt(layer, kPathArt);
        doc.setSegments(art, std::move(segments));
        doc.setSelected(art, true);
    }
    PreviewDriver driver(state);
    h.setDriver(&driver);
    h.runFilter(*filter);
    state.SetItemsProcessed(state.iterations() * paths * points);
}

BENCHMARK(BM_KinkwellPreview)->Args({1000, 1000})->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
