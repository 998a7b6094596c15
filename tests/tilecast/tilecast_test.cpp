// Tilecast through the real host and module: the grid, its turning patterns,
// the preview-only steps, compound paths, the dialog and Cancel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "tests/tilecast/copy_filter_fixture.h"
#include "tilecast/tilecast.h"

namespace amb::copytest {
namespace {

// Runs the Tilecast filter with small dialog scripts, then checks the artwork, the dialog and the
// stored record. In a script, item 8 sets the rows and item 13 the columns, so "8=2; 13=3" asks
// for six copies. With preview on, the preview draws the grid and OK keeps it, with the source art
// deleted by default; with "3=0" the go step draws on OK and the source stays. The record outlives
// a run and is not rolled back by undo(), so a second run in the same test starts from the values
// of the first, with the artwork restored.
class Tilecast : public CopyFilterTest {
protected:
    Tilecast() : CopyFilterTest("tilecast") {}
};

using Centre = std::pair<float, float>;

// Collects centres without regard to stacking order, while two copies in one place still count
// twice. The floats are compared exactly, which suits unturned copies at whole coordinates; tests
// that turn copies about a shared centre round first.
std::multiset<Centre> centresOf(const std::vector<Art*>& arts) {
    std::multiset<Centre> out;
    for (Art* a : arts) {
        const RealPoint c = centreOf(*a);
        out.insert({c.h, c.v});
    }
    return out;
}

TEST_F(Tilecast, DefaultsMakeA7By7GridWhosePreviewDeletesTheOriginal) {
    Art* original = square(100, 100, 10);
    // Copied by value before the run, because the preview deletes the original and its segments
    // with it.
    const std::vector<PathSegment> originalSegments = original->segments();
    ASSERT_EQ(run(), kNoErr) << scriptError_;

    const std::vector<Art*> copies = topLevel();
    ASSERT_EQ(copies.size(), 49u);
    std::multiset<Centre> expected;
    // The 10-unit square at (100, 100) has its centre at 105, and neighbours lie 70 apart, so the
    // last row and column are centred at 105 + 70 * 6 = 525.
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 7; ++c) expected.insert({105.0f + 70.0f * c, 105.0f + 70.0f * r});
    EXPECT_EQ(centresOf(copies), expected);
    for (Art* a : copies) {
        EXPECT_FALSE(a->selected());
        EXPECT_EQ(a->tag("test01"), nullptr);
        EXPECT_NEAR(turnOf(*a), 0.0, 1e-3);
    }
    // The first copy covers the original exactly.
    bool covered = false;
    for (Art* a : copies)
        covered = covered || std::equal(a->segments().begin(), a->segments().end(), originalSegments.begin(),
                                        [](const PathSegment& x, const PathSegment& y) { return host::sameBits(x, y); });
    EXPECT_TRUE(covered);
    auto* p = record<TilecastParams>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->rows, 7);
    // Back to 0 once OK has accepted the preview, although the grid on the page came from that
    // preview.
    EXPECT_EQ(p->previewApplied, 0);
    EXPECT_EQ(p->dialogBoundsSaved, 1);
}

TEST_F(Tilecast, PreviewOffThenOkMakesTheGridInGoModeAndKeepsTheOriginal) {
    Art* original = square(0, 0, 10);
    ASSERT_EQ(run("3=0; 8=2; 13=3"), kNoErr) << scriptError_;
    // 6 copies, left selected as the host made them; the original untouched.
    EXPECT_EQ(topLevel().size(), 7u);
    // Looking the handle up again proves that the same object survived, not merely a copy lying in
    // the same place.
    EXPECT_EQ(doc().art(original->handle()), original);
    EXPECT_EQ(original->tag("test01"), nullptr);
    int selected = 0;
    for (Art* a : topLevel()) selected += a->selected() ? 1 : 0;
    // Six copies plus the original, which keeps its own selection.
    EXPECT_EQ(selected, 7);
}

TEST_F(Tilecast, CancelAfterPreviewsRestoresDocumentAndRecord) {
    square(0, 0, 10);
    // Stores 2 by 2 in the record first. Those values differ from the default of 7, so the checks
    // after Cancel can tell a restored record from one reset to defaults.
    ASSERT_EQ(run("8=2; 13=2"), kNoErr);
    // Takes the first grid away and brings the selected square back, giving the cancelled run
    // something to work on.
    core().undo();
    const auto before = doc().clone();
    ASSERT_EQ(run("8=5; 13=3; 4=1; 17=45", true), kCanceledErr);
    EXPECT_TRUE(doc().equals(*before, true));
    auto* p = record<TilecastParams>();
    EXPECT_EQ(p->rows, 2);
    EXPECT_EQ(p->columns, 2);
    EXPECT_EQ(p->displayPattern, 0);
    EXPECT_EQ(p->startAngle, 0.0f);
    EXPECT_EQ(p->previewApplied, 0);
}

