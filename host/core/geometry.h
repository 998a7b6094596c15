// Affine matrices and points in 32-bit floats: each result is computed in
// double and rounded to float once.
#pragma once

#include "shell/platform/amb_platform.h"

namespace amb::host {

inline constexpr RealMatrix kIdentityMatrix{1, 0, 0, 1, 0, 0};

// The matrix that applies `first`, then `then`.
RealMatrix concatMatrix(const RealMatrix& first, const RealMatrix& then);

// Inline: transforms run over every point of large selections.
inline RealPoint transformPoint(const RealMatrix& m, RealPoint p) {
    return RealPoint{float(double(m.a) * p.h + double(m.c) * p.v + m.tx),
                     float(double(m.b) * p.h + double(m.d) * p.v + m.ty)};
}

}  // namespace amb::host
