// Orbitel through the real host and module: rings round the centre, their
// turns, the group pivot, the dialog's Reset and Cancel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "orbitel/orbitel.h"
#include "tests/tilecast/copy_filter_fixture.h"

namespace amb::copytest {
namespace {

class Orbitel : public CopyFilterTest {
protected:
    Orbitel() : CopyFilterTest("orbitel") {}

    // Copies sorted by their angle round the page centre (300, 400).
    std::vector<Art*> byAngle() {
        std::vector<Art*> out = topLevel();
        std::sort(out.begin(), out.end(), [](Art* a, Art* b) { return angleOf(*a) < angleOf(*b); });
        return out;
    }
    static double angleOf(const Art& a) {
        const RealPoint c = centreOf(a);
        double d = std::atan2(c.v - 400.0, c.h - 300.0) * 180.0 / M_PI;
        if (d < -0.01) d += 360.0;
        return d;
    }
    static double radiusOf(const Art& a) {
        const RealPoint c = centreOf(a);
        return std::hypot(c.h - 300.0, c.v - 400.0);
    }
};

TEST_F(Orbitel, DefaultsPutSevenTurnedCopiesOnARingOfRadius70FromDueRight) {
    square(50, 60, 10);
    ASSERT_EQ(run(), kNoErr) << scriptError_;
    auto* p = record<OrbitelParams>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->centreX, 300.0f);
    EXPECT_EQ(p->centreY, 400.0f);

    const std::vector<Art*> copies = byAngle();
    ASSERT_EQ(copies.size(), 7u);  // the original deleted by the preview
    for (size_t n = 0; n < copies.size(); ++n) {
        const double expected = 360.0 / 7.0 * static_cast<double>(n);
        EXPECT_NEAR(angleOf(*copies[n]), expected, 1e-3) << n;
        EXPECT_NEAR(radiusOf(*copies[n]), 70.0, 1e-3) << n;
        EXPECT_NEAR(turnOf(*copies[n]), expected, 1e-3) << n;  // turned by its ring angle
        EXPECT_FALSE(copies[n]->selected());
    }
    EXPECT_NEAR(centreOf(*copies[0]).v, 400.0f, 1e-4f);
    EXPECT_NEAR(centreOf(*copies[0]).h, 370.0f, 1e-4f);
}

TEST_F(Orbitel, PassesGrowTheRadiusByTheInterval) {
    square(0, 0, 10);
    ASSERT_EQ(run("8=3; 12=4"), kNoErr) << scriptError_;
    std::vector<long> radii;
    for (Art* a : topLevel()) radii.push_back(std::lround(radiusOf(*a)));
    std::sort(radii.begin(), radii.end());
    EXPECT_EQ(radii, (std::vector<long>{70, 70, 70, 70, 140, 140, 140, 140, 210, 210, 210, 210}));
}

// The ring radii of every outward interval mode, worked out by hand. One copy
// per ring, so ring j's copy sits at the centre + (r_j, 0); r_0 = I and after
// ring j the step takes k = d = j + 1 and S = the original's height, 20 (its
// width is 40). Modes 6 and 8 draw R = 0.5, 0.25, 0.75, 0.125, one per ring.
TEST_F(Orbitel, IntervalModesSetEachRingRadius) {
    struct Case {
        int32_t mode;
        float interval;
        std::vector<double> radii;  // ring 0 first
    };
    const Case cases[] = {
        {0, 10, {10, 20, 30, 40, 50}},                         // a + I
        {1, 10, {10, 20, 40, 70, 110}},                        // a + kI
        {2, 10, {10, 21, 33, 46, 60}},                         // a + I + k
        {3, 10, {10, 15, 25, 30, 40}},                         // I/2 on odd k, I on even
        {4, 10, {10, 20, 25, 28.333333, 30.833333}},           // a + I/d
        {5, 10, {10, 20, 25, 35, 37.5}},                       // I/d on even k, I on odd
        {6, 10, {10, 15, 17.5, 25, 26.25}},                    // a + RI
        {7, 10, {10, 30, 60, 90, 120}},                        // k(S + I)
        {7, -10, {-10, 10, 20, 30, 40}},                       // k(S + I), I negative
        {8, 10, {10, 25, 45, 82.5, 85}},                       // k(RI + S)
        {9, 10, {10, 25, 50, 65, 90}},                         // kS + I on even k, kS + I/2 on odd
        {10, 10, {10, 19, 27, 34, 40}},                        // a + I - k
        {10, 2, {2, 3, 3, 2, 0}},                              // I below k: the rings fall back
        {11, 10, {10, 20, 40, 70, 110, 160, 220, 290, 370, 460, 460, 470}},  // a + (k mod 10)I
        {12, 10, {10, 13.333333, 16.666667, 26.666667, 30}},   // I/3, I/3, I
        {13, 10, {10, 12.5, 15, 17.5, 27.5}},                  // I/4, I/4, I/4, I
        {14, 10, {10, 13.333333, 16.666667, 21.666667, 25}},   // I/3, I/3, I/2
        {15, 10, {10, 10, 10, 10, 10}},                        // no such mode: every ring at I
    };
    Art* original = doc().addArt(layer_, kPathArt);
    std::vector<PathSegment> segs;
    for (RealPoint q : {RealPoint{0, 0}, RealPoint{40, 0}, RealPoint{40, 20}, RealPoint{0, 20}})
        segs.push_back(PathSegment{q, q, q, 1});
    doc().setSegments(original, segs);
    doc().setClosed(original, true);
    doc().setSelected(original, true);
    ASSERT_EQ(run("12=1"), kNoErr) << scriptError_;  // the record, kept for the repeats
    core().undo();
    auto* p = record<OrbitelParams>();
    ASSERT_NE(p, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + ", interval " + std::to_string(c.interval));
        p->intervalMode = c.mode;
        p->interval = c.interval;
        p->passes = static_cast<int32_t>(c.radii.size());
        core().setScriptedRandom({0.5f, 0.25f, 0.75f, 0.125f});
        ASSERT_EQ(host_.repeatLastFilter(), kNoErr);
        std::vector<double> radii;
        for (Art* a : topLevel()) {
            if (a == original) continue;
            EXPECT_NEAR(centreOf(*a).v, 400.0, 1e-3);
            radii.push_back(centreOf(*a).h - 300.0);
        }
        // The copies stack in the order they are made: ring 0 at the back.
        ASSERT_EQ(radii.size(), c.radii.size());
        for (size_t j = 0; j < radii.size(); ++j) EXPECT_NEAR(radii[j], c.radii[j], 1e-3) << "ring " << j;
        core().undo();
    }
}

