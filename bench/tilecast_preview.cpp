// One preview run of the copy filters on large selections, as the dialog runs
// it on every change: Tilecast, 70 x 70 copies of 10 paths of 100 points, and
// Strewfield, 300 copies of 100 paths of 100 points. Each iteration presses
// Randomise, which takes back the previous preview and makes the copies again.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "host/adm/adm.h"
#include "host/core/core.h"
#include "host/core/document.h"
#include "host/host.h"

namespace {

using namespace amb;

void addPaths(host::Document& doc, host::Layer* layer, int paths, int points) {
    for (int i = 0; i < paths; ++i) {
        host::Art* a = doc.addArt(layer, kPathArt);
        std::vector<PathSegment> segs;
        for (int k = 0; k < points; ++k) {
            const float t = static_cast<float>(k) * 6.2831855f / static_cast<float>(points);
            const RealPoint p{20.0f * static_cast<float>(i) + 8.0f * std::cos(t), 8.0f * std::sin(t)};
            segs.push_back(PathSegment{p, p, p, 1});
        }
        doc.setSegments(a, segs);
        doc.setClosed(a, true);
        doc.setSelected(a, true);
    }
}

struct PreviewDriver : host::DialogDriver {
    benchmark::State* state = nullptr;
    std::vector<std::pair<int32_t, std::string>> setup;
    int32_t randomise = 0;
    void run(host::DialogModel& dialog) override {
        for (const auto& [id, value] : setup) dialog.setValue(id, value);
        for (auto _ : *state) dialog.press(randomise);
        dialog.press(2);
    }
};

void runPreviews(benchmark::State& state, const char* filter, int paths, PreviewDriver driver, int64_t copies) {
    host::Host h;
    h.loadPluginFolder(AMB_PLUGIN_DIR);
    host::FilterEntry* entry = h.findFilter(filter);
    if (!entry) {
        state.SkipWithError("module not built");
        return;
    }
    h.core().setSeed(1);
    host::Document& doc = h.core().document();
    doc.setPageSize(2000.0f, 2000.0f);
    addPaths(doc, doc.layerCount() ? doc.layers().front() : doc.addLayer("Layer 1"), paths, 100);
    driver.state = &state;
    h.setDriver(&driver);
    h.runFilter(*entry);
    h.setDriver(nullptr);
    state.counters["copies"] = static_cast<double>(copies);
}

void BM_TilecastPreview70x70(benchmark::State& state) {
    PreviewDriver d;
    d.setup = {{8, "70"}, {13, "70"}};
    d.randomise = 25;
    runPreviews(state, "tilecast", 10, d, 70 * 70 * 10);
}
BENCHMARK(BM_TilecastPreview70x70)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StrewfieldPreview300(benchmark::State& state) {
    PreviewDriver d;
    d.setup = {{4, "300"}};
    d.randomise = 28;
    runPreviews(state, "strewfield", 100, d, 300 * 100);
}
BENCHMARK(BM_StrewfieldPreview300)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
