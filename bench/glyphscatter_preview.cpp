// One Glyphscatter preview run (undo of the previous run, then the effect) on a
// selected text of 10,000 characters, with every attribute, fill, stroke and
// stroke weight on: what each change in the dialog costs.
#include <benchmark/benchmark.h>

#include <string>

#include "host/core/core.h"
#include "host/host.h"

namespace {

using namespace amb;
using namespace amb::host;

class PreviewDriver : public DialogDriver {
public:
    explicit PreviewDriver(benchmark::State& state) : state_(state) {}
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
        for (auto _ : state_) d.press(27);  // Randomise: one preview run each
        d.press(1);
    }

private:
    benchmark::State& state_;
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

    PreviewDriver driver(state);
    host.setDriver(&driver);
    host.runFilter(*filter);
    host.setDriver(nullptr);
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_GlyphscatterPreview10k)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