TEST_F(Tilecast, NothingSelectedIsRefusedBeforeTheDialog) {
    square(0, 0, 10, false);
    EXPECT_EQ(run(), kBadSelectionErr);
    // Other dialogs may appear, such as an alert; what must not open is the parameters dialog,
    // 16100.
    for (const auto& shown : host_.shownDialogs()) EXPECT_NE(shown.resourceId, 16100);
}

TEST_F(Tilecast, ACopyTheHostRefusesEndsTheGoRunWithItsCode) {
    Art* original = square(0, 0, 10);
    // Locked after the square was added and selected, so the run gets past the selection check and
    // fails when it makes a copy.
    doc().setLayerLocked(layer_, true);
    EXPECT_EQ(run("3=0"), kLockedLayerErr);
    // No partial grid is left behind: the original is the sole art on the page.
    EXPECT_EQ(topLevel(), std::vector<Art*>{original});
    bool errorShown = false;
    for (const auto& shown : host_.shownDialogs()) errorShown = errorShown || shown.resourceId == 16051;
    EXPECT_TRUE(errorShown);
}

TEST_F(Tilecast, FlipAsGroupTurnsAboutTheSelectionCentre) {
    Art* left = square(0, 0, 10);
    square(20, 0, 10);
    // One copy each, turned a quarter turn about (15, 5): the left one lands below it.
    ASSERT_EQ(run("8=1; 13=1; 17=90; 21=0"), kNoErr) << scriptError_;
    // The two squares span 0 to 30 by 0 to 10, hence the centre (15, 5). The left centre (5, 5) is
    // 10 to the left of it, and a counter-clockwise quarter turn puts it 10 below, at (15, -5);
    // the right one goes from (25, 5) to (15, 15). Rounding removes the float error of the
    // rotation before the exact comparison.
    std::multiset<Centre> got;
    for (Art* a : topLevel())
        if (a != left && !a->tag("test01")) got.insert({std::round(centreOf(*a).h), std::round(centreOf(*a).v)});
    EXPECT_EQ(got, (std::multiset<Centre>{{15, -5}, {15, 15}}));

    // Without it each copy turns on its own place.
    core().undo();
    // The one row, one column, 90 degrees and kept originals carry over from the record; item 19
    // alone changes.
    ASSERT_EQ(run("19=0"), kNoErr);
    got.clear();
    // Tagged art is skipped. An untagged source square would share its copy's centre and show up
    // as a duplicate in the multiset.
    for (Art* a : topLevel())
        if (!a->tag("test01")) got.insert({std::round(centreOf(*a).h), std::round(centreOf(*a).v)});
    EXPECT_EQ(got, (std::multiset<Centre>{{5, 5}, {25, 5}}));
}

TEST_F(Tilecast, SwitchCountOneAlternatesRowsBetweenNoTurnAndAHalfTurn) {
    square(0, 0, 10);
    ASSERT_EQ(run("5=1; 8=3; 13=2"), kNoErr) << scriptError_;
    const std::vector<Art*> copies = topLevel();
    ASSERT_EQ(copies.size(), 6u);
    for (Art* a : copies) {
        // A half turn about its own centre leaves a copy's centre in place, so the row can be read
        // from the height: a centre at 75 gives (75 - 5) / 70 = 1.
        const int row = static_cast<int>(std::lround((centreOf(*a).v - 5.0f) / 70.0f));
        EXPECT_NEAR(turnOf(*a), row == 1 ? 180.0 : 0.0, 1e-3) << "row " << row;
    }
}

TEST_F(Tilecast, AccumulateIntervalPutsTheFirstTwoCopiesTogether) {
    square(0, 0, 10);
    ASSERT_EQ(run("12=1; 15=10; 8=1; 13=5"), kNoErr) << scriptError_;
    std::multiset<float> xs;
    for (Art* a : topLevel()) xs.insert(centreOf(*a).h - 5.0f);
    // The gap grows by 10 from copy to copy: 0, 10, 20, 30, which adds up to offsets 0, 0, 10, 30,
    // 60. The multiset keeps both zeros.
    EXPECT_EQ(xs, (std::multiset<float>{0, 0, 10, 30, 60}));
}

