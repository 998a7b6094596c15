// One Swellix preview run (take back the last preview, bloat again) on 100
// selected paths of 1,000 points each with 20 repeats, as the dialog runs it
// on every change.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "host/core/core.h"
#include "host/host.h"

namespace {

using namespace amb;
using namespace amb::host;

// Presses Randomise inside the open dialog once per iteration: each press is
// one full preview run of the record's settings.
class PressingDriver : public DialogDriver {
public:
    explicit PressingDriver(benchmark::State& state) : state_(state) {}
    void run(DialogModel& dialog) override {
        if (dialog.resourceId() != 16100) {
            dialog.press(1);
            return;
        }
        for (auto _ : state_) dialog.press(22);
        dialog.press(2);
    }

private:
    benchmark::State& state_;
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

    PressingDriver pressing(state);
    host.setDriver(&pressing);
    host.runFilter(*filter);
    host.setDriver(nullptr);
    state.counters["points"] = 100.0 * 1000.0;
}

BENCHMARK(BM_SwellixPreview)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