TEST_F(Orbitel, NegativeIntervalStartsDueLeftAndRotationOffKeepsOrientation) {
    square(0, 0, 10);
    ASSERT_EQ(run("10=-70; 12=1; 26=0"), kNoErr) << scriptError_;
    const std::vector<Art*> copies = topLevel();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_NEAR(centreOf(*copies[0]).h, 230.0f, 1e-4f);
    EXPECT_NEAR(centreOf(*copies[0]).v, 400.0f, 1e-4f);
    EXPECT_NEAR(turnOf(*copies[0]), 0.0, 1e-3);
}

TEST_F(Orbitel, SwitchOneTurnsEverySecondRingHalfATurn) {
    square(0, 0, 10);
    ASSERT_EQ(run("5=1; 8=3; 12=2; 26=0"), kNoErr) << scriptError_;
    for (Art* a : topLevel()) {
        const long ring = std::lround(radiusOf(*a) / 70.0);
        EXPECT_NEAR(turnOf(*a), ring == 2 ? 180.0 : 0.0, 1e-3) << "ring " << ring;
    }
}

TEST_F(Orbitel, FlipAsGroupKeepsThePairTogetherAtEveryRingPoint) {
    Art* a = square(0, 0, 10);
    Art* b = square(40, 0, 10);
    ASSERT_EQ(run("12=4; 22=0"), kNoErr) << scriptError_;
    std::vector<Art*> copies;
    for (Art* x : topLevel())
        if (x != a && x != b) copies.push_back(x);
    ASSERT_EQ(copies.size(), 8u);
    // Each copy sits at ring point + (its offset from the group centre, turned by the ring angle).
    int matched = 0;
    for (Art* c : copies) {
        const RealPoint p = centreOf(*c);
        for (int n = 0; n < 4; ++n) {
            const double t = n * M_PI / 2.0;
            for (double off : {-20.0, 20.0}) {
                const double x = 300.0 + 70.0 * std::cos(t) + off * std::cos(t);
                const double y = 400.0 + 70.0 * std::sin(t) + off * std::sin(t);
                if (std::hypot(p.h - x, p.v - y) < 1e-3) ++matched;
            }
        }
    }
    EXPECT_EQ(matched, 8);
}

TEST_F(Orbitel, ResetPutsTheCentreBackOnThePage) {
    square(0, 0, 10);
    ASSERT_EQ(run("14=10; 16=20; 12=3; press 28"), kNoErr) << scriptError_;
    auto* p = record<OrbitelParams>();
    EXPECT_EQ(p->centreX, 300.0f);
    EXPECT_EQ(p->centreY, 400.0f);
    EXPECT_EQ(p->copies, 7);
    EXPECT_EQ(topLevel().size(), 7u);
}