TEST_F(Tilecast, CompoundPathWithItsMembersSelectedIsCopiedWhole) {
    Art* compound = doc().addArt(layer_, kCompoundPathArt);
    Art* m1 = doc().addArt(compound, kPathArt);
    Art* m2 = doc().addArt(compound, kPathArt);
    setSquare(m1, 0, 0, 10);
    setSquare(m2, 2, 2, 4);
    doc().setSelected(compound, true);  // selects the members too
    ASSERT_TRUE(m1->selected() && m2->selected());
    ASSERT_EQ(run("8=1; 13=2"), kNoErr) << scriptError_;

    const std::vector<Art*> arts = topLevel();
    // Two compounds and no loose paths: the selected members were not copied a second time on
    // their own.
    ASSERT_EQ(arts.size(), 2u);
    std::multiset<Centre> memberCentres;
    for (Art* a : arts) {
        ASSERT_EQ(a->type(), kCompoundPathArt);
        ASSERT_EQ(a->childCount(), 2u);
        for (Art* m = a->firstChild(); m; m = m->next()) memberCentres.insert({centreOf(*m).h, centreOf(*m).v});
    }
    // The members are centred at (5, 5) and (4, 4); the second copy moves both by 70, so their
    // relative position is kept.
    EXPECT_EQ(memberCentres, (std::multiset<Centre>{{5, 5}, {4, 4}, {75, 5}, {74, 4}}));
}

TEST_F(Tilecast, LinkFillHalvesTheHalfTurnedCopies) {
    Art* a = square(0, 0, 10);
    setFill(a, kFourColor, 0.2f, 0.4f, 0.6f, 0.8f);
    ASSERT_EQ(run("4=1; 8=1; 13=2; 24=1"), kNoErr) << scriptError_;
    for (Art* c : topLevel()) {
        const float* k = c->style().fill.color.c;
        // Tells the columns apart by centre: 5 is the unturned first copy, 75 the half-turned
        // second one, whose 0.2 and 0.8 become 0.1 and 0.4.
        if (std::lround(centreOf(*c).h) == 5) {
            EXPECT_EQ(k[0], 0.2f);  // angle 0: untouched
        } else {
            EXPECT_NEAR(k[0], 0.1f, 1e-6f);
            EXPECT_NEAR(k[3], 0.4f, 1e-6f);
        }
    }
}

TEST_F(Tilecast, RandomFillDrawsNewComponentsButKeepsBlack) {
    Art* a = square(0, 0, 10);
    setFill(a, kFourColor, 0.2f, 0.4f, 0.6f, 0.8f);
    ASSERT_EQ(run("8=2; 13=3; 20=1"), kNoErr) << scriptError_;
    std::set<float> cyans;
    for (Art* c : topLevel()) {
        cyans.insert(c->style().fill.color.c[0]);
        EXPECT_EQ(c->style().fill.color.c[3], 0.8f);
    }
    // A set drops repeats, so six entries mean six different values. The fixture's fixed seed
    // makes the draw repeatable.
    EXPECT_EQ(cyans.size(), 6u);
}

TEST_F(Tilecast, SliderMovesItsFieldAndRecordAndRandomiseRepeatsADeterministicPreview) {
    square(0, 0, 10);
    ASSERT_EQ(run("9=12"), kNoErr) << scriptError_;
    EXPECT_EQ(record<TilecastParams>()->rows, 12);
    // 12 rows from the slider times the default 7 columns.
    EXPECT_EQ(topLevel().size(), 84u);
    const std::multiset<Centre> first = centresOf(topLevel());
    core().undo();
    // The 12 rows are still in the record, so the same 84 centres are expected without setting
    // them again.
    ASSERT_EQ(run("press 25"), kNoErr) << scriptError_;
    EXPECT_EQ(centresOf(topLevel()), first);
}

TEST_F(Tilecast, ResetWithPreviewOffRestoresDefaultsAndPreviewsThem) {
    square(0, 0, 10);
    ASSERT_EQ(run("3=0; 8=2; 13=2; 21=0; press 26"), kNoErr) << scriptError_;
    auto* p = record<TilecastParams>();
    // The reset switches preview back on, which is why the grid below is drawn by the preview path
    // even though the script began with "3=0".
    EXPECT_EQ(p->preview, 1);
    EXPECT_EQ(p->rows, 7);
    EXPECT_EQ(p->deleteOriginal, 1);
    EXPECT_EQ(topLevel().size(), 49u);  // the preview of the defaults, original deleted
}

// Opens at the place the dialog has when its driver takes over, then confirms.
struct PlaceDriver : host::DialogDriver {
    IntRect seen{};
    void run(host::DialogModel& dialog) override {
        // Read before the press that closes the dialog. If several dialogs open, the last one's
        // bounds remain.
        seen = dialog.bounds();
        dialog.press(1);
    }
};

