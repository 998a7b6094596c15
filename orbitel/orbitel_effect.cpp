// Orbitel's effect: copies of each selected object (a selected compound path as
// one) on rings round the centre, each turned by the display pattern and its
// place on the ring and coloured as asked. The record and ids are in orbitel.h,
// the dialog in orbitel_dialog.cpp, the module's row in orbitel_module.cpp; the
// copy sequences come from copies/.
#include "copies/copy_sequences.h"
#include "orbitel/orbitel.h"
#include "shell/amb_shell.h"

namespace amb::orbitel {
namespace {

constexpr float kFullTurn = 6.2831855f;

ErrorCode orbitOriginal(const OrbitelParams& p, ArtHandle original, float a0, float step, RealPoint groupCentre) {
    const CopySuites suites{sArt, sTransformArt, sPathStyle, sRandom};
    float radius = p.interval;
    DisplayWalker walker(p.displayPattern, p.switchCount, p.flipByRow, p.resetFlipAtRowEnd);
    walker.startObject();

    RealRect b{};
    ErrorCode e = sArt->getArtBounds(original, &b);
    if (e != kNoErr) return e;
    const float w = b.right - b.left;
    const float h = b.top - b.bottom;
    const RealPoint own{b.left + w / 2.0f, b.bottom + h / 2.0f};
    const RealPoint pivot = p.flipAsGroup ? groupCentre : own;

    for (int32_t ring = 0; ring < p.passes; ++ring) {
        walker.startRow();
        for (int32_t n = 0; n < p.copies; ++n) {
            ArtHandle copy = 0;
            e = sArt->duplicateArt(original, kPlaceAboveAll, original, &copy);
            if (e != kNoErr) return e;
            const float at = static_cast<float>(n) * step;
            RealMatrix m{};
            sRealMath->matrixSetTranslate(&m, -pivot.h, -pivot.v);
            const float v = walker.nextAngle();
            sRealMath->matrixConcatRotate(&m, v + a0);
            if (p.addRotationToPath) sRealMath->matrixConcatRotate(&m, at);
            sRealMath->matrixConcatTranslate(&m, pivot.h, pivot.v);
            sRealMath->matrixConcatTranslate(&m, p.centreX - pivot.h, p.centreY - pivot.v);
            sRealMath->matrixConcatTranslate(&m, radius * sRealMath->realCos(at), radius * sRealMath->realSin(at));
            CopyColouring colouring;
            colouring.linkFill = p.linkFillDisplay != 0;
            colouring.linkAngle = v;
            colouring.fraction = TurnFraction::Divide;
            colouring.randomFill = p.randomFill != 0;
            e = transformCopy(suites, copy, m, kTransformObjects | kTransformFillGradients, colouring);
            if (e != kNoErr) return e;
            if (p.goMode == 0) sArt->setArtUserAttr(copy, kArtSelected, 0);
        }
        radius = intervalStep(p.intervalMode, radius, p.interval, h, ring + 1, ring + 1, sRandom);
        walker.endRow();
    }

    if (p.goMode == 0) {
        sArt->setArtUserAttr(original, kArtSelected, kArtSelected);
        sTag->setTag(original, "test01", "string", "test");
        if (p.deleteOriginal) {
            e = sArt->disposeArt(original);
            if (e != kNoErr) return e;
        }
    }
    return kNoErr;
}

}  // namespace

ErrorCode runEffect(MdHandle handle) {
    auto* p = recordFrom<OrbitelParams>(handle);
    if (!p) return kBadParameterErr;
    ErrorCode result = kNoErr;
    if (beginEffect(p, &result)) return result;

    const float a0 = sRealMath->degreeToRadian(p->pathAngle);
    // No copies are made when copies is not positive, so the step is not needed then.
    const float step = p->copies > 0 ? kFullTurn / static_cast<float>(p->copies) : 0.0f;
    MdHandle listHandle = nullptr;
    int32_t count = 0;
    result = findSelectedArt(&listHandle, &count);
    if (result != kNoErr) return result;
    auto* list = static_cast<ArtHandle*>(*listHandle);

    RealRect box{};
    result = dropCompoundMembers(sArt, list, count, &box, true);
    const RealPoint groupCentre = rectCentre(box);
    for (int32_t i = count - 1; result == kNoErr && i >= 0; --i)
        if (list[i]) result = orbitOriginal(*p, list[i], a0, step, groupCentre);

    if (result == kNoErr) endEffect(p);
    sMdMemory->disposeHandle(listHandle);
    return result;
}

}  // namespace amb::orbitel
