// Strewfield through the real host and module: placements, sorted ranges,
// the group mode, the shifts, the new layer and the go run's deletions.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <set>
#include <string>
#include <utility>

#include "strewfield/strewfield.h"
#include "tests/tilecast/copy_filter_fixture.h"

namespace amb::copytest {
namespace {

// Fixture for the strewing tests. Script numbers are dialog items: 4 the copies per original, 6
// the placement, 7 and 8 the X scale ends, 11 and 12 the Y scale ends, 15 and 16 the turn ends, 19
// and 20 the shifts. As with the other copy filters, settings carry over to later runs in the same
// test unless a script sets them again.
class Strewfield : public CopyFilterTest {
protected:
    Strewfield() : CopyFilterTest("strewfield") {}

    // Every draw gives `value` (page 600 x 800).
    void drawsAll(float value) { core().setScriptedRandom(std::vector<float>(100000, value)); }
    // Originals are told apart by the tag "test01", so this works whether or not a run has deleted
    // them. Where a test expects them gone it counts topLevel() instead, and a surviving original
    // would then show as one too many.
    std::vector<Art*> copiesOn(Layer* l = nullptr) {
        std::vector<Art*> out;
        for (Art* a : topLevel(l))
            if (!a->tag("test01")) out.push_back(a);
        return out;
    }
};

TEST_F(Strewfield, DefaultsStrewTwentyFiveUnscaledCopiesOverThePage) {
    square(10, 10, 10);
    ASSERT_EQ(run(), kNoErr) << scriptError_;
    const std::vector<Art*> copies = topLevel();
    ASSERT_EQ(copies.size(), 25u);  // the original deleted
    std::set<std::pair<float, float>> distinct;
    for (Art* a : copies) {
        const RealRect b = boundsOf(*a);
        EXPECT_FLOAT_EQ(b.right - b.left, 10.0f);
        EXPECT_FLOAT_EQ(b.top - b.bottom, 10.0f);
        EXPECT_NEAR(turnOf(*a), 0.0, 1e-3);
        const RealPoint c = centreOf(*a);
        // The bounds are half open, as a draw from 0 up to but not including 1 times the page size
        // never reaches the far edge.
        EXPECT_GE(c.h, 0.0f);
        EXPECT_LT(c.h, 600.0f);
        EXPECT_GE(c.v, 0.0f);
        EXPECT_LT(c.v, 800.0f);
        distinct.insert({c.h, c.v});
    }
    // A few coincidences are let pass; what must not happen is that the draws repeat and the
    // copies pile up.
    EXPECT_GT(distinct.size(), 20u);
}

TEST_F(Strewfield, ScaleEndsAreSortedAndEqualEndsDrawNothing) {
    square(0, 0, 10);
    // The ends are entered the wrong way round, 150 before 50. On a 10-point square the widths
    // must then lie between 5 and 15, while the height keeps to 10 because the Y scale is
    // untouched.
    ASSERT_EQ(run("4=40; 7=150; 8=50"), kNoErr) << scriptError_;
    EXPECT_EQ(record<StrewfieldParams>()->scaleXFrom, 150.0f);  // stored as entered
    bool someBelow = false, someAbove = false;
    for (Art* a : topLevel()) {
        const float w = boundsOf(*a).right - boundsOf(*a).left;
        EXPECT_GE(w, 5.0f - 1e-3f);
        EXPECT_LE(w, 15.0f + 1e-3f);
        EXPECT_NEAR(boundsOf(*a).top - boundsOf(*a).bottom, 10.0f, 1e-4f);
        someBelow = someBelow || w < 10.0f;
        someAbove = someAbove || w > 10.0f;
    }
    // Without this, a run that used just one end or no scaling at all could pass the range checks
    // above.
    EXPECT_TRUE(someBelow && someAbove);

    // With the ranges at rest a run takes only the base radius and two draws a copy.
    core().undo();
    // Sets up the record for the repeat below; its own copy is undone again. Equal ends of 100 put
    // the X scale at rest.
    ASSERT_EQ(run("7=100; 8=100; 4=1"), kNoErr) << scriptError_;
    core().undo();
    // Scripted only now, so that the repeat is the run that consumes the values: 0.5 for the base
    // radius, 0.25 for x and 0.75 for y. The centre is then (150, 600); any extra draw for scale
    // or turn would push the values along and move it.
    core().setScriptedRandom({0.5f, 0.25f, 0.75f});
    ASSERT_EQ(host_.repeatLastFilter(), kNoErr);
    const std::vector<Art*> copies = copiesOn();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_FLOAT_EQ(centreOf(*copies[0]).h, 0.25f * 600.0f);
    EXPECT_FLOAT_EQ(centreOf(*copies[0]).v, 0.75f * 800.0f);
}

TEST_F(Strewfield, GroupModeMovesThePairTogether) {
    square(0, 0, 10);
    square(30, 0, 10);
    // 20 copies of two originals make 40 pieces, and turns of up to 90 are drawn to show that the
    // gap survives turning too.
    ASSERT_EQ(run("4=20; 24=1; 15=0; 16=90"), kNoErr) << scriptError_;
    std::vector<Art*> copies = topLevel();
    ASSERT_EQ(copies.size(), 40u);
    // Copies are made pair by pair; each pair keeps the originals' 30-point gap, turned as one.
    for (size_t i = 0; i + 1 < copies.size(); i += 2) {
        const RealPoint a = centreOf(*copies[i]);
        const RealPoint b = centreOf(*copies[i + 1]);
        // Moving and turning a pair as one keeps the distance between its centres, whatever the
        // direction, so the distance is compared and not the separate offsets.
        EXPECT_NEAR(std::hypot(a.h - b.h, a.v - b.v), 30.0, 1e-3) << i;
    }
    // Without the group mode the copies of the two land independently.
    core().undo();
    // Both items must be set back, because the earlier script's 24=1 and 16=90 are still in the
    // record.
    ASSERT_EQ(run("24=0; 16=0"), kNoErr) << scriptError_;
    copies = topLevel();
    int apart = 0;
    for (size_t i = 0; i + 1 < copies.size(); i += 2) {
        const RealPoint a = centreOf(*copies[i]);
        const RealPoint b = centreOf(*copies[i + 1]);
        apart += std::fabs(std::hypot(a.h - b.h, a.v - b.v) - 30.0) > 1e-3 ? 1 : 0;
    }
    // Chance may still leave a pair 30 points apart, so more than 15 of the 20 is asked for, not
    // 20.
    EXPECT_GT(apart, 15);
}

TEST_F(Strewfield, ShiftsMoveEachFurtherOriginalAlongOrAcrossItsLine) {
    square(0, 0, 10);
    square(100, 100, 10);
    // With each draw fixed at 0.5 the positions can be worked out by hand, and the two originals
    // differ just by their place in the list.
    drawsAll(0.5f);
    struct Case {
        int placement;
        // List entry j is moved by j times the shift, so entry 0 stays put and entry 1 moves by
        // 30. In the last three cases the gap of 100 is the distance between the originals, around
        // which those placements are centred.
        RealPoint firstAt, secondAt;  // centres of the copies of list entries 0 and 1
    };
    // u = v = 0.5, W = 600, H = 800, shiftX 30, shiftY 0.
    const Case cases[] = {
        {0, {300, 400}, {330, 400}},             // Fill Document: x moves
        {6, {300, 760}, {300, 790}},             // Along Top: the same shift moves up
        {7, {300, 40}, {300, 70}},               // Along Bottom
        {3, {360, 400}, {390, 400}},             // Vertical Line
        {9, {300 + 300.0f / 7.0f, 400}, {330 + 300.0f / 7.0f, 400}},  // Crossed, even copy
        {1, {150, 200}, {180, 200}},             // Bottom Left quarter
        {2, {450, 600}, {480, 600}},             // Top Right quarter
        {4, {570, 400}, {600, 400}},             // Right side
        {5, {30, 400}, {60, 400}},               // Left side
        {8, {570, 400}, {600, 400}},             // Framed: copy 0 on the right side
        // Around each original (centres (5, 5) and (105, 105)); r0 = 350, no shifts.
        {10, {180, 5}, {280, 105}},              // Inner Circle: r0 u cos 0
        {11, {-345, 5}, {-245, 105}},            // Radially: t = half a turn
        {12, {355, 5}, {455, 105}},              // Spiralled: copy 0 at r0
    };
    for (const Case& c : cases) {
        ASSERT_EQ(run("4=1; 19=30; 27=0; 6=" + std::to_string(c.placement)), kNoErr) << scriptError_;
        // The document order is not the list order, so the copies are sorted by h + v before
        // comparing. This works because entry 0 has the smaller sum in each case, such as 700
        // against 730 for Fill Document.
        std::vector<Art*> copies = copiesOn();
        ASSERT_EQ(copies.size(), 2u) << c.placement;
        // The last list entry is copied first.
        std::sort(copies.begin(), copies.end(), [](Art* a, Art* b) { return centreOf(*a).h + centreOf(*a).v < centreOf(*b).h + centreOf(*b).v; });
        EXPECT_NEAR(centreOf(*copies[0]).h, c.firstAt.h, 1e-3) << c.placement;
        EXPECT_NEAR(centreOf(*copies[0]).v, c.firstAt.v, 1e-3) << c.placement;
        EXPECT_NEAR(centreOf(*copies[1]).h, c.secondAt.h, 1e-3) << c.placement;
        EXPECT_NEAR(centreOf(*copies[1]).v, c.secondAt.v, 1e-3) << c.placement;
        // The next case must start from the two originals alone.
        core().undo();
    }
}

TEST_F(Strewfield, CrossedOddCopiesTakeShiftXAcrossAndShiftYAlongTheirLine) {
    square(0, 0, 10);
    square(100, 100, 10);
    drawsAll(0.5f);
    // Copy 1 of each original lies on the horizontal line: x = uW + j shiftY, y = H/2 + vH/7 + j shiftX.
    ASSERT_EQ(run("4=2; 6=9; 19=30; 20=-20; 27=0"), kNoErr) << scriptError_;
    std::set<std::pair<long, long>> odd;
    for (Art* a : copiesOn()) {
        const RealPoint c = centreOf(*a);
        // Picks out the copies on the horizontal line, whose y is 457.14 plus 0 or 30. A copy at y
        // = 400 is 57 away and is dropped. Taking 400 / 7 off again and rounding gives whole
        // numbers that a set can compare.
        if (std::fabs(c.v - (400.0f + 400.0f / 7.0f)) < 31.0f) odd.insert({std::lround(c.h), std::lround(c.v - 400.0f / 7.0f)});
    }
    // Entry 0 lies at x = 300, y = 400 and entry 1 at x = 300 - 20, y = 400 + 30, once the 400 / 7
    // is taken off.
    EXPECT_EQ(odd, (std::set<std::pair<long, long>>{{300, 400}, {280, 430}}));
}

TEST_F(Strewfield, SpiralAndRingAroundTheOriginal) {
    square(0, 0, 10);  // centre (5, 5)
    drawsAll(0.5f);    // r0 = (600 + 800) / 4 = 350
    ASSERT_EQ(run("4=36; 6=12; 27=0"), kNoErr) << scriptError_;
    std::vector<Art*> copies = copiesOn();
    ASSERT_EQ(copies.size(), 36u);
    for (size_t i = 0; i < copies.size(); ++i) {  // made in copy order
        const RealPoint c = centreOf(*copies[i]);
        // Each copy turns 10 degrees further and reaches 10 points further out. Copy 9 is at 90
        // degrees with a reach of 440, so its centre is (5, 445); 36 copies make one full turn.
        const double t = static_cast<double>(i) * 10.0 * M_PI / 180.0;
        const double reach = 10.0 * static_cast<double>(i) + 350.0;
        EXPECT_NEAR(c.h, 5.0 + reach * std::cos(t), 1e-2) << i;
        EXPECT_NEAR(c.v, 5.0 + reach * std::sin(t), 1e-2) << i;
    }
    core().undo();
    // Ends the scripted draws, so that the ring gets varied angles. The 36 copies carry over from
    // the previous script.
    core().setSeed(3);
    ASSERT_EQ(run("6=11"), kNoErr) << scriptError_;
    copies = copiesOn();
    ASSERT_EQ(copies.size(), 36u);
    const RealPoint c0 = centreOf(*copies[0]);
    // The ring's radius is drawn and not known beforehand, so it is measured on the first copy;
    // the others must agree with it, which shows that it is drawn once for the run and not once a
    // copy.
    const double r0 = std::hypot(c0.h - 5.0, c0.v - 5.0);
    for (Art* a : copies) {
        const RealPoint c = centreOf(*a);
        EXPECT_NEAR(std::hypot(c.h - 5.0, c.v - 5.0), r0, 1e-2);
    }
}

TEST_F(Strewfield, NewLayerHoldsTheCopiesAndEachPreviewReplacesIt) {
    square(0, 0, 10);
    const size_t layersBefore = doc().layerCount();
    // Two presses and the final run each build the copies anew. Just one added layer with five
    // pieces shows that earlier results are taken away first.
    ASSERT_EQ(run("4=5; 25=1; press 28; press 28"), kNoErr) << scriptError_;
    ASSERT_EQ(doc().layerCount(), layersBefore + 1);
    Layer* top = doc().layers().back();
    EXPECT_EQ(top->title(), " Strewfield");
    EXPECT_EQ(top->childCount(), 5u);
    EXPECT_EQ(topLevel(layer_).size(), 0u);  // the original deleted
}

TEST_F(Strewfield, GoRunLeavesCopiesSelectedAndStillDeletesTheOriginals) {
    Art* original = square(0, 0, 10);
    // Kept before the run, because the pointer must not be followed once the original is deleted;
    // the handle can still be looked up and then gives null.
    const ArtHandle handle = original->handle();
    ASSERT_EQ(run("3=0; 4=3"), kNoErr) << scriptError_;
    const std::vector<Art*> arts = topLevel();
    ASSERT_EQ(arts.size(), 3u);
    for (Art* a : arts) {
        EXPECT_TRUE(a->selected());
        // copiesOn depends on this: a copy that inherited the tag would be mistaken for an
        // original.
        EXPECT_EQ(a->tag("test01"), nullptr);
    }
    EXPECT_EQ(doc().art(handle), nullptr);
}

TEST_F(Strewfield, UpperScaleFieldStopsAt200AndCancelRestores) {
    square(0, 0, 10);
    const auto before = doc().clone();
    // 500 lies above the field's upper limit of 200. The same script is run twice, first cancelled
    // to compare the document with its clone, then accepted to see the value held at the limit.
    ASSERT_EQ(run("12=500; 4=2", true), kCanceledErr);
    EXPECT_TRUE(doc().equals(*before, true));
    ASSERT_EQ(run("12=500; 4=2"), kNoErr);
    EXPECT_EQ(record<StrewfieldParams>()->scaleYTo, 200.0f);
}

TEST_F(Strewfield, DialogItemsRectanglesRangesAndLists) {
    square(0, 0, 10);
    const CaptureDriver d = capture();
    EXPECT_EQ(d.title, "Ambrel Strewfield Plug-in");
    using host::ItemKind;
    // The fields stand in pairs with their sliders beneath, so a field's slider is two numbers on:
    // 7 with 9, 8 with 10, up to 20 with 22. Field 4 stands alone with slider 5.
    expectItems(d, {
        {4, ItemKind::EditField, 41, 4, 40, 12, 1, 300}, {5, ItemKind::Slider, 39, 17, 44, 6, 1, 300},
        {6, ItemKind::Popup, 3, 24, 130, 112},
        {7, ItemKind::EditField, 41, 46, 40, 12, 2, 200}, {8, ItemKind::EditField, 83, 46, 40, 12, 2, 200},
        {9, ItemKind::Slider, 39, 59, 44, 6, 2, 200},   {10, ItemKind::Slider, 81, 59, 44, 6, 2, 200},
        {11, ItemKind::EditField, 41, 65, 40, 12, 2, 200}, {12, ItemKind::EditField, 83, 65, 40, 12, 2, 200},
        {13, ItemKind::Slider, 39, 78, 44, 6, 2, 200},  {14, ItemKind::Slider, 81, 78, 44, 6, 2, 200},
        {15, ItemKind::EditField, 41, 84, 40, 12, 0, 360}, {16, ItemKind::EditField, 83, 84, 40, 12, 0, 360},
        {17, ItemKind::Slider, 41, 97, 44, 6, 0, 360},  {18, ItemKind::Slider, 83, 97, 44, 6, 0, 360},
        {19, ItemKind::EditField, 42, 112, 40, 12, -100, 100}, {20, ItemKind::EditField, 84, 112, 40, 12, -100, 100},
        {21, ItemKind::Slider, 42, 125, 44, 6, -100, 100}, {22, ItemKind::Slider, 84, 125, 44, 6, -100, 100},
        {23, ItemKind::CheckBox, 2, 137, 146, 8},        {24, ItemKind::CheckBox, 2, 146, 128, 8},
        {25, ItemKind::CheckBox, 2, 155, 97, 8},         {26, ItemKind::CheckBox, 2, 164, 97, 8},
        {27, ItemKind::CheckBox, 2, 173, 97, 8},         {3, ItemKind::CheckBox, 139, 42, 49, 8},
        {28, ItemKind::PushButton, 139, 56, 50, 14},     {29, ItemKind::PushButton, 139, 73, 50, 14},
        {1, ItemKind::DefaultButton, 139, 2, 50, 14},    {2, ItemKind::PushButton, 139, 20, 50, 14},
    });
    // The blanks are part of the texts and are not uniform: some names end in one and others do
    // not, so trimming the list would break the comparison.
    const std::vector<std::string> placements{" Fill Document", " Fill Bottom Left Corner ", " Fill Top Right Corner ",
                                              " Vertical Line ", " Along Right Side Of Document ",
                                              " Along Left Side Of Document ", " Along Top Of Document ",
                                              " Along Bottom Of Document ", " Framed ", " Crossed ", " Inner Circle ",
                                              " Radially ", " Spiralled"};
    ASSERT_EQ(d.item(6)->entries.size(), placements.size());
    for (size_t i = 0; i < placements.size(); ++i) {
        EXPECT_EQ(d.item(6)->entries[i].text, placements[i]);
        // The entry's id is the placement number that the scripts use, so 6=12 picks " Spiralled";
        // reordering the list without its ids would change what a stored number means.
        EXPECT_EQ(d.item(6)->entries[i].id, static_cast<int32_t>(i));
    }
    EXPECT_EQ(d.item(9)->smallIncrement, 1.0f);
    EXPECT_EQ(d.item(7)->precision, 5);
    EXPECT_TRUE(d.item(4)->active);
}

TEST_F(Strewfield, TurnsAreSharedPerCopyNumberUnlessDrawnPerPath) {
    square(0, 0, 10);
    square(100, 0, 10);
    // Counts neighbouring copies with equal turns. The two copies sharing a copy number follow
    // each other in the list, so stepping by two compares exactly those.
    auto pairTurns = [&] {
        std::vector<Art*> copies = topLevel();
        int same = 0;
        for (size_t i = 0; i + 1 < copies.size(); i += 2)
            same += std::fabs(turnOf(*copies[i]) - turnOf(*copies[i + 1])) < 1e-3 ? 1 : 0;
        return same;
    };
    ASSERT_EQ(run("4=10; 16=90"), kNoErr) << scriptError_;
    ASSERT_EQ(topLevel().size(), 20u);
    EXPECT_EQ(pairTurns(), 10);
    core().undo();
    // The 10 copies and the turn range up to 90 are still in force. Separate draws may agree by
    // chance, so a count of up to two equal pairs is allowed.
    ASSERT_EQ(run("23=1"), kNoErr) << scriptError_;
    EXPECT_LT(pairTurns(), 3);
}

}  // namespace
}  // namespace amb::copytest
