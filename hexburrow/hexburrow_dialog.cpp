// Hexburrow's two dialogs: the main one 16100 (polygon settings, the slot popup,
// Randomise, Reset) and the post-process one 16200 opened on top of it by
// "P&ost...". Their items are in hexburrow.h; the effect they preview is in
// hexburrow_effect.cpp.
#include "hexburrow/hexburrow.h"
#include "shell/amb_dialog.h"

namespace amb::hexburrow {
namespace {

// The entry's position is the value stored in currentSlot, so the order here is the order of
// slotPoints and slotRadius.
const char* const kSlotTexts[kSlotCount] = {
    " Points/Radius 1", " Points/Radius 2", " Points/Radius 3",
    " Points/Radius 4", " Points/Radius 5", " Points/Radius 6",
};
// Entries follow PostCentre, one per value: picking the third stores 2, which bloatPath handles as
// kBoundsMiddleHalfAlternate. Moving a text without its enum value would change what saved
// settings mean.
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
// Same order as PolygonCentre, which the effect switches on.
const char* const kCentreTexts[kPolygonCentreCount] = {
    " User Defined Centre",
    " Document Centre",
    " Random Position",
    " Zero point",
    " Random X use defined centre Y",
    " Random Y use defined centre X",
};
// Same order as AlternatorMode; the texts and the enum must be changed together.
const char* const kAlternatorTexts[kAlternatorModeCount] = {
    " Default Alternate Radius Applied",
    " Other Points applied",
    " Alternate Horizontal",
    " Alternate Vertical",
    " Random Alternate Radius",
    " Both Ways",
    " Alternate Left",
};

using Kind = ValueKind;
using P = HexburrowParams;

// Both dialogs preview by the main dialog's Preview, as last read into the
// record; a failed preview keeps previewApplied, so the go step keeps what it
// left.
void preview(AdmDialogRef dialog) {
    // The handle is kept beside the pointer because runEffect takes the handle and fetches the
    // record from it again.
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

// Points and + Radius are switched rows: the slot popup chooses the slot they
// show and store.
constexpr ValueItem<P> kMainItems[] = {
    // item            twin               field            kind         min   max  precision
    {kPreviewItem,     kNoTwin,           &P::preview,     Kind::Check},
    {kGroupsEdit,      kGroupsSlider,     &P::groups,      Kind::Int,   2,    40,  kDefaultPrecision},
    {kRadiusEdit,      kRadiusSlider,     &P::radius,      Kind::Float, 0,    300, 5},
    {kSlotPopup,       kNoTwin,           &P::currentSlot, Kind::Popup, kSlotTexts},
    {kPointsEdit,      kPointsSlider,     nullptr,         Kind::Int,   0,    30,  kDefaultPrecision},
    {kSlotRadiusEdit,  kSlotRadiusSlider, nullptr,         Kind::Float, -100, 100, 5},
    {kMaxAngleEdit,    kMaxAngleSlider,   &P::maxAngle,    Kind::Float, 15,   360, 5},
    {kClosedCheck,     kNoTwin,           &P::closedPath,  Kind::Check},
    {kNewLayerCheck,   kNoTwin,           &P::newLayer,    Kind::Check},
    {kRandomFillCheck, kNoTwin,           &P::randomFill,  Kind::Check},
};

// Reset reads the page again for the centre; without a page the centre stays
// where it is.
void centreOnPage(P& p) {
    // The setup starts at twice the present centre, so if the call leaves it alone, halving gives
    // the same centre back: 306 becomes 612 and then 306 again. resetRecord has kept the old
    // centre for this purpose.
    DocumentSetup setup{};
    setup.width = p.centreX * 2.0f;
    setup.height = p.centreY * 2.0f;
    sDocument->getDocumentSetup(&setup);
    p.centreX = setup.width * 0.5f;
    p.centreY = setup.height * 0.5f;
}

// Fills the two switched rows from the arrays, as their null fields in kMainItems give the shared
// code nothing to show. An index outside 0 to 5 shows slot 0; currentSlot itself is not changed.
void showSlot(AdmDialogRef dialog, const HexburrowParams& p) {
    const int32_t slot = p.currentSlot >= 0 && p.currentSlot < kSlotCount ? p.currentSlot : 0;
    setIntPair(dialog, kPointsEdit, kPointsSlider, p.slotPoints[slot]);
    setFloatPair(dialog, kSlotRadiusEdit, kSlotRadiusSlider, p.slotRadius[slot]);
}

// resetRule and showSwitched supply what the table alone can't: the page's middle after a reset,
// and the values of the current slot.
constexpr ValueDialog<P> kMainDialog{.items = kMainItems,
                                     .firstEdit = kGroupsEdit,
                                     .randomise = kRandomiseButton,
                                     .reset = kResetButton,
                                     .resetRule = centreOnPage,
                                     .showSwitched = showSlot};

// Handles a change in the main dialog: takeValues stores the rows that have a field, then the two
// switched rows are stored here by hand, then the preview runs.
void mainChanged(AdmItemRef notified, AdmNotifierRef notifier) {
    HexburrowParams* p = takeValues(notified, notifier, kMainDialog);
    if (!p) return;
    const AdmDialogRef dialog = sAdmItem->getDialog(notified);
    // An index outside the arrays stores nothing, since it would write into neighbouring fields of
    // the record.
    if (p->currentSlot >= 0 && p->currentSlot < kSlotCount) {
        p->slotPoints[p->currentSlot] = getInt(dialog, kPointsEdit);
        p->slotRadius[p->currentSlot] = getFloat(dialog, kSlotRadiusEdit);
    }
    // Comes last because runEffect draws from the record, not from the dialog's items.
    preview(dialog);
}

// The popup needs its own handler. mainChanged would store the Points and + Radius still on show,
// which belong to the slot being left, under the slot just chosen. No preview is run, as the
// polygons are built from all six slots and don't depend on currentSlot.
void slotChosen(AdmItemRef notified, AdmNotifierRef) {
    const AdmDialogRef dialog = sAdmItem->getDialog(notified);
    HexburrowParams* p = dialogRecord<HexburrowParams>(dialog);
    if (!p) return;
    // Must be set before showSlot, which picks the values to show by it.
    p->currentSlot = readPopup(dialog, kSlotPopup);
    // mainChanged is passed along so that edits in the switched rows are stored and previewed like
    // the others.
    setUpSwitchedRows(dialog, kMainDialog, mainChanged);
    showSlot(dialog, *p);
}

// Opens the post-process dialog on top of this one, with postDialogInit as its set-up hook.
void postPressed(AdmItemRef button, AdmNotifierRef notifier) {
    openNested(button, notifier, &P::pluginRef, kPostDialogName, kPostDialogId, postDialogInit);
}

// ---- Post-process dialog ----------------------------------------------------------

constexpr ValueItem<P> kPostItems[] = {
    // item                twin                    field                kind         min    max   precision
    {kBloatPopup,          kNoTwin,                &P::postBloatMode,   Kind::Popup, kBloatTexts},
    {kVirtualRadiusEdit,   kVirtualRadiusSlider,   &P::virtualRadius,   Kind::Float, -1000, 1000, 5},
    {kBloatFactorEdit,     kBloatFactorSlider,     &P::bloatFactor,     Kind::Float, -300,  300,  kDefaultPrecision},
    {kRandomBloatEdit,     kRandomBloatSlider,     &P::randomBloat,     Kind::Float, -30,   30,   5},
    {kTwirlPopup,          kNoTwin,                &P::twirlMode,       Kind::Popup, kTwirlTexts},
    {kTwirlEdit,           kTwirlSlider,           &P::twirlFactor,     Kind::Float, -90,   90,   5},
    {kCentrePopup,         kNoTwin,                &P::polygonCentre,   Kind::Popup, kCentreTexts},
    {kCentreXEdit,         kCentreXSlider,         &P::centreX,         Kind::Float, -2000, 2000, 5},
    {kCentreYEdit,         kCentreYSlider,         &P::centreY,         Kind::Float, -2000, 2000, 5},
    {kAlternatorPopup,     kNoTwin,                &P::alternatorMode,  Kind::Popup, kAlternatorTexts},
    {kAlternateRadiusEdit, kAlternateRadiusSlider, &P::alternateRadius, Kind::Float, -100,  100,  5},
    {kAlternatorEdit,      kAlternatorSlider,      &P::alternator,      Kind::Int,   2,     40,   kDefaultPrecision},
    {kPolygonCountEdit,    kPolygonCountSlider,    &P::polygonCount,    Kind::Int,   1,     40,   kDefaultPrecision},
};

// Has no Reset of its own, but the defaults written by the main dialog's Reset cover these
// settings too. No row is switched, so takeValues alone stores them all.
constexpr ValueDialog<P> kPostDialog{.items = kPostItems, .firstEdit = kVirtualRadiusEdit};

// Remembers its place after every change.
void postChanged(AdmItemRef notified, AdmNotifierRef notifier) {
    // A null result means there is nothing to store or preview, and the saved place stays as it
    // was.
    HexburrowParams* p = takeValues(notified, notifier, kPostDialog);
    if (!p) return;
    const AdmDialogRef dialog = sAdmItem->getDialog(notified);
    preview(dialog);
    // The place is taken only here, after a value change; moving the dialog is remembered at the
    // next such change.
    sAdmDialog->getBoundsRect(dialog, &p->postDialogBounds);
    // Tells postDialogInit that the bounds hold a real place. A new record starts with 0, so the
    // first opening leaves the dialog where it is.
    p->postDialogBoundsSaved = 1;
}

}  // namespace

// Sets up the main dialog in a fixed order: the shared rows first, then the popup's own handler,
// then the Post button.
ErrorCode mainDialogInit(AdmDialogRef dialog) {
    // A failed set-up ends the hook early but is not reported as an error.
    if (!setUpDialog<kMainDialog>(dialog, mainChanged)) return kNoErr;
    // The slot popup sets up the switched rows and fills them.
    sAdmItem->setNotifyProc(item(dialog, kSlotPopup), slotChosen);
    // Acts as if the user had picked the slot, so slotChosen runs once at opening. It has to
    // follow the line that installs slotChosen, or the switched rows would stay without set-up and
    // values.
    sAdmItem->sendNotify(item(dialog, kSlotPopup), kUserChangedNotifier);
    sAdmItem->setNotifyProc(item(dialog, kPostButton), postPressed);
    endOfInit(dialog, kGroupsEdit);
    return kNoErr;
}

// Runs each time the post-process dialog opens; its values come from the record, so earlier
// choices show again.
ErrorCode postDialogInit(AdmDialogRef dialog) {
    HexburrowParams* p = dialogRecord<HexburrowParams>(dialog);
    if (!p) return kNoErr;
    // Bounds are used only once postChanged has saved them.
    if (p->postDialogBoundsSaved == 1) sAdmDialog->setBoundsRect(dialog, &p->postDialogBounds);
    setUpNested(dialog, kPostDialog, *p, postChanged);
    return kNoErr;
}

}  // namespace amb::hexburrow
