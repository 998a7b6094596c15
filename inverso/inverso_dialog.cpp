// Inverso's dialog: one channel at a time, its check box, mode popup and up to
// four level rows relabelled and refilled when the channel popup changes. Its
// items are in inverso.h; the effect it previews is in inverso_effect.cpp.
#include <initializer_list>

#include "inverso/inverso.h"
#include "shell/amb_dialog.h"
#include "shell/amb_shell.h"

namespace amb::inverso {
namespace {

constexpr int32_t kRowCount = 4;

const char* const kChannelTexts[kChannelCount] = {
    " CMYK - Fill", " RGB - Fill", " Greyscale - Fill", " CMYK - Stroke",
    " RGB - Stroke", " Greyscale - Stroke", " CMYK - Gradient",
};
const char* const kModeTexts[kModeCount] = {
    " Basic Negative",
    " Negative (Use Entered Black (K))",
    " Halfway Negative",
    " Halfway Add",
};

struct ChannelLook {
    const char* activeText;
    const char* labels[kRowCount];
    float max;
};
const ChannelLook kLooks[6] = {
    {"Active Fill (CMYK)", {"Cyan", "Magenta", "Yellow", "Black"}, 100.0f},
    {"Active Fill (RGB)", {"Red", "Green", "Blue", ""}, 255.0f},
    {"Active Fill (Greyscale)", {"Greyscale", "", "", ""}, 100.0f},
    {"Active Stroke (CMYK)", {"Cyan", "Magenta", "Yellow", "Black"}, 100.0f},
    {"Active Stroke (RGB)", {"Red", "Green", "Blue", ""}, 255.0f},
    {"Active Stroke (Greyscale)", {"Greyscale", "", "", ""}, 100.0f},
};

const Twin kTwins[] = {
    {7, 8, true}, {8, 7, true}, {9, 10, true}, {10, 9, true},
    {11, 12, true}, {12, 11, true}, {13, 14, true}, {14, 13, true},
};

constexpr int32_t rowEdit(int32_t r) { return kFirstRowEdit + 2 * r; }
constexpr int32_t rowSlider(int32_t r) { return kFirstRowEdit + 2 * r + 1; }

bool isSettingsChannel(int32_t channel) { return channel >= kCmykFill && channel <= kGreyStroke; }

void valuesChanged(AdmItemRef notified, AdmNotifierRef notifier) {
    sAdmItem->defaultNotify(notified, notifier);
    const AdmDialogRef dialog = sAdmItem->getDialog(notified);
    InversoParams* p = dialogRecord<InversoParams>(dialog);
    if (!p) return;
    p->goMode = 0;
    p->channel = readPopup(dialog, kChannelPopup);
    const bool settings = isSettingsChannel(p->channel);
    if (settings) *channelView(*p, p->channel).mode = readPopup(dialog, kModePopup);
    copyToTwin(notified, kTwins, static_cast<int32_t>(sizeof kTwins / sizeof kTwins[0]));
    p->preview = getCheck(dialog, kPreviewItem);
    if (settings) {
        const ChannelView v = channelView(*p, p->channel);
        *v.active = getCheck(dialog, kActiveCheck);
        for (int32_t r = 0; r < v.levelCount; ++r) v.levels[r] = getFloat(dialog, rowEdit(r));
    }
    previewStep(dialog);
}

void attachRowNotifiers(AdmDialogRef dialog) {
    for (int32_t r = 0; r < kRowCount; ++r) {
        const AdmItemRef edit = item(dialog, rowEdit(r));
        sAdmItem->setUnits(edit, 0);
        sAdmItem->setPrecision(edit, 5);
        sAdmItem->setNotifyProc(edit, valuesChanged);
        const AdmItemRef slider = item(dialog, rowSlider(r));
        sAdmItem->setLargeIncrement(slider, 1.0f);
        sAdmItem->setNotifyProc(slider, valuesChanged);
    }
    sAdmItem->setNotifyProc(item(dialog, kActiveCheck), valuesChanged);
}

// Shows channel 0 to 5: its mode, active flag, rows with their bounds and labels.
void showChannel(AdmDialogRef dialog, InversoParams& p, int32_t channel) {
    const ChannelView v = channelView(p, channel);
    const ChannelLook& look = kLooks[channel];
    selectPopup(dialog, kModePopup, *v.mode);
    setCheck(dialog, kActiveCheck, *v.active);
    for (int32_t r = 0; r < kRowCount; ++r) {
        const AdmItemRef edit = item(dialog, rowEdit(r));
        const AdmItemRef slider = item(dialog, rowSlider(r));
        const bool shown = r < v.levelCount;
        if (shown) {
            for (AdmItemRef half : {edit, slider}) {
                sAdmItem->setMinFloatValue(half, 0.0f);
                sAdmItem->setMaxFloatValue(half, look.max);
                sAdmItem->setFloatValue(half, v.levels[r]);
            }
        }
        sAdmItem->show(edit, shown);
        sAdmItem->show(slider, shown);
        sAdmItem->setText(item(dialog, kFirstLabel + r), look.labels[r]);
    }
    sAdmItem->setText(item(dialog, kActiveCheck), look.activeText);
}

// Channel popup: shows the chosen channel; runs no preview. " CMYK - Gradient"
// leaves the previous channel on screen.
void channelChanged(AdmItemRef notified, AdmNotifierRef) {
    const AdmDialogRef dialog = sAdmItem->getDialog(notified);
    InversoParams* p = dialogRecord<InversoParams>(dialog);
    if (!p) return;
    p->channel = readPopup(dialog, kChannelPopup);
    if (isSettingsChannel(p->channel)) showChannel(dialog, *p, p->channel);
    attachRowNotifiers(dialog);
}

void resetPressed(AdmItemRef notified, AdmNotifierRef notifier) {
    sAdmItem->defaultNotify(notified, notifier);
    const AdmDialogRef dialog = sAdmItem->getDialog(notified);
    InversoParams* p = dialogRecord<InversoParams>(dialog);
    if (!p) return;
    writeDefaults(*p);
    selectPopup(dialog, kChannelPopup, kCmykFill);
    selectPopup(dialog, kModePopup, p->fillCmykMode);
    setCheck(dialog, kPreviewItem, p->preview);
    setCheck(dialog, kActiveCheck, p->fillCmykActive);
    // The rows keep the bounds of the channel shown before.
    for (int32_t r = 0; r < kRowCount; ++r) {
        for (int32_t id : {rowEdit(r), rowSlider(r)}) {
            const AdmItemRef half = item(dialog, id);
            sAdmItem->setFloatValue(half, p->fillCmykLevels[r]);
            sAdmItem->show(half, 1);
        }
        sAdmItem->setText(item(dialog, kFirstLabel + r), kLooks[kCmykFill].labels[r]);
    }
    sAdmItem->setText(item(dialog, kActiveCheck), kLooks[kCmykFill].activeText);
    endOfInit(dialog, kFirstRowEdit);
}

}  // namespace

ErrorCode initDialog(AdmDialogRef dialog) {
    InversoParams* p = dialogRecord<InversoParams>(dialog);
    if (!p) return kNoErr;
    restoreBounds(dialog);

    sAdmItem->setNotifyProc(item(dialog, kChannelPopup), channelChanged);
    fillPopup(dialog, kChannelPopup, kChannelTexts, kChannelCount);
    selectPopup(dialog, kChannelPopup, p->channel);

    sAdmItem->setNotifyProc(item(dialog, kModePopup), valuesChanged);
    fillPopup(dialog, kModePopup, kModeTexts, kModeCount);

    sAdmItem->sendNotify(item(dialog, kChannelPopup), kUserChangedNotifier);

    setCheck(dialog, kPreviewItem, p->preview);
    sAdmItem->setNotifyProc(item(dialog, kPreviewItem), valuesChanged);
    sAdmItem->setNotifyProc(item(dialog, kOkItem), okNotifyWithBounds);
    sAdmItem->setNotifyProc(item(dialog, kResetButton), resetPressed);

    endOfInit(dialog, kFirstRowEdit);
    return kNoErr;
}

}  // namespace amb::inverso
