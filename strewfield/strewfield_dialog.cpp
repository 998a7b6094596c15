// Strewfield's parameters dialog 16100: the placement popup, one integer and
// eight float pairs, five check boxes, Randomise and Reset. Its items are in
// strewfield.h; the effect it previews is in strewfield_effect.cpp.
#include <iterator>

#include "shell/amb_dialog.h"
#include "strewfield/strewfield.h"

namespace amb::strewfield {
namespace {

// The placement popup, in id order.
const char* const kPlacementTexts[kPlacementCount] = {
    " Fill Document",
    " Fill Bottom Left Corner ",
    " Fill Top Right Corner ",
    " Vertical Line ",
    " Along Right Side Of Document ",
    " Along Left Side Of Document ",
    " Along Top Of Document ",
    " Along Bottom Of Document ",
    " Framed ",
    " Crossed ",
    " Inner Circle ",
    " Radially ",
    " Spiralled",
};

constexpr Twin kTwins[] = {
    {kCopiesEdit, kCopiesSlider, false},        {kCopiesSlider, kCopiesEdit, false},
    {kScaleXFromEdit, kScaleXFromSlider, true}, {kScaleXFromSlider, kScaleXFromEdit, true},
    {kScaleXToEdit, kScaleXToSlider, true},     {kScaleXToSlider, kScaleXToEdit, true},
    {kScaleYFromEdit, kScaleYFromSlider, true}, {kScaleYFromSlider, kScaleYFromEdit, true},
    {kScaleYToEdit, kScaleYToSlider, true},     {kScaleYToSlider, kScaleYToEdit, true},
    {kAngleFromEdit, kAngleFromSlider, true},   {kAngleFromSlider, kAngleFromEdit, true},
    {kAngleToEdit, kAngleToSlider, true},       {kAngleToSlider, kAngleToEdit, true},
    {kShiftXEdit, kShiftXSlider, true},         {kShiftXSlider, kShiftXEdit, true},
    {kShiftYEdit, kShiftYSlider, true},         {kShiftYSlider, kShiftYEdit, true},
};

struct RealPair {
    int32_t edit, slider;
    float min, max;
    float StrewfieldParams::*field;
};

constexpr RealPair kRealPairs[] = {
    {kScaleXFromEdit, kScaleXFromSlider, 2.0f, 200.0f, &StrewfieldParams::scaleXFrom},
    {kScaleXToEdit, kScaleXToSlider, 2.0f, 200.0f, &StrewfieldParams::scaleXTo},
    {kScaleYFromEdit, kScaleYFromSlider, 2.0f, 200.0f, &StrewfieldParams::scaleYFrom},
    {kScaleYToEdit, kScaleYToSlider, 2.0f, 200.0f, &StrewfieldParams::scaleYTo},
    {kAngleFromEdit, kAngleFromSlider, 0.0f, 360.0f, &StrewfieldParams::angleFrom},
    {kAngleToEdit, kAngleToSlider, 0.0f, 360.0f, &StrewfieldParams::angleTo},
    {kShiftXEdit, kShiftXSlider, -100.0f, 100.0f, &StrewfieldParams::shiftX},
    {kShiftYEdit, kShiftYSlider, -100.0f, 100.0f, &StrewfieldParams::shiftY},
};

struct Flag {
    int32_t id;
    Boolean32 StrewfieldParams::*field;
};

constexpr Flag kFlags[] = {
    {kRandomPerPath, &StrewfieldParams::randomPerPath}, {kGroupSelected, &StrewfieldParams::groupSelected},
    {kNewLayer, &StrewfieldParams::newLayer},           {kRandomFill, &StrewfieldParams::randomFill},
    {kDeleteOriginal, &StrewfieldParams::deleteOriginal},
};

void writeControls(AdmDialogRef dialog, const StrewfieldParams& p) {
    setCheck(dialog, kPreviewItem, p.preview);
    setIntPair(dialog, kCopiesEdit, kCopiesSlider, p.copies);
    for (const RealPair& r : kRealPairs) setFloatPair(dialog, r.edit, r.slider, p.*r.field);
    for (const Flag& f : kFlags) setCheck(dialog, f.id, p.*f.field);
}

void itemNotifier(AdmItemRef changed, AdmNotifierRef notifier) {
    sAdmItem->defaultNotify(changed, notifier);
    const AdmDialogRef dialog = sAdmItem->getDialog(changed);
    auto* p = dialogRecord<StrewfieldParams>(dialog);
    if (!p) return;
    p->goMode = 0;
    copyToTwin(changed, kTwins, static_cast<int32_t>(std::size(kTwins)));
    p->preview = getCheck(dialog, kPreviewItem);
    p->placement = readPopup(dialog, kPlacement);
    p->copies = getInt(dialog, kCopiesEdit);
    for (const RealPair& r : kRealPairs) p->*r.field = getFloat(dialog, r.edit);
    for (const Flag& f : kFlags) p->*f.field = getCheck(dialog, f.id);
    previewStep(dialog);
}

void resetNotify(AdmItemRef pressed, AdmNotifierRef notifier) {
    sAdmItem->defaultNotify(pressed, notifier);
    const AdmDialogRef dialog = sAdmItem->getDialog(pressed);
    auto* p = dialogRecord<StrewfieldParams>(dialog);
    if (!p) return;
    kFilter.resetRecord(p);
    selectPopup(dialog, kPlacement, p->placement);
    writeControls(dialog, *p);
    endOfInit(dialog, kCopiesEdit);
}

}  // namespace

ErrorCode initDialog(AdmDialogRef dialog) {
    auto* p = dialogRecord<StrewfieldParams>(dialog);
    if (!p) return kNoErr;

    sAdmItem->setNotifyProc(item(dialog, kPlacement), itemNotifier);
    fillPopup(dialog, kPlacement, kPlacementTexts, kPlacementCount);
    selectPopup(dialog, kPlacement, p->placement);
    sAdmItem->setNotifyProc(item(dialog, kPreviewItem), itemNotifier);

    // This dialog's sliders step by a small increment of 1, so the pairs are
    // set up here rather than with the shared large-increment pattern.
    const AdmItemRef copiesEdit = item(dialog, kCopiesEdit);
    sAdmItem->setUnits(copiesEdit, 0);
    sAdmItem->setMinIntValue(copiesEdit, 1);
    sAdmItem->setMaxIntValue(copiesEdit, 300);
    sAdmItem->setNotifyProc(copiesEdit, itemNotifier);
    const AdmItemRef copiesSlider = item(dialog, kCopiesSlider);
    sAdmItem->setMinIntValue(copiesSlider, 1);
    sAdmItem->setMaxIntValue(copiesSlider, 300);
    sAdmItem->setNotifyProc(copiesSlider, itemNotifier);
    sAdmItem->setSmallIncrement(copiesSlider, 1.0f);

    for (const RealPair& r : kRealPairs) {
        const AdmItemRef edit = item(dialog, r.edit);
        sAdmItem->setUnits(edit, 0);
        sAdmItem->setMinFloatValue(edit, r.min);
        sAdmItem->setMaxFloatValue(edit, r.max);
        sAdmItem->setPrecision(edit, 5);
        sAdmItem->setNotifyProc(edit, itemNotifier);
        const AdmItemRef slider = item(dialog, r.slider);
        sAdmItem->setMinFloatValue(slider, r.min);
        sAdmItem->setMaxFloatValue(slider, r.max);
        sAdmItem->setNotifyProc(slider, itemNotifier);
        sAdmItem->setSmallIncrement(slider, 1.0f);
    }
    for (const Flag& f : kFlags) sAdmItem->setNotifyProc(item(dialog, f.id), itemNotifier);

    writeControls(dialog, *p);

    sAdmItem->setNotifyProc(item(dialog, kRandomise), itemNotifier);
    sAdmItem->setNotifyProc(item(dialog, kReset), resetNotify);
    endOfInit(dialog, kCopiesEdit);
    return kNoErr;
}

}  // namespace amb::strewfield
