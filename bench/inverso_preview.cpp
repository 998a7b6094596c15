// One Inverso preview run over 100,000 selected paths: undo of the previous
// preview, then every path's fill and stroke negated and tagged.
#include <benchmark/benchmark.h>

#include <string>

#include "host/core/core.h"
#include "host/host.h"

namespace {

using amb::host::DialogModel;

class LoopDriver : public amb::host::DialogDriver {
public:
    benchmark::State* state = nullptr;
    void run(DialogModel& d) override {
        int i = 0;
        for (auto _ : *state) d.setValue(7, (i++ % 2) ? "50" : "60");
        d.press(2);
    }
};

void BM_InversoPreview100k(benchmark::State& state) {
    amb::host::Host host;
    const auto report = host.loadModule(std::string(AMB_PLUGIN_DIR) + "/amb_inverso.so");
    if (!report.loaded) {
        state.SkipWithError(report.reason.c_str());
        return;
    }
    auto* filter = host.findFilter("Inverso...");
    auto& doc = host.core().document();
    doc.setPageSize(612, 792);
    auto* layer = doc.addLayer("Layer 1");
    for (int i = 0; i < 100000; ++i) {
        auto* art = doc.addArt(layer, amb::kPathArt);
        const float x = static_cast<float>(i % 500);
        const float y = static_cast<float>(i / 500);
        doc.setSegments(art, {amb::PathSegment{{x, y}, {x, y}, {x, y}, 1},
                              amb::PathSegment{{x + 1, y}, {x + 1, y}, {x + 1, y}, 1},
                              amb::PathSegment{{x + 1, y + 1}, {x + 1, y + 1}, {x + 1, y + 1}, 1}});
        amb::PathStyle s{};
        s.fillPaint = 1;
        s.fill.color.kind = i % 3 == 0 ? amb::kFourColor : (i % 3 == 1 ? amb::kThreeColor : amb::kGrayColor);
        s.fill.color.c[0] = 0.25f;
        s.strokePaint = 1;
        s.stroke.color.kind = amb::kFourColor;
        s.stroke.width = 1;
        doc.setStyle(art, s);
        doc.setSelected(art, true);
    }
    LoopDriver driver;
    driver.state = &state;
    host.setDriver(&driver);
    host.runFilter(*filter);
    state.counters["paths"] = 100000;
}
BENCHMARK(BM_InversoPreview100k)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
