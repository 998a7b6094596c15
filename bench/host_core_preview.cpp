// One preview run of a handle-scaling effect done through the core's suites,
// the way a filter does it: undo of the previous run, match the selected paths,
// then read, change and write every segment, one segment per call; beside it
// the same scaling as a plain loop over the same points.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/preview_pair.h"
#include "host/core/core.h"

namespace {

using namespace amb;
using namespace amb::host;

// Looks up a suite by the name and version that its own struct declares, which is what makes the
// cast from the untyped pointer valid.
template <class S>
const S* acquire(SuiteRegistry& r) {
    const void* p = nullptr;
    r.acquire(S::kName, S::kVersion, &p);
    return static_cast<const S*>(p);
}

// Takes the number of paths and the points in each as arguments; 1,000 of both give a million
// segments per run.
void BM_PreviewRun(benchmark::State& state) {
    const int paths = int(state.range(0)), points = int(state.range(1));
    Core core;
    SuiteRegistry reg;
    core.registerSuites(reg);
    auto* undo = acquire<UndoSuite>(reg);
    auto* matching = acquire<MatchingArtSuite>(reg);
    auto* path = acquire<PathSuite>(reg);
    auto* md = acquire<MdMemorySuite>(reg);
    auto* math = acquire<RealMathSuite>(reg);
    auto* docs = acquire<DocumentSuite>(reg);

    Document& doc = core.document();
    Layer* layer = doc.addLayer("art");
    // The same segments as in the document, end to end in one vector, as input for the plain loop.
    std::vector<PathSegment> original;
    original.reserve(size_t(paths) * size_t(points));
    for (int i = 0; i < paths; ++i) {
        Art* a = doc.addArt(layer, kPathArt);
        std::vector<PathSegment> segs(static_cast<size_t>(points));
        for (int j = 0; j < points; ++j) {
            float x = float(j), y = float(i);
            segs[size_t(j)] = PathSegment{{x, y}, {x - 0.5f, y + 0.25f}, {x + 0.5f, y - 0.25f}, 0};
        }
        // The copy must come before the move in the next line, which hands the segments over to
        // the document.
        original.insert(original.end(), segs.begin(), segs.end());
        doc.setSegments(a, std::move(segs));
        doc.setSelected(a, true);
    }
    const MatchingArtSpec specs[] = {{kPathArt, kArtSelected, kArtSelected},
                                     {kMysteryPathArt, kArtSelected, kArtSelected}};
    std::vector<PathSegment> plain(original.size());
    // One invocation spans all the iterations, so each undo inside it takes back the run before.
    core.beginInvocation();
    float f = 0.5f;
    amb::bench::PreviewPair pair(state);
    pair.iterate(
        [&] {
            // Without this the scaling would pile up: factors of 0.5 and then 0.25 would leave a
            // handle at an eighth of its length.
            undo->undoChanges();
            MdHandle list = nullptr;
            int32_t n = 0;
            matching->getMatchingArt(specs, 2, &list, &n);
            // Takes the factor through a percentage and back by way of the maths suite, as a
            // filter does with a dialog value.
            const float k = math->realDiv(f * 100, 100);
            for (int32_t i = n - 1; i >= 0; --i) {
                ArtHandle p = static_cast<ArtHandle*>(*list)[i];
                // Count and index are 16 bits wide, so the points per path must stay within
                // 32,767.
                int16_t count = 0;
                path->getPathSegmentCount(p, &count);
                for (int16_t j = 0; j < count; ++j) {
                    PathSegment s;
                    path->getPathSegments(p, j, 1, &s);
                    // Scales the handle's offset from its anchor, not its position: anchor 10,
                    // handle 9.5 and k 0.5 give 9.75. The anchor itself is never changed.
                    s.in.h = (s.in.h - s.p.h) * k + s.p.h;
                    s.in.v = (s.in.v - s.p.v) * k + s.p.v;
                    s.out.h = (s.out.h - s.p.h) * k + s.p.h;
                    s.out.v = (s.out.v - s.p.v) * k + s.p.v;
                    path->setPathSegments(p, j, 1, &s);
                }
            }
            docs->redrawDocument();
            // Each run gets a new list, so it is released here, after its last use.
            md->disposeHandle(list);
        },
        [&] {
            const float k = f;
            for (size_t j = 0; j < original.size(); ++j) {
                // Works on a copy and writes to another vector, so the input stays as it was and
                // no undo is needed.
                PathSegment s = original[j];
                s.in.h = (s.in.h - s.p.h) * k + s.p.h;
                s.in.v = (s.in.v - s.p.v) * k + s.p.v;
                s.out.h = (s.out.h - s.p.h) * k + s.p.h;
                s.out.v = (s.out.v - s.p.v) * k + s.p.v;
                plain[j] = s;
            }
            benchmark::DoNotOptimize(plain.data());
            benchmark::ClobberMemory();
            // The factor changes only after both halves of the pair have used it. The next preview
            // then scales by another value than the last.
            f = f == 0.5f ? 0.25f : 0.5f;
        });
    core.endInvocation();
    pair.report();
    state.SetItemsProcessed(state.iterations() * int64_t(paths) * points);
}

BENCHMARK(BM_PreviewRun)->Args({1000, 1000})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
