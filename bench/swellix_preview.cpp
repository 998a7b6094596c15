// One Swellix preview run (take back the last preview, bloat again) on 100
// selected paths of 1,000 points each with 20 repeats, as the dialog runs it
// on every change; beside it, the same bloat as a plain loop over the same
// points.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "bench/preview_pair.h"
#include "host/core/core.h"
#include "host/host.h"

namespace {

using namespace amb;
using namespace amb::host;

using Path = std::vector<PathSegment>;

// The measured settings as a loop: the default bloat from each path's centre
// (B 100, A 0.3, 21 passes scaled by 0.99 each), then a random displacement
// of up to 1 point.
void bloat(const std::vector<Path>& from, std::vector<Path>& to, amb::bench::PlainRandom& rnd) {
    const float A = 0.3f, B = 100.0f, Q = 0.99f, R = 1.0f;
    for (size_t k = 0; k < from.size(); ++k) {
        Path& segs = to[k];
        segs = from[k];
        RealRect b{segs[0].p.h, segs[0].p.v, segs[0].p.h, segs[0].p.v};
        for (const PathSegment& s : segs)
            for (const RealPoint& q : {s.p, s.in, s.out}) {
                b.left = std::min(b.left, q.h);
                b.right = std::max(b.right, q.h);
                b.bottom = std::min(b.bottom, q.v);
                b.top = std::max(b.top, q.v);
            }
        const RealPoint c{b.left + (b.right - b.left) / 2, b.bottom + (b.top - b.bottom) / 2};
        auto scale = [&](RealPoint& q, float S) {
            float d = std::sqrt((q.h - c.h) * (q.h - c.h) + (q.v - c.v) * (q.v - c.v));
            if (d == 0.0f) d = 0.0001f;
            const float f = ((B - d) * A * S + d) / d;
            const float h = c.h + (q.h - c.h) * f, v = c.v + (q.v - c.v) * f;
            if (std::isfinite(h) && std::isfinite(v)) q = {h, v};
        };
        float S = 1.0f;
        for (int pass = 0; pass <= 20; ++pass) {
            S = S * Q;
            for (PathSegment& s : segs) {
                scale(s.p, S);
                scale(s.in, S);
                scale(s.out, S);
            }
        }
        for (PathSegment& s : segs) {
            const float dx = rnd() * R, dy = rnd() * R;
            s.p = {s.p.h + dx, s.p.v + dy};
            s.in = {s.in.h + dx, s.in.v + dy};
            s.out = {s.out.h + dx, s.out.v + dy};
        }
    }
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
}

// Presses Randomise inside the open dialog once per iteration: each press is
// one full preview run of the record's settings.
class PressingDriver : public DialogDriver {
public:
    PressingDriver(benchmark::State& state, const std::vector<Path>& paths)
        : pair_(state), paths_(paths), plain_(paths.size()) {}
    void run(DialogModel& dialog) override {
        if (dialog.resourceId() != 16100) {
            dialog.press(1);
            return;
        }
        pair_.iterate([&] { dialog.press(22); }, [&] { bloat(paths_, plain_, rnd_); });
        dialog.press(2);
        pair_.report();
    }

private:
    amb::bench::PreviewPair pair_;
    const std::vector<Path>& paths_;
    std::vector<Path> plain_;
    amb::bench::PlainRandom rnd_;
};

void BM_SwellixPreview(benchmark::State& state) {
    Host host;
    host.loadPluginFolder(AMB_PLUGIN_DIR);
    FilterEntry* filter = host.findFilter("swellix");
    if (!filter) {
        state.SkipWithError("amb_swellix did not load");
        return;
    }
    Document& doc = host.core().document();
    doc.setPageSize(2000, 2000);
    Layer* layer = doc.addLayer("Layer 1");
    std::vector<Path> paths;
    for (int p = 0; p < 100; ++p) {
        std::vector<PathSegment> segments;
        segments.reserve(1000);
        const float cx = 200.0f + float(p % 10) * 160.0f;
        const float cy = 200.0f + float(p / 10) * 160.0f;
        for (int i = 0; i < 1000; ++i) {
            const float a = float(i) * 0.0062832f;
            const RealPoint anchor{cx + 60.0f * std::cos(a), cy + 60.0f * std::sin(a)};
            segments.push_back({anchor, {anchor.h - 1, anchor.v}, {anchor.h + 1, anchor.v}, 0});
        }
        paths.push_back(segments);
        Art* art = doc.addArt(layer, kPathArt);
        doc.setSegments(art, std::move(segments));
        doc.setSelected(art, true);
    }

    // First use: the settings of the measured run (Preview off so the setup
    // itself stays cheap), kept in the record with OK.
    ScriptDriver setup(ScriptDriver::parse("3=0;17=20;19=99;11=1"));
    host.setDriver(&setup);
    if (host.runFilter(*filter) != 0) {
        state.SkipWithError("setup run failed");
        return;
    }
    // Preview on again for the measured dialog.
    static_cast<int32_t*>(*filter->record)[0] = 1;

    PressingDriver pressing(state, paths);
    host.setDriver(&pressing);
    host.runFilter(*filter);
    host.setDriver(nullptr);
    state.counters["points"] = 100.0 * 1000.0;
}

BENCHMARK(BM_SwellixPreview)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
