// Copy sequences shared by the copy filters (Tilecast, Orbitel, Stackmount,
// Strewfield): the interval step, the display walker and copy colouring, plus
// the small art helpers every copy effect repeats. A static library of its own
// (amb_copies, copies/CMakeLists.txt) that those four modules link; it sees
// only the platform layer, so host services come in as suite pointers.
// The rules are in copy_sequences.cpp beside this file.
#pragma once

#include <cstdint>

#include "shell/platform/amb_platform.h"

namespace amb {

// ---- Interval step ------------------------------------------------------------------
using IntervalMode = int32_t;  // 0 to 14: the id of an interval popup entry
inline constexpr int32_t kIntervalModeCount = 15;

// Popup texts of the three interval lists, in id order.
extern const char* const kVerticalIntervalTexts[kIntervalModeCount];
extern const char* const kHorizontalIntervalTexts[kIntervalModeCount];
extern const char* const kOutwardIntervalTexts[kIntervalModeCount];

// The running value after one row, ring, layer or position: `a` the current
// value, `interval` the entered interval, `size` the original's height
// (between rows, rings, layers) or width (within a row), `k` the step number,
// `d` the divisor. Draws from `random` only in modes 6 and 8.
float intervalStep(IntervalMode mode, float a, float interval, float size, int32_t k, int32_t d,
                   const RandomSuite* random);

// ---- Display patterns ------------------------------------------------------------------
using DisplayPattern = int32_t;  // 0 to 13: the id of a display popup entry
inline constexpr int32_t kDisplayPatternCount = 14;
extern const char* const kDisplayPatternTexts[kDisplayPatternCount];

// The turning angles of the patterns, as the 32-bit radians the copies use.
// 180 and 165 degrees are these exact bit patterns, not the nearest floats.
float displayAngleRadians(int32_t degrees);  // one of the ten angles of the patterns; else 0
float flipPartner(float radians);            // the angle's partner; an unknown angle stays

// Number of angles in a pattern and the angle at one place (degrees); an
// unknown pattern reads as the default display.
int32_t patternLength(DisplayPattern pattern);
int32_t patternDegrees(DisplayPattern pattern, int32_t index);

// Walks a pattern over one object's copies. Per object: startObject; per row
// or ring: startRow, nextAngle per copy, endRow after the row's interval step.
class DisplayWalker {
public:
    DisplayWalker(DisplayPattern pattern, int32_t switchCount, Boolean32 flipByRow, Boolean32 resetFlipAtRowEnd);

    void startObject();
    void startRow();
    float nextAngle();  // radians, without the filter's own start or path angle
    void endRow();

    int32_t position() const { return position_; }
    bool flipped() const { return flipped_ != 0; }
    int32_t switchCounter() const { return switchCounter_; }

private:
    DisplayPattern pattern_;
    int32_t length_;
    int32_t switchCount_;
    bool flipByRow_;
    bool resetFlipAtRowEnd_;
    int32_t position_ = 0;
    int32_t flipped_ = 0;
    int32_t switchCounter_ = 1;
};

// ---- Copy colouring ----------------------------------------------------------------------
// How Link fill turns the angle into a fraction of a full turn: Tilecast
// multiplies by 1/(2 pi), Orbitel divides by 2 pi.
enum class TurnFraction : int32_t { Multiply, Divide };

// Scales the fill components of `art` by the fraction of a full turn that
// `radians` is; an angle of exactly 0 leaves the colour alone.
void linkFill(const PathStyleSuite* styles, ArtHandle art, float radians, TurnFraction fraction);
// Gives the fill components of `art` fresh random values (CMYK keeps black).
void randomFill(const PathStyleSuite* styles, const RandomSuite* random, ArtHandle art);

// ---- Art helpers of the copy effects -------------------------------------------------------
struct CopySuites {
    const ArtSuite* art;
    const TransformArtSuite* transform;
    const PathStyleSuite* styles;  // may be null when no colouring is asked for
    const RandomSuite* random;
};

// Sets to 0 every entry of `list` that is a member of a compound path in the
// list, so members of a selected compound path are not copied on their own.
// With `unionBox` non-null, also collects the union of the entries' bounds
// (in list order, before the entry's members are cleared). `boundsErrorsAbort`
// false makes a failing bounds read skip that entry's bounds instead.
// Linear in the list and member counts.
ErrorCode dropCompoundMembers(const ArtSuite* art, ArtHandle* list, int32_t count, RealRect* unionBox,
                              bool boundsErrorsAbort);

inline RealPoint rectCentre(const RealRect& r) {
    return RealPoint{r.left + (r.right - r.left) / 2.0f, r.bottom + (r.top - r.bottom) / 2.0f};
}

// What to do with each finished object (the copy, or each member of a copied
// compound path) after or before its transform.
struct CopyColouring {
    bool linkFill = false;
    float linkAngle = 0.0f;
    TurnFraction fraction = TurnFraction::Multiply;
    bool randomFill = false;
    bool fillBeforeTransform = false;  // Strewfield colours a plain copy first
};

// Transforms `copy` (each member when it is a compound path) with `matrix`,
// line scale 1 and `options`, applying the colouring to each transformed object.
ErrorCode transformCopy(const CopySuites& suites, ArtHandle copy, const RealMatrix& matrix, int32_t options,
                        const CopyColouring& colouring);

}  // namespace amb
