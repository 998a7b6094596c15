// The studio's canvas on 10,000 curved paths of 20 points (fill and stroke)
// with a block of 100 selected, the viewport 1000 x 800 at fit page, on the
// offscreen platform: a changed value in Swellix's dialog to the repainted
// canvas (the module's preview, the host's undo of the previous one, the
// paint), the paint of that change alone, and a full repaint.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <chrono>
#include <cmath>
#include <fstream>

#include "apps/studio/main_window.h"
#include "host/core/core.h"

namespace {

using namespace amb;
using namespace amb::studio;
using Clock = std::chrono::steady_clock;

constexpr int kColumns = 100, kRows = 100, kPoints = 20;
constexpr double kPageWidth = 1000, kPageHeight = 800;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// 100 x 100 wavy rings of 20 curved points, each filled and stroked.
std::string drawing() {
    std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' width='1000pt' height='800pt' viewBox='0 0 1000 800'>\n";
    const double w = kPageWidth / kColumns, h = kPageHeight / kRows;
    char buf[160];
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            const double cx = (c + 0.5) * w, cy = (r + 0.5) * h, rad = 0.42 * std::min(w, h);
            std::snprintf(buf, sizeof buf, "<path id='p%d_%d' fill='#%02x%02x80' stroke='#203040' stroke-width='0.5' d='", r, c,
                          (c * 2) & 0xFF, (r * 2) & 0xFF);
            svg += buf;
            for (int i = 0; i <= kPoints; ++i) {
                const double a = 2 * M_PI * i / kPoints, k = i % 2 ? 0.7 : 1.0;
                const double x = cx + rad * k * std::cos(a), y = cy + rad * k * std::sin(a);
                const double tx = -std::sin(a) * rad * 0.15, ty = std::cos(a) * rad * 0.15;
                if (i == 0) std::snprintf(buf, sizeof buf, "M%.2f %.2f", x, y);
                else std::snprintf(buf, sizeof buf, " S%.2f %.2f %.2f %.2f", x - tx, y - ty, x, y);
                svg += buf;
            }
            svg += "Z'/>\n";
        }
    return svg + "</svg>\n";
}

struct Studio {
    QTemporaryDir dir;
    std::unique_ptr<MainWindow> window;
    Studio() {
        const QString path = dir.path() + "/paths.svg";
        std::ofstream(path.toStdString()) << drawing();
        window = std::make_unique<MainWindow>(AMB_PLUGIN_DIR);
        window->show();
        // The viewport 1000 x 800.
        Canvas& canvas = window->canvas();
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
            window->resize(window->size() + QSize(1000, 800) - canvas.viewport()->size());
        }
        QApplication::processEvents();
        window->open(path);
        canvas.fitPage();
        // A block of 10 x 10 in the middle, as a rubber band takes it.
        host::Document& doc = window->host().core().document();
        for (int r = 45; r < 55; ++r)
            for (int c = 45; c < 55; ++c) doc.setSelected(doc.findById("p" + std::to_string(r) + "_" + std::to_string(c)), true);
        canvas.viewport()->repaint();
    }
};

Studio& studio() {
    static Studio s;
    return s;
}

void BM_ValueToCanvas(benchmark::State& state) {
    Studio& s = studio();
    Canvas& canvas = s.window->canvas();
    double paint = 0;
    int64_t paints = 0;
    double pixels = 0;
    StudioDialogDriver& driver = s.window->driver();
    // The main window's own hook, timed.
    driver.setChangedHook([&] {
        const auto t0 = Clock::now();
        canvas.documentChanged();
        canvas.viewport()->repaint();
        paint += ms(Clock::now() - t0);
        ++paints;
        for (const QRect& r : canvas.artPicture().painted()) pixels += double(r.width()) * r.height();
    });
    driver.setOpenedHook([&](ModelDialog& d) {
        auto* bloat = qobject_cast<QLineEdit*>(d.widgetFor(9));
        int n = 0;
        for (auto _ : state) {
            // A person's edit: the text changed, then its preview.
            const QString value = QString::number(n++ % 2 ? 30 : 45);
            bloat->setText(value);
            emit bloat->textEdited(value);
            d.flush();
        }
        d.reject();
    });
    s.window->runFilter(*s.window->host().findFilter("swellix"));
    driver.setOpenedHook(nullptr);
    driver.setChangedHook([&canvas] {
        canvas.documentChanged();
        canvas.viewport()->repaint();
    });
    state.counters["paint_ms"] = paints ? paint / double(paints) : 0;
    state.counters["painted_px"] = paints ? pixels / double(paints) : 0;
}

void BM_FullRepaint(benchmark::State& state) {
    Studio& s = studio();
    Canvas& canvas = s.window->canvas();
    for (auto _ : state) {
        canvas.redrawAll();
        canvas.viewport()->repaint();
    }
    state.counters["viewport_px"] = double(canvas.viewport()->width()) * canvas.viewport()->height();
}

BENCHMARK(BM_ValueToCanvas)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
