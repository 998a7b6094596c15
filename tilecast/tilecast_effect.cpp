// Tilecast's effect: each selected object (a selected compound path as one)
// copied into rows and columns, each copy turned by the display pattern and
// coloured as asked. The record and ids are in tilecast.h, the dialog in
// tilecast_dialog.cpp, the module's row in tilecast_module.cpp; the copy
// sequences come from copies/.
#include "copies/copy_sequences.h"
#include "shell/amb_shell.h"
#include "tilecast/tilecast.h"

namespace amb::tilecast {
namespace {

// Copies one original into its grid.
ErrorCode castOriginal(const TilecastParams& p, ArtHandle original, float a0, RealPoint groupCentre) {
    const CopySuites suites{sArt, sTransformArt, sPathStyle, sRandom};
    DisplayWalker walker(p.displayPattern, p.switchCount, p.flipByRow, p.resetFlipAtRowEnd);
    walker.startObject();
    float y = 0.0f;

    RealRect b{};
    ErrorCode e = sArt->getArtBounds(original, &b);
    if (e != kNoErr) return e;
    const float w = b.right - b.left;
    const float h = b.top - b.bottom;
    const RealPoint own{b.left + w / 2.0f, b.bottom + h / 2.0f};
    const RealPoint pivot = p.flipAsGroup ? groupCentre : own;

    // Counted with < so a negative count from a damaged record makes no copies.
    for (int32_t r = 0; r < p.rows; ++r) {
        float x = 0.0f;
        walker.startRow();
        for (int32_t c = 0; c < p.columns; ++c) {
            ArtHandle copy = 0;
            e = sArt->duplicateArt(original, kPlaceAboveAll, original, &copy);
            if (e != kNoErr) return e;
            RealMatrix m{};
            sRealMath->matrixSetTranslate(&m, -pivot.h, -pivot.v);
            const float v = walker.nextAngle();
            sRealMath->matrixConcatRotate(&m, a0 + v);
            sRealMath->matrixConcatTranslate(&m, pivot.h, pivot.v);
            if (r != 0 || c != 0) sRealMath->matrixConcatTranslate(&m, x, y);
            CopyColouring colouring;
            colouring.linkFill = p.linkFillDisplay != 0;
            colouring.linkAngle = v;
            colouring.fraction = TurnFraction::Multiply;
            colouring.randomFill = p.randomFill != 0;
            e = transformCopy(suites, copy, m, kTransformObjects | kTransformFillGradients, colouring);
            if (e != kNoErr) return e;
            if (p.goMode == 0) sArt->setArtUserAttr(copy, kArtSelected, 0);
            x = intervalStep(p.horizontalMode, x, p.horizontalInterval, w, c, c + 1, sRandom);
        }
        y = intervalStep(p.verticalMode, y, p.verticalInterval, h, r + 1, r + 1, sRandom);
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
    auto* p = recordFrom<TilecastParams>(handle);
    if (!p) return kBadParameterErr;
    ErrorCode result = kNoErr;
    if (beginEffect(p, &result)) return result;

    const float a0 = sRealMath->degreeToRadian(p->startAngle);
    MdHandle listHandle = nullptr;
    int32_t count = 0;
    result = findSelectedArt(&listHandle, &count);
    if (result != kNoErr) return result;
    auto* list = static_cast<ArtHandle*>(*listHandle);

    RealRect box{};
    result = dropCompoundMembers(sArt, list, count, &box, true);
    const RealPoint groupCentre = rectCentre(box);
    for (int32_t i = count - 1; result == kNoErr && i >= 0; --i)
        if (list[i]) result = castOriginal(*p, list[i], a0, groupCentre);

    if (result == kNoErr) endEffect(p);
    sMdMemory->disposeHandle(listHandle);
    return result;
}

}  // namespace amb::tilecast
