#include "stackmount/stackmount.h"

#include <cstddef>
#include <cstring>
#include <iterator>

#include "shell/amb_dialog.h"
#include "shell/amb_shell.h"
#include "copies/copy_sequences.h"

namespace amb {
namespace {

using namespace stackmount_item;

constexpr int32_t kMoveOptions =
    kTransformObjects | kTransformFillGradients | kTransformFillPatterns | kTransformStrokePatterns;

void writeDefaults(StackmountParams* p) {
    p->preview = 1;
    p->horizontalMode = 0;
    p->base = 7;
    p->horizontalInterval = 40.0f;
    p->verticalMode = 0;
    p->layersRemove = 1;
    p->verticalInterval = 40.0f;
}

ErrorCode initRecord(void* record, const FilterMessage*) {
    auto* p = static_cast<StackmountParams*>(record);
    std::memset(p, 0, sizeof *p);
    writeDefaults(p);
    return kNoErr;
}

void resetRecord(void* record) {
    auto* p = static_cast<StackmountParams*>(record);
    writeDefaults(p);
    p->previewApplied = 0;
}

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

ErrorCode effect(MdHandle handle) {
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

// ---- Dialog --------------------------------------------------------------------------

constexpr Twin kTwins[] = {
    {kBaseEdit, kBaseSlider, false},         {kBaseSlider, kBaseEdit, false},
    {kRemoveEdit, kRemoveSlider, false},     {kRemoveSlider, kRemoveEdit, false},
    {kHIntervalEdit, kHIntervalSlider, true}, {kHIntervalSlider, kHIntervalEdit, true},
    {kVIntervalEdit, kVIntervalSlider, true}, {kVIntervalSlider, kVIntervalEdit, true},
};

void writeControls(AdmDialogRef dialog, const StackmountParams& p) {
    setCheck(dialog, kPreviewItem, p.preview);
    setIntPair(dialog, kBaseEdit, kBaseSlider, p.base);
    setFloatPair(dialog, kHIntervalEdit, kHIntervalSlider, p.horizontalInterval);
    setIntPair(dialog, kRemoveEdit, kRemoveSlider, p.layersRemove);
    setFloatPair(dialog, kVIntervalEdit, kVIntervalSlider, p.verticalInterval);
}

void itemNotifier(AdmItemRef changed, AdmNotifierRef notifier) {
    sAdmItem->defaultNotify(changed, notifier);
    const AdmDialogRef dialog = sAdmItem->getDialog(changed);
    auto* p = dialogRecord<StackmountParams>(dialog);
    if (!p) return;
    p->goMode = 0;
    copyToTwin(changed, kTwins, static_cast<int32_t>(std::size(kTwins)));
    p->preview = getCheck(dialog, kPreviewItem);
    p->horizontalMode = readPopup(dialog, kHorizontalMode);
    p->verticalMode = readPopup(dialog, kVerticalMode);
    p->base = getInt(dialog, kBaseEdit);
    p->horizontalInterval = getFloat(dialog, kHIntervalEdit);
    p->layersRemove = getInt(dialog, kRemoveEdit);
    p->verticalInterval = getFloat(dialog, kVIntervalEdit);
    previewStep(dialog);
}

void resetNotify(AdmItemRef pressed, AdmNotifierRef notifier) {
    sAdmItem->defaultNotify(pressed, notifier);
    const AdmDialogRef dialog = sAdmItem->getDialog(pressed);
    auto* p = dialogRecord<StackmountParams>(dialog);
    if (!p) return;
    resetRecord(p);
    selectPopup(dialog, kVerticalMode, p->verticalMode);
    selectPopup(dialog, kHorizontalMode, p->horizontalMode);
    writeControls(dialog, *p);
    endOfInit(dialog, kBaseEdit);
}

ErrorCode dialogInit(AdmDialogRef dialog) {
    auto* p = dialogRecord<StackmountParams>(dialog);
    if (!p) return kNoErr;

    fillPopup(dialog, kVerticalMode, kVerticalIntervalTexts, kIntervalModeCount);
    selectPopup(dialog, kVerticalMode, p->verticalMode);
    fillPopup(dialog, kHorizontalMode, kHorizontalIntervalTexts, kIntervalModeCount);
    selectPopup(dialog, kHorizontalMode, p->horizontalMode);
    for (int32_t id : {kVerticalMode, kHorizontalMode, kPreviewItem})
        sAdmItem->setNotifyProc(item(dialog, id), itemNotifier);

    setupIntPair(dialog, kBaseEdit, kBaseSlider, 0, 70, itemNotifier);
    setupIntPair(dialog, kRemoveEdit, kRemoveSlider, 1, 10, itemNotifier);
    setupFloatPair(dialog, kHIntervalEdit, kHIntervalSlider, -200.0f, 200.0f, itemNotifier);
    setupFloatPair(dialog, kVIntervalEdit, kVIntervalSlider, -200.0f, 200.0f, itemNotifier);

    writeControls(dialog, *p);

    sAdmItem->setNotifyProc(item(dialog, kRandomise), itemNotifier);
    sAdmItem->setNotifyProc(item(dialog, kReset), resetNotify);
    endOfInit(dialog, kBaseEdit);
    return kNoErr;
}

}  // namespace

const FilterSpec kFilter = {
    kStackmount,
    static_cast<int32_t>(sizeof(StackmountParams)),
    CycleFields{offsetof(StackmountParams, preview), offsetof(StackmountParams, goMode),
                offsetof(StackmountParams, previewApplied), -1, -1},
    initRecord,
    resetRecord,
    dialogInit,
    effect,
};

}  // namespace amb
