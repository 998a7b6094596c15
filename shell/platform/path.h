// Path geometry and paint: the segments and closed flag of a path (Path) and
// the paint every art object carries (Path Style). PathSegment and PathStyle
// are shared types, in types.h; the art tree is in art.h, the paint of text
// characters in text_stream.h.
//
// Art with segments is a path (kPathArt), a text path (kTextPathArt) or a
// kMysteryPathArt; every Path operation on other art gives kBadParameterErr.
#pragma once

#include "shell/platform/types.h"

namespace amb {

struct PathSuite {
    AMB_SUITE("AI Path Suite", 4)
    // *count = the path's segments; more than 32767: kTooManyPointsErr.
    ErrorCode (*getPathSegmentCount)(ArtHandle path, int16_t* count);
    // Cuts the path to count segments or extends it with all-zero ones. A
    // negative count: kBadParameterErr.
    ErrorCode (*setPathSegmentCount)(ArtHandle path, int16_t count);
    // Copies segments first .. first + count - 1 into segments (count 0: none,
    // segments may be null). A range not inside the path: kBadParameterErr.
    ErrorCode (*getPathSegments)(ArtHandle path, int16_t first, int16_t count, PathSegment* segments);
    // Writes segments at first .. first + count - 1, growing the path where
    // they run past its end: a first equal to the path's segment count
    // appends; a first beyond it: kBadParameterErr; first + count above 32767:
    // kTooManyPointsErr.
    ErrorCode (*setPathSegments)(ArtHandle path, int16_t first, int16_t count, const PathSegment* segments);
    // *closed = 1 for a closed path, else 0.
    ErrorCode (*getPathClosed)(ArtHandle path, Boolean32* closed);
    // Any non-zero value closes it.
    ErrorCode (*setPathClosed)(ArtHandle path, Boolean32 closed);
};

struct PathStyleSuite {
    AMB_SUITE("AI Path Style Suite", 4)
    // *style = the art's paint. Every art object has one of its own, groups
    // and text too (text characters carry theirs besides, see TextStream).
    ErrorCode (*getPathStyle)(ArtHandle art, PathStyle* style);
    // Sets the art's paint as given (components are not clamped); the paint
    // of its members is not changed.
    ErrorCode (*setPathStyle)(ArtHandle art, const PathStyle* style);
};

}  // namespace amb
