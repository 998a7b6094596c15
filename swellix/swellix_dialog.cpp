// Swellix's parameters dialog 16100: three popups, six float pairs, one integer
// pair, two check boxes, Randomise and Reset. Its items are in swellix.h; the
// effect it previews is in swellix_effect.cpp.
#include "shell/amb_dialog.h"
#include "swellix/swellix.h"

namespace amb::swellix {

namespace {

// Popup texts, in id order.
const char* const kBloatModeTexts[kBloatModeCount] = {
    " Default Bloat",     " Bloat In Reverse",     " Alternate Bloat",
    " Random Outer Bloat", " Stuck In Reverse",    " Bloat Point Increase",
    " Alternate Radius",  " Pulled Out",           " Inner View",
};

const char* const kRadiusShapeTexts[kRadiusShapeCount] = {
    " Default Bloat Radius", " Line", " Angled", " Warp", " Distort", " Circular",
};

const char* const kBloatCentreTexts[kBloatCentreCount] = {
    " Default Centre - Path's Centre",
    " Document Centre Bloat",
    " User Defined Centre Centre (x,y)",
    " Group Selected Centre",
    " Document Top",
    " 0,0",
    " Random Path Art Bound",
    " Random Document Centre",
};

constexpr Twin kTwins[] = {
    {kRadiusEdit, kRadiusSlider, true},   {kRadiusSlider, kRadiusEdit, true},
    {kFactorEdit, kFactorSlider, true},   {kFactorSlider, kFactorEdit, true},
    {kRandomEdit, kRandomSlider, true},   {kRandomSlider, kRandomEdit, true},
    {kCentreXEdit, kCentreXSlider, true}, {kCentreXSlider, kCentreXEdit, true},
    {kCentreYEdit, kCentreYSlider, true}, {kCentreYSlider, kCentreYEdit, true},
    {kRepeatsEdit, kRepeatsSlider, false}, {kRepeatsSlider, kRepeatsEdit, false},
    {kScaleEdit, kScaleSlider, true},     {kScaleSlider, kScaleEdit, true},
};

void mainNotify(AdmItemRef changed, AdmNotifierRef notifier) {
    const AdmDialogRef dialog = sAdmItem->getDialog(changed);
    SwellixParams* p = dialogRecord<SwellixParams>(dialog);
    if (!p) return;
    p->goMode = 0;
    sAdmItem->defaultNotify(changed, notifier);
    copyToTwin(changed, kTwins, static_cast<int32_t>(sizeof kTwins / sizeof kTwins[0]));

    p->preview = getCheck(dialog, kPreviewItem);
    p->bloatMode = readPopup(dialog, kModePopup);
    p->radiusShape = readPopup(dialog, kShapePopup);
    p->bloatCentre = readPopup(dialog, kCentrePopup);
    p->virtualRadius = getFloat(dialog, kRadiusEdit);
    p->bloatFactor = getFloat(dialog, kFactorEdit);
    p->randomBloat = getFloat(dialog, kRandomEdit);
    p->centreX = getFloat(dialog, kCentreXEdit);
    p->centreY = getFloat(dialog, kCentreYEdit);
    p->repeats = getInt(dialog, kRepeatsEdit);
    p->repeatScale = getFloat(dialog, kScaleEdit);
    p->fixedDirectionPoints = getCheck(dialog, kFixedCheck);
    previewStep(dialog);
}

// Bloat Factor keeps the toolkit's default precision, so its pair is set up
// here rather than by the shell's float pair, which fixes five places.
void setupFactorPair(AdmDialogRef dialog) {
    const AdmItemRef edit = item(dialog, kFactorEdit);
    sAdmItem->setUnits(edit, 0);
    sAdmItem->setMinFloatValue(edit, -200.0f);
    sAdmItem->setMaxFloatValue(edit, 200.0f);
    sAdmItem->setNotifyProc(edit, mainNotify);
    const AdmItemRef slider = item(dialog, kFactorSlider);
    sAdmItem->setMinFloatValue(slider, -200.0f);
    sAdmItem->setMaxFloatValue(slider, 200.0f);
    sAdmItem->setNotifyProc(slider, mainNotify);
    sAdmItem->setLargeIncrement(slider, 1.0f);
}

void showRecord(AdmDialogRef dialog, const SwellixParams& p) {
    setCheck(dialog, kPreviewItem, p.preview);
    setFloatPair(dialog, kRadiusEdit, kRadiusSlider, p.virtualRadius);
    setFloatPair(dialog, kFactorEdit, kFactorSlider, p.bloatFactor);
    setFloatPair(dialog, kRandomEdit, kRandomSlider, p.randomBloat);
    setFloatPair(dialog, kCentreXEdit, kCentreXSlider, p.centreX);
    setFloatPair(dialog, kCentreYEdit, kCentreYSlider, p.centreY);
    setIntPair(dialog, kRepeatsEdit, kRepeatsSlider, p.repeats);
    setFloatPair(dialog, kScaleEdit, kScaleSlider, p.repeatScale);
    setCheck(dialog, kFixedCheck, p.fixedDirectionPoints);
}

void resetNotify(AdmItemRef button, AdmNotifierRef notifier) {
    sAdmItem->defaultNotify(button, notifier);
    const AdmDialogRef dialog = sAdmItem->getDialog(button);
    SwellixParams* p = dialogRecord<SwellixParams>(dialog);
    if (!p) return;
    kFilter.resetRecord(p);
    selectPopup(dialog, kModePopup, p->bloatMode);
    selectPopup(dialog, kShapePopup, p->radiusShape);
    selectPopup(dialog, kCentrePopup, p->bloatCentre);
    showRecord(dialog, *p);
    endOfInit(dialog, kRadiusEdit);
}

void setupPopup(AdmDialogRef dialog, int32_t id, const char* const* texts, int32_t count, int32_t value) {
    fillPopup(dialog, id, texts, count);
    selectPopup(dialog, id, value);
    sAdmItem->setNotifyProc(item(dialog, id), mainNotify);
}

}  // namespace

ErrorCode initDialog(AdmDialogRef dialog) {
    SwellixParams* p = dialogRecord<SwellixParams>(dialog);
    if (!p) return kNoErr;
    setupPopup(dialog, kModePopup, kBloatModeTexts, kBloatModeCount, p->bloatMode);
    setupPopup(dialog, kShapePopup, kRadiusShapeTexts, kRadiusShapeCount, p->radiusShape);
    setupPopup(dialog, kCentrePopup, kBloatCentreTexts, kBloatCentreCount, p->bloatCentre);

    setupFloatPair(dialog, kRadiusEdit, kRadiusSlider, -400.0f, 400.0f, mainNotify);
    setupFactorPair(dialog);
    setupFloatPair(dialog, kRandomEdit, kRandomSlider, -30.0f, 30.0f, mainNotify);
    setupFloatPair(dialog, kCentreXEdit, kCentreXSlider, -2000.0f, 2000.0f, mainNotify);
    setupFloatPair(dialog, kCentreYEdit, kCentreYSlider, -2000.0f, 2000.0f, mainNotify);
    setupIntPair(dialog, kRepeatsEdit, kRepeatsSlider, 0, 20, mainNotify);
    setupFloatPair(dialog, kScaleEdit, kScaleSlider, 1.0f, 150.0f, mainNotify);

    showRecord(dialog, *p);

    sAdmItem->setNotifyProc(item(dialog, kPreviewItem), mainNotify);
    sAdmItem->setNotifyProc(item(dialog, kFixedCheck), mainNotify);
    sAdmItem->setNotifyProc(item(dialog, kRandomiseButton), mainNotify);
    sAdmItem->setNotifyProc(item(dialog, kOkItem), defaultOnlyNotify);
    sAdmItem->setNotifyProc(item(dialog, kResetButton), resetNotify);

    endOfInit(dialog, kRadiusEdit);
    return kNoErr;
}

}  // namespace amb::swellix
