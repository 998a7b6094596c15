// One preview run of the copy filters on large selections, as the dialog runs
// it on every change: Tilecast, 70 x 70 copies of 10 paths of 100 points, and
// Strewfield, 300 copies of 100 paths of 100 points. Each iteration presses
// Randomise, which takes back the previous preview and makes the copies again.
// Beside it, the same copies as a plain loop: each original's points moved by
// each copy's matrix into one buffer.
#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/preview_pair.h"
#include "host/adm/adm.h"
#include "host/core/core.h"
#include "host/core/document.h"
#include "host/host.h"

namespace {

using namespace amb;

using Path = std::vector<PathSegment>;

std::vector<Path> addPaths(host::Document& doc, host::Layer* layer, int paths, int points) {
    std::vector<Path> originals;
    for (int i = 0; i < paths; ++i) {
        host::Art* a = doc.addArt(layer, kPathArt);
        std::vector<PathSegment> segs;
        for (int k = 0; k < points; ++k) {
            const float t = static_cast<float>(k) * 6.2831855f / static_cast<float>(points);
            const RealPoint p{20.0f * static_cast<float>(i) + 8.0f * std::cos(t), 8.0f * std::sin(t)};
            segs.push_back(PathSegment{p, p, p, 1});
        }
        originals.push_back(segs);
        doc.setSegments(a, segs);
        doc.setClosed(a, true);
        doc.setSelected(a, true);
    }
    return originals;
}

RealPoint centre(const Path& path) {
    RealRect b{path[0].p.h, path[0].p.v, path[0].p.h, path[0].p.v};
    for (const PathSegment& s : path) {
        b.left = std::fmin(b.left, s.p.h);
        b.right = std::fmax(b.right, s.p.h);
        b.bottom = std::fmin(b.bottom, s.p.v);
        b.top = std::fmax(b.top, s.p.v);
    }
    return {(b.left + b.right) / 2, (b.bottom + b.top) / 2};
}

// Scaled by (sx, sy) and turned by a round the pivot, then moved by (dx, dy).
void placeCopy(const Path& from, PathSegment* to, RealPoint pivot, float sx, float sy, float a, float dx, float dy) {
    const float c = std::cos(a), s = std::sin(a);
    auto move = [&](RealPoint q) {
        const float h = (q.h - pivot.h) * sx, v = (q.v - pivot.v) * sy;
        return RealPoint{h * c - v * s + pivot.h + dx, h * s + v * c + pivot.v + dy};
    };
    for (const PathSegment& seg : from) *to++ = PathSegment{move(seg.p), move(seg.in), move(seg.out), seg.corner};
}

struct PreviewDriver : host::DialogDriver {
    benchmark::State* state = nullptr;
    std::vector<std::pair<int32_t, std::string>> setup;
    int32_t randomise = 0;
    std::function<void()> loop;
    void run(host::DialogModel& dialog) override {
        for (const auto& [id, value] : setup) dialog.setValue(id, value);
        amb::bench::PreviewPair pair(*state);
        pair.iterate([&] { dialog.press(randomise); }, loop);
        dialog.press(2);
        pair.report();
    }
};

// The driver's loop is made from the originals once they are in the document.
void runPreviews(benchmark::State& state, const char* filter, int paths, PreviewDriver driver, int64_t copies,
                 const std::function<std::function<void()>(const std::vector<Path>&)>& loopOver) {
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
    const std::vector<Path> originals =
        addPaths(doc, doc.layerCount() ? doc.layers().front() : doc.addLayer("Layer 1"), paths, 100);
    driver.state = &state;
    driver.loop = loopOver(originals);
    h.setDriver(&driver);
    h.runFilter(*entry);
    h.setDriver(nullptr);
    state.counters["copies"] = static_cast<double>(copies);
}

void BM_TilecastPreview70x70(benchmark::State& state) {
    PreviewDriver d;
    d.setup = {{8, "70"}, {13, "70"}};
    d.randomise = 25;
    // Rows and columns a path's width and height apart, every copy turned by the start angle.
    runPreviews(state, "tilecast", 10, d, 70 * 70 * 10, [](const std::vector<Path>& originals) {
        auto out = std::make_shared<std::vector<PathSegment>>(originals.size() * 70 * 70 * 100);
        return [&originals, out] {
            PathSegment* to = out->data();
            for (const Path& o : originals) {
                const RealPoint pivot = centre(o);
                for (int r = 0; r < 70; ++r)
                    for (int c = 0; c < 70; ++c, to += o.size())
                        placeCopy(o, to, pivot, 1, 1, 0, 16.0f * static_cast<float>(c), 16.0f * static_cast<float>(r));
            }
            benchmark::DoNotOptimize(out->data());
            benchmark::ClobberMemory();
        };
    });
}
BENCHMARK(BM_TilecastPreview70x70)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StrewfieldPreview300(benchmark::State& state) {
    PreviewDriver d;
    d.setup = {{4, "300"}};
    d.randomise = 28;
    // Each copy of each path at a random place on the page, scaled and turned at random.
    runPreviews(state, "strewfield", 100, d, 300 * 100, [](const std::vector<Path>& originals) {
        auto out = std::make_shared<std::vector<PathSegment>>(originals.size() * 300 * 100);
        auto rnd = std::make_shared<amb::bench::PlainRandom>();
        return [&originals, out, rnd] {
            amb::bench::PlainRandom& R = *rnd;
            PathSegment* to = out->data();
            std::vector<RealPoint> pivots;
            for (const Path& o : originals) pivots.push_back(centre(o));
            for (int i = 0; i < 300; ++i)
                for (size_t j = originals.size(); j-- > 0; to += originals[j].size()) {
                    const float u = R(), v = R();
                    const RealPoint move{u * 2000.0f - pivots[j].h, v * 2000.0f - pivots[j].v};
                    placeCopy(originals[j], to, pivots[j], 0.5f + R(), 0.5f + R(), R() * 6.2831855f, move.h, move.v);
                }
            benchmark::DoNotOptimize(out->data());
            benchmark::ClobberMemory();
        };
    });
}
BENCHMARK(BM_StrewfieldPreview300)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
