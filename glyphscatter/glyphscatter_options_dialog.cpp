// Glyphscatter's two option dialogs, opened from the main one
// (glyphscatter_dialog.cpp): Fill/Stroke Options (16200) and Min/Max +
// Additions (16300). Neither has a Cancel; every change goes into the record at
// once and each remembers its place after every change. Their items are in
// glyphscatter.h.
#include <initializer_list>

#include "glyphscatter/glyphscatter.h"
#include "shell/amb_dialog.h"

namespace amb::glyphscatter {

namespace {

template <class T, size_t N>
constexpr int32_t countOf(const T (&)[N]) {
    return static_cast<int32_t>(N);
}

void storeBounds(AdmDialogRef dialog, int32_t* bounds, int32_t* saved) {
    IntRect rect{};
    sAdmDialog->getBoundsRect(dialog, &rect);
    bounds[0] = rect.left;
    bounds[1] = rect.top;
    bounds[2] = rect.right;
    bounds[3] = rect.bottom;
    *saved = 1;
}

void placeAt(AdmDialogRef dialog, const int32_t* bounds, int32_t saved) {
    if (!saved) return;
    const IntRect rect{bounds[0], bounds[1], bounds[2], bounds[3]};
    sAdmDialog->setBoundsRect(dialog, &rect);
}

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

const char* const kColourModelTexts[kColourModelCount] = {" CMYK", " RGB", " Greyscale"};

constexpr Twin kFillTwins[] = {
    {105, 106, true}, {106, 105, true}, {107, 108, true}, {108, 107, true}, {109, 110, true}, {110, 109, true},
    {111, 112, true}, {112, 111, true}, {115, 116, true}, {116, 115, true}, {117, 118, true}, {118, 117, true},
    {119, 120, true}, {120, 119, true}, {121, 122, true}, {122, 121, true}, {125, 126, true}, {126, 125, true},
};

struct ModelLayout {
    int32_t rows;
    float min;
    float max;
    const char* labels[4];
};

constexpr ModelLayout kLayouts[kColourModelCount] = {
    {4, -100.0f, 100.0f, {"Cyan", "Magenta", "Yellow", "Black"}},
    {3, -255.0f, 255.0f, {"Red", "Green", "Blue", ""}},
    {1, -100.0f, 100.0f, {"Grey", "", "", ""}},
};

// The record's entered values of one side for a model.
float* sideValues(GlyphscatterParams& p, bool stroke, int32_t model) {
    switch (model) {
        case kModelCmyk: return stroke ? p.strokeCmyk : p.fillCmyk;
        case kModelRgb: return stroke ? p.strokeRgb : p.fillRgb;
        default: return stroke ? &p.strokeGrey : &p.fillGrey;
    }
}

int32_t validModel(int32_t model) { return model >= 0 && model < kColourModelCount ? model : kModelCmyk; }

void optionsNotify(AdmItemRef changed, AdmNotifierRef notifier);

void colourModelNotify(AdmItemRef changed, AdmNotifierRef notifier) {
    sAdmItem->defaultNotify(changed, notifier);
    const AdmDialogRef dialog = sAdmItem->getDialog(changed);
    GlyphscatterParams* p = dialogRecord<GlyphscatterParams>(dialog);
    if (!p) return;
    p->colourModel = readPopup(dialog, kModelPopup);
    const int32_t model = validModel(p->colourModel);
    const ModelLayout& layout = kLayouts[model];

    for (int side = 0; side < 2; ++side) {
        const int32_t* edits = side ? kStrokeEdit : kFillEdit;
        const int32_t* labels = side ? kStrokeLabel : kFillLabel;
        const float* values = sideValues(*p, side == 1, model);
        for (int row = 0; row < 4; ++row) {
            const AdmItemRef edit = item(dialog, edits[row]);
            const AdmItemRef slider = item(dialog, edits[row] + 1);
            sAdmItem->setUnits(edit, 0);
            sAdmItem->setPrecision(edit, 5);
            sAdmItem->setNotifyProc(edit, optionsNotify);
            sAdmItem->setLargeIncrement(slider, 1.0f);
            sAdmItem->setNotifyProc(slider, optionsNotify);
            const bool shown = row < layout.rows;
            if (shown) {
                for (AdmItemRef it : {edit, slider}) {
                    sAdmItem->setMinFloatValue(it, layout.min);
                    sAdmItem->setMaxFloatValue(it, layout.max);
                    sAdmItem->setFloatValue(it, values[row]);
                }
            }
            sAdmItem->setText(item(dialog, labels[row]), layout.labels[row]);
            sAdmItem->show(edit, shown);
            sAdmItem->show(slider, shown);
        }
    }
}

void optionsNotify(AdmItemRef changed, AdmNotifierRef notifier) {
    const AdmDialogRef dialog = sAdmItem->getDialog(changed);
    GlyphscatterParams* p = dialogRecord<GlyphscatterParams>(dialog);
    if (!p) return;
    p->goMode = 0;
    sAdmItem->defaultNotify(changed, notifier);
    copyToTwin(changed, kFillTwins, countOf(kFillTwins));

    p->colourModel = readPopup(dialog, kModelPopup);
    const int32_t model = validModel(p->colourModel);
    for (int side = 0; side < 2; ++side) {
        const int32_t* edits = side ? kStrokeEdit : kFillEdit;
        float* values = sideValues(*p, side == 1, model);
        for (int row = 0; row < kLayouts[model].rows; ++row) values[row] = getFloat(dialog, edits[row]);
    }
    p->fillMode = readPopup(dialog, kFillPopup);
    p->strokeMode = readPopup(dialog, kStrokePopup);
    p->weightMode = readPopup(dialog, kWeightPopup);
    p->weightValue = getFloat(dialog, kWeightEdit);
    p->weightOn = getCheck(dialog, kWeightCheck);
    p->fillOn = getCheck(dialog, kFillCheck);
    p->strokeOn = getCheck(dialog, kStrokeCheck);
    previewStep(dialog);
    storeBounds(dialog, p->fillDialogBounds, &p->fillDialogBoundsSaved);
}

// ---- Min/Max + Additions --------------------------------------------------------

struct LimitRow {
    int32_t edit;
    int32_t slider;
    float min;
    float max;
    float GlyphscatterParams::*value;
};

constexpr LimitRow kLimitRows[] = {
    {202, 204, 3.0f, 300.0f, &GlyphscatterParams::sizeMin},
    {203, 205, 3.0f, 300.0f, &GlyphscatterParams::sizeMax},
    {206, 208, -100.0f, 100.0f, &GlyphscatterParams::shiftMin},
    {207, 209, -100.0f, 100.0f, &GlyphscatterParams::shiftMax},
    {210, 212, -100.0f, 100.0f, &GlyphscatterParams::trackingMin},
    {211, 213, -100.0f, 100.0f, &GlyphscatterParams::trackingMax},
    {214, 216, 1.0f, 1000.0f, &GlyphscatterParams::scaleHMin},
    {215, 217, 1.0f, 1000.0f, &GlyphscatterParams::scaleHMax},
    {218, 220, 1.0f, 1000.0f, &GlyphscatterParams::scaleVMin},
    {219, 221, 1.0f, 1000.0f, &GlyphscatterParams::scaleVMax},
};

constexpr Twin kLimitTwins[] = {
    {202, 204, true}, {204, 202, true}, {203, 205, true}, {205, 203, true}, {206, 208, true},
    {208, 206, true}, {207, 209, true}, {209, 207, true}, {210, 212, true}, {212, 210, true},
    {211, 213, true}, {213, 211, true}, {214, 216, true}, {216, 214, true}, {215, 217, true},
    {217, 215, true}, {218, 220, true}, {220, 218, true}, {219, 221, true}, {221, 219, true},
};

struct AddRow {
    int32_t id;
    int32_t GlyphscatterParams::*flag;
};

constexpr AddRow kAddRows[] = {
    {222, &GlyphscatterParams::addCurrentSize},     {223, &GlyphscatterParams::addCurrentShift},
    {224, &GlyphscatterParams::addCurrentTracking}, {225, &GlyphscatterParams::addCurrentScaleH},
    {226, &GlyphscatterParams::addCurrentScaleV},
};

void limitsNotify(AdmItemRef changed, AdmNotifierRef notifier) {
    const AdmDialogRef dialog = sAdmItem->getDialog(changed);
    GlyphscatterParams* p = dialogRecord<GlyphscatterParams>(dialog);
    if (!p) return;
    p->goMode = 0;
    sAdmItem->defaultNotify(changed, notifier);
    copyToTwin(changed, kLimitTwins, countOf(kLimitTwins));
    for (const LimitRow& row : kLimitRows) p->*row.value = getFloat(dialog, row.edit);
    for (const AddRow& row : kAddRows) p->*row.flag = getCheck(dialog, row.id);
    previewStep(dialog);
    storeBounds(dialog, p->limitsDialogBounds, &p->limitsDialogBoundsSaved);
}

}  // namespace

ErrorCode initFillDialog(AdmDialogRef dialog) {
    GlyphscatterParams* p = dialogRecord<GlyphscatterParams>(dialog);
    if (!p) return kNoErr;
    placeAt(dialog, p->fillDialogBounds, p->fillDialogBoundsSaved);

    sAdmItem->setNotifyProc(item(dialog, kModelPopup), colourModelNotify);
    fillPopup(dialog, kModelPopup, kColourModelTexts, kColourModelCount);
    selectPopup(dialog, kModelPopup, p->colourModel);

    const struct {
        int32_t id;
        const char* const* texts;
        int32_t mode;
    } popups[] = {{kFillPopup, kFillModeTexts, p->fillMode},
                  {kStrokePopup, kStrokeModeTexts, p->strokeMode},
                  {kWeightPopup, kWeightModeTexts, p->weightMode}};
    for (const auto& popup : popups) {
        sAdmItem->setNotifyProc(item(dialog, popup.id), optionsNotify);
        fillPopup(dialog, popup.id, popup.texts, kPaintModeCount);
        selectPopup(dialog, popup.id, popup.mode);
    }

    sAdmItem->sendNotify(item(dialog, kModelPopup), kUserChangedNotifier);

    const struct {
        int32_t id;
        int32_t value;
    } checks[] = {{kFillCheck, p->fillOn}, {kStrokeCheck, p->strokeOn}, {kWeightCheck, p->weightOn}};
    for (const auto& check : checks) {
        setCheck(dialog, check.id, check.value);
        sAdmItem->setNotifyProc(item(dialog, check.id), optionsNotify);
    }

    setupFloatPair(dialog, kWeightEdit, kWeightSlider, -50.0f, 50.0f, optionsNotify);
    setFloatPair(dialog, kWeightEdit, kWeightSlider, p->weightValue);

    const AdmItemRef first = item(dialog, kFillEdit[0]);
    sAdmItem->activate(first, 1);
    sAdmItem->selectAll(first);
    return kNoErr;
}

ErrorCode initLimitsDialog(AdmDialogRef dialog) {
    GlyphscatterParams* p = dialogRecord<GlyphscatterParams>(dialog);
    if (!p) return kNoErr;
    placeAt(dialog, p->limitsDialogBounds, p->limitsDialogBoundsSaved);
    for (const LimitRow& row : kLimitRows) {
        setupFloatPair(dialog, row.edit, row.slider, row.min, row.max, limitsNotify);
        setFloatPair(dialog, row.edit, row.slider, p->*row.value);
    }
    for (const AddRow& row : kAddRows) {
        setCheck(dialog, row.id, p->*row.flag);
        sAdmItem->setNotifyProc(item(dialog, row.id), limitsNotify);
    }
    const AdmItemRef first = item(dialog, kLimitRows[0].edit);
    sAdmItem->activate(first, 1);
    sAdmItem->selectAll(first);
    return kNoErr;
}

}  // namespace amb::glyphscatter