TEST_F(Orbitel, SliderSetsCopiesAndCancelRestoresEverything) {
    square(0, 0, 10);
    ASSERT_EQ(run("13=12"), kNoErr) << scriptError_;
    EXPECT_EQ(record<OrbitelParams>()->copies, 12);
    EXPECT_EQ(topLevel().size(), 12u);
    core().undo();
    const auto before = doc().clone();
    ASSERT_EQ(run("12=3; 8=2; 18=30", true), kCanceledErr);
    EXPECT_TRUE(doc().equals(*before, true));
    EXPECT_EQ(record<OrbitelParams>()->copies, 12);
    EXPECT_EQ(record<OrbitelParams>()->passes, 1);
}

TEST_F(Orbitel, DialogItemsRectanglesRangesAndLists) {
    square(0, 0, 10);
    const CaptureDriver d = capture();
    EXPECT_EQ(d.title, "Ambrel Orbitel Plug-in");
    using host::ItemKind;
    expectItems(d, {
        {4, ItemKind::Popup, 2, 2, 139, 72},       {5, ItemKind::EditField, 51, 17, 40, 12, 0, 6},
        {6, ItemKind::Slider, 49, 30, 44, 6, 0, 6}, {7, ItemKind::Popup, 2, 41, 139, 112},
        {8, ItemKind::EditField, 52, 56, 40, 12, 1, 10}, {9, ItemKind::Slider, 49, 69, 44, 6, 1, 10},
        {10, ItemKind::EditField, 52, 75, 40, 12, -200, 200}, {11, ItemKind::Slider, 49, 88, 44, 6, -200, 200},
        {12, ItemKind::EditField, 52, 99, 40, 12, 1, 70}, {13, ItemKind::Slider, 49, 112, 44, 6, 1, 70},
        {14, ItemKind::EditField, 52, 118, 40, 12, -2000, 2000}, {15, ItemKind::Slider, 49, 131, 44, 6, -2000, 2000},
        {16, ItemKind::EditField, 95, 118, 40, 12, -2000, 2000}, {17, ItemKind::Slider, 92, 131, 44, 6, -2000, 2000},
        {18, ItemKind::EditField, 52, 144, 40, 12, 0, 360}, {19, ItemKind::Slider, 50, 157, 44, 6, 0, 360},
        {20, ItemKind::CheckBox, 2, 166, 86, 8},   {21, ItemKind::CheckBox, 2, 174, 97, 8},
        {22, ItemKind::CheckBox, 2, 182, 97, 8},   {23, ItemKind::CheckBox, 2, 190, 153, 8},
        {24, ItemKind::CheckBox, 2, 198, 121, 8},  {25, ItemKind::CheckBox, 2, 206, 97, 8},
        {26, ItemKind::CheckBox, 2, 214, 97, 8},   {3, ItemKind::CheckBox, 146, 43, 49, 8},
        {27, ItemKind::PushButton, 146, 57, 50, 14}, {28, ItemKind::PushButton, 145, 74, 50, 14},
        {1, ItemKind::DefaultButton, 146, 3, 50, 14}, {2, ItemKind::PushButton, 146, 21, 50, 14},
    });
    EXPECT_EQ(d.item(7)->entries.at(0).text, " Entered Interval(Outwards)");
    EXPECT_EQ(d.item(7)->entries.size(), 15u);
    EXPECT_EQ(d.item(4)->entries.at(13).text, " Oddball");
    EXPECT_EQ(d.item(26)->text, "Add Rotat&ion To Path");
    EXPECT_EQ(d.item(14)->value, 300.0);
    EXPECT_EQ(d.item(17)->value, 400.0);
}

TEST_F(Orbitel, LinkFillAndRandomFillColourTheCopies) {
    Art* a = square(0, 0, 10);
    setFill(a, kThreeColor, 0.8f, 0.6f, 0.4f, 0.0f);
    ASSERT_EQ(run("4=1; 12=2; 25=1; 26=0"), kNoErr) << scriptError_;
    const std::vector<Art*> copies = byAngle();
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[0]->style().fill.color.c[0], 0.8f);               // angle 0
    EXPECT_NEAR(copies[1]->style().fill.color.c[0], 0.4f, 1e-6f);      // half a turn
    EXPECT_NEAR(turnOf(*copies[1]), 180.0, 1e-3);
    core().undo();
    ASSERT_EQ(run("25=0; 21=1; 12=6"), kNoErr) << scriptError_;
    std::set<float> reds;
    for (Art* c : topLevel()) reds.insert(c->style().fill.color.c[0]);
    EXPECT_GT(reds.size(), 4u);
    EXPECT_EQ(reds.count(0.8f), 0u);
}

}  // namespace
}  // namespace amb::copytest
