#include "tilecast/tilecast.h"

#include <cstddef>
#include <cstring>
#include <iterator>

#include "shell/amb_dialog.h"
#include "shell/amb_shell.h"
#include "copies/copy_sequences.h"

namespace amb {
namespace {

using namespace tilecast_item;

void writeDefaults(TilecastParams* p) {
    p->preview = 1;
    p->displayPattern = 0;
    p->switchCount = 0;
    p->verticalMode = 0;
    p->rows = 7;
    p->verticalInterval = 70.0f;
    p->horizontalMode = 0;
    p->columns = 7;
    p->horizontalInterval = 70.0f;
    p->startAngle = 0.0f;
    p->flipAsGroup = 1;
    p->randomFill = 0;
    p->deleteOriginal = 1;
    p->flipByRow = 0;
    p->resetFlipAtRowEnd = 1;
    p->linkFillDisplay = 0;
}

ErrorCode initRecord(void* record, const FilterMessage*) {
    auto* p = static_cast<TilecastParams*>(record);
    std::memset(p, 0, sizeof *p);
    writeDefaults(p);
    return kNoErr;
}

void resetRecord(void* record) {
    auto* p = static_cast<TilecastParams*>(record);
    writeDefaults(p);
    p->previewApplied = 0;
}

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

ErrorCode effect(MdHandle handle) {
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

// ---- Dialog --------------------------------------------------------------------------

constexpr Twin kTwins[] = {
    {kSwitchEdit, kSwitchSlider, false},   {kSwitchSlider, kSwitchEdit, false},
    {kRowsEdit, kRowsSlider, false},       {kRowsSlider, kRowsEdit, false},
    {kColumnsEdit, kColumnsSlider, false}, {kColumnsSlider, kColumnsEdit, false},
    {kVIntervalEdit, kVIntervalSlider, true}, {kVIntervalSlider, kVIntervalEdit, true},
    {kHIntervalEdit, kHIntervalSlider, true}, {kHIntervalSlider, kHIntervalEdit, true},
    {kAngleEdit, kAngleSlider, true},      {kAngleSlider, kAngleEdit, true},
};

void writeControls(AdmDialogRef dialog, const TilecastParams& p) {
    setCheck(dialog, kPreviewItem, p.preview);
    setIntPair(dialog, kSwitchEdit, kSwitchSlider, p.switchCount);
    setIntPair(dialog, kRowsEdit, kRowsSlider, p.rows);
    setFloatPair(dialog, kVIntervalEdit, kVIntervalSlider, p.verticalInterval);
    setIntPair(dialog, kColumnsEdit, kColumnsSlider, p.columns);
    setFloatPair(dialog, kHIntervalEdit, kHIntervalSlider, p.horizontalInterval);
    setFloatPair(dialog, kAngleEdit, kAngleSlider, p.startAngle);
    setCheck(dialog, kFlipAsGroup, p.flipAsGroup);
    setCheck(dialog, kRandomFill, p.randomFill);
    setCheck(dialog, kDeleteOriginal, p.deleteOriginal);
    setCheck(dialog, kFlipByRow, p.flipByRow);
    setCheck(dialog, kResetFlip, p.resetFlipAtRowEnd);
    setCheck(dialog, kLinkFill, p.linkFillDisplay);
}

void itemNotifier(AdmItemRef changed, AdmNotifierRef notifier) {
    sAdmItem->defaultNotify(changed, notifier);
    const AdmDialogRef dialog = sAdmItem->getDialog(changed);
    auto* p = dialogRecord<TilecastParams>(dialog);
    if (!p) return;
    p->goMode = 0;
    copyToTwin(changed, kTwins, static_cast<int32_t>(std::size(kTwins)));
    p->preview = getCheck(dialog, kPreviewItem);
    p->displayPattern = readPopup(dialog, kDisplay);
    p->horizontalMode = readPopup(dialog, kHorizontalMode);
    p->verticalMode = readPopup(dialog, kVerticalMode);
    p->switchCount = getInt(dialog, kSwitchEdit);
    p->rows = getInt(dialog, kRowsEdit);
    p->verticalInterval = getFloat(dialog, kVIntervalEdit);
    p->columns = getInt(dialog, kColumnsEdit);
    p->horizontalInterval = getFloat(dialog, kHIntervalEdit);
    p->startAngle = getFloat(dialog, kAngleEdit);
    p->flipAsGroup = getCheck(dialog, kFlipAsGroup);
    p->randomFill = getCheck(dialog, kRandomFill);
    p->deleteOriginal = getCheck(dialog, kDeleteOriginal);
    p->flipByRow = getCheck(dialog, kFlipByRow);
    p->resetFlipAtRowEnd = getCheck(dialog, kResetFlip);
    p->linkFillDisplay = getCheck(dialog, kLinkFill);
    previewStep(dialog);
}

void resetNotify(AdmItemRef pressed, AdmNotifierRef notifier) {
    sAdmItem->defaultNotify(pressed, notifier);
    const AdmDialogRef dialog = sAdmItem->getDialog(pressed);
    auto* p = dialogRecord<TilecastParams>(dialog);
    if (!p) return;
    resetRecord(p);
    selectPopup(dialog, kDisplay, p->displayPattern);
    selectPopup(dialog, kVerticalMode, p->verticalMode);
    selectPopup(dialog, kHorizontalMode, p->horizontalMode);
    writeControls(dialog, *p);
    endOfInit(dialog, kSwitchEdit);
}

ErrorCode dialogInit(AdmDialogRef dialog) {
    auto* p = dialogRecord<TilecastParams>(dialog);
    if (!p) return kNoErr;
    restoreBounds(dialog);

    fillPopup(dialog, kDisplay, kDisplayPatternTexts, kDisplayPatternCount);
    selectPopup(dialog, kDisplay, p->displayPattern);
    fillPopup(dialog, kVerticalMode, kVerticalIntervalTexts, kIntervalModeCount);
    selectPopup(dialog, kVerticalMode, p->verticalMode);
    fillPopup(dialog, kHorizontalMode, kHorizontalIntervalTexts, kIntervalModeCount);
    selectPopup(dialog, kHorizontalMode, p->horizontalMode);
    for (int32_t id : {kDisplay, kVerticalMode, kHorizontalMode}) sAdmItem->setNotifyProc(item(dialog, id), itemNotifier);

    setupIntPair(dialog, kSwitchEdit, kSwitchSlider, 0, 20, itemNotifier);
    setupIntPair(dialog, kRowsEdit, kRowsSlider, 1, 70, itemNotifier);
    setupFloatPair(dialog, kVIntervalEdit, kVIntervalSlider, -200.0f, 200.0f, itemNotifier);
    setupIntPair(dialog, kColumnsEdit, kColumnsSlider, 1, 70, itemNotifier);
    setupFloatPair(dialog, kHIntervalEdit, kHIntervalSlider, -200.0f, 200.0f, itemNotifier);
    setupFloatPair(dialog, kAngleEdit, kAngleSlider, 0.0f, 360.0f, itemNotifier);
    for (int32_t id : {kPreviewItem, kFlipAsGroup, kRandomFill, kDeleteOriginal, kFlipByRow, kResetFlip, kLinkFill})
        sAdmItem->setNotifyProc(item(dialog, id), itemNotifier);

    writeControls(dialog, *p);

    sAdmItem->setNotifyProc(item(dialog, kOkItem), okNotifyWithBounds);
    sAdmItem->setNotifyProc(item(dialog, kRandomise), itemNotifier);
    sAdmItem->setNotifyProc(item(dialog, kReset), resetNotify);
    endOfInit(dialog, kSwitchEdit);
    return kNoErr;
}

}  // namespace

const FilterSpec kFilter = {
    kTilecast,
    static_cast<int32_t>(sizeof(TilecastParams)),
    CycleFields{offsetof(TilecastParams, preview), offsetof(TilecastParams, goMode),
                offsetof(TilecastParams, previewApplied), offsetof(TilecastParams, dialogBounds),
                offsetof(TilecastParams, dialogBoundsSaved)},
    initRecord,
    resetRecord,
    dialogInit,
    effect,
};

}  // namespace amb
