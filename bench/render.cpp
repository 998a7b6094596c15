// The canvas's costs: a full repaint of 10,000 curved paths of 20 points with
// fill and stroke at 1000 x 800 (banded on all cores, and on one thread for
// the ratio), and a repaint of the region of one changed object.
//
// `bench_render --write-svg FILE [PATHS]` writes the drawing of PATHS curved
// paths (default 100,000) as an SVG file instead, for timing `ambrel render`
// against `rsvg-convert` on the same file, side by side:
//   ambrel render FILE -o a.png --width 2000   vs   rsvg-convert -w 2000 FILE -o b.png
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "host/core/document.h"
#include "host/render/canvas.h"

namespace {

using namespace amb;
using namespace amb::host;

// Closed wavy blobs of `points` smooth points each, scattered over an A4-ish page.
template <class Emit>
void blobs(int count, int points, Emit&& emit) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(0, 1);
    const float W = 800, H = 600;
    for (int i = 0; i < count; ++i) {
        const float cx = u(rng) * W, cy = u(rng) * H, r = 4 + u(rng) * 24;
        std::vector<PathSegment> segs(points);
        for (int k = 0; k < points; ++k) {
            const float a = float(k) / points * 6.2831853f;
            const float rr = r * (0.7f + 0.3f * std::sin(5 * a + i));
            const float x = cx + rr * std::cos(a), y = cy + rr * std::sin(a);
            const float tx = -std::sin(a) * rr * 0.1f, ty = std::cos(a) * rr * 0.1f;
            segs[k] = {{x, y}, {x - tx, y - ty}, {x + tx, y + ty}, 0};
        }
        const uint32_t rgb = rng();
        emit(segs, rgb);
    }
}

void fill(Document& doc, int count, int points) {
    doc.setPageSize(800, 600);
    Layer* layer = doc.addLayer("Layer 1");
    doc.reserveArt(size_t(count));
    PathStyle s = doc.defaultStyle();
    s.fillPaint = 1;
    s.strokePaint = 1;
    s.stroke.width = 0.75f;
    s.stroke.color.kind = kThreeColor;
    s.stroke.color.c[0] = s.stroke.color.c[1] = s.stroke.color.c[2] = 0.1f;
    s.fill.color.kind = kThreeColor;
    blobs(count, points, [&](const std::vector<PathSegment>& segs, uint32_t rgb) {
        Art* a = doc.addArt(layer, kPathArt);
        s.fill.color.c[0] = (rgb & 255) / 255.0f;
        s.fill.color.c[1] = ((rgb >> 8) & 255) / 255.0f;
        s.fill.color.c[2] = ((rgb >> 16) & 255) / 255.0f;
        doc.setStyle(a, s);
        doc.setSegments(a, segs);
        doc.setClosed(a, true);
    });
}

struct Scene {
    Document doc;
    render::View view;
    std::vector<uint32_t> pixels;
    render::ImageBuffer image;
    render::Canvas canvas;
    Scene() {
        fill(doc, 10000, 20);
        view = render::fitPage(doc, 1000, 800, 1, 10);
        pixels.assign(1000 * 800, 0);
        image = {reinterpret_cast<uint8_t*>(pixels.data()), 1000, 800, 4000};
    }
};

Scene& scene() {
    static Scene* s = new Scene;
    return *s;
}

void BM_FullRepaint10k(benchmark::State& state) {
    Scene& s = scene();
    render::DrawOptions o;
    o.threads = unsigned(state.range(0));
    o.draft = state.range(1) != 0;
    for (auto _ : state) {
        s.canvas.draw(s.doc, s.view, s.image, o);
        benchmark::DoNotOptimize(s.pixels.data());
    }
}
// Threads (0: every core), draft.
BENCHMARK(BM_FullRepaint10k)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// One object's box, as the studio repaints a changed object.
void BM_RegionRepaint10k(benchmark::State& state) {
    Scene& s = scene();
    const Art* a = s.doc.layerAt(0)->firstChild();
    for (int i = 0; i < 5000; ++i) a = a->next();
    const render::PixelRect box = render::artPixels(*a, s.view);
    for (auto _ : state) {
        s.canvas.draw(s.doc, s.view, s.image, box);
        benchmark::DoNotOptimize(s.pixels.data());
    }
}
BENCHMARK(BM_RegionRepaint10k)->Unit(benchmark::kMillisecond)->UseRealTime();

int writeSvg(const char* path, int count) {
    std::ofstream out(path, std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
           "width=\"800pt\" height=\"600pt\" viewBox=\"0 0 800 600\">\n<g id=\"layer1\">\n";
    char buf[96];
    blobs(count, 20, [&](const std::vector<PathSegment>& segs, uint32_t rgb) {
        std::snprintf(buf, sizeof buf, "<path style=\"fill:#%06x;stroke:#1a1a1a;stroke-width:0.75\" d=\"M",
                      rgb & 0xFFFFFFu);
        out << buf;
        std::snprintf(buf, sizeof buf, " %.2f,%.2f", segs[0].p.h, segs[0].p.v);
        out << buf;
        for (size_t k = 0; k < segs.size(); ++k) {
            const PathSegment& a = segs[k];
            const PathSegment& b = segs[(k + 1) % segs.size()];
            std::snprintf(buf, sizeof buf, " C %.2f,%.2f %.2f,%.2f %.2f,%.2f", a.out.h, a.out.v, b.in.h, b.in.v,
                          b.p.h, b.p.v);
            out << buf;
        }
        out << " Z\"/>\n";
    });
    out << "</g>\n</svg>\n";
    return out ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--write-svg") == 0)
        return writeSvg(argv[2], argc >= 4 ? std::atoi(argv[3]) : 100000);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
