// Affine matrices and points in 32-bit floats: each result is computed in
// double and rounded to float once.
#pragma once

#include "shell/platform/amb_platform.h"

namespace amb::host {

inline constexpr RealMatrix kIdentityMatrix{1, 0, 0, 1, 0, 0};

// The matrix that applies `first`, then `then`.
RealMatrix concatMatrix(const RealMatrix& first, const RealMatrix& then);
RealPoint transformPoint(const RealMatrix& m, RealPoint p);

}  // namespace amb::host