TEST_F(Tilecast, DialogReopensWhereOkLastClosedIt) {
    square(0, 0, 10);
    ASSERT_EQ(run("move 40,50"), kNoErr) << scriptError_;
    const IntRect saved = record<TilecastParams>()->dialogBounds;
    EXPECT_EQ(saved.left, 40);
    EXPECT_EQ(saved.top, 50);
    core().undo();
    PlaceDriver driver;
    host_.setDriver(&driver);
    ASSERT_EQ(host_.runFilter(*filter_), kNoErr);
    host_.setDriver(nullptr);
    EXPECT_EQ(driver.seen.left, 40);
    EXPECT_EQ(driver.seen.top, 50);
    // With the left edge also equal, this shows that the width was kept too.
    EXPECT_EQ(driver.seen.right, saved.right);
}

TEST_F(Tilecast, RepeatRunsInGoModeWithTheStoredValues) {
    Art* original = square(0, 0, 10);
    ASSERT_EQ(run("8=1; 13=2"), kNoErr);
    core().undo();
    ASSERT_EQ(host_.repeatLastFilter(), kNoErr);
    // One row of two copies, plus the original.
    EXPECT_EQ(topLevel().size(), 3u);  // the original stays in a go run
    EXPECT_EQ(doc().art(original->handle()), original);
}

TEST_F(Tilecast, DialogItemsRectanglesRangesAndLists) {
    square(0, 0, 10);
    const CaptureDriver d = capture();
    EXPECT_EQ(d.title, "Ambrel Tilecast Plug-in");
    using host::ItemKind;
    // Rows are matched by id, so their order here is free. The fields after the kind are x, y,
    // width, height and then the value range; item 5, for instance, spans 51 to 91 across and
    // accepts 0 to 20.
    expectItems(d, {
        {4, ItemKind::Popup, 2, 2, 139, 72},       {5, ItemKind::EditField, 51, 17, 40, 12, 0, 20},
        {6, ItemKind::Slider, 49, 30, 44, 6, 0, 20}, {7, ItemKind::Popup, 2, 41, 139, 112},
        {8, ItemKind::EditField, 52, 56, 40, 12, 1, 70}, {9, ItemKind::Slider, 49, 69, 44, 6, 1, 70},
        {10, ItemKind::EditField, 52, 75, 40, 12, -200, 200}, {11, ItemKind::Slider, 49, 88, 44, 6, -200, 200},
        {12, ItemKind::Popup, 2, 100, 139, 72},    {13, ItemKind::EditField, 52, 117, 40, 12, 1, 70},
        {14, ItemKind::Slider, 49, 130, 44, 6, 1, 70}, {15, ItemKind::EditField, 52, 137, 40, 12, -200, 200},
        {16, ItemKind::Slider, 50, 150, 44, 6, -200, 200}, {17, ItemKind::EditField, 52, 164, 40, 12, 0, 360},
        {18, ItemKind::Slider, 50, 177, 44, 6, 0, 360}, {19, ItemKind::CheckBox, 2, 186, 86, 8},
        {20, ItemKind::CheckBox, 2, 194, 97, 8},   {21, ItemKind::CheckBox, 2, 202, 97, 8},
        {22, ItemKind::CheckBox, 2, 210, 153, 8},  {23, ItemKind::CheckBox, 2, 218, 121, 8},
        {24, ItemKind::CheckBox, 2, 226, 97, 8},   {3, ItemKind::CheckBox, 146, 43, 49, 8},
        {25, ItemKind::PushButton, 146, 57, 50, 14}, {26, ItemKind::PushButton, 146, 74, 50, 14},
        {1, ItemKind::DefaultButton, 146, 3, 50, 14}, {2, ItemKind::PushButton, 146, 21, 50, 14},
    });
    EXPECT_EQ(d.item(4)->entries.size(), 14u);
    EXPECT_EQ(d.item(7)->entries.at(0).text, " Entered Interval(Vertical)");
    EXPECT_EQ(d.item(12)->entries.at(0).text, " Entered Interval (Horizontal)");
    // The entry at index 14 has id 14, so this list holds at least 15 entries, against 14 for item
    // 4.
    EXPECT_EQ(d.item(12)->entries.at(14).id, 14);
    EXPECT_EQ(d.item(10)->precision, 5);
    EXPECT_EQ(d.item(9)->largeIncrement, 1.0f);
    EXPECT_EQ(d.item(22)->text, "Flip by r&ow (ignore switch setting/reset)");
    EXPECT_TRUE(d.item(5)->active);
    EXPECT_TRUE(d.item(5)->selected);
}

}  // namespace
}  // namespace amb::copytest
