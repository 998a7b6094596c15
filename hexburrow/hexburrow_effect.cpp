// Hexburrow's effect: new polygons and stars whose vertices lie on circles round
// a chosen centre, then post-processed. The selection is not used. The record
// is in hexburrow.h, the post-processing steps in hexburrow_post.cpp, the
// dialogs in hexburrow_dialog.cpp, the module's row in hexburrow_module.cpp.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "hexburrow/hexburrow.h"
#include "shell/amb_shell.h"

namespace amb::hexburrow {

namespace {

// The dialog's largest values stay well below this: 6 slots of 30 points in 40 groups make 7200
// vertices.
constexpr int32_t kMaxSegments = INT16_MAX;  // segment indexes are 16-bit

// Called once for each polygon, so the random modes give every polygon a place of its own, while
// the fixed modes put them all on one centre.
RealPoint polygonCentre(const HexburrowParams& p, float w, float h) {
    switch (p.polygonCentre) {
    case kDocumentCentre: return {w * 0.5f, h * 0.5f};
    case kRandomPosition: {
        const float r1 = sRandom->floatRnd();
        const float r2 = sRandom->floatRnd();
        return {r1 * w, r2 * h};
    }
    case kZeroPoint: return {0.0f, 0.0f};
    case kRandomXUserY: return {sRandom->floatRnd() * w, p.centreY};
    case kRandomYUserX: return {p.centreX, sRandom->floatRnd() * h};
    default: return {p.centreX, p.centreY};  // user-defined, also for values no dialog gives
    }
}

// Keeps the colour kind the new path already has and changes only its components.
void fillRandomly(ArtHandle path) {
    PathStyle style{};
    sPathStyle->getPathStyle(path, &style);
    Color& color = style.fill.color;
    switch (color.kind) {
    case kFourColor:
    case kThreeColor:
        // Only the first three components are drawn; in a four-colour fill the fourth keeps its
        // value.
        for (int32_t k = 0; k < 3; ++k) color.c[k] = sRandom->floatRnd();
        break;
    case kGrayColor: color.c[0] = sRandom->floatRnd(); break;
    // Other kinds of fill are left as they are, and the style is not written back.
    default: return;
    }
    sPathStyle->setPathStyle(path, &style);
}

// The vertices go into the new, empty path in one write, in the order in which
// one-by-one appends would place them.
ErrorCode writeVertices(ArtHandle path, const HexburrowParams& p, RealPoint c, float step,
                        std::vector<PathSegment>& segs) {
    // The buffer is shared by all polygons of a run, so the previous one's vertices must go first.
    segs.clear();
    float angle = 0.0f;
    for (int32_t g = 0; g < p.groups; ++g) {
        for (int32_t j = 0; j < kSlotCount; ++j) {
            // May be negative: radius 50 with a slot radius of -100 gives -50, which puts the
            // vertex on the opposite side of the centre.
            const float rho = p.radius + p.slotRadius[j];
            // A slot with no points uses up no angle. One point each in slots 1 and 2, with radii
            // 0 and -70 on a base of 140, alternates 140 and 70: a star.
            for (int32_t k = 0; k < p.slotPoints[j]; ++k) {
                PathSegment s{};
                s.p.h = rho * sRealMath->realCos(angle) + c.h;
                s.p.v = rho * sRealMath->realSin(angle) + c.v;
                // Direction points on the anchor make straight edges.
                s.in = s.out = s.p;
                s.corner = 1;
                segs.push_back(s);
                angle = angle + step;
            }
        }
    }
    // The cast holds because runEffect refuses totals above kMaxSegments.
    return sPath->setPathSegments(path, 0, static_cast<int16_t>(segs.size()), segs.data());
}

// Each post-processing step reads the path as the step before left it, so their order is part of
// the result.
ErrorCode makePolygon(const HexburrowParams& p, const RunInputs& in, float step, std::vector<PathSegment>& segs) {
    const RealPoint c = polygonCentre(p, in.pageWidth, in.pageHeight);
    ArtHandle path = 0;
    ErrorCode err = sArt->newArt(kPathArt, kPlaceAboveAll, 0, &path);
    if (err != kNoErr) return err;
    err = writeVertices(path, p, c, step, segs);
    if (err != kNoErr) return err;
    if (p.closedPath == 1) {
        err = sPath->setPathClosed(path, 1);
        if (err != kNoErr) return err;
    }
    if (p.randomFill == 1) fillRandomly(path);
    // A virtual radius of 0 turns the bloat off; the formula in bloatPath would otherwise scale
    // distances by 1 - factor.
    if (in.bloatFactor != 0.0f && in.virtualRadius != 0.0f) {
        err = bloatPath(path, in);
        if (err != kNoErr) return err;
    }
    if (in.randomBloat != 0.0f) {
        err = displacePath(path, in);
        if (err != kNoErr) return err;
    }
    if (in.twirl != 0.0f) {
        err = twirlPath(path, in);
        if (err != kNoErr) return err;
    }
    if (p.alternateRadius != 0.0f) {
        err = alternatePath(path, in);
        if (err != kNoErr) return err;
    }
    return kNoErr;
}

}  // namespace

// Serves both the dialogs' preview and the filter's run.
ErrorCode runEffect(MdHandle handle) {
    HexburrowParams* p = recordFrom<HexburrowParams>(handle);
    if (!p) return kBadParameterErr;
    ErrorCode err = kNoErr;
    // True ends the run at once with whatever err holds.
    if (beginEffect(p, &err)) return err;

    RunInputs in{};
    in.params = p;
    in.virtualRadius = p->virtualRadius;
    // The dialog's value is a percentage: 50 becomes 0.5.
    in.bloatFactor = sRealMath->realDiv(p->bloatFactor, 100.0f);
    in.randomBloat = p->randomBloat;
    in.twirl = sRealMath->degreeToRadian(p->twirlFactor);
    const float maxAngle = sRealMath->degreeToRadian(p->maxAngle);

    DocumentSetup setup{};
    err = sDocument->getDocumentSetup(&setup);
    if (err != kNoErr) return err;
    in.pageWidth = setup.width;
    in.pageHeight = setup.height;

    // 64 bits keep the product with groups from overflowing before the limit is checked. Negative
    // counts are skipped, just as the loop in writeVertices skips them.
    int64_t points = 0;
    for (int32_t j = 0; j < kSlotCount; ++j) {
        if (p->slotPoints[j] > 0) points += p->slotPoints[j];
    }
    const int64_t total = p->groups > 0 ? points * p->groups : 0;
    if (total == 0) {
        // The undo above may have taken a preview away: show that.
        endEffect(p);
        return kNoErr;
    }
    // Checked before a layer or path is made, so a refused run adds no art.
    if (total > kMaxSegments) return kTooManyPointsErr;
    // The total can't be 0 here. The defaults, 1 point in 10 groups over 360 degrees, give 36
    // degrees; the last vertex falls at 324, one step short of the first, so none is doubled.
    const float step = maxAngle / static_cast<float>(total);

    // One layer serves the whole run, however many polygons follow.
    if (p->newLayer == 1) {
        LayerHandle layer = 0;
        err = sLayer->insertLayer(0, kPlaceAboveAll, &layer);
        if (err != kNoErr) return err;
        err = sLayer->setLayerTitle(layer, " Tessarine");
        if (err != kNoErr) return err;
    }

    std::vector<PathSegment> segs;
    segs.reserve(static_cast<size_t>(total));
    for (int32_t n = 0; n < p->polygonCount; ++n) {
        err = makePolygon(*p, in, step, segs);
        if (err != kNoErr) return err;
    }
    endEffect(p);
    return kNoErr;
}

}  // namespace amb::hexburrow
