// One Hexburrow preview run at the largest dialog values: 40 polygons of 40
// groups, six slots of 30 points (7,200 vertices each), every post-processing
// step on. Each iteration is one press of Randomise: undo of the previous
// preview, then the whole effect.
#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <vector>

#include "host/core/core.h"
#include "host/host.h"

namespace {

using amb::host::DialogModel;

class StepDriver : public amb::host::DialogDriver {
public:
    std::vector<std::function<void(DialogModel&)>> steps;
    size_t next = 0;
    void run(DialogModel& d) override {
        if (next < steps.size()) steps[next++](d);
        if (d.isOpen()) d.press(2);
    }
};

void BM_HexburrowPreviewLargest(benchmark::State& state) {
    amb::host::Host host;
    const auto report = host.loadModule(std::string(AMB_PLUGIN_DIR) + "/amb_hexburrow.so");
    if (!report.loaded) {
        state.SkipWithError(report.reason.c_str());
        return;
    }
    auto* filter = host.findFilter("Hexburrow...");
    host.core().document().setPageSize(612, 792);
    host.core().document().addLayer("Layer 1");
    host.core().setSeed(1);

    StepDriver driver;
    driver.steps.push_back([&](DialogModel& d) {
        d.setValue(3, "0");  // set everything up without previews
        d.setValue(4, "40");
        for (int slot = 0; slot < 6; ++slot) {
            d.setValue(8, std::to_string(slot));
            d.setValue(9, "30");
            d.setValue(11, std::to_string(slot * 10 - 30));
        }
        d.setValue(16, "1");
        d.setValue(17, "1");
        d.press(19);
        d.setValue(3, "1");
        for (auto _ : state) d.press(18);
    });
    driver.steps.push_back([](DialogModel& d) {
        d.setValue(40, "200");
        d.setValue(42, "50");
        d.setValue(44, "10");
        d.setValue(47, "30");
        d.setValue(55, "20");
        d.setValue(49, "2");
        d.setValue(59, "40");
        d.press(1);
    });
    host.setDriver(&driver);
    host.runFilter(*filter);
    state.counters["vertices"] = 40.0 * 40 * 180;
}
BENCHMARK(BM_HexburrowPreviewLargest)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
