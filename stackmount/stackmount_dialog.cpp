// Stackmount's parameters dialog 16100: two interval popups, two integer and
// two float pairs, Randomise and Reset. Its items are in stackmount.h; the
// effect it previews is in stackmount_effect.cpp.
#include <initializer_list>
#include <iterator>

#include "copies/copy_sequences.h"
#include "shell/amb_dialog.h"
#include "stackmount/stackmount.h"

namespace amb::stackmount {
namespace {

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
    kFilter.resetRecord(p);
    selectPopup(dialog, kVerticalMode, p->verticalMode);
    selectPopup(dialog, kHorizontalMode, p->horizontalMode);
    writeControls(dialog, *p);
    endOfInit(dialog, kBaseEdit);
}

}  // namespace

ErrorCode initDialog(AdmDialogRef dialog) {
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

}  // namespace amb::stackmount
