// Inputs the fuzz targets found, kept as tests of the fixed readers.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "host/svg/svg_path.h"

namespace amb::host::svg {
namespace {

bool hasNan(const PathSegment& s) {
    for (float v : {s.p.h, s.p.v, s.in.h, s.in.v, s.out.h, s.out.v})
        if (std::isnan(v)) return true;
    return false;
}

// An arc whose end is beyond what the ellipse arithmetic holds in doubles
// took NaN for its piece count (undefined behaviour) and wrote NaN handles;
// it is drawn as a line to its end, as an arc without radii is.
TEST(FuzzRegressions, ArcBeyondDoublesIsALine) {
    const Affine mm{2.834645669, 0, 0, -2.834645669, 0, 800};
    for (const char* d : {"m0 0a1 5 3 110 1e160", "M0 0A1e200 1e200 0 1 1 1e160 1e160", "M0 0A1 1 0 0 0 1e308 -1e308"}) {
        SCOPED_TRACE(d);
        std::vector<SubPath> paths;
        PathDataError err;
        if (!parsePathData(d, mm, paths, err)) continue;  // refused is fine too
        for (const SubPath& p : paths)
            for (const PathSegment& s : p.segments) EXPECT_FALSE(hasNan(s));
    }
}

}  // namespace
}  // namespace amb::host::svg

