// Stackmount's effect: each selected object (a selected compound path as one)
// copied into layers of places, each layer some places shorter than the one
// below and centred on it. The record and ids are in stackmount.h, the dialog
// in stackmount_dialog.cpp, the module's row in stackmount_module.cpp; the
// interval steps come from copies/.
#include <cstdint>

#include "copies/copy_sequences.h"
#include "shell/amb_shell.h"
#include "stackmount/stackmount.h"

namespace amb::stackmount {
namespace {

constexpr int32_t kMoveOptions =
    kTransformObjects | kTransformFillGradients | kTransformFillPatterns | kTransformStrokePatterns;

ErrorCode stackOriginal(const StackmountParams& p, ArtHandle original) {
    const CopySuites suites{sArt, sTransformArt, nullptr, sRandom};
    // 64 bits, so no record value can overflow the count of positions.
    int64_t n = p.base;
    float y = 0.0f;
    float shift = 0.0f;
    float span = 0.0f;
    int64_t first = 0;

    RealRect b{};
    ErrorCode e = sArt->getArtBounds(original, &b);
    if (e != kNoErr) return e;
    const float w = b.right - b.left;
    const float h = b.top - b.bottom;

    for (int32_t layer = 0; layer < kStackmountLayerCap; ++layer) {
        float x = 0.0f;
        for (int64_t j = 0; j <= n; ++j) {
            if (j != 0 || layer != 0) {  // the first place of the bottom layer is the original
                ArtHandle copy = 0;
                e = sArt->duplicateArt(original, kPlaceAboveAll, original, &copy);
                if (e != kNoErr) return e;
                RealMatrix m{};
                sRealMath->matrixSetTranslate(&m, x + shift, y);
                e = transformCopy(suites, copy, m, kMoveOptions, CopyColouring{});
                if (e != kNoErr) return e;
                if (p.goMode == 0) sArt->setArtUserAttr(copy, kArtSelected, 0);
            }
            if (j != n)
                x = intervalStep(p.horizontalMode, x, p.horizontalInterval, w, static_cast<int32_t>(j),
                                 static_cast<int32_t>(j + 1), sRandom);
        }
        if (layer == 0) {
            span = x;
            first = n;
        }
        n -= p.layersRemove;
        if (n < 0) break;
        // A bottom layer of one place has no length to centre on (and would divide by 0).
        shift = first != 0
                    ? (span - static_cast<float>(n) * span / static_cast<float>(first)) / 2.0f
                    : 0.0f;
        y = intervalStep(p.verticalMode, y, p.verticalInterval, h, layer + 1, layer + 1, sRandom);
    }

    if (p.goMode == 0) sArt->setArtUserAttr(original, kArtSelected, kArtSelected);
    return kNoErr;
}

}  // namespace

ErrorCode runEffect(MdHandle handle) {
    auto* p = recordFrom<StackmountParams>(handle);
    if (!p) return kBadParameterErr;
    ErrorCode result = kNoErr;
    if (beginEffect(p, &result)) return result;

    MdHandle listHandle = nullptr;
    int32_t count = 0;
    result = findSelectedArt(&listHandle, &count);
    if (result != kNoErr) return result;
    auto* list = static_cast<ArtHandle*>(*listHandle);

    result = dropCompoundMembers(sArt, list, count, nullptr, true);
    for (int32_t i = count - 1; result == kNoErr && i >= 0; --i)
        if (list[i]) result = stackOriginal(*p, list[i]);

    if (result == kNoErr) endEffect(p);
    sMdMemory->disposeHandle(listHandle);
    return result;
}

}  // namespace amb::stackmount
