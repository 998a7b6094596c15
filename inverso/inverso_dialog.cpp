// Inverso's dialog: one channel at a time, its check box, mode popup and up to
// four level rows relabelled and refilled when the channel popup changes. Its
// items are in inverso.h; the effect it previews is in inverso_effect.cpp.
#include <initializer_list>

#include "inverso/inverso.h"
#include "shell/amb_dialog.h"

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

constexpr int32_t rowEdit(int32_t r) { return kFirstRowEdit + 2 * r; }
constexpr int32_t rowSlider(int32_t r) { return kFirstRowEdit + 2 * r + 1; }

using Kind = ValueKind;
using P = InversoParams;

// The active box and the level rows are switched rows: the channel popup
// chooses the fields they show and store, and the rows' bounds. The mode
// popup, filled once, is read and shown by the channel too.
constexpr ValueItem<P> kItems[] = {
    // item         twin          field        kind         min, max, precision
    {kPreviewItem,  kNoTwin,      &P::preview, Kind::Check},
    {kChannelPopup, kNoTwin,      &P::channel, Kind::Popup, kChannelTexts},
    {kActiveCheck,  kNoTwin,      nullptr,     Kind::Check},
    {rowEdit(0),    rowSlider(0), nullptr,     Kind::Float, 0, 0, 5},
    {rowEdit(1),    rowSlider(1), nullptr,     Kind::Float, 0, 0, 5},
    {rowEdit(2),    rowSlider(2), nullptr,     Kind::Float, 0, 0, 5},
    {rowEdit(3),    rowSlider(3), nullptr,     Kind::Float, 0, 0, 5},
};

constexpr ValueDialog<P> kDialog{.items = kItems, .firstEdit = kFirstRowEdit};

bool isSettingsChannel(int32_t channel) { return channel >= kCmykFill && channel <= kGreyStroke; }

void valuesChanged(AdmItemRef notified, AdmNotifierRef notifier) {
    InversoParams* p = takeValues(notified, notifier, kDialog);
    if (!p) return;
    const AdmDialogRef dialog = sAdmItem->getDialog(notified);
    if (isSettingsChannel(p->channel)) {
        const ChannelView v = channelView(*p, p->channel);
        *v.mode = readPopup(dialog, kModePopup);
        *v.active = getCheck(dialog, kActiveCheck);
        for (int32_t r = 0; r < v.levelCount; ++r) v.levels[r] = getFloat(dialog, rowEdit(r));
    }
    previewStep(dialog);
}

// Shows channel 0 to 5: its mode, active flag, rows with their bounds and labels.
void showChannel(AdmDialogRef dialog, InversoParams& p, int32_t channel) {
    const ChannelView v = channelView(p, channel);
    const ChannelLook& look = kLooks[channel];
    selectPopup(dialog, kModePopup, *v.mode);
    setCheck(dialog, kActiveCheck, *v.active);
    for (int32_t r = 0; r < kRowCount; ++r) {
        const bool shown = r < v.levelCount;
        showPair(dialog, rowEdit(r), rowSlider(r), shown, 0.0f, look.max, shown ? v.levels[r] : 0.0f);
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
    setUpSwitchedRows(dialog, kDialog, valuesChanged);
}

void resetPressed(AdmItemRef notified, AdmNotifierRef notifier) {
    sAdmItem->defaultNotify(notified, notifier);
    const AdmDialogRef dialog = sAdmItem->getDialog(notified);
    InversoParams* p = dialogRecord<InversoParams>(dialog);
    if (!p) return;
    kFilter.resetRecord(p);
    writeValues(dialog, kDialog, *p);
    selectPopup(dialog, kModePopup, p->fillCmykMode);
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
    if (!setUpDialog<kDialog>(dialog, valuesChanged)) return kNoErr;
    sAdmItem->setNotifyProc(item(dialog, kChannelPopup), channelChanged);
    sAdmItem->setNotifyProc(item(dialog, kModePopup), valuesChanged);
    fillPopup(dialog, kModePopup, kModeTexts, kModeCount);
    sAdmItem->sendNotify(item(dialog, kChannelPopup), kUserChangedNotifier);
    sAdmItem->setNotifyProc(item(dialog, kResetButton), resetPressed);
    endOfInit(dialog, kFirstRowEdit);
    return kNoErr;
}

}  // namespace amb::inverso
