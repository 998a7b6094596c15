// One Hexburrow preview run at the largest dialog values: 40 polygons of 40
// groups, six slots of 30 points (7,200 vertices each), every post-processing
// step on. Each iteration is one press of Randomise: undo of the previous
// preview, then the whole effect. Beside it, the same polygons and steps as a
// plain loop over points in memory.
#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "bench/preview_pair.h"
#include "host/core/core.h"
#include "host/host.h"

namespace {

using amb::host::DialogModel;

using amb::PathSegment;
using amb::RealPoint;

// The centre of the box around the anchors, not their average; handles don't count. The first
// segment seeds all four limits, so the list must not be empty.
RealPoint middle(const std::vector<PathSegment>& segs) {
    float l = segs[0].p.h, r = l, b = segs[0].p.v, t = b;
    for (const PathSegment& s : segs) {
        l = std::fmin(l, s.p.h);
        r = std::fmax(r, s.p.h);
        b = std::fmin(b, s.p.v);
        t = std::fmax(t, s.p.v);
    }
    return {l + (r - l) / 2, b + (t - b) / 2};
}

// Puts the anchor at a new place and carries both handles along by the same offset, so the curve
// around it keeps its shape. The offset has to be taken before the anchor is overwritten.
void moveAnchor(PathSegment& s, RealPoint to) {
    const float dh = to.h - s.p.h, dv = to.v - s.p.v;
    s.p = to;
    s.in = {s.in.h + dh, s.in.v + dv};
    s.out = {s.out.h + dh, s.out.v + dv};
}

float length(RealPoint c, RealPoint q) { return std::sqrt((q.h - c.h) * (q.h - c.h) + (q.v - c.v) * (q.v - c.v)); }

// The measured settings: 40 polygons at random places, 40 groups of six slots
// of 30 points (radius 140 + 10 slot - 30), a random fill, then from each
// polygon's middle a bloat (B 200, A 0.5), a displacement of up to 10, a twirl
// of 30 degrees and an alternate radius of 20 on every second anchor.
void burrow(std::vector<std::vector<PathSegment>>& polygons, float colours[][3], amb::bench::PlainRandom& R) {
    // One full turn split over all 7,200 vertices of a polygon. The angle runs on through slots
    // and groups and is never reset, so a group covers 9 degrees and a slot 1.5.
    const float step = 6.2831855f / (40.0f * 180.0f);
    for (size_t n = 0; n < polygons.size(); ++n) {
        std::vector<PathSegment>& segs = polygons[n];
        // Emptying the vector keeps its capacity, so refilling it with the same number of points
        // allocates nothing.
        segs.clear();
        const RealPoint c0{R() * 612.0f, R() * 792.0f};
        float angle = 0;
        for (int g = 0; g < 40; ++g)
            for (int j = 0; j < 6; ++j) {
                // The radius goes from 110 in slot 0 to 160 in slot 5, the same offsets that the
                // driver types into the dialog.
                const float rho = 140.0f + static_cast<float>(j * 10 - 30);
                for (int k = 0; k < 30; ++k, angle += step) {
                    const RealPoint q{rho * std::cos(angle) + c0.h, rho * std::sin(angle) + c0.v};
                    segs.push_back(PathSegment{q, q, q, 1});
                }
            }
        for (int k = 0; k < 3; ++k) colours[n][k] = R();
        RealPoint c = middle(segs);
        for (PathSegment& s : segs) {
            const float d = length(c, s.p);
            // An anchor right on the middle has no direction to move in, and the factor below
            // would divide by zero.
            if (d == 0) continue;
            // Moves the anchor half of the way to a circle of radius 200: a distance of 100
            // becomes 150, so k is 1.5, and one of 300 becomes 250.
            const float k = ((200.0f - d) * 0.5f + d) / d;
            moveAnchor(s, {c.h + (s.p.h - c.h) * k, c.v + (s.p.v - c.v) * k});
        }
        for (PathSegment& s : segs) {
            // Both draws lie in [0, 10), so anchors move only towards larger coordinates.
            const float dx = R() * 10.0f, dy = R() * 10.0f;
            moveAnchor(s, {s.p.h + dx, s.p.v + dy});
        }
        // The bloat and the displacement have moved the anchors, so the middle is taken afresh for
        // the twirl.
        c = middle(segs);
        // The twirl needs the largest distance before it turns the first anchor, hence a pass of
        // its own that also keeps each distance for the second pass.
        std::vector<float> dist(segs.size());
        float dMax = 0;
        for (size_t i = 0; i < segs.size(); ++i) dMax = std::fmax(dMax, dist[i] = length(c, segs[i].p));
        for (size_t i = 0; i < segs.size(); ++i) {
            PathSegment& s = segs[i];
            const float theta = std::atan2(s.p.v - c.v, s.p.h - c.h);
            // The turn fades with distance: nearly 30 degrees (0.5235988 radians) by the middle,
            // 15 at half the largest distance, none at the farthest anchor.
            const float turned = (1.0f - dist[i] / dMax) * 0.5235988f + theta;
            moveAnchor(s, {s.p.h + dist[i] * (std::cos(turned) - std::cos(theta)),
                           s.p.v + dist[i] * (std::sin(turned) - std::sin(theta))});
        }
        c = middle(segs);
        for (size_t i = 0; i < segs.size(); ++i) {
            PathSegment& s = segs[i];
            // Anchors 0, 2, 4 and so on go 20 points outwards; the odd ones get their own distance
            // back and stay where they were, but for rounding.
            const float d = length(c, s.p) + (i % 2 == 0 ? 20.0f : 0.0f);
            const float theta = std::atan2(s.p.v - c.v, s.p.h - c.h);
            moveAnchor(s, {c.h + d * std::cos(theta), c.v + d * std::sin(theta)});
        }
    }
    // Makes the compiler treat the points as used, so it can't drop the work being timed.
    benchmark::DoNotOptimize(polygons.data());
    benchmark::ClobberMemory();
}

// Answers each dialog that the host runs with the next step in the list, in the order in which the
// steps were added.
class StepDriver : public amb::host::DialogDriver {
public:
    std::vector<std::function<void(DialogModel&)>> steps;
    size_t next = 0;
    void run(DialogModel& d) override {
        // The index advances before the step is called, so a dialog opened from within a step gets
        // the following step and not the same one again.
        if (next < steps.size()) steps[next++](d);
        // Closes whatever the step left open, such as the first dialog here, and any dialog that
        // comes after the last step.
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
    // The plain loop draws its polygon centres over this same 612 by 792 page, so change both
    // together.
    host.core().document().setPageSize(612, 792);
    host.core().document().addLayer("Layer 1");
    host.core().setSeed(1);

    StepDriver driver;
    driver.steps.push_back([&](DialogModel& d) {
        d.setValue(3, "0");  // set everything up without previews
        d.setValue(4, "40");
        for (int slot = 0; slot < 6; ++slot) {
            // Item 8 names the slot that the next two values are meant for, so it has to be set
            // first in each round.
            d.setValue(8, std::to_string(slot));
            d.setValue(9, "30");
            d.setValue(11, std::to_string(slot * 10 - 30));
        }
        d.setValue(16, "1");
        d.setValue(17, "1");
        d.press(19);
        d.setValue(3, "1");
        amb::bench::PreviewPair pair(state);
        std::vector<std::vector<PathSegment>> polygons(40);
        // 40 groups of 6 slots of 30 points; reserved here so that the timed loop never has to
        // grow a vector.
        for (auto& p : polygons) p.reserve(7200);
        float colours[40][3];
        amb::bench::PlainRandom rnd;
        pair.iterate([&] { d.press(18); }, [&] { burrow(polygons, colours, rnd); });
        pair.report();
    });
    driver.steps.push_back([](DialogModel& d) {
        // These values match the constants in burrow: 200 and 50 (as 0.5) for the bloat, 10, 30
        // degrees and 20. Change one side and the comparison no longer measures the same work.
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
    // 40 polygons of 40 groups of 180 points, 288,000 in all.
    state.counters["vertices"] = 40.0 * 40 * 180;
}
BENCHMARK(BM_HexburrowPreviewLargest)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
