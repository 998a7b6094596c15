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

// Both scaling popups share this table. The order has to match the cases of scaleSequence: the
// fifth text, " Position Scaled ", is case 4, position times entered value. A text moved without
// its case would name one formula while the effect runs another.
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

using Kind = ValueKind;
using P = GlyphscatterParams;

// The bounds here limit what is entered, not the finished attribute, which combine() holds between
// the limits of the Min/Max dialog. The pulse starts at 1 because two formulas take a remainder by
// it.
constexpr ValueItem<P> kItems[] = {
    // item          twin             field              kind         min   max  precision
    {kPreviewItem,   kNoTwin,         &P::preview,       Kind::Check},
    {kSizeCheck,     kNoTwin,         &P::sizeOn,        Kind::Check},
    {kSizeEdit,      kSizeSlider,     &P::sizeValue,     Kind::Float, -100, 100, 5},
    {kSizePopup,     kNoTwin,         &P::sizeMode,      Kind::Popup, kCharModeTexts},
    {kShiftCheck,    kNoTwin,         &P::shiftOn,       Kind::Check},
    {kShiftEdit,     kShiftSlider,    &P::shiftValue,    Kind::Float, -100, 100, 5},
    {kShiftPopup,    kNoTwin,         &P::shiftMode,     Kind::Popup, kCharModeTexts},
    {kTrackingCheck, kNoTwin,         &P::trackingOn,    Kind::Check},
    {kTrackingEdit,  kTrackingSlider, &P::trackingValue, Kind::Float, -100, 100, 5},
    {kTrackingPopup, kNoTwin,         &P::trackingMode,  Kind::Popup, kCharModeTexts},
    {kScaleHCheck,   kNoTwin,         &P::scaleHOn,      Kind::Check},
    {kScaleHEdit,    kScaleHSlider,   &P::scaleHValue,   Kind::Float, -200, 200, 5},
    {kScaleHPopup,   kNoTwin,         &P::scaleHMode,    Kind::Popup, kScaleModeTexts},
    {kScaleVCheck,   kNoTwin,         &P::scaleVOn,      Kind::Check},
    {kScaleVEdit,    kScaleVSlider,   &P::scaleVValue,   Kind::Float, -200, 200, 5},
    {kScaleVPopup,   kNoTwin,         &P::scaleVMode,    Kind::Popup, kScaleModeTexts},
    {kReverseCheck,  kNoTwin,         &P::reverseOrder,  Kind::Check},
    {kPulseEdit,     kPulseSlider,    &P::pulse,         Kind::Int,   1,    40,  5},
};

// Randomise and Reset are named here because they have no record field. The two buttons that open
// option dialogs are in neither place and get their procedures in initMainDialog.
constexpr ValueDialog<P> kDialog{
    .items = kItems, .firstEdit = kSizeEdit, .randomise = kRandomiseButton, .reset = kResetButton};

// The nested dialog is filled by initFillDialog, which fetches the record itself, so it shows the
// values current at the moment of opening.
void fillStrokeNotify(AdmItemRef button, AdmNotifierRef notifier) {
    openNested(button, notifier, &P::pluginRef, kFillDialogName, kFillDialogId, initFillDialog);
}

void limitsNotify(AdmItemRef button, AdmNotifierRef notifier) {
    openNested(button, notifier, &P::pluginRef, kLimitsDialogName, kLimitsDialogId, initLimitsDialog);
}

}  // namespace

ErrorCode initMainDialog(AdmDialogRef dialog) {
    // A failed set-up ends the init quietly: the option buttons stay without procedures and the
    // caller still gets kNoErr.
    if (!setUpDialog<kDialog>(dialog)) return kNoErr;
    sAdmItem->setNotifyProc(item(dialog, kFillStrokeButton), fillStrokeNotify);
    sAdmItem->setNotifyProc(item(dialog, kLimitsButton), limitsNotify);
    // Comes last, so both option buttons already have their procedures when it runs. The item is
    // the same one kDialog names as its first edit.
    endOfInit(dialog, kSizeEdit);
    return kNoErr;
}

}  // namespace amb::glyphscatter
