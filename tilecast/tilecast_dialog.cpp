// Tilecast's parameters dialog 16100: three popups, three integer and three
// float pairs, six check boxes, Randomise and Reset. Its items are in
// tilecast.h; the effect it previews is in tilecast_effect.cpp.
#include <initializer_list>
#include <iterator>

#include "copies/copy_sequences.h"
#include "shell/amb_dialog.h"
#include "tilecast/tilecast.h"

namespace amb::tilecast {
namespace {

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
    kFilter.resetRecord(p);
    selectPopup(dialog, kDisplay, p->displayPattern);
    selectPopup(dialog, kVerticalMode, p->verticalMode);
    selectPopup(dialog, kHorizontalMode, p->horizontalMode);
    writeControls(dialog, *p);
    endOfInit(dialog, kSwitchEdit);
}

}  // namespace

ErrorCode initDialog(AdmDialogRef dialog) {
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

}  // namespace amb::tilecast
