// Glyphscatter's two option dialogs, opened from the main one
// (glyphscatter_dialog.cpp): Fill/Stroke Options (16200) and Min/Max +
// Additions (16300). Neither has a Cancel; every change goes into the record at
// once and each remembers its place after every change. Their items are in
// glyphscatter.h.
#include "glyphscatter/glyphscatter.h"
#include "shell/amb_dialog.h"

namespace amb::glyphscatter {

namespace {

// ---- Fill/Stroke Options ------------------------------------------------------

// Popup texts, in id order.
const char* const kFillModeTexts[kPaintModeCount] = {
    " Basic Gradient",
    " Gradient Based On Copies",
    " Pulsed Copies",
    " Rapid Pulse",
    " Swap Around",
    " Set Black To Entered",
    " Basic Gradient Randomised",
    " Gradient Based On Copies Randomised",
    " Basic Gradient Randomised (Use Black)",
    " Gradient Based On Copies Randomised (Use Entered Black)",
    " Totally Random",
    " Randomised Based On Entered",
    " To Target",
};

// Fill and stroke both go through paintChannel, so an entry must mean the same mode as in the fill
// table. The last one, mode 12, moves toward the entered colour: from 0.2 to a target of 1.0 over
// four characters, position 1 gives 0.4 and position 4 gives 1.0.
const char* const kStrokeModeTexts[kPaintModeCount] = {
    " Basic Gradient",
    " Gradient Based On Copies",
    " Pulsed Copies",
    " Rapid Pulse",
    " Swap Around",
    " Set Black To Entered",
    " Basic Gradient Randomised",
    " Gradient Based On Copies Randomised",
    " Basic Gradient Randomised (use Entered Black)",
    " Gradient Based On Copies Randomised (use Black)",
    " Totally randomised",
    " Randomised Based On Entered",
    " To Target",
};

// These follow the cases of weightSequence, which part from the paint modes at entry 5. " To
// Target" is 9 here: a width of 1 with 5 entered over four characters becomes 2 at position 1 and
// 5 at position 4.
const char* const kWeightModeTexts[kWeightModeCount] = {
    " Basic Line Weight",
    " Line Weight Based On Copies",
    " Pulsed Copies",
    " Rapid Pulse",
    " Swap Around",
    " Basic Random Add",
    " Random Add Based On Copies",
    " Random Line Weight <= 10pts",
    " Random Line Weight <= Entered",
    " To Target",
    " Multiplied",
    " Line Weight Either Way",
    " Line Weight Either Way (copies)",
};

// The order is that of kLayouts, which is indexed by the same model number.
const char* const kColourModelTexts[kColourModelCount] = {" CMYK", " RGB", " Greyscale"};

struct ModelLayout {
    int32_t rows;
    float min;
    float max;
    // Unused rows hold empty strings, not null, because colourModelNotify sets the label of all
    // four rows whatever the model.
    const char* labels[4];
};

// Bounds are in the units entered, which prepareSide later divides by 100 or 255. They reach below
// zero because many paint formulas add the value to the current component, so a negative entry
// takes colour away.
constexpr ModelLayout kLayouts[kColourModelCount] = {
    {4, -100.0f, 100.0f, {"Cyan", "Magenta", "Yellow", "Black"}},
    {3, -255.0f, 255.0f, {"Red", "Green", "Blue", ""}},
    {1, -100.0f, 100.0f, {"Grey", "", "", ""}},
};

// The record's entered values of one side for a model.
float* sideValues(GlyphscatterParams& p, bool stroke, int32_t model) {
    // Returns a pointer into the record itself, so the same function serves loading and storing.
    // For greyscale it points to a single float, and only index 0 may be used; callers keep to the
    // layout's row count.
    switch (model) {
        case kModelCmyk: return stroke ? p.strokeCmyk : p.fillCmyk;
        case kModelRgb: return stroke ? p.strokeRgb : p.fillRgb;
        default: return stroke ? &p.strokeGrey : &p.fillGrey;
    }
}

// The result indexes kLayouts, so a number outside the table falls back to CMYK.
int32_t validModel(int32_t model) { return model >= 0 && model < kColourModelCount ? model : kModelCmyk; }

using Kind = ValueKind;
using P = GlyphscatterParams;

// The channel rows are switched rows: the colour model chooses the values they
// show and store, and their bounds.
constexpr ValueItem<P> kFillItems[] = {
    // item          twin                field            kind         min  max precision
    {kModelPopup,    kNoTwin,            &P::colourModel, Kind::Popup, kColourModelTexts},
    {kFillCheck,     kNoTwin,            &P::fillOn,      Kind::Check},
    {kFillPopup,     kNoTwin,            &P::fillMode,    Kind::Popup, kFillModeTexts},
    {kFillEdit[0],   kFillEdit[0] + 1,   nullptr,         Kind::Float, 0,   0,  5},
    {kFillEdit[1],   kFillEdit[1] + 1,   nullptr,         Kind::Float, 0,   0,  5},
    {kFillEdit[2],   kFillEdit[2] + 1,   nullptr,         Kind::Float, 0,   0,  5},
    {kFillEdit[3],   kFillEdit[3] + 1,   nullptr,         Kind::Float, 0,   0,  5},
    {kStrokeCheck,   kNoTwin,            &P::strokeOn,    Kind::Check},
    {kStrokePopup,   kNoTwin,            &P::strokeMode,  Kind::Popup, kStrokeModeTexts},
    {kStrokeEdit[0], kStrokeEdit[0] + 1, nullptr,         Kind::Float, 0,   0,  5},
    {kStrokeEdit[1], kStrokeEdit[1] + 1, nullptr,         Kind::Float, 0,   0,  5},
    {kStrokeEdit[2], kStrokeEdit[2] + 1, nullptr,         Kind::Float, 0,   0,  5},
    {kStrokeEdit[3], kStrokeEdit[3] + 1, nullptr,         Kind::Float, 0,   0,  5},
    {kWeightCheck,   kNoTwin,            &P::weightOn,    Kind::Check},
    {kWeightPopup,   kNoTwin,            &P::weightMode,  Kind::Popup, kWeightModeTexts},
    {kWeightEdit,    kWeightSlider,      &P::weightValue, Kind::Float, -50, 50, 5},
};

// The first fill row exists in every model, so the focus never lands on a hidden edit.
constexpr ValueDialog<P> kFillDialog{.items = kFillItems, .firstEdit = kFillEdit[0]};

void optionsNotify(AdmItemRef changed, AdmNotifierRef notifier);

// Stores the chosen model, then relabels, shows or hides the channel rows and loads that model's
// values. It makes no preview call of its own, which lets initFillDialog use it for the first
// layout.
void colourModelNotify(AdmItemRef changed, AdmNotifierRef notifier) {
    // The default handling runs first, so that the popup already holds the new choice when it is
    // read below.
    sAdmItem->defaultNotify(changed, notifier);
    const AdmDialogRef dialog = sAdmItem->getDialog(changed);
    GlyphscatterParams* p = dialogRecord<GlyphscatterParams>(dialog);
    if (!p) return;
    p->colourModel = readPopup(dialog, kModelPopup);
    const int32_t model = validModel(p->colourModel);
    const ModelLayout& layout = kLayouts[model];

    setUpSwitchedRows(dialog, kFillDialog, optionsNotify);
    // One model serves both sides, so fill and stroke rows are switched together.
    for (int side = 0; side < 2; ++side) {
        const int32_t* edits = side ? kStrokeEdit : kFillEdit;
        const int32_t* labels = side ? kStrokeLabel : kFillLabel;
        const float* values = sideValues(*p, side == 1, model);
        for (int row = 0; row < 4; ++row) {
            const bool shown = row < layout.rows;
            sAdmItem->setText(item(dialog, labels[row]), layout.labels[row]);
            // The slider's id is the edit's id plus one, as in kFillItems. A hidden row gets 0
            // instead of values[row], which for greyscale would read past the single float.
            showPair(dialog, edits[row], edits[row] + 1, shown, layout.min, layout.max, shown ? values[row] : 0.0f);
        }
    }
}

// takeValues has no field to fill for the channel rows, whose table entries hold nullptr, so they
// are read by hand here.
void optionsNotify(AdmItemRef changed, AdmNotifierRef notifier) {
    GlyphscatterParams* p = takeValues(changed, notifier, kFillDialog);
    if (!p) return;
    const AdmDialogRef dialog = sAdmItem->getDialog(changed);
    const int32_t model = validModel(p->colourModel);
    for (int side = 0; side < 2; ++side) {
        const int32_t* edits = side ? kStrokeEdit : kFillEdit;
        float* values = sideValues(*p, side == 1, model);
        // Stops at the model's row count, so hidden rows are not stored. The other models' values
        // stay as they were and return when the user switches back.
        for (int row = 0; row < kLayouts[model].rows; ++row) values[row] = getFloat(dialog, edits[row]);
    }
    // Follows the storing of the channel values, so the preview works from what was just entered.
    previewStep(dialog);
    storePlace(dialog, p->fillDialogBounds, &p->fillDialogBoundsSaved);
}

// ---- Min/Max + Additions --------------------------------------------------------

constexpr ValueItem<P> kLimitItems[] = {
    // item, twin  field                   kind         min   max   precision
    {202, 204,     &P::sizeMin,            Kind::Float, 3,    300,  5},
    {203, 205,     &P::sizeMax,            Kind::Float, 3,    300,  5},
    {206, 208,     &P::shiftMin,           Kind::Float, -100, 100,  5},
    {207, 209,     &P::shiftMax,           Kind::Float, -100, 100,  5},
    {210, 212,     &P::trackingMin,        Kind::Float, -100, 100,  5},
    {211, 213,     &P::trackingMax,        Kind::Float, -100, 100,  5},
    {214, 216,     &P::scaleHMin,          Kind::Float, 1,    1000, 5},
    {215, 217,     &P::scaleHMax,          Kind::Float, 1,    1000, 5},
    {218, 220,     &P::scaleVMin,          Kind::Float, 1,    1000, 5},
    {219, 221,     &P::scaleVMax,          Kind::Float, 1,    1000, 5},
    {222, kNoTwin, &P::addCurrentSize,     Kind::Check},
    {223, kNoTwin, &P::addCurrentShift,    Kind::Check},
    {224, kNoTwin, &P::addCurrentTracking, Kind::Check},
    {225, kNoTwin, &P::addCurrentScaleH,   Kind::Check},
    {226, kNoTwin, &P::addCurrentScaleV,   Kind::Check},
};

constexpr ValueDialog<P> kLimitsDialog{.items = kLimitItems, .firstEdit = 202};

// Each row has its own field, so takeValues is enough. A minimum above its maximum is stored as
// entered; prepare() puts the pair in order when the effect runs.
void limitsNotify(AdmItemRef changed, AdmNotifierRef notifier) {
    GlyphscatterParams* p = takeValues(changed, notifier, kLimitsDialog);
    if (!p) return;
    const AdmDialogRef dialog = sAdmItem->getDialog(changed);
    previewStep(dialog);
    storePlace(dialog, p->limitsDialogBounds, &p->limitsDialogBoundsSaved);
}

}  // namespace

// Neither option dialog sends a notification at the end of its init: opening
// one runs no preview.
ErrorCode initFillDialog(AdmDialogRef dialog) {
    GlyphscatterParams* p = dialogRecord<GlyphscatterParams>(dialog);
    if (!p) return kNoErr;
    // The saved flag goes along with the bounds, since a new record has zeros there that are no
    // real place.
    restorePlace(dialog, p->fillDialogBounds, p->fillDialogBoundsSaved);
    setUpValues(dialog, kFillDialog, optionsNotify);
    writeValues(dialog, kFillDialog, *p);
    // The model popup lays out the channel rows and loads their values.
    sAdmItem->setNotifyProc(item(dialog, kModelPopup), colourModelNotify);
    // Sent after writeValues, because colourModelNotify reads the popup back into the record; sent
    // earlier, it could replace the stored model with whatever the popup held before.
    sAdmItem->sendNotify(item(dialog, kModelPopup), kUserChangedNotifier);
    focus(dialog, kFillDialog.firstEdit);
    return kNoErr;
}

ErrorCode initLimitsDialog(AdmDialogRef dialog) {
    GlyphscatterParams* p = dialogRecord<GlyphscatterParams>(dialog);
    if (!p) return kNoErr;
    restorePlace(dialog, p->limitsDialogBounds, p->limitsDialogBoundsSaved);
    // No rows depend on a popup here, so the common nested set-up does the whole job and no first
    // notification is needed.
    setUpNested(dialog, kLimitsDialog, *p, limitsNotify);
    return kNoErr;
}

}  // namespace amb::glyphscatter
