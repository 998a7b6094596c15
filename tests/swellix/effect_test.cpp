// The bloat: modes, shapes, centres, passes, direction points, compound paths
// and the random displacement, worked out by hand on small paths.
#include <array>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "tests/swellix/swellix_fixture.h"

namespace swellix_test {
namespace {

// Centre " 0,0", B = 100, factor 50 % (A = 0.5), one pass (S = 1). The path's
// points lie at distances 50, 100 (= B) and 200 from the centre, one of them on
// the centre itself; the segments count i = 0, 1, 2.
const std::vector<PathSegment> kPath = {
    seg({50, 0}, {100, 0}, {200, 0}),
    seg({0, 50}, {0, 0}, {0, 100}),
    seg({30, 40}, {0, -200}, {-50, 0}),
};

struct ModeCase {
    const char* name;
    int mode;
    std::array<PathSegment, 3> expected;
};

// r' per mode at d = 50 / 100 / 200 (random draws all 0.5), k = r'/d except
// " Pulled Out" (d/r') and " Inner View" ((r' - d)/d).
const ModeCase kModes[] = {
    {"DefaultBloat", 0,  // r' = (100 - d)/2 + d: 75, 100, 150
     {seg({75, 0}, {100, 0}, {150, 0}), seg({0, 75}, {0, 0}, {0, 100}), seg({45, 60}, {0, -150}, {-75, 0})}},
    {"BloatInReverse", 1,  // r' = (100 - d)/0.5 + d: 150, 100, 0
     {seg({150, 0}, {100, 0}, {0, 0}), seg({0, 150}, {0, 0}, {0, 100}), seg({90, 120}, {0, 0}, {-150, 0})}},
    {"AlternateBloat", 2,  // odd segment with A/2: 62.5 at d = 50
     {seg({75, 0}, {100, 0}, {150, 0}), seg({0, 62.5f}, {0, 0}, {0, 100}), seg({45, 60}, {0, -150}, {-75, 0})}},
    {"RandomOuterBloat", 3,  // r' = 0.5·(100 - d)·0.5 + d: 62.5, 100, 175
     {seg({62.5f, 0}, {100, 0}, {175, 0}), seg({0, 62.5f}, {0, 0}, {0, 100}),
      seg({37.5f, 50}, {0, -175}, {-62.5f, 0})}},
    {"StuckInReverse", 4,  // r' = (d - 100)·0.5 + d: 25, 100, 250
     {seg({25, 0}, {100, 0}, {250, 0}), seg({0, 25}, {0, 0}, {0, 100}), seg({15, 20}, {0, -250}, {-25, 0})}},
    {"BloatPointIncrease", 5,  // r' = (100 - d)·i·0.05 + d; segment 0 stays
     {seg({50, 0}, {100, 0}, {200, 0}), seg({0, 52.5f}, {0, 0}, {0, 100}), seg({33, 44}, {0, -190}, {-55, 0})}},
    {"AlternateRadius", 6,  // even: as mode 3; odd: r' = 0.5·100·0.5 + d
     {seg({62.5f, 0}, {100, 0}, {175, 0}), seg({0, 75}, {0, 0}, {0, 125}),
      seg({37.5f, 50}, {0, -175}, {-62.5f, 0})}},
    {"PulledOut", 7,  // k = d/r': 2/3, 1, 4/3
     {seg({100.0f / 3, 0}, {100, 0}, {800.0f / 3, 0}), seg({0, 100.0f / 3}, {0, 0}, {0, 100}),
      seg({20, 80.0f / 3}, {0, -800.0f / 3}, {-100.0f / 3, 0})}},
    {"InnerView", 8,  // k = (r' - d)/d: 0.5, 0, -0.25
     {seg({25, 0}, {0, 0}, {-50, 0}), seg({0, 25}, {0, 0}, {0, 0}), seg({15, 20}, {0, 50}, {-25, 0})}},
};

void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

class SwellixModes : public SwellixTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(SwellixModes, MovesEveryPointByTheModesFormula) {
    const ModeCase& c = GetParam();
    Art* path = addPath(kPath);
    host.core().setScriptedRandom(std::vector<float>(64, 0.5f));
    ASSERT_EQ(runOnce("4=" + std::to_string(c.mode) + ";6=5;7=100;9=50"), 0);
    ASSERT_EQ(path->segments().size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        expectSegment(path->segments()[i], c.expected[i], std::string(c.name) + " segment " + std::to_string(i),
                      1e-4f);
}

INSTANTIATE_TEST_SUITE_P(AllModes, SwellixModes, ::testing::ValuesIn(kModes),
                         [](const auto& p) { return std::string(p.param.name); });

// One anchor (direction points on it) bloated with the settings given.
struct PointCase {
    const char* name;
    const char* settings;
    RealPoint start;
    RealPoint expected;
};

const PointCase kPoints[] = {
    // Repeat scale 50 with no repeats: one pass at S = 0.5, half the strength.
    {"ScaleFiftyNoRepeats", "6=5;7=100;9=50;19=50", {50, 0}, {62.5f, 0}},
    // Three passes of equal strength, each from the last: 50 -> 75 -> 87.5 -> 93.75.
    {"TwoRepeatsFullScale", "6=5;7=100;9=50;17=2", {50, 0}, {93.75f, 0}},
    {"TwoRepeatsFromOutside", "6=5;7=100;9=50;17=2", {200, 0}, {112.5f, 0}},
    // Second pass at S = 0.25: 50 -> 62.5 -> 62.5 + 37.5·0.5·0.25.
    {"ScaleCompounds", "6=5;7=100;9=50;17=1;19=50", {50, 0}, {67.1875f, 0}},
    // Negative factor pushes the other way: r' = 50·(-0.5) + 50.
    {"NegativeFactor", "6=5;7=100;9=-50", {50, 0}, {25, 0}},
    {"FactorZeroLeavesPoints", "6=5;7=100;9=0", {50, 0}, {50, 0}},
    {"RadiusZeroLeavesPoints", "6=5;7=0;9=50", {50, 0}, {50, 0}},
    // " Pulled Out" with r' = (-100 - 100)·0.5 + 100 = 0: r' becomes 0.01, k = 10000.
    {"PulledOutZeroRadius", "4=7;6=5;7=-100;9=50", {100, 0}, {1000000, 0}},
    // User centre (100, 100): the point 50 below it moves to 75 below it.
    {"UserCentre", "6=2;13=100;14=100;7=100;9=50", {100, 50}, {100, 25}},
    // Document centre (300, 400) and document top (600, 800).
    {"DocumentCentre", "6=1;7=100;9=50", {300, 350}, {300, 325}},
    {"DocumentTop", "6=4;7=100;9=50", {600, 600}, {600, 650}},
    // " Line" at θ = 0 and " Angled" at θ = 0 reshape d to d·cos 0 = d = B.
    {"LineAtZeroAngle", "5=1;6=5;7=100;9=50", {100, 0}, {100, 0}},
    {"AngledAtZeroAngle", "5=2;6=5;7=100;9=50", {100, 0}, {100, 0}},
};

void PrintTo(const PointCase& c, std::ostream* os) { *os << c.name << " (" << c.settings << ")"; }

class SwellixPoints : public SwellixTest, public ::testing::WithParamInterface<PointCase> {};

TEST_P(SwellixPoints, MovesTheAnchor) {
    const PointCase& c = GetParam();
    Art* path = addPath({seg(c.start)});
    ASSERT_EQ(runOnce(c.settings), 0);
    expectSegment(path->segments()[0], seg(c.expected), c.name, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Settings, SwellixPoints, ::testing::ValuesIn(kPoints),
                         [](const auto& p) { return std::string(p.param.name); });

// The shapes at C = (0, 0), B = 100, A = 0.5, default mode: with d' the
// reshaped distance, k = ((100 - d')/2 + d')/d'.
struct ShapeCase {
    const char* name;
    int shape;
    RealPoint start;
    RealPoint expected;
};

const ShapeCase kShapes[] = {
    // (60, 80): d = 100, cos θ = 0.6, sin θ = 0.8.
    {"Line", 1, {60, 80}, {80, 106.666667f}},                // d' = 60
    {"AngledSecondSector", 2, {60, 80}, {67.5f, 90}},        // θ = 0.927: d' = d·sin θ = 80
    {"AngledFirstSector", 2, {80, 60}, {90, 67.5f}},         // θ = 0.644: d' = d·cos θ = 80
    {"Warp", 3, {60, 80}, {55.455847f, 73.941129f}},         // d' = 70.71067/0.6
    {"Distort", 4, {60, 80}, {71.402081f, 95.202774f}},      // θ' = fmod(0.9273, 0.7071067) = 0.2202
};

void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

class SwellixShapes : public SwellixTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(SwellixShapes, ReshapesTheDistance) {
    const ShapeCase& c = GetParam();
    Art* path = addPath({seg(c.start)});
    ASSERT_EQ(runOnce("5=" + std::to_string(c.shape) + ";6=5;7=100;9=50"), 0);
    expectPoint(path->segments()[0].p, c.expected, c.name, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Shapes, SwellixShapes, ::testing::ValuesIn(kShapes),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(SwellixTest, AngledPutsEveryNegativeAngleInTheFirstSector) {
    // The host's angles lie in (-π, π]: (-60, -80) at θ = -2.214 takes d·cos θ
    // = -60, so r' = 160·0.5 - 60 = 20 and k = -1/3, across the centre.
    Art* path = addPath({seg({-60, -80})});
    ASSERT_EQ(runOnce("5=2;6=5;7=100;9=50"), 0);
    expectPoint(path->segments()[0].p, {20, 80.0f / 3}, "below left", 1e-4f);
}

TEST_F(SwellixTest, CircularUsesTheWidthToHeightRatioOfLastBounds) {
    // Centre " 0,0" measures nothing: the ratio is that of the last entry
    // measured in the first pass (the wide path, 200 x 50), for both paths.
    Art* square = addPath({seg({100, 0}), seg({0, 100})});
    Art* wide = addPath({seg({200, 0}), seg({400, 50})});
    ASSERT_EQ(runOnce("5=5;6=5;7=100;9=50"), 0);
    // (100, 0) with ratio 4: d' = 400, r' = 250, k = 0.625.
    expectPoint(square->segments()[0].p, {62.5f, 0}, "square first point", 1e-4f);
    // (200, 0): d' = 800, r' = 450, k = 0.5625.
    expectPoint(wide->segments()[0].p, {112.5f, 0}, "wide first point", 1e-3f);
}

TEST_F(SwellixTest, CircularWithPathCentreUsesEachPathsOwnBounds) {
    // The square's ratio is 1: its points reshape to d. Its centre is
    // (50, 50), the corner (100, 0) at d = 70.71: r' = 85.355, k = 1.2071.
    Art* square = addPath({seg({100, 0}), seg({0, 100})});
    addPath({seg({200, 0}), seg({400, 50})});
    ASSERT_EQ(runOnce("5=5;6=0;7=100;9=50"), 0);
    expectPoint(square->segments()[0].p, {110.355339f, -10.355339f}, "square corner", 1e-3f);
}

TEST_F(SwellixTest, CircularWithFlatBoundsFallsBackToThePlainDistance) {
    // A horizontal path has bounds of zero height: no finite ratio. The shape
    // then acts as the default radius, so (300, 0) goes to 200 as it would there.
    Art* flat = addPath({seg({100, 0}), seg({300, 0})});
    ASSERT_EQ(runOnce("5=5;6=5;7=100;9=50"), 0);
    for (const PathSegment& s : flat->segments()) {
        EXPECT_TRUE(std::isfinite(s.p.h) && std::isfinite(s.p.v));
        EXPECT_TRUE(std::isfinite(s.in.h) && std::isfinite(s.out.v));
    }
    expectPoint(flat->segments()[0].p, {100, 0}, "at B");
    expectPoint(flat->segments()[1].p, {200, 0}, "outside B", 1e-4f);
}

TEST_F(SwellixTest, NoPointLeavesAsNaNOrInfinity) {
    // " Warp" straight above the centre divides by cos θ ≈ 0, " Bloat In
    // Reverse" by A·S that dwindles over 20 passes of 1 %: whatever a formula
    // gives, every coordinate stays finite.
    const char* settings[] = {
        "5=3;6=5;7=100;9=50",
        "4=1;6=5;7=100;9=1;17=20;19=1",
        "4=7;5=1;6=5;7=-400;9=200;17=20;19=150",
        "4=8;5=4;6=5;7=400;9=-200;17=20;19=150",
    };
    for (const char* s : settings) {
        Document& d = doc();
        for (Art* a = layer->firstChild(); a;) {
            Art* next = a->next();
            d.disposeArt(a);
            a = next;
        }
        Art* path = addPath({seg({0, 100}, {0, 0}, {1e-30f, 50}), seg({100, 0}), seg({-3, 1e6f})});
        ASSERT_EQ(runOnce(s), 0) << s;
        for (const PathSegment& g : path->segments())
            for (float v : {g.p.h, g.p.v, g.in.h, g.in.v, g.out.h, g.out.v}) EXPECT_TRUE(std::isfinite(v)) << s;
    }
}

TEST_F(SwellixTest, FixedDirectionPointsMoveAnchorsOnly) {
    Art* path = addPath(kPath);
    ASSERT_EQ(runOnce("6=5;7=100;9=50;21=1;11=10"), 0);
    // The anchors as in the default mode, then the displacement; direction
    // points keep their absolute places even under the displacement.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(path->segments()[i].in.h, kPath[i].in.h);
        EXPECT_EQ(path->segments()[i].in.v, kPath[i].in.v);
        EXPECT_EQ(path->segments()[i].out.h, kPath[i].out.h);
        EXPECT_EQ(path->segments()[i].out.v, kPath[i].out.v);
    }
    const RealPoint a = path->segments()[0].p;  // (75, 0) plus [0, 10) each way
    EXPECT_GE(a.h, 75.0f);
    EXPECT_LT(a.h, 85.0f);
    EXPECT_GE(a.v, 0.0f);
    EXPECT_LT(a.v, 10.0f);
}

TEST_F(SwellixTest, RandomDrawsComeInTheStatedOrder) {
    // Centre " Random Document Centre" (r1, r2), then per point of the segment
    // one draw for " Random Outer Bloat" (anchor, in, out), then dx, dy.
    Art* path = addPath({seg({300, 250}, {300, 300}, {300, 400})});
    host.core().setScriptedRandom({0.5f, 0.25f, 0.5f, 0.9f, 0.25f, 0.25f, 0.75f});
    ASSERT_EQ(runOnce("4=3;6=7;7=100;9=50;11=10"), 0);
    // C = (300, 200); anchor d = 50, r = 0.5: k = 1.25; in d = 100 = B stays;
    // out d = 200, r = 0.25: r' = 187.5; then (+2.5, +7.5) for all three.
    expectSegment(path->segments()[0], seg({302.5f, 270}, {302.5f, 307.5f}, {302.5f, 395}), "segment", 1e-4f);
}

TEST_F(SwellixTest, RandomDisplacementIsPositiveForPositiveAmountsAndNegativeForNegative) {
    std::vector<PathSegment> start;
    for (int i = 0; i < 200; ++i) start.push_back(seg({float(i), 0}, {float(i) - 1, 1}, {float(i) + 1, -1}));
    for (float amount : {10.0f, -10.0f}) {
        Art* path = addPath(start);
        // Factor 0: no bloat, no centre; only the displacement.
        ASSERT_EQ(runOnce("9=0;11=" + std::to_string(amount)), 0);
        bool dxDiffersFromDy = false;
        for (size_t i = 0; i < start.size(); ++i) {
            const PathSegment& s = path->segments()[i];
            const float dx = s.p.h - start[i].p.h;
            const float dy = s.p.v - start[i].p.v;
            const float lo = std::min(0.0f, amount), hi = std::max(0.0f, amount);
            EXPECT_GE(dx, lo);
            EXPECT_LE(dx, hi);
            EXPECT_GE(dy, lo);
            EXPECT_LE(dy, hi);
            if (dx != dy) dxDiffersFromDy = true;
            EXPECT_NEAR(s.in.h - start[i].in.h, dx, 1e-4f);
            EXPECT_NEAR(s.out.v - start[i].out.v, dy, 1e-4f);
        }
        EXPECT_TRUE(dxDiffersFromDy);
        doc().setSelected(path, false);
    }
}

TEST_F(SwellixTest, CompoundPathIsBloatedMemberByMemberWithItsOwnCentres) {
    Art* compound = doc().addArt(layer, amb::kCompoundPathArt);
    Art* left = doc().addArt(compound, amb::kPathArt);
    Art* right = doc().addArt(compound, amb::kPathArt);
    doc().setSegments(left, {seg({0, 0}), seg({100, 0}), seg({100, 100}), seg({0, 100})});
    doc().setSegments(right, {seg({200, 0}), seg({300, 0}), seg({300, 100}), seg({200, 100})});
    doc().setSelected(compound, true);  // selects the members as well: each still bloats once
    ASSERT_EQ(run("6=0;7=100;9=50"), 0);
    // Centres (50, 50) and (250, 50); a corner at d = 70.71 gets k = 1.2071.
    expectPoint(left->segments()[0].p, {-10.355339f, -10.355339f}, "left corner", 1e-3f);
    expectPoint(right->segments()[0].p, {189.644661f, -10.355339f}, "right corner", 1e-3f);
    // The preview's tag goes to the compound path, not to its members.
    ASSERT_NE(compound->tag("test01"), nullptr);
    EXPECT_EQ(compound->tag("test01")->value, "test");
    EXPECT_EQ(left->tag("test01"), nullptr);
    EXPECT_EQ(right->tag("test01"), nullptr);
}

TEST_F(SwellixTest, GroupCentreIsTheMiddleOfAllBoundsBeforeAnyBloat) {
    // Union (0, 0)-(200, 200): G = (100, 100); every point at d = 100 from G,
    // B = 50: r' = 75.
    Art* a = addPath({seg({100, 0}), seg({0, 100})});
    Art* b = addPath({seg({200, 100}), seg({100, 200})});
    ASSERT_EQ(runOnce("6=3;7=50;9=50"), 0);
    expectPoint(a->segments()[0].p, {100, 25}, "a0", 1e-4f);
    expectPoint(a->segments()[1].p, {25, 100}, "a1", 1e-4f);
    expectPoint(b->segments()[0].p, {175, 100}, "b0", 1e-4f);
    expectPoint(b->segments()[1].p, {100, 175}, "b1", 1e-4f);
}

TEST_F(SwellixTest, RandomCentresAreDrawnForEveryPathAndMember) {
    Art* compound = doc().addArt(layer, amb::kCompoundPathArt);
    Art* m1 = doc().addArt(compound, amb::kPathArt);
    Art* m2 = doc().addArt(compound, amb::kPathArt);
    doc().setSegments(m1, {seg({0, 0})});
    doc().setSegments(m2, {seg({0, 0})});
    doc().setSelected(compound, true);
    Art* p = addPath({seg({0, 0})});
    // Paths from the last entry down: p first, then the members in order.
    // Centres (r1·600, r2·800): (150, 200), (300, 400), (450, 600).
    host.core().setScriptedRandom({0.25f, 0.25f, 0.5f, 0.5f, 0.75f, 0.75f});
    ASSERT_EQ(runOnce("6=7;7=100;9=100"), 0);
    // Factor 100 %: r' = B, the origin moves to distance 100 from each centre.
    auto check = [](Art* art, RealPoint c, const char* what) {
        const RealPoint q = art->segments()[0].p;
        EXPECT_NEAR(std::hypot(q.h - c.h, q.v - c.v), 100.0f, 1e-3f) << what;
    };
    check(p, {150, 200}, "path");
    check(m1, {300, 400}, "first member");
    check(m2, {450, 600}, "second member");
}

TEST_F(SwellixTest, RandomPathCentreLiesInThePathsBounds) {
    // Bounds (0, 0)-(100, 200), r1 = 0.25 across, r2 = 0.75 up: C = (25, 150).
    Art* path = addPath({seg({0, 0}), seg({100, 200})});
    host.core().setScriptedRandom({0.25f, 0.75f});
    ASSERT_EQ(runOnce("6=6;7=100;9=100"), 0);
    for (const PathSegment& g : path->segments())
        EXPECT_NEAR(std::hypot(g.p.h - 25, g.p.v - 150), 100.0f, 1e-3f);
}

TEST_F(SwellixTest, ValuesNoDialogCanGiveActAsTheDefaultEntries) {
    Art* path = addPath(kPath);
    ASSERT_EQ(runOnce("6=5;7=100;9=50"), 0);
    const std::vector<PathSegment> once = path->segments();
    ASSERT_TRUE(host.core().undo());
    Params& p = record();
    p.bloatMode = 9;
    p.radiusShape = -1;
    p.bloatCentre = 5;
    ASSERT_EQ(host.repeatLastFilter(), 0);
    for (size_t i = 0; i < 3; ++i) expectSegment(path->segments()[i], once[i], "mode 9 as mode 0");
    ASSERT_TRUE(host.core().undo());
    p.bloatMode = 0;
    p.radiusShape = 0;
    p.bloatCentre = 8;  // as " Default Centre - Path's Centre"
    ASSERT_EQ(host.repeatLastFilter(), 0);
    const std::vector<PathSegment> big = path->segments();
    ASSERT_TRUE(host.core().undo());
    p.bloatCentre = 0;
    ASSERT_EQ(host.repeatLastFilter(), 0);
    for (size_t i = 0; i < 3; ++i) expectSegment(path->segments()[i], big[i], "centre 8 as centre 0");
}

TEST_F(SwellixTest, UnselectedPathsAndOtherArtAreLeftAlone) {
    Art* text = doc().addArt(layer, amb::kTextArt);
    doc().setText(text, "abc");
    doc().setSelected(text, true);
    CallbackDriver none([](DialogModel&) {});
    EXPECT_EQ(run(none), amb::fourCC("!sel"));  // text alone is not suitable
    EXPECT_EQ(none.opened, 0);
    Art* chosen = addPath({seg({50, 0})});
    Art* other = addPath({seg({50, 0})}, false);
    const std::unique_ptr<Document> before = doc().clone();
    ASSERT_EQ(runOnce("6=5;7=100;9=50"), 0);
    expectPoint(chosen->segments()[0].p, {75, 0}, "selected");
    expectPoint(other->segments()[0].p, {50, 0}, "not selected");
    EXPECT_EQ(text->text()->text(), "abc");
    EXPECT_TRUE(amb::host::sameBits(text->matrix(), before->art(text->handle())->matrix()));
}

}  // namespace
}  // namespace swellix_test
