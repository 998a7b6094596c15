#include "orbitel/orbitel.h"

#include <cstddef>
#include <cstring>
#include <iterator>

#include "shell/amb_dialog.h"
#include "shell/amb_shell.h"
#include "copies/copy_sequences.h"

namespace amb {
namespace {

using namespace orbitel_item;

// Everything but the centre, which comes from the page.
void writeDefaults(OrbitelParams* p) {
    p->preview = 1;
    p->displayPattern = 0;
    p->switchCount = 0;
    p->intervalMode = 0;
    p->passes = 1;
    p->interval = 70.0f;
    p->copies = 7;
    p->pathAngle = 0.0f;
    p->flipAsGroup = 1;
    p->randomFill = 0;
    p->deleteOriginal = 1;
    p->flipByRow = 0;
    p->resetFlipAtRowEnd = 1;
    p->linkFillDisplay = 0;
    p->addRotationToPath = 1;
}

ErrorCode initRecord(void* record, const FilterMessage*) {
    auto* p = static_cast<OrbitelParams*>(record);
    std::memset(p, 0, sizeof *p);
    writeDefaults(p);
    DocumentSetup setup{};
    const ErrorCode e = sDocument->getDocumentSetup(&setup);
    if (e != kNoErr) return e;
    p->centreX = setup.width / 2.0f;
    p->centreY = setup.height / 2.0f;
    return kNoErr;
}

void resetRecord(void* record) {
    auto* p = static_cast<OrbitelParams*>(record);
    writeDefaults(p);
    p->previewApplied = 0;
}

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

ErrorCode effect(MdHandle handle) {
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

// ---- Dialog --------------------------------------------------------------------------

constexpr Twin kTwins[] = {
    {kSwitchEdit, kSwitchSlider, false},   {kSwitchSlider, kSwitchEdit, false},
    {kPassesEdit, kPassesSlider, false},   {kPassesSlider, kPassesEdit, false},
    {kCopiesEdit, kCopiesSlider, false},   {kCopiesSlider, kCopiesEdit, false},
    {kIntervalEdit, kIntervalSlider, true}, {kIntervalSlider, kIntervalEdit, true},
    {kCentreXEdit, kCentreXSlider, true},  {kCentreXSlider, kCentreXEdit, true},
    {kCentreYEdit, kCentreYSlider, true},  {kCentreYSlider, kCentreYEdit, true},
    {kAngleEdit, kAngleSlider, true},      {kAngleSlider, kAngleEdit, true},
};

void writeControls(AdmDialogRef dialog, const OrbitelParams& p) {
    setCheck(dialog, kPreviewItem, p.preview);
    setIntPair(dialog, kSwitchEdit, kSwitchSlider, p.switchCount);
    setIntPair(dialog, kPassesEdit, kPassesSlider, p.passes);
    setFloatPair(dialog, kIntervalEdit, kIntervalSlider, p.interval);
    setIntPair(dialog, kCopiesEdit, kCopiesSlider, p.copies);
    setFloatPair(dialog, kCentreXEdit, kCentreXSlider, p.centreX);
    setFloatPair(dialog, kCentreYEdit, kCentreYSlider, p.centreY);
    setFloatPair(dialog, kAngleEdit, kAngleSlider, p.pathAngle);
    setCheck(dialog, kFlipAsGroup, p.flipAsGroup);
    setCheck(dialog, kRandomFill, p.randomFill);
    setCheck(dialog, kDeleteOriginal, p.deleteOriginal);
    setCheck(dialog, kFlipByRow, p.flipByRow);
    setCheck(dialog, kResetFlip, p.resetFlipAtRowEnd);
    setCheck(dialog, kLinkFill, p.linkFillDisplay);
    setCheck(dialog, kAddRotation, p.addRotationToPath);
}

void itemNotifier(AdmItemRef changed, AdmNotifierRef notifier) {
    sAdmItem->defaultNotify(changed, notifier);
    const AdmDialogRef dialog = sAdmItem->getDialog(changed);
    auto* p = dialogRecord<OrbitelParams>(dialog);
    if (!p) return;
    p->goMode = 0;
    copyToTwin(changed, kTwins, static_cast<int32_t>(std::size(kTwins)));
    p->preview = getCheck(dialog, kPreviewItem);
    p->displayPattern = readPopup(dialog, kDisplay);
    p->intervalMode = readPopup(dialog, kIntervalMode);
    p->switchCount = getInt(dialog, kSwitchEdit);
    p->passes = getInt(dialog, kPassesEdit);
    p->interval = getFloat(dialog, kIntervalEdit);
    p->copies = getInt(dialog, kCopiesEdit);
    p->centreX = getFloat(dialog, kCentreXEdit);
    p->centreY = getFloat(dialog, kCentreYEdit);
    p->pathAngle = getFloat(dialog, kAngleEdit);
    p->flipAsGroup = getCheck(dialog, kFlipAsGroup);
    p->randomFill = getCheck(dialog, kRandomFill);
    p->deleteOriginal = getCheck(dialog, kDeleteOriginal);
    p->flipByRow = getCheck(dialog, kFlipByRow);
    p->resetFlipAtRowEnd = getCheck(dialog, kResetFlip);
    p->linkFillDisplay = getCheck(dialog, kLinkFill);
    p->addRotationToPath = getCheck(dialog, kAddRotation);
    previewStep(dialog);
}

void resetNotify(AdmItemRef pressed, AdmNotifierRef notifier) {
    sAdmItem->defaultNotify(pressed, notifier);
    const AdmDialogRef dialog = sAdmItem->getDialog(pressed);
    auto* p = dialogRecord<OrbitelParams>(dialog);
    if (!p) return;
    resetRecord(p);
    // The centre goes back to the page centre; should the page not be readable
    // the centre stays where it was rather than taking an unread value.
    DocumentSetup setup{};
    if (sDocument->getDocumentSetup(&setup) == kNoErr) {
        p->centreX = setup.width / 2.0f;
        p->centreY = setup.height / 2.0f;
    }
    selectPopup(dialog, kDisplay, p->displayPattern);
    selectPopup(dialog, kIntervalMode, p->intervalMode);
    writeControls(dialog, *p);
    endOfInit(dialog, kSwitchEdit);
}

ErrorCode dialogInit(AdmDialogRef dialog) {
    auto* p = dialogRecord<OrbitelParams>(dialog);
    if (!p) return kNoErr;
    restoreBounds(dialog);

    fillPopup(dialog, kDisplay, kDisplayPatternTexts, kDisplayPatternCount);
    selectPopup(dialog, kDisplay, p->displayPattern);
    fillPopup(dialog, kIntervalMode, kOutwardIntervalTexts, kIntervalModeCount);
    selectPopup(dialog, kIntervalMode, p->intervalMode);
    for (int32_t id : {kDisplay, kIntervalMode}) sAdmItem->setNotifyProc(item(dialog, id), itemNotifier);

    setupIntPair(dialog, kSwitchEdit, kSwitchSlider, 0, 6, itemNotifier);
    setupIntPair(dialog, kPassesEdit, kPassesSlider, 1, 10, itemNotifier);
    setupFloatPair(dialog, kIntervalEdit, kIntervalSlider, -200.0f, 200.0f, itemNotifier);
    setupIntPair(dialog, kCopiesEdit, kCopiesSlider, 1, 70, itemNotifier);
    setupFloatPair(dialog, kCentreXEdit, kCentreXSlider, -2000.0f, 2000.0f, itemNotifier);
    setupFloatPair(dialog, kCentreYEdit, kCentreYSlider, -2000.0f, 2000.0f, itemNotifier);
    setupFloatPair(dialog, kAngleEdit, kAngleSlider, 0.0f, 360.0f, itemNotifier);
    for (int32_t id : {kPreviewItem, kFlipAsGroup, kRandomFill, kDeleteOriginal, kFlipByRow, kResetFlip, kLinkFill,
                       kAddRotation})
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
    kOrbitel,
    static_cast<int32_t>(sizeof(OrbitelParams)),
    CycleFields{offsetof(OrbitelParams, preview), offsetof(OrbitelParams, goMode),
                offsetof(OrbitelParams, previewApplied), offsetof(OrbitelParams, dialogBounds),
                offsetof(OrbitelParams, dialogBoundsSaved)},
    initRecord,
    resetRecord,
    dialogInit,
    effect,
};

}  // namespace amb
