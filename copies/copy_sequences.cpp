// The copy sequences' rules: interval steps, display patterns and their walker,
// copy colouring and the art helpers, as declared in copy_sequences.h beside
// this file. Every step is a 32-bit float operation on its own (the library is
// built without contraction into fused multiply-adds, as the modules are).
#include "copies/copy_sequences.h"

#include <bit>
#include <unordered_map>
#include <vector>

namespace amb {

// ---- Interval step ------------------------------------------------------------------

const char* const kVerticalIntervalTexts[kIntervalModeCount] = {
    " Entered Interval(Vertical)",
    " Accumulate Interval ",
    " Start Interval + 1 ",
    " Alternating Half Interval ",
    " Decreasing Interval ",
    " Decreasing Interval Alternate",
    " Random < Entered Contribution",
    " Height + Interval",
    " Height + Random Interval < Entered",
    " Height + Alternating Half Interval ",
    " Slowdown ",
    " Pulsed Accumulate ",
    " Three's Company ",
    " Quartet",
    " Threes",
};

// Entries stand in id order, so a text's position must match its case in intervalStep. This list
// says Width in entries 7 to 9, where the other two say Height.
const char* const kHorizontalIntervalTexts[kIntervalModeCount] = {
    " Entered Interval (Horizontal)",
    " Accumulate Interval ",
    " Start Interval + 1 ",
    " Alternating Half Interval ",
    " Decreasing Interval ",
    " Decreasing Interval Alternate",
    " Random < Entered Contribution",
    " Width + Interval",
    " Width + Random Interval < Entered",
    " Width + Alternating Half Interval ",
    " Slowdown ",
    " Pulsed Accumulate ",
    " Three's Company ",
    " Quartet",
    " Threes",
};

const char* const kOutwardIntervalTexts[kIntervalModeCount] = {
    " Entered Interval(Outwards)",
    " Accumulate Interval ",
    " Start Interval + 1 ",
    " Alternating Half Interval ",
    " Decreasing Interval ",
    " Decreasing Interval Alternate",
    " Random < Entered Contribution",
    " Height + Interval",
    " Height + Random Interval < Entered",
    " Height + Alternating Half Interval ",
    " Slowdown ",
    " Pulsed Accumulate ",
    " Three's Company ",
    " Quartet",
    " Threes",
};

// Modes 7, 8 and 9 work from k and size alone and ignore a; the others build on a, so the caller
// must feed each result back in. Mode 1 with interval 10, starting at 0, gives 10, 30, 60 for k =
// 1, 2, 3. Modes 6 and 8 dereference random, so it must not be null there.
float intervalStep(IntervalMode mode, float a, float interval, float size, int32_t k, int32_t d,
                   const RandomSuite* random) {
    // Done in double, stored back as float.
    const double A = a;
    const double I = interval;
    const double S = size;
    const double K = k;
    // A divisor of 0 acts as 1, so modes 4 and 5 add the whole interval instead of dividing by
    // zero.
    const double D = d != 0 ? static_cast<double>(d) : 1.0;  // callers pass d >= 1
    // The remainder of a negative odd k is -1, so the test is against 0, not for 1.
    const bool odd = (k % 2) != 0;
    double r;
    switch (mode) {
        case 0: r = A + I; break;
        case 1: r = A + K * I; break;
        case 2: r = A + I + K; break;
        case 3: r = odd ? A + I / 2.0 : A + I; break;
        case 4: r = A + I / D; break;
        case 5: r = odd ? A + I : A + I / D; break;
        case 6: r = A + static_cast<double>(random->floatRnd()) * I; break;
        case 7: r = K * (S + I); break;
        case 8: r = K * (static_cast<double>(random->floatRnd()) * I + S); break;
        // Nothing accumulates here: with size 20 and interval 10, k = 1, 2, 3 gives 25, 50, 65.
        case 9: r = odd ? K * S + I / 2.0 : K * S + I; break;
        // The gain shrinks by 1 per step and turns negative once k exceeds the interval: interval
        // 3 from 0 gives 2, 3, 3, 2.
        case 10: r = A + I - K; break;
        // The multiplier runs 0 to 9 and starts over, so k = 9 adds nine intervals, k = 10 adds
        // none and k = 11 adds one.
        case 11: r = A + static_cast<double>(k % 10) * I; break;
        // Two short steps, then a full one: interval 30 from 0 gives 10, 20, 50. Mode 14 ends the
        // group with half an interval instead, giving 10, 20, 35.
        case 12: r = (k % 3 != 0) ? A + I / 3.0 : A + I; break;
        case 13: r = (k % 4 != 0) ? A + I / 4.0 : A + I; break;
        case 14: r = (k % 3 != 0) ? A + I / 3.0 : A + I / 2.0; break;
        default: r = A; break;
    }
    return static_cast<float>(r);
}

// ---- Display patterns ------------------------------------------------------------------

const char* const kDisplayPatternTexts[kDisplayPatternCount] = {
    " Default Display",
    " Up Down Up Down ",
    " Up Down Left Right ",
    " Left Right Left Right ",
    " Up Side",
    " Other Side",
    " Down Then Up",
    " Slight Turn",
    " Up Up Down Down",
    " Sides Inner Core",
    " Clockwise 1",
    " Anti Clockwise 1",
    " Slight Change",
    " Oddball",
};

namespace {

struct AngleEntry {
    int32_t degrees;
    float radians;
    int32_t partner;  // degrees of the flip partner
};

// 180 and 165 degrees carry the exact values the set has always used.
constexpr float k180 = std::bit_cast<float>(0x40490FD0u);
constexpr float k165 = std::bit_cast<float>(0x40384E7Bu);

// Every angle used in kPatterns, and every partner, needs its own row here, because a missing one
// silently reads as 0 radians. Partners point at each other, so flipping twice restores the angle.
constexpr AngleEntry kAngles[] = {
    {0, 0.0f, 180},         {180, k180, 0},          {90, 1.5707963f, 270},  {270, 4.712389f, 90},
    {45, 0.7853981f, 315},  {315, 5.497787f, 45},    {135, 2.3561945f, 225}, {225, 3.9269907f, 135},
    {165, k165, 195},       {195, 3.403392f, 165},
};

// Only the first length entries of degrees count; shorter patterns leave the rest zero, which must
// not be read as an angle.
struct Pattern {
    int32_t length;
    int32_t degrees[4];
};

// Indexed by pattern id, in the same order as kDisplayPatternTexts. A repeated angle holds the
// direction for two places, as in 180, 180, 0, 0.
constexpr Pattern kPatterns[kDisplayPatternCount] = {
    {1, {0}},
    {2, {0, 180}},
    {4, {0, 180, 270, 90}},
    {2, {270, 90}},
    {2, {0, 90}},
    {2, {0, 270}},
    {4, {180, 180, 0, 0}},
    {2, {0, 45}},
    {4, {0, 0, 180, 180}},
    {4, {270, 90, 90, 270}},
    {4, {45, 135, 225, 315}},
    {4, {315, 225, 135, 45}},
    {2, {165, 195}},
    {4, {45, 315, 180, 0}},
};

const Pattern& patternOf(DisplayPattern pattern) {
    return (pattern >= 0 && pattern < kDisplayPatternCount) ? kPatterns[pattern] : kPatterns[0];
}

}  // namespace

float displayAngleRadians(int32_t degrees) {
    for (const AngleEntry& e : kAngles)
        if (e.degrees == degrees) return e.radians;
    return 0.0f;
}

// The match is exact float equality, so pass a value straight from displayAngleRadians. Once a
// start or path angle has been added, the sum generally matches no row and comes back unflipped.
float flipPartner(float radians) {
    for (const AngleEntry& e : kAngles)
        if (e.radians == radians) return displayAngleRadians(e.partner);
    return radians;
}

int32_t patternLength(DisplayPattern pattern) { return patternOf(pattern).length; }

int32_t patternDegrees(DisplayPattern pattern, int32_t index) {
    const Pattern& p = patternOf(pattern);
    return (index >= 0 && index < p.length) ? p.degrees[index] : 0;
}

DisplayWalker::DisplayWalker(DisplayPattern pattern, int32_t switchCount, Boolean32 flipByRow,
                             Boolean32 resetFlipAtRowEnd)
    : pattern_(pattern),
      length_(patternLength(pattern)),
      switchCount_(switchCount),
      flipByRow_(flipByRow != 0),
      resetFlipAtRowEnd_(resetFlipAtRowEnd != 0) {}

// Without this call the next object would continue the previous one's place, flip state and row
// count.
void DisplayWalker::startObject() {
    position_ = 0;
    flipped_ = 0;
    switchCounter_ = 1;
}

// Under flip-by-row the position counts rows, so resetting it here would hold every row at the
// first angle. The flip state and its counter carry on across rows in either case.
void DisplayWalker::startRow() {
    if (resetFlipAtRowEnd_ && !flipByRow_) position_ = 0;
}

// Wrapping happens on the next read, not on the advance, so position() can equal the pattern
// length between calls.
float DisplayWalker::nextAngle() {
    // The slot after the last angle is the end marker; a row without copies
    // can carry the position past it under flip-by-row.
    if (position_ >= length_ || position_ < 0) position_ = 0;
    const float v = displayAngleRadians(patternDegrees(pattern_, position_));
    const float result = flipped_ ? flipPartner(v) : v;
    // Without flip-by-row each copy moves to the next angle; with it, all copies of a row share
    // one angle and endRow advances.
    if (!flipByRow_) ++position_;
    return result;
}

// With a switch count of 2, rows 1 and 2 are plain, rows 3 and 4 flipped, rows 5 and 6 plain
// again. A count of 0 turns switching off.
void DisplayWalker::endRow() {
    if (flipByRow_) ++position_;
    if (switchCount_ != 0) {
        if (switchCounter_ == switchCount_) {
            switchCounter_ = 1;
            flipped_ = flipped_ ? 0 : 1;
        } else {
            ++switchCounter_;
        }
    }
}

// ---- Copy colouring ----------------------------------------------------------------------

void linkFill(const PathStyleSuite* styles, ArtHandle art, float radians, TurnFraction fraction) {
    // An angle of 0 would scale every component to 0, so it is skipped.
    if (radians == 0.0f || !styles) return;
    PathStyle style{};
    // A style that cannot be read is not written back.
    if (styles->getPathStyle(art, &style) != kNoErr) return;
    // The two forms can round differently in the last bit, so they are not interchangeable. Half a
    // turn gives about 0.5; the factor is not clamped for negative angles or those beyond a full
    // turn.
    const float f = fraction == TurnFraction::Multiply ? radians * 0.15915494f : radians / 6.2831855f;
    Color& c = style.fill.color;
    switch (c.kind) {
        // Black is scaled too, unlike in randomFill.
        case kFourColor:
            for (int i = 0; i < 4; ++i) c.c[i] = c.c[i] * f;
            break;
        case kThreeColor:
            for (int i = 0; i < 3; ++i) c.c[i] = c.c[i] * f;
            break;
        case kGrayColor: c.c[0] = c.c[0] * f; break;
        default: return;
    }
    styles->setPathStyle(art, &style);
}

// Draws three numbers for a CMYK or RGB fill, one for grey and none when the style is unreadable
// or of another kind, so the art's colours affect how far the random sequence advances.
void randomFill(const PathStyleSuite* styles, const RandomSuite* random, ArtHandle art) {
    if (!styles || !random) return;
    PathStyle style{};
    if (styles->getPathStyle(art, &style) != kNoErr) return;
    Color& c = style.fill.color;
    switch (c.kind) {
        case kFourColor:  // black stays
            for (int i = 0; i < 3; ++i) c.c[i] = random->floatRnd();
            break;
        case kThreeColor:
            for (int i = 0; i < 3; ++i) c.c[i] = random->floatRnd();
            break;
        case kGrayColor: c.c[0] = random->floatRnd(); break;
        default: return;
    }
    styles->setPathStyle(art, &style);
}

// ---- Art helpers --------------------------------------------------------------------------

ErrorCode dropCompoundMembers(const ArtSuite* art, ArtHandle* list, int32_t count, RealRect* unionBox,
                              bool boundsErrorsAbort) {
    // Where each handle stands in the list, so a member is found in constant time.
    std::unordered_map<ArtHandle, std::vector<int32_t>> places;
    // A negative count would turn into a huge size_t, so it reserves nothing.
    places.reserve(static_cast<size_t>(count > 0 ? count : 0));
    // A handle may occur more than once, so all its positions are kept and cleared together.
    for (int32_t i = 0; i < count; ++i)
        if (list[i]) places[list[i]].push_back(i);

    // The caller's box is first written when a bounds read succeeds; if none does, it keeps its
    // old contents.
    bool haveBox = false;
    for (int32_t i = 0; i < count; ++i) {
        const ArtHandle entry = list[i];
        if (!entry) continue;
        // A member listed before its compound path still adds its bounds, since it is cleared
        // later; one listed after is already 0 and skipped.
        if (unionBox) {
            RealRect b{};
            const ErrorCode e = art->getArtBounds(entry, &b);
            if (e != kNoErr && boundsErrorsAbort) return e;
            if (e == kNoErr) {
                if (!haveBox) {
                    *unionBox = b;
                    haveBox = true;
                } else {
                    if (b.left < unionBox->left) unionBox->left = b.left;
                    if (b.right > unionBox->right) unionBox->right = b.right;
                    // The vertical axis points up, so the union takes the larger top and the
                    // smaller bottom.
                    if (b.top > unionBox->top) unionBox->top = b.top;
                    if (b.bottom < unionBox->bottom) unionBox->bottom = b.bottom;
                }
            }
        }
        int16_t type = kUnknownArt;
        art->getArtType(entry, &type);
        if (type != kCompoundPathArt) continue;
        ArtHandle member = 0;
        ErrorCode e = art->getArtFirstChild(entry, &member);
        if (e != kNoErr) return e;
        while (member) {
            auto it = places.find(member);
            if (it != places.end()) {
                // Clearing positions ahead of i makes the outer loop skip them. An error return
                // further on leaves the list partly cleared.
                for (int32_t at : it->second) list[at] = 0;
                places.erase(it);
            }
            ArtHandle next = 0;
            e = art->getArtSibling(member, &next);
            if (e != kNoErr) return e;
            member = next;
        }
    }
    return kNoErr;
}

namespace {

// Random values overwrite the link-scaled ones when both are on; only the black of a CMYK fill
// then keeps its scaling.
void colourObject(const CopySuites& suites, ArtHandle object, const CopyColouring& colouring) {
    if (colouring.linkFill) linkFill(suites.styles, object, colouring.linkAngle, colouring.fraction);
    if (colouring.randomFill) randomFill(suites.styles, suites.random, object);
}

}  // namespace

ErrorCode transformCopy(const CopySuites& suites, ArtHandle copy, const RealMatrix& matrix, int32_t options,
                        const CopyColouring& colouring) {
    int16_t type = kUnknownArt;
    suites.art->getArtType(copy, &type);
    // Members are transformed one by one and coloured afterwards, whatever fillBeforeTransform
    // says. An error partway leaves the earlier members already changed.
    if (type == kCompoundPathArt) {
        ArtHandle member = 0;
        ErrorCode e = suites.art->getArtFirstChild(copy, &member);
        if (e != kNoErr) return e;
        while (member) {
            e = suites.transform->transformArt(member, &matrix, 1.0f, options);
            if (e != kNoErr) return e;
            colourObject(suites, member, colouring);
            ArtHandle next = 0;
            e = suites.art->getArtSibling(member, &next);
            if (e != kNoErr) return e;
            member = next;
        }
        return kNoErr;
    }
    // When colouring comes first, a failed transform still leaves the copy recoloured; in the
    // other order it keeps its fill.
    if (colouring.fillBeforeTransform) colourObject(suites, copy, colouring);
    const ErrorCode e = suites.transform->transformArt(copy, &matrix, 1.0f, options);
    if (e != kNoErr) return e;
    if (!colouring.fillBeforeTransform) colourObject(suites, copy, colouring);
    return kNoErr;
}

}  // namespace amb
