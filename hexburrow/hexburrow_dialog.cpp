// Hexburrow's two dialogs: the main one 16100 (polygon settings, the slot popup,
// Randomise, Reset) and the post-process one 16200 opened on top of it by
// "P&ost...". Their items are in hexburrow.h; the effect they preview is in
// hexburrow_effect.cpp.
#include <cstddef>
#include <initializer_list>

#include "hexburrow/hexburrow.h"
#include "shell/amb_dialog.h"
#include "shell/amb_shell.h"

namespace amb::hexburrow {
namespace {

const char* const kSlotTexts[kSlotCount] = {
    " Points/Radius 1", " Points/Radius 2", " Points/Radius 3",
    " Points/Radius 4", " Points/Radius 5", " Points/Radius 6",
};
const char* const kBloatTexts[kPostModeCount] = {
    " Default Bloat",
    " Document Centre Bloat",
    " Polygon Centre - Half Alternate Bloat",
    " Polygon Centre - Random Bloat Factor",
    " Random After Dinner Bloat",
    " Random Centre Default Bloat",
    " Random Bloat User Defined Centre (x,y)",
};
const char* const kTwirlTexts[kPostModeCount] = {
    " Default Twirl",
    " Document Centre Twirl",
    " Polygon Centre - Half Alternate Twirl",
    " Polygon Centre - Random Twirl Factor",
    " Random After Dinner Twirl",
    " Random Centre Default Twirl",
    " Random Twirl User Defined Centre (x,y)",
};
const char* const kCentreTexts[kPolygonCentreCount] = {
    " User Defined Centre",
    " Document Centre",
    " Random Position",
    " Zero point",
    " Random X use defined centre Y",
    " Random Y use defined centre X",
};
const char* const kAlternatorTexts[kAlternatorModeCount] = {
    " Default Alternate Radius Applied",
    " Other Points applied",
    " Alternate Horizontal",
    " Alternate Vertical",
    " Random Alternate Radius",
    " Both Ways",
    " Alternate Left",
};

const Twin kMainTwins[] = {
    {kGroupsEdit, kGroupsSlider, false},         {kGroupsSlider, kGroupsEdit, false},
    {kRadiusEdit, kRadiusSlider, true},          {kRadiusSlider, kRadiusEdit, true},
    {kPointsEdit, kPointsSlider, false},         {kPointsSlider, kPointsEdit, false},
    {kSlotRadiusEdit, kSlotRadiusSlider, true},  {kSlotRadiusSlider, kSlotRadiusEdit, true},
    {kMaxAngleEdit, kMaxAngleSlider, true},      {kMaxAngleSlider, kMaxAngleEdit, true},
};

const Twin kPostTwins[] = {
    {kVirtualRadiusEdit, kVirtualRadiusSlider, true},     {kVirtualRadiusSlider, kVirtualRadiusEdit, true},
    {kBloatFactorEdit, kBloatFactorSlider, true},         {kBloatFactorSlider, kBloatFactorEdit, true},
    {kRandomBloatEdit, kRandomBloatSlider, true},         {kRandomBloatSlider, kRandomBloatEdit, true},
    {kTwirlEdit, kTwirlSlider, true},                     {kTwirlSlider, kTwirlEdit, true},
    {kCentreXEdit, kCentreXSlider, true},                 {kCentreXSlider, kCentreXEdit, true},
    {kCentreYEdit, kCentreYSlider, true},                 {kCentreYSlider, kCentreYEdit, true},
    {kAlternateRadiusEdit, kAlternateRadiusSlider, true}, {kAlternateRadiusSlider, kAlternateRadiusEdit, true},
    {kAlternatorEdit, kAlternatorSlider, false},          {kAlternatorSlider, kAlternatorEdit, false},
    {kPolygonCountEdit, kPolygonCountSlider, false},      {kPolygonCountSlider, kPolygonCountEdit, false},
};

template <size_t N>
constexpr int32_t countOf(const Twin (&)[N]) {
    return static_cast<int32_t>(N);
}

// Both dialogs preview by the main dialog's Preview, as last read into the record.
void preview(AdmDialogRef dialog) {
    MdHandle handle = dialogRecordHandle(dialog);
    HexburrowParams* p = recordFrom<HexburrowParams>(handle);
    if (p->preview) {
        p->previewApplied = 1;
        runEffect(handle);  // a preview's error is not reported
    } else {
        p->previewApplied = 0;
    }
}

// ---- Main dialog ----------------------------------------------------------------

void mainChanged(AdmItemRef notified, AdmNotifierRef notifier);

void showSlot(AdmDialogRef dialog, const HexburrowParams& p) {
    const int32_t slot = p.currentSlot >= 0 && p.currentSlot < kSlotCount ? p.currentSlot : 0;
    setIntPair(dialog, kPointsEdit, kPointsSlider, p.slotPoints[slot]);
    setFloatPair(dialog, kSlotRadiusEdit, kSlotRadiusSlider, p.slotRadius[slot]);
}

void slotChosen(AdmItemRef notified, AdmNotifierRef) {
    const AdmDialogRef dialog = sAdmItem->getDialog(notified);
    HexburrowParams* p = dialogRecord<HexburrowParams>(dialog);
    if (!p) return;
    p->currentSlot = readPopup(dialog, kSlotPopup);
    setupIntPair(dialog, kPointsEdit, kPointsSlider, 0, 30, mainChanged);
    setupFloatPair(dialog, kSlotRadiusEdit, kSlotRadiusSlider, -100.0f, 100.0f, mainChanged);
    showSlot(dialog, *p);
}

void mainChanged(AdmItemRef notified, AdmNotifierRef notifier) {
    sAdmItem->defaultNotify(notified, notifier);
    const AdmDialogRef dialog = sAdmItem->getDialog(notified);
    HexburrowParams* p = dialogRecord<HexburrowParams>(dialog);
    if (!p) return;
    p->goMode = 0;
    p->currentSlot = readPopup(dialog, kSlotPopup);
    copyToTwin(notified, kMainTwins, countOf(kMainTwins));
    p->preview = getCheck(dialog, kPreviewItem);
    p->groups = getInt(dialog, kGroupsEdit);
    p->radius = getFloat(dialog, kRadiusEdit);
    p->maxAngle = getFloat(dialog, kMaxAngleEdit);
    p->closedPath = getCheck(dialog, kClosedCheck);
    p->newLayer = getCheck(dialog, kNewLayerCheck);
    p->randomFill = getCheck(dialog, kRandomFillCheck);
    if (p->currentSlot >= 0 && p->currentSlot < kSlotCount) {
        p->slotPoints[p->currentSlot] = getInt(dialog, kPointsEdit);
        p->slotRadius[p->currentSlot] = getFloat(dialog, kSlotRadiusEdit);
    }
    preview(dialog);
}

void putMainValues(AdmDialogRef dialog, const HexburrowParams& p) {
    setCheck(dialog, kPreviewItem, p.preview);
    setIntPair(dialog, kGroupsEdit, kGroupsSlider, p.groups);
    setFloatPair(dialog, kRadiusEdit, kRadiusSlider, p.radius);
    setFloatPair(dialog, kMaxAngleEdit, kMaxAngleSlider, p.maxAngle);
    setCheck(dialog, kClosedCheck, p.closedPath);
    setCheck(dialog, kNewLayerCheck, p.newLayer);
    setCheck(dialog, kRandomFillCheck, p.randomFill);
}

void postPressed(AdmItemRef notified, AdmNotifierRef notifier) {
    sAdmItem->defaultNotify(notified, notifier);
    const AdmDialogRef dialog = sAdmItem->getDialog(notified);
    MdHandle handle = dialogRecordHandle(dialog);
    HexburrowParams* p = recordFrom<HexburrowParams>(handle);
    if (!p) return;
    sAdmDialog->modal(p->pluginRef, kPostDialogName, kPostDialogId, 0, postDialogInit, handle);
}

void resetPressed(AdmItemRef notified, AdmNotifierRef notifier) {
    sAdmItem->defaultNotify(notified, notifier);
    const AdmDialogRef dialog = sAdmItem->getDialog(notified);
    HexburrowParams* p = dialogRecord<HexburrowParams>(dialog);
    if (!p) return;
    DocumentSetup setup{};
    setup.width = p->centreX * 2.0f;  // without a page the centre stays where it is
    setup.height = p->centreY * 2.0f;
    sDocument->getDocumentSetup(&setup);
    writeDefaultSettings(*p, setup.width, setup.height);
    p->previewApplied = 0;
    selectPopup(dialog, kSlotPopup, p->currentSlot);
    putMainValues(dialog, *p);
    showSlot(dialog, *p);
    endOfInit(dialog, kGroupsEdit);
}

// ---- Post-process dialog ----------------------------------------------------------

void postChanged(AdmItemRef notified, AdmNotifierRef notifier) {
    sAdmItem->defaultNotify(notified, notifier);
    const AdmDialogRef dialog = sAdmItem->getDialog(notified);
    HexburrowParams* p = dialogRecord<HexburrowParams>(dialog);
    if (!p) return;
    p->goMode = 0;
    copyToTwin(notified, kPostTwins, countOf(kPostTwins));
    p->postBloatMode = readPopup(dialog, kBloatPopup);
    p->twirlMode = readPopup(dialog, kTwirlPopup);
    p->polygonCentre = readPopup(dialog, kCentrePopup);
    p->alternatorMode = readPopup(dialog, kAlternatorPopup);
    p->virtualRadius = getFloat(dialog, kVirtualRadiusEdit);
    p->bloatFactor = getFloat(dialog, kBloatFactorEdit);
    p->randomBloat = getFloat(dialog, kRandomBloatEdit);
    p->twirlFactor = getFloat(dialog, kTwirlEdit);
    p->centreX = getFloat(dialog, kCentreXEdit);
    p->centreY = getFloat(dialog, kCentreYEdit);
    p->alternateRadius = getFloat(dialog, kAlternateRadiusEdit);
    p->alternator = getInt(dialog, kAlternatorEdit);
    p->polygonCount = getInt(dialog, kPolygonCountEdit);
    preview(dialog);
    sAdmDialog->getBoundsRect(dialog, &p->postDialogBounds);
    p->postDialogBoundsSaved = 1;
}

void popup(AdmDialogRef dialog, int32_t id, const char* const* texts, int32_t count, int32_t value) {
    fillPopup(dialog, id, texts, count);
    sAdmItem->setNotifyProc(item(dialog, id), postChanged);
    selectPopup(dialog, id, value);
}

}  // namespace

ErrorCode mainDialogInit(AdmDialogRef dialog) {
    HexburrowParams* p = dialogRecord<HexburrowParams>(dialog);
    if (!p) return kNoErr;
    restoreBounds(dialog);

    fillPopup(dialog, kSlotPopup, kSlotTexts, kSlotCount);
    sAdmItem->setNotifyProc(item(dialog, kSlotPopup), slotChosen);
    selectPopup(dialog, kSlotPopup, p->currentSlot);
    sAdmItem->sendNotify(item(dialog, kSlotPopup), kUserChangedNotifier);

    setupIntPair(dialog, kGroupsEdit, kGroupsSlider, 2, 40, mainChanged);
    setupFloatPair(dialog, kRadiusEdit, kRadiusSlider, 0.0f, 300.0f, mainChanged);
    setupFloatPair(dialog, kMaxAngleEdit, kMaxAngleSlider, 15.0f, 360.0f, mainChanged);
    for (int32_t id : {kPreviewItem, int32_t{kClosedCheck}, int32_t{kNewLayerCheck}, int32_t{kRandomFillCheck}})
        sAdmItem->setNotifyProc(item(dialog, id), mainChanged);
    putMainValues(dialog, *p);

    sAdmItem->setNotifyProc(item(dialog, kOkItem), okNotifyWithBounds);
    sAdmItem->setNotifyProc(item(dialog, kRandomiseButton), mainChanged);
    sAdmItem->setNotifyProc(item(dialog, kPostButton), postPressed);
    sAdmItem->setNotifyProc(item(dialog, kResetButton), resetPressed);

    endOfInit(dialog, kGroupsEdit);
    return kNoErr;
}

ErrorCode postDialogInit(AdmDialogRef dialog) {
    HexburrowParams* p = dialogRecord<HexburrowParams>(dialog);
    if (!p) return kNoErr;
    if (p->postDialogBoundsSaved == 1) sAdmDialog->setBoundsRect(dialog, &p->postDialogBounds);

    popup(dialog, kBloatPopup, kBloatTexts, kPostModeCount, p->postBloatMode);
    popup(dialog, kTwirlPopup, kTwirlTexts, kPostModeCount, p->twirlMode);
    popup(dialog, kCentrePopup, kCentreTexts, kPolygonCentreCount, p->polygonCentre);
    popup(dialog, kAlternatorPopup, kAlternatorTexts, kAlternatorModeCount, p->alternatorMode);

    setupFloatPair(dialog, kVirtualRadiusEdit, kVirtualRadiusSlider, -1000.0f, 1000.0f, postChanged);
    setFloatPair(dialog, kVirtualRadiusEdit, kVirtualRadiusSlider, p->virtualRadius);
    // Bloat Factor keeps the toolkit's default precision.
    const AdmItemRef factorEdit = item(dialog, kBloatFactorEdit);
    sAdmItem->setUnits(factorEdit, 0);
    sAdmItem->setMinFloatValue(factorEdit, -300.0f);
    sAdmItem->setMaxFloatValue(factorEdit, 300.0f);
    sAdmItem->setNotifyProc(factorEdit, postChanged);
    const AdmItemRef factorSlider = item(dialog, kBloatFactorSlider);
    sAdmItem->setMinFloatValue(factorSlider, -300.0f);
    sAdmItem->setMaxFloatValue(factorSlider, 300.0f);
    sAdmItem->setNotifyProc(factorSlider, postChanged);
    sAdmItem->setLargeIncrement(factorSlider, 1.0f);
    setFloatPair(dialog, kBloatFactorEdit, kBloatFactorSlider, p->bloatFactor);
    setupFloatPair(dialog, kRandomBloatEdit, kRandomBloatSlider, -30.0f, 30.0f, postChanged);
    setFloatPair(dialog, kRandomBloatEdit, kRandomBloatSlider, p->randomBloat);
    setupFloatPair(dialog, kTwirlEdit, kTwirlSlider, -90.0f, 90.0f, postChanged);
    setFloatPair(dialog, kTwirlEdit, kTwirlSlider, p->twirlFactor);
    setupFloatPair(dialog, kCentreXEdit, kCentreXSlider, -2000.0f, 2000.0f, postChanged);
    setFloatPair(dialog, kCentreXEdit, kCentreXSlider, p->centreX);
    setupFloatPair(dialog, kCentreYEdit, kCentreYSlider, -2000.0f, 2000.0f, postChanged);
    setFloatPair(dialog, kCentreYEdit, kCentreYSlider, p->centreY);
    setupFloatPair(dialog, kAlternateRadiusEdit, kAlternateRadiusSlider, -100.0f, 100.0f, postChanged);
    setFloatPair(dialog, kAlternateRadiusEdit, kAlternateRadiusSlider, p->alternateRadius);
    setupIntPair(dialog, kAlternatorEdit, kAlternatorSlider, 2, 40, postChanged);
    setIntPair(dialog, kAlternatorEdit, kAlternatorSlider, p->alternator);
    setupIntPair(dialog, kPolygonCountEdit, kPolygonCountSlider, 1, 40, postChanged);
    setIntPair(dialog, kPolygonCountEdit, kPolygonCountSlider, p->polygonCount);

    // Focus on the first value; opening the dialog runs no preview.
    const AdmItemRef first = item(dialog, kVirtualRadiusEdit);
    sAdmItem->activate(first, 1);
    sAdmItem->selectAll(first);
    return kNoErr;
}

}  // namespace amb::hexburrow
