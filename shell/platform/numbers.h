// Numbers: float maths and matrices (Real Math), the host's random numbers
// (Random) and its number formatting (User). None of them needs a document
// but Random. Shared types, RealPoint and RealMatrix among them, are in
// types.h; the other suites in the headers beside this one.
#pragma once

#include "shell/platform/types.h"

namespace amb {

// Each result is computed in double and rounded to float once. No error
// codes: a division by zero gives an infinity or NaN, a null point 0, and the
// matrix operations ignore a null matrix.
struct RealMathSuite {
    AMB_SUITE("AI Real Math Suite", 1)
    float (*realDiv)(float a, float b);
    float (*realSin)(float radians);
    float (*realCos)(float radians);
    // The angle of (x, y), as atan2 gives it.
    float (*realATan)(float y, float x);
    float (*degreeToRadian)(float degrees);
    // The angle of the line from `from` to `to`, in (-pi, pi]: straight left
    // is +pi.
    float (*realPointAngle)(const RealPoint* from, const RealPoint* to);
    // The distance from `from` to `to`.
    float (*realPointLength)(const RealPoint* from, const RealPoint* to);
    void (*matrixSetIdentity)(RealMatrix* m);
    // *m = a translation by (tx, ty) alone.
    void (*matrixSetTranslate)(RealMatrix* m, float tx, float ty);
    // Each concat appends a step acting after those already in the matrix.
    void (*matrixConcatTranslate)(RealMatrix* m, float tx, float ty);
    void (*matrixConcatScale)(RealMatrix* m, float sx, float sy);
    // Counter-clockwise for positive radians.
    void (*matrixConcatRotate)(RealMatrix* m, float radians);
};

struct RandomSuite {
    AMB_SUITE("AI Random Suite", 3)
    // Uniform in [0, 1), in steps of 2^-24, from the host's one generator,
    // which modules never seed; 0 when the host has no document.
    float (*floatRnd)();
};

struct UserSuite {
    AMB_SUITE("AI User Suite", 4)
    // value as a counted string with `precision` decimals (0 to 20; outside,
    // the nearer end), rounded as printf's %.*f does; a value that rounds to
    // zero has no minus sign ("0.00", not "-0.00"). counted needs room for the
    // length byte and up to 61 characters.
    ErrorCode (*realToString)(float value, int16_t precision, unsigned char* counted);
    // The decimal number in counted (exponent allowed), with blanks (space,
    // tab) around it and one '+' allowed before it, also before a '-'. Empty,
    // anything else in the text, or a value beyond float range:
    // kBadParameterErr.
    ErrorCode (*stringToReal)(const unsigned char* counted, float* value);
};

}  // namespace amb
