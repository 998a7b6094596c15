// Dialog-control patterns shared by every parameters dialog. A dialog declares
// its value items once, in a table of ValueItem rows (edit field and slider
// pairs, check boxes, popups, each with its record field); the patterns here
// set the items up from that table and copy record to controls, controls to
// record and twin to twin. Beside the table: the values-changed notifier, OK
// with the remembered place, Reset, and the end-of-init focus and first preview.
// What a dialog does beyond its table (popups that switch rows, channel
// switches, Reset's own rules) stays in the module's dialog file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

#include "shell/amb_shell.h"

namespace amb {

// Item ids every parameters dialog shares.
inline constexpr int32_t kOkItem = 1;
inline constexpr int32_t kCancelItem = 2;
inline constexpr int32_t kPreviewItem = 3;

// The record handle a dialog carries as user data.
MdHandle dialogRecordHandle(AdmDialogRef dialog);
template <class Record>
Record* dialogRecord(AdmDialogRef dialog) {
    return recordFrom<Record>(dialogRecordHandle(dialog));
}
AdmItemRef item(AdmDialogRef dialog, int32_t id);

void setIntPair(AdmDialogRef dialog, int32_t editId, int32_t sliderId, int32_t value);
void setFloatPair(AdmDialogRef dialog, int32_t editId, int32_t sliderId, float value);
int32_t getInt(AdmDialogRef dialog, int32_t id);
float getFloat(AdmDialogRef dialog, int32_t id);
void setCheck(AdmDialogRef dialog, int32_t id, Boolean32 value);
Boolean32 getCheck(AdmDialogRef dialog, int32_t id);

// Fills a popup with texts whose ids are their places.
void fillPopup(AdmDialogRef dialog, int32_t id, const char* const* texts, int32_t count);
void selectPopup(AdmDialogRef dialog, int32_t id, int32_t value);
int32_t readPopup(AdmDialogRef dialog, int32_t id);

// ---- Value items --------------------------------------------------------------------

enum class ValueKind : int32_t {
    Int,    // integer edit field and its slider twin
    Float,  // real edit field and its slider twin
    Check,  // check box
    Popup,  // popup list: entries texts[0 .. max], the record holds the chosen id
};

inline constexpr int32_t kNoTwin = 0;
// An edit field that keeps the toolkit's own precision.
inline constexpr int32_t kDefaultPrecision = -1;

// How a dialog's sliders step: most by a large increment of 1, a few by a
// small one.
enum class SliderStep : int32_t { Large, Small };

// A value item without its record field: what the shell's patterns pass to
// the toolkit.
struct ValueControl {
    int32_t item;   // the edit field, check box or popup
    int32_t twin;   // the slider of a pair, kNoTwin otherwise
    ValueKind kind;
    float min;      // a pair's bounds; a popup's ids run from 0 to max
    float max;
    int32_t precision;         // decimal places of a pair's edit field
    const char* const* texts;  // a popup's entries
};

// The 32-bit record field a value item shows. A row without one is a switched
// row: a popup chooses which field it shows (a colour channel, a slot), and the
// module places and stores its value; the shell sets it up when asked
// (setUpSwitchedRows) and keeps its twins equal. A switched row with no range
// (min = max) gets no bounds: the module sets them as it shows the row.
template <class Record>
struct RecordField {
    constexpr RecordField(std::nullptr_t) {}
    constexpr RecordField(int32_t Record::*field) : integer(field) {}
    constexpr RecordField(float Record::*field) : real(field) {}
    int32_t Record::*integer = nullptr;
    float Record::*real = nullptr;
};

// A popup's entries, ids 0 to N - 1.
struct PopupEntries {
    template <std::size_t N>
    consteval PopupEntries(const char* const (&list)[N]) : texts(list), count(static_cast<int32_t>(N)) {}
    const char* const* texts;
    int32_t count;
};

// One row of a dialog's table. A row whose kind does not fit its field (a
// Float row on an integer field, a pair without a twin, a popup without
// entries) does not compile.
template <class Record>
struct ValueItem {
    consteval ValueItem(int32_t item_, int32_t twin_, RecordField<Record> field_, ValueKind kind_, float min_ = 0,
                        float max_ = 0, int32_t precision_ = kDefaultPrecision)
        : item(item_), twin(twin_), field(field_), kind(kind_), min(min_), max(max_), precision(precision_),
          texts(nullptr) {
        check();
        if (kind == ValueKind::Popup && stored()) throw "a popup has its entries";
    }
    // The entries are known to be there: comparing their address with null is
    // no constant expression under the address sanitizer.
    consteval ValueItem(int32_t item_, int32_t twin_, RecordField<Record> field_, ValueKind kind_, PopupEntries entries)
        : item(item_), twin(twin_), field(field_), kind(kind_), min(0), max(static_cast<float>(entries.count - 1)),
          precision(kDefaultPrecision), texts(entries.texts) {
        check();
        if (kind != ValueKind::Popup) throw "entries are a popup's";
    }
    int32_t item;
    int32_t twin;
    RecordField<Record> field;
    ValueKind kind;
    float min;
    float max;
    int32_t precision;
    const char* const* texts;

