// One Inverso preview run over 100,000 selected paths: undo of the previous
// preview, then every path's fill and stroke negated and tagged. Beside it, the
// same negation as a plain loop over the same colours.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/preview_pair.h"
#include "host/core/core.h"
#include "host/host.h"

namespace {

using amb::host::DialogModel;

// The two colours of one path, kept outside the document as input for the plain loop.
struct Paints {
    amb::Color fill, stroke;
};

// Every component negated against its channel's level; the first level of
// the fill's CMYK channel is the one the dialog changes.
void negate(const std::vector<Paints>& from, std::vector<Paints>& to, float firstLevel) {
    // Component 0 of fill and stroke alike is taken from firstLevel, the others from 1. At 0.6, a
    // value of 0.25 becomes 0.35.
    const float f[4] = {firstLevel, 1.0f, 1.0f, 1.0f};
    auto side = [&](amb::Color& c) {
        // The number of components follows from the colour's kind; a kind not listed here gets 0
        // and stays unchanged.
        const int n = c.kind == amb::kFourColor ? 4 : c.kind == amb::kThreeColor ? 3 : c.kind == amb::kGrayColor ? 1 : 0;
        for (int i = 0; i < n; ++i) c.c[i] = f[i] - c.c[i];
    };
    for (size_t i = 0; i < from.size(); ++i) {
        // Negates a copy, so each run starts from the same colours and results don't build up.
        Paints p = from[i];
        side(p.fill);
        side(p.stroke);
        to[i] = p;
    }
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
}

// Runs the whole benchmark from inside the open dialog. Both pointers are borrowed and must be set
// before the filter runs.
class LoopDriver : public amb::host::DialogDriver {
public:
    benchmark::State* state = nullptr;
    const std::vector<Paints>* paints = nullptr;
    void run(DialogModel& d) override {
        amb::bench::PreviewPair pair(*state);
        std::vector<Paints> plain(paints->size());
        int i = 0;
        // Levels alternate between 60 and 50, so every iteration enters a value that differs from
        // the last. Only the loop advances i, after reading it, so both halves see the same level:
        // 60 goes with 0.6, then 50 with 0.5.
        pair.iterate([&] { d.setValue(7, (i % 2) ? "50" : "60"); },
                     [&] { negate(*paints, plain, (i++ % 2) ? 0.5f : 0.6f); });
        d.press(2);
        pair.report();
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
    std::vector<Paints> paints;
    for (int i = 0; i < 100000; ++i) {
        auto* art = doc.addArt(layer, amb::kPathArt);
        // Small triangles on a grid of 500 columns and 200 rows.
        const float x = static_cast<float>(i % 500);
        const float y = static_cast<float>(i / 500);
        doc.setSegments(art, {amb::PathSegment{{x, y}, {x, y}, {x, y}, 1},
                              amb::PathSegment{{x + 1, y}, {x + 1, y}, {x + 1, y}, 1},
                              amb::PathSegment{{x + 1, y + 1}, {x + 1, y + 1}, {x + 1, y + 1}, 1}});
        amb::PathStyle s{};
        s.fillPaint = 1;
        // Fills take turns between four, three and one component, so both sides meet all three
        // kinds; strokes are all of four.
        s.fill.color.kind = i % 3 == 0 ? amb::kFourColor : (i % 3 == 1 ? amb::kThreeColor : amb::kGrayColor);
        s.fill.color.c[0] = 0.25f;
        s.strokePaint = 1;
        s.stroke.color.kind = amb::kFourColor;
        s.stroke.width = 1;
        // Saved before the filter runs, so the loop starts from the colours the document had at
        // first.
        paints.push_back({s.fill.color, s.stroke.color});
        doc.setStyle(art, s);
        doc.setSelected(art, true);
    }
    LoopDriver driver;
    driver.state = &state;
    driver.paints = &paints;
    // The driver has to be in place before the filter runs, since the iterations happen in its run
    // method.
    host.setDriver(&driver);
    host.runFilter(*filter);
    state.counters["paths"] = 100000;
}
BENCHMARK(BM_InversoPreview100k)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
