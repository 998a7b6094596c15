// Orbitel's parameters dialog 16100: two popups, three integer and four float
// pairs, seven check boxes, Randomise and Reset (which takes the centre back to
// the page's). Its items are in orbitel.h; the effect it previews is in
// orbitel_effect.cpp.
#include <initializer_list>
#include <iterator>

#include "copies/copy_sequences.h"
#include "orbitel/orbitel.h"
#include "shell/amb_dialog.h"

namespace amb::orbitel {
namespace {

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
    kFilter.resetRecord(p);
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

}  // namespace

ErrorCode initDialog(AdmDialogRef dialog) {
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

}  // namespace amb::orbitel