    constexpr ValueControl control() const { return {item, twin, kind, min, max, precision, texts}; }
    constexpr bool stored() const { return field.integer || field.real; }

private:
    consteval void check() const {
        const bool pair = kind == ValueKind::Int || kind == ValueKind::Float;
        if (pair != (twin != kNoTwin)) throw "a pair has a twin, nothing else has";
        if (field.real && kind != ValueKind::Float) throw "a float field is shown by a Float pair";
        if (field.integer && kind == ValueKind::Float) throw "an integer field is not shown by a Float pair";
    }
};

// Reset's rule of a dialog beyond the record's defaults (the page centre, say).
template <class Record>
using ResetRule = void (*)(Record& record);
template <class Record>
void defaultsOnly(Record&) {}
// Reset's showing of a dialog's switched rows, after the table's items.
template <class Record>
using ShowSwitched = void (*)(AdmDialogRef dialog, const Record& record);
template <class Record>
void noSwitchedRows(AdmDialogRef, const Record&) {}

// A dialog's value items and the few facts the shared patterns need beside them.
template <class Record>
struct ValueDialog {
    using RecordType = Record;
    std::span<const ValueItem<Record>> items;
    int32_t firstEdit = 0;  // takes the focus and the first notification after init and Reset
    int32_t randomise = 0;  // a button that only runs the values-changed notifier; 0: none
    int32_t reset = 0;      // the Reset button; 0: none
    ResetRule<Record> resetRule = defaultsOnly<Record>;
    ShowSwitched<Record> showSwitched = noSwitchedRows<Record>;
    SliderStep step = SliderStep::Large;
    bool okHostDefault = false;  // OK keeps the host's default handling, without a proc of the dialog's
};

// One value item. setUpControl: units, bounds (where the row has a range),
// precision and the slider's step of a pair, the entries of a popup, and the
// notifier on the item and its twin.
void setUpControl(AdmDialogRef dialog, const ValueControl& control, SliderStep step, AdmItemNotifyProc notify);
void writeControl(AdmDialogRef dialog, const ValueControl& control, int32_t value);  // Int, Check, Popup
void writeControl(AdmDialogRef dialog, const ValueControl& control, float value);    // Float
int32_t readIntControl(AdmDialogRef dialog, const ValueControl& control);            // Int, Check, Popup
float readFloatControl(AdmDialogRef dialog, const ValueControl& control);            // Float
// Copies the notified item's value to its twin; false when it is neither half.
bool copyControlToTwin(AdmDialogRef dialog, AdmItemRef notified, const ValueControl& control);

// Sets up every stored value item of the table, in table order.
template <class Record>
void setUpValues(AdmDialogRef dialog, const ValueDialog<Record>& d, AdmItemNotifyProc notify) {
    for (const ValueItem<Record>& v : d.items)
        if (v.stored()) setUpControl(dialog, v.control(), d.step, notify);
}

// Sets up the switched rows, in table order.
template <class Record>
void setUpSwitchedRows(AdmDialogRef dialog, const ValueDialog<Record>& d, AdmItemNotifyProc notify) {
    for (const ValueItem<Record>& v : d.items)
        if (!v.stored()) setUpControl(dialog, v.control(), d.step, notify);
}

// Record to controls: both halves of every pair, check boxes, popups' choices.
template <class Record>
void writeValues(AdmDialogRef dialog, const ValueDialog<Record>& d, const Record& record) {
    for (const ValueItem<Record>& v : d.items) {
        if (v.field.real) writeControl(dialog, v.control(), record.*v.field.real);
        if (v.field.integer) writeControl(dialog, v.control(), record.*v.field.integer);
    }
}

// Controls to record: each pair from its edit field.
template <class Record>
void readValues(AdmDialogRef dialog, const ValueDialog<Record>& d, Record& record) {
    for (const ValueItem<Record>& v : d.items) {
        if (v.field.real) record.*v.field.real = readFloatControl(dialog, v.control());
        if (v.field.integer) record.*v.field.integer = readIntControl(dialog, v.control());
    }
}

// Twin to twin: the first pair in table order that holds the notified item.
template <class Record>
void copyToTwin(AdmItemRef notified, const ValueDialog<Record>& d) {
    const AdmDialogRef dialog = sAdmItem->getDialog(notified);
    for (const ValueItem<Record>& v : d.items)
        if (v.twin != kNoTwin && copyControlToTwin(dialog, notified, v.control())) return;
}

// The preview step of the values-changed notifier, after the record was read.
// Runs the effect as a preview when Preview is on; a run that fails leaves
// previewApplied 0, so the go step runs the effect again and reports the failure.
void previewStep(AdmDialogRef dialog);

// The values-changed notifier up to its preview step: default handling,
// goMode 0, the twin, every stored value into the record. Returns the record,
// null when the dialog carries none; the caller reads its own rows, then
// previews.
template <class Record>
Record* takeValues(AdmItemRef changed, AdmNotifierRef notifier, const ValueDialog<Record>& d) {
    sAdmItem->defaultNotify(changed, notifier);
    const AdmDialogRef dialog = sAdmItem->getDialog(changed);
    Record* p = dialogRecord<Record>(dialog);
    if (!p) return nullptr;
    cycleField(p, kFilter.fields.goMode) = 0;
    copyToTwin(changed, d);
    readValues(dialog, d, *p);
    return p;
}

// A dialog's remembered place: four int32 (left, top, right, bottom) and the
// flag set once they hold a place. restorePlace moves the dialog there when
// the flag is set.
void storePlace(AdmDialogRef dialog, int32_t* bounds, int32_t* saved);
void restorePlace(AdmDialogRef dialog, const int32_t* bounds, int32_t saved);

// Shows a switched pair with its bounds and value, or hides both halves, which
// keep what they hold.
void showPair(AdmDialogRef dialog, int32_t editId, int32_t sliderId, bool shown, float min, float max, float value);

// Notify procs.
void okNotifyWithBounds(AdmItemRef item, AdmNotifierRef notifier);  // item 1; stores the place where the record keeps one
void restoreBounds(AdmDialogRef dialog);                            // first step of an init; no-op without a place

// Focus and select-all on an edit field.
void focus(AdmDialogRef dialog, int32_t editId);
// Focus and select-all on the first edit field, then one user-changed notification.
void endOfInit(AdmDialogRef dialog, int32_t firstEditId);

template <const auto& Dialog>
using RecordOf = typename std::remove_cvref_t<decltype(Dialog)>::RecordType;

// The values-changed notifier of a dialog that has no rows of its own.
template <const auto& Dialog>
void valuesChanged(AdmItemRef changed, AdmNotifierRef notifier) {
    if (takeValues(changed, notifier, Dialog)) previewStep(sAdmItem->getDialog(changed));
}

// Reset: the record's defaults and the dialog's own rule, every value item and
// the switched rows from the record, then the end-of-init steps.
template <const auto& Dialog>
void resetPressed(AdmItemRef button, AdmNotifierRef notifier) {
    sAdmItem->defaultNotify(button, notifier);
    const AdmDialogRef dialog = sAdmItem->getDialog(button);
    auto* p = dialogRecord<RecordOf<Dialog>>(dialog);
    if (!p) return;
    kFilter.resetRecord(p);
    Dialog.resetRule(*p);
    writeValues(dialog, Dialog, *p);
    Dialog.showSwitched(dialog, *p);
    endOfInit(dialog, Dialog.firstEdit);
}

// Init up to its last step: the remembered place, every stored value item set
// up with the values-changed notifier (the shell's, or the dialog's own when it
// has rows of its own) and filled from the record, OK, Randomise and Reset.
// Returns the record, null when the dialog carries none; the caller attaches
// its own procs and ends with endOfInit.
template <const auto& Dialog>
auto* setUpDialog(AdmDialogRef dialog, AdmItemNotifyProc notify = valuesChanged<Dialog>) {
    auto* p = dialogRecord<RecordOf<Dialog>>(dialog);
    if (!p) return p;
    restoreBounds(dialog);
    setUpValues(dialog, Dialog, notify);
    writeValues(dialog, Dialog, *p);
    if (!Dialog.okHostDefault) sAdmItem->setNotifyProc(item(dialog, kOkItem), okNotifyWithBounds);
    if (Dialog.randomise) sAdmItem->setNotifyProc(item(dialog, Dialog.randomise), notify);
    if (Dialog.reset) sAdmItem->setNotifyProc(item(dialog, Dialog.reset), resetPressed<Dialog>);
    return p;
}

// The whole init of a dialog that has no procs of its own.
template <const auto& Dialog>
ErrorCode initValueDialog(AdmDialogRef dialog) {
    if (setUpDialog<Dialog>(dialog)) endOfInit(dialog, Dialog.firstEdit);
    return kNoErr;
}

// ---- Dialogs opened on top of the parameters dialog ------------------------------

// Opens one from a button of the dialog below, with the same record handle as
// user data. Its result is ignored: it writes into the record as the user
// works in it.
template <class Record, class Ref>
void openNested(AdmItemRef button, AdmNotifierRef notifier, Ref Record::*pluginRef, const char* name, int32_t id,
                AdmDialogInitProc init) {
    sAdmItem->defaultNotify(button, notifier);
    const MdHandle handle = dialogRecordHandle(sAdmItem->getDialog(button));
    const Record* p = recordFrom<Record>(handle);
    if (!p) return;
    sAdmDialog->modal(static_cast<PluginRef>(p->*pluginRef), name, id, 0, init, handle);
}

// Its init after its place: every value item set up and filled from the
// record, the focus on its first edit field. No notification: opening it runs
// no preview.
template <class Record>
void setUpNested(AdmDialogRef dialog, const ValueDialog<Record>& d, const Record& record, AdmItemNotifyProc notify) {
    setUpValues(dialog, d, notify);
    writeValues(dialog, d, record);
    focus(dialog, d.firstEdit);
}

}  // namespace amb
