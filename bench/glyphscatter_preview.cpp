// One Glyphscatter preview run (undo of the previous run, then the effect) on a
// selected text of 10,000 characters, with every attribute, fill, stroke and
// stroke weight on: what each change in the dialog costs. Beside it, the same
// formulas as a plain loop over the same characters' attributes and paint.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "bench/preview_pair.h"
#include "glyphscatter/sequences.h"
#include "host/core/core.h"
#include "host/host.h"

namespace {

using namespace amb;
using namespace amb::host;

struct Glyph {
    CharStyle attrs;
    PathStyle paint;
};

// The measured settings: size 10, shift 5, tracking 20 and both scales 50,
// each drawn at random (mode 0), added to the current value and held in the
// default limits; a CMYK fill of mode 7 and stroke of mode 6 at 1 %, a stroke
// weight of mode 5 at 1 point. Last character first, as the effect walks.
void scatter(const std::vector<Glyph>& from, std::vector<Glyph>& to, amb::bench::PlainRandom& rnd) {
    using namespace amb::glyphscatter;
    const float entered[5] = {10, 5, 20, 50, 50};
    const float lo[5] = {3, -100, -100, 1, 1};
    const float hi[5] = {300, 100, 100, 1000, 1000};
    auto draw = [&] { return rnd(); };
    const int32_t n = static_cast<int32_t>(from.size());
    float pulse[3] = {};
    float accumulator[2] = {};
    for (int32_t k = n - 1; k >= 0; --k) {
        Glyph g = from[static_cast<size_t>(k)];
        float* const cur[5] = {&g.attrs.size, &g.attrs.baselineShift, &g.attrs.tracking, &g.attrs.horizontalScale,
                               &g.attrs.verticalScale};
        for (int a = 0; a < 5; ++a) {
            float v = 0;
            if (a < 3 ? charSequence(0, entered[a], k, 10, pulse[a], draw, v)
                      : scaleSequence(0, entered[a], k, 10, 0, accumulator[a - 3], draw, v))
                *cur[a] = std::fmin(std::fmax(v + *cur[a], lo[a]), hi[a]);
        }
        for (auto [colour, mode] : {std::pair{&g.paint.fill.color, 7}, std::pair{&g.paint.stroke.color, 6}})
            for (int i = 0; i < 4; ++i) {
                float v = 0;
                if (paintChannel(mode, i == 3 ? Channel::Black : Channel::Cmy, colour->c[i], 0.01f, 0.01f, k, n, draw, v))
                    colour->c[i] = v;
            }
        g.paint.fillPaint = g.paint.strokePaint = 1;
        float w = 0;
        if (weightSequence(5, g.paint.stroke.width, 1.0f, k, n, draw, w)) g.paint.stroke.width = w;
        to[static_cast<size_t>(k)] = g;
    }
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
}

class PreviewDriver : public DialogDriver {
public:
    PreviewDriver(benchmark::State& state, const std::vector<Glyph>& glyphs)
        : pair_(state), glyphs_(glyphs), plain_(glyphs.size()) {}
    void run(DialogModel& d) override {
        if (d.resourceId() == 16200) {
            d.setValue(103, "1");
            d.setValue(104, "7");
            d.setValue(113, "1");
            d.setValue(114, "6");
            d.setValue(123, "1");
            d.setValue(124, "5");
            d.setValue(125, "1");
            d.press(1);
            return;
        }
        if (d.resourceId() != 16100) {
            d.close(2);
            return;
        }
        d.setValue(5, "10");
        d.setValue(9, "5");
        d.setValue(13, "20");
        d.setValue(16, "1");
        d.setValue(17, "50");
        d.setValue(20, "1");
        d.setValue(21, "50");
        d.press(28);
        pair_.iterate([&] { d.press(27); }, [&] { scatter(glyphs_, plain_, rnd_); });  // Randomise: one preview run each
        d.press(1);
        pair_.report();
    }

private:
    amb::bench::PreviewPair pair_;
    const std::vector<Glyph>& glyphs_;
    std::vector<Glyph> plain_;
    amb::bench::PlainRandom rnd_;
};

void BM_GlyphscatterPreview10k(benchmark::State& state) {
    Host host;
    host.loadPluginFolder(AMB_PLUGIN_DIR);
    FilterEntry* filter = host.findFilter("glyphscatter");
    if (!filter) {
        state.SkipWithError("amb_glyphscatter not found");
        return;
    }
    Document& doc = host.core().document();
    Layer* layer = doc.addLayer("Layer 1");
    Art* art = doc.addArt(layer, kTextArt);
    std::string chars;
    for (int i = 0; i < 10000; ++i) chars += static_cast<char>('a' + i % 26);
    doc.setText(art, chars);
    TextStorage* t = doc.editText(art);
    PathStyle ps = t->paintStyleAt(0);
    ps.fillPaint = 1;
    ps.fill.color = Color{};
    ps.fill.color.kind = kFourColor;
    ps.fill.color.c[3] = 1.0f;
    ps.stroke.color = ps.fill.color;
    ps.stroke.width = 1.0f;
    t->setPaintStyle(0, t->size(), ps);
    doc.setSelected(art, true);
    std::vector<Glyph> glyphs;
    for (size_t i = 0; i < t->size(); ++i) glyphs.push_back({t->charStyleAt(i), t->paintStyleAt(i)});

    PreviewDriver driver(state, glyphs);
    host.setDriver(&driver);
    host.runFilter(*filter);
    host.setDriver(nullptr);
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_GlyphscatterPreview10k)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
