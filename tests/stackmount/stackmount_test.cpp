// Stackmount through the real host and module: the stepped stack, its
// centring shift, the directions, compound paths and the layer cap.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

#include "stackmount/stackmount.h"
#include "tests/tilecast/copy_filter_fixture.h"

namespace amb::copytest {
namespace {

// Fixture for the stacking tests. Scripts passed to run() set dialog items by number: 5 is the
// base, 7 and 12 the horizontal and vertical intervals, 10 the places removed per layer, 4 and 9
// the two mode popups. Settings stay in the record from one run to the next within a test.
class Stackmount : public CopyFilterTest {
protected:
    Stackmount() : CopyFilterTest("stackmount") {}

    // Offsets of the copies' lower left corners from the original's at (0, 0).
    std::multiset<std::pair<float, float>> copyOffsets(Art* original) {
        // A multiset, because copies that land on the same spot must still be counted separately.
        // The comparison is exact, so the tests use distances that float holds without rounding.
        std::multiset<std::pair<float, float>> out;
        for (Art* a : topLevel())
            if (a != original) out.insert({boundsOf(*a).left, boundsOf(*a).bottom});
        return out;
    }
};

TEST_F(Stackmount, DefaultsStackThirtyFiveCopiesCentredLayerOnLayer) {
    Art* original = square(0, 0, 10);
    ASSERT_EQ(run(), kNoErr) << scriptError_;
    std::multiset<std::pair<float, float>> expected;
    for (int layer = 0; layer < 8; ++layer) {
        // The bottom layer has 8 places and each layer above has one less, moved right by half the
        // interval of 40. Layer 2 has six places from x = 40 to x = 240 at y = 80.
        const int places = 8 - layer;
        const float shift = 20.0f * layer;
        for (int j = 0; j < places; ++j)
            if (layer != 0 || j != 0) expected.insert({shift + 40.0f * j, 40.0f * layer});
    }
    // 8 + 7 + ... + 1 = 36 places, less the one at layer 0, place 0, where the original itself
    // lies.
    ASSERT_EQ(expected.size(), 35u);
    EXPECT_EQ(copyOffsets(original), expected);
    // The original stays, selected again after the preview; the copies are not selected.
    EXPECT_EQ(doc().art(original->handle()), original);
    // Selection is checked on both sides because a further run of the filter starts from what is
    // selected.
    EXPECT_TRUE(original->selected());
    for (Art* a : topLevel()) {
        if (a != original) {
            EXPECT_FALSE(a->selected());
        }
    }
}

TEST_F(Stackmount, BaseZeroMakesNothingAndTakesBackThePreview) {
    Art* original = square(0, 0, 10);
    // Base 0 leaves one place in the bottom layer, the original's own, and the layer above would
    // have none.
    ASSERT_EQ(run("5=0"), kNoErr) << scriptError_;
    // Comparing the whole list, not just its size, shows that the survivor is the original and not
    // a copy.
    EXPECT_EQ(topLevel(), std::vector<Art*>{original});
}

TEST_F(Stackmount, FewerPlacesPerLayerShiftTheUpperLayers) {
    Art* original = square(0, 0, 10);
    // Base 5 gives 6 places with the original, then 4, then 2. Two places fewer at an interval of
    // 20 shift each layer by 2 * 20 / 2 = 20; the vertical interval keeps its default of 40.
    ASSERT_EQ(run("5=5; 10=2; 7=20"), kNoErr) << scriptError_;
    using P = std::pair<float, float>;
    const std::multiset<P> expected{{20, 0}, {40, 0}, {60, 0}, {80, 0}, {100, 0},  // 5 copies
                                    {20, 40}, {40, 40}, {60, 40}, {80, 40},        // 4, shifted 20
                                    {40, 80}, {60, 80}};                            // 2, shifted 40
    EXPECT_EQ(copyOffsets(original), expected);
}

TEST_F(Stackmount, AccumulateModeAndNegativeIntervals) {
    Art* original = square(0, 0, 10);
    // Accumulate: the first copy of the bottom layer lies on the original.
    ASSERT_EQ(run("4=1; 5=2; 7=10"), kNoErr) << scriptError_;
    std::multiset<std::pair<float, float>> offsets = copyOffsets(original);
    // copyOffsets leaves the original out by its pointer, so the one entry at (0, 0) is really a
    // copy lying on it.
    EXPECT_EQ(offsets.count({0.0f, 0.0f}), 1u);
    // Takes the copies away but not the settings, so the next script has to set the mode back with
    // 4=0.
    core().undo();

    // Negative intervals build down and to the left, the shift going left too.
    ASSERT_EQ(run("4=0; 5=2; 7=-40; 12=-40"), kNoErr) << scriptError_;
    using P = std::pair<float, float>;
    // Three places, the first being the original's, give -40 and -80. Each layer shifts by -40 / 2
    // = -20, so layer 1 starts at -20 and the single copy of layer 2 sits at -40.
    EXPECT_EQ(copyOffsets(original), (std::multiset<P>{{-40, 0}, {-80, 0}, {-20, -40}, {-60, -40}, {-40, -80}}));
}

TEST_F(Stackmount, CompoundPathIsStackedWholeNotItsMembers) {
    Art* compound = doc().addArt(layer_, kCompoundPathArt);
    setSquare(doc().addArt(compound, kPathArt), 0, 0, 10);
    setSquare(doc().addArt(compound, kPathArt), 2, 2, 4);
    // The compound path is selected as a whole; if its members were stacked one by one, path art
    // would turn up among the top-level art below.
    doc().setSelected(compound, true);
    ASSERT_EQ(run("5=1"), kNoErr) << scriptError_;
    // Base 1: the original and one copy below, one copy above: 2 copies.
    const std::vector<Art*> arts = topLevel();
    ASSERT_EQ(arts.size(), 3u);
    for (Art* a : arts) EXPECT_EQ(a->type(), kCompoundPathArt);
    EXPECT_NEAR(boundsOf(*arts.back()).bottom, 40.0f, 1e-4f);
}

TEST_F(Stackmount, NoMoreThan210LayersAreStacked) {
    Art* original = square(0, 0, 10);
    ASSERT_EQ(run("5=0; 12=1"), kNoErr) << scriptError_;
    // Layers that never get shorter stop at the cap: base 0 makes the
    // original's own layer and 209 single copies above it, none misplaced.
    auto* p = record<StackmountParams>();
    // The dialog field for this value starts at 1, so 0 can only be tried by writing the record
    // directly and repeating the filter with it.
    p->layersRemove = 0;
    core().undo();
    ASSERT_EQ(host_.repeatLastFilter(), kNoErr);
    const std::multiset<std::pair<float, float>> offsets = copyOffsets(original);
    // 210 layers of one place each, less the original's place in the bottom layer.
    ASSERT_EQ(offsets.size(), 209u);
    // Pairs sort by x first. As the loop below finds every x to be 0, the first entry has the
    // lowest y and the last the highest: 1 and 209 at an interval of 1.
    EXPECT_EQ(offsets.begin()->second, 1.0f);
    EXPECT_EQ(offsets.rbegin()->second, 209.0f);
    // No places are removed, so the centring shift, half of what is removed, is zero in every
    // layer.
    for (const auto& o : offsets) EXPECT_EQ(o.first, 0.0f);
}

TEST_F(Stackmount, CancelRestoresDocumentAndRecord) {
    square(0, 0, 10);
    const auto before = doc().clone();
    // The script changes the base and the vertical mode before cancelling, so a record written too
    // early would show 3 and 7 instead of the defaults 7 and 0.
    ASSERT_EQ(run("5=3; 9=7", true), kCanceledErr);
    EXPECT_TRUE(doc().equals(*before, true));
    EXPECT_EQ(record<StackmountParams>()->base, 7);
    EXPECT_EQ(record<StackmountParams>()->verticalMode, 0);
}

TEST_F(Stackmount, DialogItemsRectanglesRangesAndLists) {
    square(0, 0, 10);
    const CaptureDriver d = capture();
    EXPECT_EQ(d.title, "Ambrel Stackmount Plug-in");
    using host::ItemKind;
    // Each row is item, kind, left, top, width, height and, for fields and sliders, the range. A
    // field and its slider share one range: 5 with 6, 7 with 8, 10 with 11, 12 with 13.
    expectItems(d, {
        {4, ItemKind::Popup, 5, 2, 141, 72},        {5, ItemKind::EditField, 60, 18, 40, 12, 0, 70},
        {6, ItemKind::Slider, 59, 31, 41, 6, 0, 70}, {7, ItemKind::EditField, 60, 37, 40, 12, -200, 200},
        {8, ItemKind::Slider, 59, 50, 41, 6, -200, 200}, {9, ItemKind::Popup, 5, 63, 140, 112},
        {10, ItemKind::EditField, 60, 78, 40, 12, 1, 10}, {11, ItemKind::Slider, 60, 91, 41, 6, 1, 10},
        {12, ItemKind::EditField, 60, 97, 40, 12, -200, 200}, {13, ItemKind::Slider, 60, 111, 41, 6, -200, 200},
        {3, ItemKind::CheckBox, 151, 39, 49, 8},    {14, ItemKind::PushButton, 151, 54, 50, 14},
        {15, ItemKind::PushButton, 151, 71, 50, 14}, {1, ItemKind::DefaultButton, 151, 2, 50, 14},
        {2, ItemKind::PushButton, 151, 20, 50, 14},
    });
    // The leading blank belongs to the text. at() throws if the list has fewer than eight entries.
    EXPECT_EQ(d.item(4)->entries.at(7).text, " Width + Interval");
    EXPECT_EQ(d.item(9)->entries.at(7).text, " Height + Interval");
    EXPECT_TRUE(d.item(5)->active);
}

TEST_F(Stackmount, DialogOpensAtTheDefaultPlaceEveryTime) {
    square(0, 0, 10);
    ASSERT_EQ(run("move 40,50"), kNoErr) << scriptError_;
    // Notes where the dialog stands before pressing item 2, so the place is the one it opened at.
    struct Seen : host::DialogDriver {
        IntRect at{};
        void run(host::DialogModel& dialog) override {
            at = dialog.bounds();
            dialog.press(2);
        }
    } seen;
    host_.setDriver(&seen);
    host_.runFilter(*filter_);
    // The driver is a local object, so the host must let go of it before the test returns.
    host_.setDriver(nullptr);
    EXPECT_NE(seen.at.left, 40);
}

}  // namespace
}  // namespace amb::copytest
