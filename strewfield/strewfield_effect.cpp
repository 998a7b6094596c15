// Strewfield's effect: copies of each selected object (a selected compound path
// as one) strewn by the chosen placement over the page or round it, each scaled
// and turned at random within the entered ranges. The record and ids are in
// strewfield.h, the dialog in strewfield_dialog.cpp, the module's row in
// strewfield_module.cpp; the copy helpers come from copies/.
#include <cstddef>
#include <utility>
#include <vector>

#include "copies/copy_sequences.h"
#include "shell/amb_shell.h"
#include "strewfield/strewfield.h"

namespace amb::strewfield {
namespace {

enum Placement : int32_t {
    kFillDocument,
    kBottomLeft,
    kTopRight,
    kVerticalLine,
    kRightSide,
    kLeftSide,
    kTopSide,
    kBottomSide,
    kFramed,
    kCrossed,
    kInnerCircle,
    kRadially,
    kSpiralled,
};

constexpr int32_t kMoveOptions =
    kTransformObjects | kTransformFillGradients | kTransformFillPatterns | kTransformStrokePatterns;

// What stays fixed for one run.
struct Run {
    float W, H;          // page
    float sx1, sx2, sy1, sy2, a1, a2;
    float r0;            // base radius
    float step;          // angle between copy numbers
    float X, Y;          // shifts per original
};

struct Turn {
    float a = 0.0f, sx = 1.0f, sy = 1.0f;
};

float R() { return sRandom->floatRnd(); }

Turn drawTurn(const Run& run) {
    Turn t;
    t.a = (run.a1 == 0.0f && run.a2 == 0.0f) ? 0.0f : run.a1 + R() * (run.a2 - run.a1);
    t.sx = (run.sx1 == 1.0f && run.sx2 == 1.0f) ? 1.0f : run.sx1 + R() * (run.sx2 - run.sx1);
    t.sy = (run.sy1 == 1.0f && run.sy2 == 1.0f) ? 1.0f : run.sy1 + R() * (run.sy2 - run.sy1);
    return t;
}

// The absolute target of placements 3 to 7 for original j.
RealPoint linePoint(int32_t placement, const Run& run, float u, float v, float j) {
    const float W = run.W, H = run.H, X = run.X, Y = run.Y;
    switch (placement) {
        case kVerticalLine: return {W / 2.0f + u * W / 5.0f + j * X, v * H + j * Y};
        case kRightSide: return {0.9f * W + u * W / 10.0f + j * X, v * H + j * Y};
        case kLeftSide: return {u * W / 10.0f + j * X, v * H + j * Y};
        // Along the top and bottom the shifts change places: Y along x, X along y.
        case kTopSide: return {u * W + j * Y, 0.9f * H + v * H / 10.0f + j * X};
        case kBottomSide: return {u * W + j * Y, v * H / 10.0f + j * X};
        default: return {0.0f, 0.0f};
    }
}

// The move of copy i of original j (pivot p) by the placement.
RealPoint placementMove(int32_t placement, int32_t i, int32_t jIndex, const Run& run, float u, float v,
                        RealPoint p) {
    const float W = run.W, H = run.H, X = run.X, Y = run.Y;
    const float j = static_cast<float>(jIndex);
    RealPoint to{};
    switch (placement) {
        case kFillDocument: to = {u * W + j * X, v * H + j * Y}; break;
        case kBottomLeft: to = {u * W / 2.0f + j * X, v * H / 2.0f + j * Y}; break;
        case kTopRight: to = {W / 2.0f + u * W / 2.0f + j * X, H / 2.0f + v * H / 2.0f + j * Y}; break;
        case kVerticalLine:
        case kRightSide:
        case kLeftSide:
        case kTopSide:
        case kBottomSide: to = linePoint(placement, run, u, v, j); break;
        case kFramed: {
            static constexpr int32_t kSides[4] = {kRightSide, kLeftSide, kTopSide, kBottomSide};
            to = linePoint(kSides[i % 4], run, u, v, j);
            break;
        }
        case kCrossed:
            // Each line of the cross takes the shifts as the other line placements
            // do: X across the line, Y along it.
            if (i % 2 == 0)
                to = {W / 2.0f + u * W / 7.0f + j * X, v * H + j * Y};
            else
                to = {u * W + j * Y, H / 2.0f + v * H / 7.0f + j * X};
            break;
        case kInnerCircle: {
            static constexpr float kQx[4] = {1.0f, -1.0f, 1.0f, -1.0f};
            static constexpr float kQy[4] = {1.0f, 1.0f, -1.0f, -1.0f};
            const float at = static_cast<float>(i) * run.step;
            return {kQx[i % 4] * run.r0 * u * sRealMath->realCos(at), kQy[i % 4] * run.r0 * v * sRealMath->realSin(at)};
        }
        case kRadially: {
            const float t = sRealMath->degreeToRadian(R() * 360.0f);
            return {run.r0 * sRealMath->realCos(t), run.r0 * sRealMath->realSin(t)};
        }
        case kSpiralled: {
            const float at = static_cast<float>(i) * run.step;
            const float reach = 10.0f * static_cast<float>(i) + run.r0;
            return {reach * sRealMath->realCos(at), reach * sRealMath->realSin(at)};
        }
        default: return {0.0f, 0.0f};  // an unknown placement leaves the copy on its original
    }
    return {to.h - p.h, to.v - p.v};
}

ErrorCode strew(const StrewfieldParams& p, const Run& run, ArtHandle* list, int32_t count, RealPoint groupCentre) {
    const CopySuites suites{sArt, sTransformArt, sPathStyle, sRandom};
    CopyColouring colouring;
    colouring.randomFill = p.randomFill != 0;
    colouring.fillBeforeTransform = true;

    // An original's bounds do not change while its copies are made, so each is
    // read once, at its first copy, instead of once per copy.
    std::vector<RealPoint> pivots(static_cast<size_t>(count > 0 ? count : 0));
    for (int32_t i = 0; i < p.copies; ++i) {
        Turn turn;
        if (!p.randomPerPath) turn = drawTurn(run);
        float u = 0.0f, v = 0.0f;
        if (p.groupSelected) {
            u = R();
            v = R();
        }
        for (int32_t j = count - 1; j >= 0; --j) {
            const ArtHandle original = list[j];
            if (!original) continue;
            RealPoint pivot = groupCentre;
            if (!p.groupSelected) {
                if (i == 0) {
                    RealRect b{};
                    const ErrorCode e = sArt->getArtBounds(original, &b);
                    if (e != kNoErr) return e;
                    pivots[static_cast<size_t>(j)] = rectCentre(b);
                }
                pivot = pivots[static_cast<size_t>(j)];
                u = R();
                v = R();
            }
            ArtHandle copy = 0;
            ErrorCode e = sArt->duplicateArt(original, kPlaceAboveAll, original, &copy);
            if (e != kNoErr) return e;
            const RealPoint move = placementMove(p.placement, i, j, run, u, v, pivot);
            if (p.randomPerPath) turn = drawTurn(run);
            RealMatrix m{};
            sRealMath->matrixSetTranslate(&m, -pivot.h, -pivot.v);
            sRealMath->matrixConcatScale(&m, turn.sx, turn.sy);
            sRealMath->matrixConcatRotate(&m, turn.a);
            sRealMath->matrixConcatTranslate(&m, pivot.h, pivot.v);
            sRealMath->matrixConcatTranslate(&m, move.h, move.v);
            e = transformCopy(suites, copy, m, kMoveOptions, colouring);
            if (e != kNoErr) return e;
            if (p.goMode == 0) sArt->setArtUserAttr(copy, kArtSelected, 0);
        }
    }
    return kNoErr;
}

}  // namespace

ErrorCode runEffect(MdHandle handle) {
    auto* p = recordFrom<StrewfieldParams>(handle);
    if (!p) return kBadParameterErr;
    ErrorCode result = kNoErr;
    if (beginEffect(p, &result)) return result;

    DocumentSetup setup{};
    result = sDocument->getDocumentSetup(&setup);
    if (result != kNoErr) return result;

    Run run{};
    run.W = setup.width;
    run.H = setup.height;
    run.sx1 = sRealMath->realDiv(p->scaleXFrom, 100.0f);
    run.sx2 = sRealMath->realDiv(p->scaleXTo, 100.0f);
    run.sy1 = sRealMath->realDiv(p->scaleYFrom, 100.0f);
    run.sy2 = sRealMath->realDiv(p->scaleYTo, 100.0f);
    run.a1 = sRealMath->degreeToRadian(p->angleFrom);
    run.a2 = sRealMath->degreeToRadian(p->angleTo);
    if (run.sx2 < run.sx1) std::swap(run.sx1, run.sx2);
    if (run.sy2 < run.sy1) std::swap(run.sy1, run.sy2);
    if (run.a2 < run.a1) std::swap(run.a1, run.a2);
    run.r0 = (run.W + run.H) * R() / 2.0f;
    run.X = p->shiftX;
    run.Y = p->shiftY;

    MdHandle listHandle = nullptr;
    int32_t count = 0;
    result = findSelectedArt(&listHandle, &count);
    if (result != kNoErr) return result;
    auto* list = static_cast<ArtHandle*>(*listHandle);

    if (p->newLayer) {
        LayerHandle layer = 0;
        result = sLayer->insertLayer(0, kPlaceAboveAll, &layer);
        if (result == kNoErr) result = sLayer->setLayerTitle(layer, " Strewfield");
    }

    RealRect box{};
    if (result == kNoErr) result = dropCompoundMembers(sArt, list, count, p->groupSelected ? &box : nullptr, false);
    const RealPoint groupCentre = rectCentre(box);
    run.step = p->copies > 0 ? sRealMath->degreeToRadian(360.0f) / static_cast<float>(p->copies) : 0.0f;

    if (result == kNoErr) result = strew(*p, run, list, count, groupCentre);

    if (result == kNoErr && p->goMode == 0) {
        for (int32_t j = 0; result == kNoErr && j < count; ++j) {
            if (!list[j]) continue;
            sArt->setArtUserAttr(list[j], kArtSelected, kArtSelected);
            result = sTag->setTag(list[j], "test01", "string", "test");
        }
    }
    if (result == kNoErr && p->deleteOriginal) {
        for (int32_t j = 0; result == kNoErr && j < count; ++j)
            if (list[j]) result = sArt->disposeArt(list[j]);
    }

    if (result == kNoErr) endEffect(p);
    sMdMemory->disposeHandle(listHandle);
    return result;
}

}  // namespace amb::strewfield
