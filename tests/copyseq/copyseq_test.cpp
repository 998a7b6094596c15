// The copy sequences as plain rules: interval steps, display patterns and the
// walker, copy colouring and the compound-member pass, against small fakes of
// the random, path-style and art suites.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "copies/copy_sequences.h"

namespace amb {
namespace {

// ---- Scripted random numbers ------------------------------------------------------------
std::deque<float> gDraws;
// Counts every call, the unscripted ones included. RandomScript's constructor sets it back to 0
// and its destructor leaves it, so a check on it needs a script made beforehand in the same test.
int gDrawCount = 0;
float scriptedRnd() {
    ++gDrawCount;
    // With the script used up a draw is a fixed 0.5, so tests that pass kRandom without a script
    // still give the same result on each run.
    if (gDraws.empty()) return 0.5f;
    const float v = gDraws.front();
    gDraws.pop_front();
    return v;
}
const RandomSuite kRandom{scriptedRnd};

// Puts a list of draws in place for one scope. The queue and the counter are globals, so two
// scripts alive at once would overwrite each other.
struct RandomScript {
    explicit RandomScript(std::vector<float> values) {
        gDraws.assign(values.begin(), values.end());
        gDrawCount = 0;
    }
    // Values nobody drew must go: most interval modes draw nothing, and their unused 0.25 would
    // otherwise be the first draw of whatever runs next without a script.
    ~RandomScript() { gDraws.clear(); }
};

// ---- Interval step ---------------------------------------------------------------------

struct StepCase {
    IntervalMode mode;
    int32_t k;
    int32_t d;
    float expected;
};

TEST(IntervalStep, EveryModeFromOneState) {
    // a = 5, I = 12, S = 20; a draw, where taken, is 0.25.
    const StepCase cases[] = {
        {0, 3, 4, 17.0f},  {1, 3, 4, 41.0f},  {2, 3, 4, 20.0f},  {3, 3, 4, 11.0f},  {3, 4, 5, 17.0f},
        {4, 3, 4, 8.0f},   {5, 3, 4, 17.0f},  {5, 4, 5, 7.4f},   {6, 3, 4, 8.0f},   {7, 3, 4, 96.0f},
        {8, 3, 4, 69.0f},  {9, 3, 4, 66.0f},  {9, 4, 5, 92.0f},  {10, 3, 4, 14.0f}, {11, 3, 4, 41.0f},
        {11, 13, 14, 41.0f}, {12, 3, 4, 17.0f}, {12, 4, 5, 9.0f}, {13, 3, 4, 8.0f},  {13, 4, 5, 17.0f},
        {14, 3, 4, 11.0f}, {14, 4, 5, 9.0f},  {15, 3, 4, 5.0f},  {-1, 3, 4, 5.0f},
    };
    for (const StepCase& c : cases) {
        // A fresh script for each case sets the count to 0 and offers 0.25 again, whether or not
        // the case before took its draw.
        RandomScript script({0.25f});
        const float got = intervalStep(c.mode, 5.0f, 12.0f, 20.0f, c.k, c.d, &kRandom);
        EXPECT_FLOAT_EQ(got, c.expected) << "mode " << c.mode << " k " << c.k;
        // The number of draws is part of the rule, since an extra draw would shift the random
        // sequence for whatever draws next. Mode 6 gives 5 + 0.25 * 12 = 8 and mode 8 gives 3 *
        // (20 + 0.25 * 12) = 69, from one draw each.
        EXPECT_EQ(gDrawCount, (c.mode == 6 || c.mode == 8) ? 1 : 0) << "mode " << c.mode;
    }
}

// Offsets of successive rows (k = d = 1-based row just finished) or positions
// (k = 0-based position just finished, d = k + 1), from 0.
std::vector<float> rowOffsets(IntervalMode mode, float interval, float size, int n) {
    std::vector<float> out{0.0f};
    float a = 0.0f;
    // Each result is fed back as the next a, so n offsets take n - 1 steps. Modes that add to a
    // accumulate here, while modes 7 and 9 work from k and the size and ignore it.
    for (int k = 1; k < n; ++k) out.push_back(a = intervalStep(mode, a, interval, size, k, k, &kRandom));
    return out;
}
std::vector<float> positionOffsets(IntervalMode mode, float interval, float size, int n) {
    std::vector<float> out{0.0f};
    float a = 0.0f;
    // k starts at 0, so in mode 1 the first step adds 0 * interval and the first two positions
    // coincide.
    for (int k = 0; k + 1 < n; ++k) out.push_back(a = intervalStep(mode, a, interval, size, k, k + 1, &kRandom));
    return out;
}

TEST(IntervalStep, SequencesOfRowsAndPositions) {
    using V = std::vector<float>;
    // The steps grow by one interval each time: 10, 20, 30, 40.
    EXPECT_EQ(rowOffsets(1, 10.0f, 0.0f, 5), (V{0, 10, 30, 60, 100}));
    EXPECT_EQ(positionOffsets(1, 10.0f, 0.0f, 5), (V{0, 0, 10, 30, 60}));
    EXPECT_EQ(positionOffsets(7, 10.0f, 20.0f, 5), (V{0, 0, 30, 60, 90}));
    EXPECT_EQ(rowOffsets(7, 10.0f, 20.0f, 4), (V{0, 30, 60, 90}));
    // Mode 9 is k * size plus half an interval for odd k and a whole one for even k: 20 + 5, 40 +
    // 10, 60 + 5.
    EXPECT_EQ(rowOffsets(9, 10.0f, 20.0f, 4), (V{0, 25, 50, 65}));
    // Each step is the interval less k: 2 - 1, 2 - 2, 2 - 3, 2 - 4. The offsets therefore stand
    // still and then run backwards.
    EXPECT_EQ(rowOffsets(10, 2.0f, 0.0f, 5), (V{0, 1, 1, 0, -2}));
    EXPECT_EQ(rowOffsets(0, -40.0f, 0.0f, 3), (V{0, -40, -80}));
    EXPECT_EQ(rowOffsets(99, 10.0f, 20.0f, 3), (V{0, 0, 0}));
    // Mode 4 divides by d, which is never 0 in either kind of step.
    EXPECT_EQ(positionOffsets(4, 12.0f, 0.0f, 4), (V{0, 12, 18, 22}));
}

TEST(IntervalStep, WorksInDoubleAndStoresFloat) {
    // Rounded once at the end: in float, 7 * 12.9 and the sum would round twice
    // and give 90.9999924 instead of 91.
    EXPECT_EQ(intervalStep(1, 0.7f, 12.9f, 0.0f, 7, 7, &kRandom), 91.0f);
    EXPECT_EQ(intervalStep(1, 5.1f, 1.7f, 0.0f, 3, 3, &kRandom),
              static_cast<float>(5.1f + 3.0 * static_cast<double>(1.7f)));
    // I / 3 of mode 12 likewise.
    EXPECT_EQ(intervalStep(12, 1.0f, 1.7f, 0.0f, 1, 1, &kRandom), static_cast<float>(1.0 + 1.7f / 3.0));
    // The exact sum lies two thirds of the way from this float to the next one up, so a single
    // rounding goes up. In float, 1.7f / 3 would first round to the midpoint, and the tie would
    // then fall back to 1.5666666f.
    EXPECT_NE(intervalStep(12, 1.0f, 1.7f, 0.0f, 1, 1, &kRandom), 1.5666666f);
}

TEST(IntervalStep, ListTexts) {
    EXPECT_STREQ(kVerticalIntervalTexts[0], " Entered Interval(Vertical)");
    EXPECT_STREQ(kHorizontalIntervalTexts[0], " Entered Interval (Horizontal)");
    EXPECT_STREQ(kOutwardIntervalTexts[0], " Entered Interval(Outwards)");
    EXPECT_STREQ(kVerticalIntervalTexts[8], " Height + Random Interval < Entered");
    EXPECT_STREQ(kHorizontalIntervalTexts[9], " Width + Alternating Half Interval ");
    EXPECT_STREQ(kOutwardIntervalTexts[7], " Height + Interval");
    EXPECT_STREQ(kHorizontalIntervalTexts[12], " Three's Company ");
    EXPECT_STREQ(kOutwardIntervalTexts[14], " Threes");
    for (int i = 1; i < kIntervalModeCount; ++i) {
        // Entries 7 to 9 name a height or a width, so they may differ between the lists, as entry
        // 0 does by its direction. The others must match to the last space.
        if (i >= 7 && i <= 9) continue;
        EXPECT_STREQ(kVerticalIntervalTexts[i], kHorizontalIntervalTexts[i]);
        EXPECT_STREQ(kVerticalIntervalTexts[i], kOutwardIntervalTexts[i]);
    }
}

// ---- Display patterns -------------------------------------------------------------------

uint32_t bits(float f) { return std::bit_cast<uint32_t>(f); }

// Angles are compared by bits because they also serve as keys: degreesOf finds an angle by its
// exact pattern. The value for 180 is 11 float steps below the nearest float to pi, too close for
// a tolerance to tell them apart.
TEST(DisplayPattern, AnglesAndFlipPartnersAtTheirExactValues) {
    EXPECT_EQ(bits(displayAngleRadians(180)), 0x40490FD0u);
    EXPECT_NE(bits(displayAngleRadians(180)), bits(3.14159265358979f));
    EXPECT_EQ(bits(displayAngleRadians(165)), 0x40384E7Bu);
    struct Pair {
        int32_t from, to;
        float radians;
    };
    // A flip is not half a turn added: 45 goes to 315, not to 225. Apart from 0 and 180, which
    // swap, partners add up to 360. Each pair stands here in both directions, so two flips lead
    // back to the start.
    const Pair pairs[] = {{0, 180, 0.0f},         {180, 0, std::bit_cast<float>(0x40490FD0u)},
                          {90, 270, 1.5707963f},  {270, 90, 4.712389f},
                          {45, 315, 0.7853981f},  {315, 45, 5.497787f},
                          {135, 225, 2.3561945f}, {225, 135, 3.9269907f},
                          {165, 195, std::bit_cast<float>(0x40384E7Bu)}, {195, 165, 3.403392f}};
    for (const Pair& p : pairs) {
        EXPECT_EQ(bits(displayAngleRadians(p.from)), bits(p.radians)) << p.from;
        EXPECT_EQ(bits(flipPartner(p.radians)), bits(displayAngleRadians(p.to))) << p.from;
    }
}

// Angles in degrees as the walker gives them.
int32_t degreesOf(float radians) {
    for (int32_t d : {0, 45, 90, 135, 165, 180, 195, 225, 270, 315})
        if (bits(displayAngleRadians(d)) == bits(radians)) return d;
    // No pattern has -1 as an angle, so a value that is off by a single bit shows up as a mismatch
    // in the rows compared.
    return -1;
}

using Rows = std::vector<std::vector<int32_t>>;

// Drives a new walker in the order it expects: startObject once, then startRow, the copies and
// endRow for each row. The flip state and the flip-by-row position carry over between rows, so a
// row cannot be walked on its own.
Rows walk(DisplayPattern pattern, int32_t switchCount, bool flipByRow, bool reset, int rows, int copies) {
    DisplayWalker w(pattern, switchCount, flipByRow, reset);
    w.startObject();
    Rows out;
    for (int r = 0; r < rows; ++r) {
        w.startRow();
        out.emplace_back();
        for (int c = 0; c < copies; ++c) out.back().push_back(degreesOf(w.nextAngle()));
        w.endRow();
    }
    return out;
}

TEST(DisplayPattern, EveryPatternOverOneLongRow) {
    struct Case {
        DisplayPattern id;
        const char* text;
        std::vector<int32_t> first6;
    };
    const Case cases[] = {
        {0, " Default Display", {0, 0, 0, 0, 0, 0}},
        {1, " Up Down Up Down ", {0, 180, 0, 180, 0, 180}},
        {2, " Up Down Left Right ", {0, 180, 270, 90, 0, 180}},
        {3, " Left Right Left Right ", {270, 90, 270, 90, 270, 90}},
        {4, " Up Side", {0, 90, 0, 90, 0, 90}},
        {5, " Other Side", {0, 270, 0, 270, 0, 270}},
        {6, " Down Then Up", {180, 180, 0, 0, 180, 180}},
        {7, " Slight Turn", {0, 45, 0, 45, 0, 45}},
        {8, " Up Up Down Down", {0, 0, 180, 180, 0, 0}},
        {9, " Sides Inner Core", {270, 90, 90, 270, 270, 90}},
        {10, " Clockwise 1", {45, 135, 225, 315, 45, 135}},
        {11, " Anti Clockwise 1", {315, 225, 135, 45, 315, 225}},
        {12, " Slight Change", {165, 195, 165, 195, 165, 195}},
        {13, " Oddball", {45, 315, 180, 0, 45, 315}},
    };
    // Six copies take a pattern of four angles past its end, so the wrap to its first angle is
    // checked too.
    for (const Case& c : cases) {
        EXPECT_STREQ(kDisplayPatternTexts[c.id], c.text);
        EXPECT_EQ(walk(c.id, 0, false, false, 1, 6), Rows{c.first6}) << c.text;
    }
    // A pattern id the list does not have reads as the default display.
    EXPECT_EQ(walk(14, 0, false, false, 1, 3), (Rows{{0, 0, 0}}));
    EXPECT_EQ(walk(-1, 0, false, false, 1, 3), (Rows{{0, 0, 0}}));
}

// Pattern 6 is 180, 180, 0, 0. Three copies without reset stop before its fourth angle, so the
// next row starts with 0 and wraps to 180, 180. In the case with flip by row and switch count 2,
// the rows would be 0, 180, 270, 90, 0; the third and fourth are flipped, which turns 270 into 90
// and 90 into 270.
TEST(DisplayWalker, RowsFlipResetAndFlipByRow) {
    // Without reset the pattern runs on across rows.
    EXPECT_EQ(walk(6, 0, false, false, 2, 3), (Rows{{180, 180, 0}, {0, 180, 180}}));
    // Reset at each row start; switch 1 flips every row.
    EXPECT_EQ(walk(6, 1, false, true, 3, 5),
              (Rows{{180, 180, 0, 0, 180}, {0, 0, 180, 180, 0}, {180, 180, 0, 0, 180}}));
    // Switch 2: the flip state changes after every second row.
    EXPECT_EQ(walk(0, 2, false, true, 5, 1), (Rows{{0}, {0}, {180}, {180}, {0}}));
    // Flip by row: one angle per row, the next row the next angle; reset is ignored.
    EXPECT_EQ(walk(2, 0, true, true, 5, 3), (Rows{{0, 0, 0}, {180, 180, 180}, {270, 270, 270}, {90, 90, 90}, {0, 0, 0}}));
    // ... the switch count is not.
    EXPECT_EQ(walk(2, 2, true, false, 5, 2), (Rows{{0, 0}, {180, 180}, {90, 90}, {270, 270}, {0, 0}}));
    // Flipped 165 and 195 swap.
    EXPECT_EQ(walk(12, 1, false, true, 2, 2), (Rows{{165, 195}, {195, 165}}));
}

// One row of two copies with switch count 1 moves both parts of the state, the position to 2 and
// the flip to on, so that the second startObject has something to undo.
TEST(DisplayWalker, StartObjectResetsEverything) {
    DisplayWalker w(2, 1, false, false);
    w.startObject();
    w.startRow();
    w.nextAngle();
    w.nextAngle();
    w.endRow();
    EXPECT_EQ(w.position(), 2);
    EXPECT_TRUE(w.flipped());
    w.startObject();
    EXPECT_EQ(w.position(), 0);
    EXPECT_FALSE(w.flipped());
    // The counter starts again at 1, not at 0.
    EXPECT_EQ(w.switchCounter(), 1);
    EXPECT_EQ(degreesOf(w.nextAngle()), 0);
}

// Pattern 1 has two angles and the number of empty rows is odd. Were each of them to step the
// pattern, the next copy would get 180; the expected 0 shows that it still gets the first angle.
TEST(DisplayWalker, RowsWithoutCopiesUnderFlipByRowStayInsideThePattern) {
    DisplayWalker w(1, 0, true, false);
    w.startObject();
    for (int r = 0; r < 5; ++r) {
        w.startRow();
        w.endRow();
    }
    w.startRow();
    EXPECT_EQ(degreesOf(w.nextAngle()), 0);
}

// ---- Copy colouring ----------------------------------------------------------------------

std::map<ArtHandle, PathStyle> gStyles;
// Tells a style left alone from one written back with the same values, which the stored colours
// cannot show.
int gStyleWrites = 0;
ErrorCode fakeGetStyle(ArtHandle art, PathStyle* style) {
    auto it = gStyles.find(art);
    // A handle without a style fails and leaves the output as it was; find, unlike operator[],
    // does not add an entry for it.
    if (it == gStyles.end()) return kBadHandleErr;
    *style = it->second;
    return kNoErr;
}
ErrorCode fakeSetStyle(ArtHandle art, const PathStyle* style) {
    ++gStyleWrites;
    gStyles[art] = *style;
    return kNoErr;
}
const PathStyleSuite kStyles{fakeGetStyle, fakeSetStyle};

// Fills all four components whatever the kind, so a test can see whether the ones beyond that
// kind's own were touched. The stroke gets a colour of its own for the same reason.
PathStyle fillOf(int32_t kind, float c0, float c1, float c2, float c3) {
    PathStyle s{};
    s.fillPaint = 1;
    s.fill.color.kind = kind;
    s.fill.color.c[0] = c0;
    s.fill.color.c[1] = c1;
    s.fill.color.c[2] = c2;
    s.fill.color.c[3] = c3;
    s.stroke.color.kind = kFourColor;
    s.stroke.color.c[0] = 0.9f;
    s.stroke.width = 2.0f;
    return s;
}

class Colouring : public ::testing::Test {
protected:
    // The styles and the write count are globals and would otherwise carry over from the test
    // before.
    void SetUp() override {
        gStyles.clear();
        gStyleWrites = 0;
    }
    // The pointer goes into the map's own entry, so it shows later writes. A handle without a
    // style would get a zeroed one here.
    const float* fill(ArtHandle a) { return gStyles[a].fill.color.c; }
};

TEST_F(Colouring, LinkFillScalesByTheFractionOfATurn) {
    const float half = displayAngleRadians(180);
    // linkFill writes the scaled colour back, so the styles are set again for each way; otherwise
    // the second pass would start from halved values. Half a turn is a factor of 0.5: 0.2 becomes
    // 0.1 and 0.8 becomes 0.4. The tolerance is there because the angle is not exactly pi.
    for (TurnFraction how : {TurnFraction::Multiply, TurnFraction::Divide}) {
        gStyles[1] = fillOf(kFourColor, 0.2f, 0.4f, 0.6f, 0.8f);
        gStyles[2] = fillOf(kThreeColor, 1.0f, 0.5f, 0.25f, 0.7f);
        gStyles[3] = fillOf(kGrayColor, 0.6f, 0.7f, 0.0f, 0.0f);
        for (ArtHandle a : {1u, 2u, 3u}) linkFill(&kStyles, a, half, how);
        EXPECT_NEAR(fill(1)[0], 0.1f, 1e-6f);
        EXPECT_NEAR(fill(1)[3], 0.4f, 1e-6f);
        EXPECT_NEAR(fill(2)[0], 0.5f, 1e-6f);
        EXPECT_NEAR(fill(2)[2], 0.125f, 1e-6f);
        EXPECT_EQ(fill(2)[3], 0.7f);  // RGB has three components
        EXPECT_NEAR(fill(3)[0], 0.3f, 1e-6f);
        EXPECT_EQ(fill(3)[1], 0.7f);
        EXPECT_EQ(gStyles[1].stroke.color.c[0], 0.9f);  // only the fill changes
    }
    // A quarter turn in the two ways agrees to float precision.
    gStyles[4] = fillOf(kGrayColor, 1.0f, 0, 0, 0);
    gStyles[5] = fillOf(kGrayColor, 1.0f, 0, 0, 0);
    linkFill(&kStyles, 4, displayAngleRadians(90), TurnFraction::Multiply);
    linkFill(&kStyles, 5, displayAngleRadians(90), TurnFraction::Divide);
    EXPECT_NEAR(fill(4)[0], 0.25f, 1e-6f);
    EXPECT_NEAR(fill(4)[0], fill(5)[0], 1e-7f);
}

// An angle of zero means no change, not a factor of 0, which would wipe out the colour.
TEST_F(Colouring, LinkFillLeavesZeroAnglesAndOtherKindsAlone) {
    gStyles[1] = fillOf(kFourColor, 0.2f, 0.4f, 0.6f, 0.8f);
    gStyles[2] = fillOf(kGradientColor, 0.2f, 0.4f, 0.6f, 0.8f);
    linkFill(&kStyles, 1, 0.0f, TurnFraction::Multiply);
    linkFill(&kStyles, 2, displayAngleRadians(90), TurnFraction::Multiply);
    linkFill(&kStyles, 77, displayAngleRadians(90), TurnFraction::Multiply);  // unreadable style
    // One count covers the three calls: zero angle, gradient fill and a handle whose style cannot
    // be read. None may write, not even unchanged values.
    EXPECT_EQ(gStyleWrites, 0);
    EXPECT_EQ(fill(1)[0], 0.2f);
}

TEST_F(Colouring, RandomFillDrawsPerComponentAndKeepsBlack) {
    gStyles[1] = fillOf(kFourColor, 0.2f, 0.4f, 0.6f, 0.8f);
    gStyles[2] = fillOf(kThreeColor, 0.2f, 0.4f, 0.6f, 0.8f);
    gStyles[3] = fillOf(kGrayColor, 0.2f, 0.4f, 0.6f, 0.8f);
    gStyles[4] = fillOf(kPatternColor, 0.2f, 0.4f, 0.6f, 0.8f);
    RandomScript script({0.11f, 0.12f, 0.13f, 0.21f, 0.22f, 0.23f, 0.31f});
    for (ArtHandle a : {1u, 2u, 3u, 4u}) randomFill(&kStyles, &kRandom, a);
    // Three draws for CMYK, three for RGB and one for gray make 7; the pattern fill takes none. As
    // the draws are used in order, one too many for the first handle would shift the colours of
    // the next two.
    EXPECT_EQ(gDrawCount, 7);
    EXPECT_EQ(fill(1)[0], 0.11f);
    EXPECT_EQ(fill(1)[2], 0.13f);
    EXPECT_EQ(fill(1)[3], 0.8f);
    EXPECT_EQ(fill(2)[0], 0.21f);
    EXPECT_EQ(fill(2)[2], 0.23f);
    EXPECT_EQ(fill(3)[0], 0.31f);
    EXPECT_EQ(fill(3)[1], 0.4f);
    EXPECT_EQ(fill(4)[0], 0.2f);
    EXPECT_EQ(gStyleWrites, 3);
}

// ---- Compound members ------------------------------------------------------------------

struct FakeArt {
    int16_t type = kPathArt;
    ArtHandle firstChild = 0;
    ArtHandle sibling = 0;
    RealRect bounds{};
    bool badBounds = false;
};
std::map<ArtHandle, FakeArt> gArt;
ErrorCode fakeType(ArtHandle a, int16_t* t) {
    *t = gArt.count(a) ? gArt[a].type : static_cast<int16_t>(kUnknownArt);
    // An unknown handle is not an error here; it reads as unknown art.
    return kNoErr;
}
ErrorCode fakeChild(ArtHandle a, ArtHandle* c) {
    *c = gArt[a].firstChild;
    return kNoErr;
}
ErrorCode fakeSibling(ArtHandle a, ArtHandle* s) {
    *s = gArt[a].sibling;
    return kNoErr;
}
ErrorCode fakeBounds(ArtHandle a, RealRect* b) {
    if (gArt[a].badBounds) return kBadHandleErr;
    *b = gArt[a].bounds;
    return kNoErr;
}
ArtSuite fakeArtSuite() {
    // The other entries stay null, so the pass under test can call no art function but these four.
    ArtSuite s{};
    s.getArtType = fakeType;
    s.getArtFirstChild = fakeChild;
    s.getArtSibling = fakeSibling;
    s.getArtBounds = fakeBounds;
    return s;
}

TEST(CompoundMembers, MembersOfASelectedCompoundAreDroppedAndTheBoxJoinsTheRest) {
    gArt.clear();
    // 10: compound with members 11, 12; 20: a lone path; 13: a member of no listed compound.
    gArt[10] = {kCompoundPathArt, 11, 0, {0, 10, 10, 0}};
    gArt[11] = {kPathArt, 0, 12, {0, 10, 5, 0}};
    gArt[12] = {kPathArt, 0, 0, {5, 10, 10, 0}};
    gArt[20] = {kPathArt, 0, 0, {30, 40, 50, 20}};
    gArt[13] = {kPathArt, 0, 0, {-5, 1, -4, 0}};
    const ArtSuite art = fakeArtSuite();
    // Member 11 stands before its compound and 12 after it, so a pass that looked only ahead or
    // only back would miss one of them. Dropped entries become 0 in place and the list keeps its
    // length.
    ArtHandle list[] = {11, 10, 20, 12, 13};
    RealRect box{};
    ASSERT_EQ(dropCompoundMembers(&art, list, 5, &box, true), kNoErr);
    EXPECT_EQ(std::vector<ArtHandle>(list, list + 5), (std::vector<ArtHandle>{0, 10, 20, 0, 13}));
    // The box joins the bounds of 10, 20 and 13: left comes from 13, top and right from 20.
    EXPECT_EQ(box.left, -5.0f);
    EXPECT_EQ(box.top, 40.0f);
    EXPECT_EQ(box.right, 50.0f);
    EXPECT_EQ(box.bottom, 0.0f);

    // A bounds failure aborts, or is skipped where the caller ignores it.
    gArt[20].badBounds = true;
    ArtHandle again[] = {10, 20};
    EXPECT_EQ(dropCompoundMembers(&art, again, 2, &box, true), kBadHandleErr);
    RealRect box2{};
    EXPECT_EQ(dropCompoundMembers(&art, again, 2, &box2, false), kNoErr);
    // The right edge is that of compound 10 alone; path 20, which reached to 50, was skipped.
    EXPECT_EQ(box2.right, 10.0f);
}

}  // namespace
}  // namespace amb
