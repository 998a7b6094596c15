// Kinkwell's parameters dialog 16100 "Kinked": two integer pairs, four
// percentage pairs, Link and Reset. Its items are in kinkwell.h; the effect it
// previews is in kinkwell_effect.cpp.
#include <initializer_list>

#include "kinkwell/kinkwell.h"
#include "shell/amb_dialog.h"

namespace amb::kinkwell {

namespace {

constexpr Twin kTwins[] = {
    {kSkipEdit, kSkipSlider, false},
    {kSkipSlider, kSkipEdit, false},
    {kProcessEdit, kProcessSlider, false},
    {kProcessSlider, kProcessEdit, false},
    {kInHorizontalEdit, kInHorizontalSlider, true},
    {kInHorizontalSlider, kInHorizontalEdit, true},
    {kInVerticalEdit, kInVerticalSlider, true},
    {kInVerticalSlider, kInVerticalEdit, true},
    {kOutHorizontalEdit, kOutHorizontalSlider, true},
    {kOutHorizontalSlider, kOutHorizontalEdit, true},
    {kOutVerticalEdit, kOutVerticalSlider, true},
    {kOutVerticalSlider, kOutVerticalEdit, true},
};

// Rows 2 to 4 and their labels, which Link folds away.
constexpr int32_t kLinkedAway[] = {
    kInVerticalEdit, kInVerticalSlider, kOutHorizontalEdit, kOutHorizontalSlider, kOutVerticalEdit,
    kOutVerticalSlider, kRow2Label, kRow3Label, kRow4Label, kRow2Percent, kRow3Percent, kRow4Percent,
};

void valuesChanged(AdmItemRef changed, AdmNotifierRef notifier) {
    sAdmItem->defaultNotify(changed, notifier);
    const AdmDialogRef dialog = sAdmItem->getDialog(changed);
    KinkwellParams* p = dialogRecord<KinkwellParams>(dialog);
    if (!p) return;
    p->goMode = 0;
    copyToTwin(changed, kTwins, static_cast<int32_t>(sizeof kTwins / sizeof kTwins[0]));
    p->preview = getCheck(dialog, kPreviewItem);
    p->skipCount = getInt(dialog, kSkipEdit);
    p->processCount = getInt(dialog, kProcessEdit);
    p->inHorizontal = getFloat(dialog, kInHorizontalEdit);
    p->inVertical = getFloat(dialog, kInVerticalEdit);
    p->outHorizontal = getFloat(dialog, kOutHorizontalEdit);
    p->outVertical = getFloat(dialog, kOutVerticalEdit);
    p->linkHandles = getCheck(dialog, kLinkCheck);
    previewStep(dialog);
}

void linkChanged(AdmItemRef box, AdmNotifierRef) {
    const AdmDialogRef dialog = sAdmItem->getDialog(box);
    KinkwellParams* p = dialogRecord<KinkwellParams>(dialog);
    if (!p) return;
    p->linkHandles = sAdmItem->getBooleanValue(box);
    const Boolean32 showRows = p->linkHandles ? 0 : 1;
    sAdmItem->setText(item(dialog, kRow1Label), p->linkHandles ? "All" : "Out (v)");
    for (int32_t id : kLinkedAway) sAdmItem->show(item(dialog, id), showRows);
    for (int32_t id : {kInHorizontalEdit, kInHorizontalSlider, kRow1Label, kRow1Percent})
        sAdmItem->show(item(dialog, id), 1);
    sAdmItem->sendNotify(item(dialog, kInHorizontalEdit), kUserChangedNotifier);
}

void setItemsFromRecord(AdmDialogRef dialog, const KinkwellParams& p) {
    setCheck(dialog, kPreviewItem, p.preview);
    setIntPair(dialog, kSkipEdit, kSkipSlider, p.skipCount);
    setIntPair(dialog, kProcessEdit, kProcessSlider, p.processCount);
    setFloatPair(dialog, kInHorizontalEdit, kInHorizontalSlider, p.inHorizontal);
    setFloatPair(dialog, kInVerticalEdit, kInVerticalSlider, p.inVertical);
    setFloatPair(dialog, kOutHorizontalEdit, kOutHorizontalSlider, p.outHorizontal);
    setFloatPair(dialog, kOutVerticalEdit, kOutVerticalSlider, p.outVertical);
    setCheck(dialog, kLinkCheck, p.linkHandles);
}

void resetPressed(AdmItemRef button, AdmNotifierRef notifier) {
    sAdmItem->defaultNotify(button, notifier);
    const AdmDialogRef dialog = sAdmItem->getDialog(button);
    KinkwellParams* p = dialogRecord<KinkwellParams>(dialog);
    if (!p) return;
    kFilter.resetRecord(p);
    setItemsFromRecord(dialog, *p);
    endOfInit(dialog, kSkipEdit);
}

}  // namespace

ErrorCode initDialog(AdmDialogRef dialog) {
    restoreBounds(dialog);
    KinkwellParams* p = dialogRecord<KinkwellParams>(dialog);
    sAdmItem->setNotifyProc(item(dialog, kPreviewItem), valuesChanged);
    setupIntPair(dialog, kSkipEdit, kSkipSlider, 0, 20, valuesChanged);
    setupIntPair(dialog, kProcessEdit, kProcessSlider, 1, 20, valuesChanged);
    setupFloatPair(dialog, kInHorizontalEdit, kInHorizontalSlider, -200.0f, 200.0f, valuesChanged);
    setupFloatPair(dialog, kInVerticalEdit, kInVerticalSlider, -200.0f, 200.0f, valuesChanged);
    setupFloatPair(dialog, kOutHorizontalEdit, kOutHorizontalSlider, -200.0f, 200.0f, valuesChanged);
    setupFloatPair(dialog, kOutVerticalEdit, kOutVerticalSlider, -200.0f, 200.0f, valuesChanged);
    sAdmItem->setNotifyProc(item(dialog, kLinkCheck), linkChanged);
    if (p) setItemsFromRecord(dialog, *p);
    sAdmItem->setNotifyProc(item(dialog, kOkItem), okNotifyWithBounds);
    sAdmItem->setNotifyProc(item(dialog, kResetButton), resetPressed);
    endOfInit(dialog, kSkipEdit);
    return kNoErr;
}

}  // namespace amb::kinkwell
