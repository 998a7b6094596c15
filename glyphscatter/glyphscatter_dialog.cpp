// Glyphscatter's main parameters dialog 16100: the five character attributes,
// Reverse Order, the pulse, Randomise, Reset and the buttons that open the two
// option dialogs (glyphscatter_options_dialog.cpp). Its items are in
// glyphscatter.h; the effect it previews is in glyphscatter_effect.cpp.
#include "glyphscatter/glyphscatter.h"
#include "shell/amb_dialog.h"

namespace amb::glyphscatter {

namespace {

// Popup texts, in id order.
const char* const kCharModeTexts[kCharModeCount] = {
    " Random < Entered",
    " Apply Entered",
    " Apply position ",
    " Apply position - Randomised ",
    " Random Half Value ",
    " Randomised Based Position (Pulse)",
    " Downhill (Pulse)",
    " Uphill Struggle (Pulse)",
    " Uphill But Random (Pulse)",
    " Position Random",
};

const char* const kScaleModeTexts[kScaleModeCount] = {
    " Random < Entered",
    " Use Entered",
    " Accumulate Across ",
    " Accumulate Across Random < Entered ",
    " Position Scaled ",
    " Randomised Based On Position ",
    " Alternate Half Randomised ",
    " Alternate Randomised",
    " Position Pulsed Randomised",
};

constexpr Twin kTwins[] = {
    {kSizeEdit, kSizeSlider, true},         {kSizeSlider, kSizeEdit, true},
    {kShiftEdit, kShiftSlider, true},       {kShiftSlider, kShiftEdit, true},
    {kTrackingEdit, kTrackingSlider, true}, {kTrackingSlider, kTrackingEdit, true},
    {kScaleHEdit, kScaleHSlider, true},     {kScaleHSlider, kScaleHEdit, true},
    {kScaleVEdit, kScaleVSlider, true},     {kScaleVSlider, kScaleVEdit, true},
    {kPulseEdit, kPulseSlider, false},      {kPulseSlider, kPulseEdit, false},
};

struct FloatRow {
    int32_t edit;
    int32_t slider;
    float min;
    float max;
    float GlyphscatterParams::*value;
};

constexpr FloatRow kFloatRows[] = {
    {kSizeEdit, kSizeSlider, -100.0f, 100.0f, &GlyphscatterParams::sizeValue},
    {kShiftEdit, kShiftSlider, -100.0f, 100.0f, &GlyphscatterParams::shiftValue},
    {kTrackingEdit, kTrackingSlider, -100.0f, 100.0f, &GlyphscatterParams::trackingValue},
    {kScaleHEdit, kScaleHSlider, -200.0f, 200.0f, &GlyphscatterParams::scaleHValue},
    {kScaleVEdit, kScaleVSlider, -200.0f, 200.0f, &GlyphscatterParams::scaleVValue},
};

struct CheckRow {
    int32_t id;
    int32_t GlyphscatterParams::*flag;
};

constexpr CheckRow kChecks[] = {
    {kPreviewItem, &GlyphscatterParams::preview},   {kSizeCheck, &GlyphscatterParams::sizeOn},
    {kShiftCheck, &GlyphscatterParams::shiftOn},    {kTrackingCheck, &GlyphscatterParams::trackingOn},
    {kScaleHCheck, &GlyphscatterParams::scaleHOn},  {kScaleVCheck, &GlyphscatterParams::scaleVOn},
    {kReverseCheck, &GlyphscatterParams::reverseOrder},
};

struct PopupRow {
    int32_t id;
    int32_t GlyphscatterParams::*mode;
    bool scale;
};

constexpr PopupRow kPopups[] = {
    {kSizePopup, &GlyphscatterParams::sizeMode, false},
    {kShiftPopup, &GlyphscatterParams::shiftMode, false},
    {kTrackingPopup, &GlyphscatterParams::trackingMode, false},
    {kScaleHPopup, &GlyphscatterParams::scaleHMode, true},
    {kScaleVPopup, &GlyphscatterParams::scaleVMode, true},
};

template <class T, size_t N>
constexpr int32_t countOf(const T (&)[N]) {
    return static_cast<int32_t>(N);
}

// Record -> items (values only; no notify proc runs).
void showRecord(AdmDialogRef dialog, const GlyphscatterParams& p) {
    for (const PopupRow& row : kPopups) selectPopup(dialog, row.id, p.*row.mode);
    for (const CheckRow& row : kChecks) setCheck(dialog, row.id, p.*row.flag);
    for (const FloatRow& row : kFloatRows) setFloatPair(dialog, row.edit, row.slider, p.*row.value);
    setIntPair(dialog, kPulseEdit, kPulseSlider, p.pulse);
}

void mainNotify(AdmItemRef changed, AdmNotifierRef notifier) {
    const AdmDialogRef dialog = sAdmItem->getDialog(changed);
    GlyphscatterParams* p = dialogRecord<GlyphscatterParams>(dialog);
    if (!p) return;
    p->goMode = 0;
    sAdmItem->defaultNotify(changed, notifier);
    copyToTwin(changed, kTwins, countOf(kTwins));

    for (const PopupRow& row : kPopups) p->*row.mode = readPopup(dialog, row.id);
    for (const CheckRow& row : kChecks) p->*row.flag = getCheck(dialog, row.id);
    for (const FloatRow& row : kFloatRows) p->*row.value = getFloat(dialog, row.edit);
    p->pulse = getInt(dialog, kPulseEdit);
    previewStep(dialog);
}

void resetNotify(AdmItemRef changed, AdmNotifierRef notifier) {
    sAdmItem->defaultNotify(changed, notifier);
    const AdmDialogRef dialog = sAdmItem->getDialog(changed);
    GlyphscatterParams* p = dialogRecord<GlyphscatterParams>(dialog);
    if (!p) return;
    kFilter.resetRecord(p);
    showRecord(dialog, *p);
    endOfInit(dialog, kSizeEdit);
}

void openOptions(AdmItemRef changed, AdmNotifierRef notifier, const char* name, int32_t id,
                 AdmDialogInitProc init) {
    sAdmItem->defaultNotify(changed, notifier);
    const AdmDialogRef dialog = sAdmItem->getDialog(changed);
    MdHandle record = dialogRecordHandle(dialog);
    GlyphscatterParams* p = recordFrom<GlyphscatterParams>(record);
    if (!p) return;
    sAdmDialog->modal(static_cast<PluginRef>(p->pluginRef), name, id, 0, init, record);
}

void fillStrokeNotify(AdmItemRef changed, AdmNotifierRef notifier) {
    openOptions(changed, notifier, kFillDialogName, kFillDialogId, initFillDialog);
}

void limitsNotify(AdmItemRef changed, AdmNotifierRef notifier) {
    openOptions(changed, notifier, kLimitsDialogName, kLimitsDialogId, initLimitsDialog);
}

}  // namespace

ErrorCode initMainDialog(AdmDialogRef dialog) {
    GlyphscatterParams* p = dialogRecord<GlyphscatterParams>(dialog);
    if (!p) return kNoErr;
    restoreBounds(dialog);

    for (const PopupRow& row : kPopups) {
        if (row.scale)
            fillPopup(dialog, row.id, kScaleModeTexts, kScaleModeCount);
        else
            fillPopup(dialog, row.id, kCharModeTexts, kCharModeCount);
    }
    for (const FloatRow& row : kFloatRows) setupFloatPair(dialog, row.edit, row.slider, row.min, row.max, mainNotify);
    setupIntPair(dialog, kPulseEdit, kPulseSlider, 1, 40, mainNotify);
    sAdmItem->setPrecision(item(dialog, kPulseEdit), 5);
    showRecord(dialog, *p);

    for (const PopupRow& row : kPopups) sAdmItem->setNotifyProc(item(dialog, row.id), mainNotify);
    for (const CheckRow& row : kChecks) sAdmItem->setNotifyProc(item(dialog, row.id), mainNotify);
    sAdmItem->setNotifyProc(item(dialog, kRandomiseButton), mainNotify);
    sAdmItem->setNotifyProc(item(dialog, kOkItem), okNotifyWithBounds);
    sAdmItem->setNotifyProc(item(dialog, kResetButton), resetNotify);
    sAdmItem->setNotifyProc(item(dialog, kFillStrokeButton), fillStrokeNotify);
    sAdmItem->setNotifyProc(item(dialog, kLimitsButton), limitsNotify);

    endOfInit(dialog, kSizeEdit);
    return kNoErr;
}

}  // namespace amb::glyphscatter
