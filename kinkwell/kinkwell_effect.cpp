// Kinkwell's handle-scaling effect. Every step is a separate 32-bit float
// operation (the module is built without contraction into fused multiply-adds),
// so the results do not depend on the compiler keeping wider intermediates. The
// record is in kinkwell.h, the dialog in kinkwell_dialog.cpp, the module's row
// in kinkwell_module.cpp.
#include "kinkwell/kinkwell.h"

namespace amb::kinkwell {

namespace {

struct Factors {
    float inH, inV, outH, outV;
};

// One handle coordinate: relative to the anchor, scaled, absolute again.
inline float scaleReach(float handle, float anchor, float factor) {
    float reach = handle - anchor;
    reach = reach * factor;
    return reach + anchor;
}

void scaleSegment(PathSegment& s, const Factors& f) {
    s.in.h = scaleReach(s.in.h, s.p.h, f.inH);
    s.in.v = scaleReach(s.in.v, s.p.v, f.inV);
    s.out.h = scaleReach(s.out.h, s.p.h, f.outH);
    s.out.v = scaleReach(s.out.v, s.p.v, f.outV);
}

ErrorCode processPath(ArtHandle path, const KinkwellParams& p, const Factors& f) {
    // Counts below the dialog's bounds would stall the pattern.
    const int32_t process = p.processCount < 1 ? 1 : p.processCount;
    const int32_t skip = p.skipCount < 0 ? 0 : p.skipCount;
    int32_t skipLeft = 0;
    int32_t processLeft = process;
    int16_t n = 0;
    if (ErrorCode err = sPath->getPathSegmentCount(path, &n)) return err;
    for (int16_t j = 0; j < n; ++j) {
        if (skipLeft != 0) {
            --skipLeft;
            processLeft = process;
            continue;
        }
        PathSegment segment{};
        if (ErrorCode err = sPath->getPathSegments(path, j, 1, &segment)) return err;
        scaleSegment(segment, f);
        if (ErrorCode err = sPath->setPathSegments(path, j, 1, &segment)) return err;
        if (--processLeft == 0) skipLeft = skip;
    }
    return kNoErr;
}

}  // namespace

ErrorCode runEffect(MdHandle handle) {
    auto* p = recordFrom<KinkwellParams>(handle);
    if (!p) return kNoRecordErr;
    ErrorCode result = kNoErr;
    if (beginEffect(p, &result)) return result;

    MdHandle list = nullptr;
    int32_t count = 0;
    int32_t points = 0;
    if (ErrorCode err = findSelectedPaths(&list, &count, &points, 0)) return err;

    const float f1 = sRealMath->realDiv(p->inHorizontal, 100.0f);
    const float f2 = sRealMath->realDiv(p->inVertical, 100.0f);
    const float f3 = sRealMath->realDiv(p->outHorizontal, 100.0f);
    const float f4 = sRealMath->realDiv(p->outVertical, 100.0f);
    const Factors f = p->linkHandles ? Factors{f1, f1, f1, f1} : Factors{f1, f2, f3, f4};

    const auto* arts = static_cast<const ArtHandle*>(*list);
    for (int32_t i = count - 1; i >= 0 && result == kNoErr; --i) result = processPath(arts[i], *p, f);

    if (result == kNoErr) endEffect(p);
    sMdMemory->disposeHandle(list);
    return result;
}

}  // namespace amb::kinkwell
