/*
 * Moves values between a filter's parameter record and the controls of its dialog, and runs the
 * preview from what was read. The record travels as the dialog's user data, so a proc can find it
 * again from the dialog or item it is handed. Set-up gives the controls bounds, entries and
 * notifiers and must precede writing values; after that a change is copied to the twin, read back
 * into the record and previewed. The place-keeping procs use the same record and leave it alone
 * when it has no fields for a place.
 */
#include "shell/amb_dialog.h"

namespace amb {

MdHandle dialogRecordHandle(AdmDialogRef dialog) { return static_cast<MdHandle>(sAdmDialog->getUserData(dialog)); }

AdmItemRef item(AdmDialogRef dialog, int32_t id) { return sAdmDialog->getItem(dialog, id); }

namespace {

// A pair in the order the toolkit expects: the edit field's units, bounds,
// precision and notifier, then the slider's bounds, notifier and step. A pair
// with min = max is left without bounds.
void setUpPair(AdmDialogRef dialog, int32_t editId, int32_t sliderId, bool isFloat, float min, float max,
               int32_t precision, SliderStep step, AdmItemNotifyProc notify) {
    // One rule for both halves, so edit field and slider cover the same range. Integer pairs drop
    // any fraction of the float bounds: a max of 99.5 becomes 99.
    const auto bound = [&](AdmItemRef it) {
        if (min == max) return;
        if (isFloat) {
            sAdmItem->setMinFloatValue(it, min);
            sAdmItem->setMaxFloatValue(it, max);
        } else {
            sAdmItem->setMinIntValue(it, static_cast<int32_t>(min));
            sAdmItem->setMaxIntValue(it, static_cast<int32_t>(max));
        }
    };
    const AdmItemRef edit = item(dialog, editId);
    sAdmItem->setUnits(edit, 0);
    bound(edit);
    if (precision != kDefaultPrecision) sAdmItem->setPrecision(edit, precision);
    sAdmItem->setNotifyProc(edit, notify);
    const AdmItemRef slider = item(dialog, sliderId);
    bound(slider);
    sAdmItem->setNotifyProc(slider, notify);
    if (step == SliderStep::Small)
        sAdmItem->setSmallIncrement(slider, 1.0f);
    else
        sAdmItem->setLargeIncrement(slider, 1.0f);
}

}  // namespace

void setIntPair(AdmDialogRef dialog, int32_t editId, int32_t sliderId, int32_t value) {
    sAdmItem->setIntValue(item(dialog, editId), value);
    sAdmItem->setIntValue(item(dialog, sliderId), value);
}

void setFloatPair(AdmDialogRef dialog, int32_t editId, int32_t sliderId, float value) {
    sAdmItem->setFloatValue(item(dialog, editId), value);
    sAdmItem->setFloatValue(item(dialog, sliderId), value);
}

int32_t getInt(AdmDialogRef dialog, int32_t id) { return sAdmItem->getIntValue(item(dialog, id)); }
float getFloat(AdmDialogRef dialog, int32_t id) { return sAdmItem->getFloatValue(item(dialog, id)); }
void setCheck(AdmDialogRef dialog, int32_t id, Boolean32 value) { sAdmItem->setBooleanValue(item(dialog, id), value); }
Boolean32 getCheck(AdmDialogRef dialog, int32_t id) { return sAdmItem->getBooleanValue(item(dialog, id)); }

// Place and id are the same number for each entry. selectPopup relies on it when it takes a stored
// value as a place, and readPopup when it returns the id as the value to store.
void fillPopup(AdmDialogRef dialog, int32_t id, const char* const* texts, int32_t count) {
    const AdmListRef list = sAdmItem->getList(item(dialog, id));
    for (int32_t i = 0; i < count; ++i) {
        const AdmEntryRef entry = sAdmList->insertEntry(list, i);
        sAdmEntry->setText(entry, texts[i]);
        sAdmEntry->setID(entry, i);
    }
}

void selectPopup(AdmDialogRef dialog, int32_t id, int32_t value) {
    const AdmListRef list = sAdmItem->getList(item(dialog, id));
    sAdmEntry->select(sAdmList->indexEntry(list, value), 1);
}

int32_t readPopup(AdmDialogRef dialog, int32_t id) {
    const AdmListRef list = sAdmItem->getList(item(dialog, id));
    return sAdmEntry->getID(sAdmList->getActiveEntry(list));
}

void setUpControl(AdmDialogRef dialog, const ValueControl& c, SliderStep step, AdmItemNotifyProc notify) {
    switch (c.kind) {
        case ValueKind::Int:
        case ValueKind::Float:
            setUpPair(dialog, c.item, c.twin, c.kind == ValueKind::Float, c.min, c.max, c.precision, step, notify);
            return;
        case ValueKind::Popup:
            // max is the highest id, not the number of entries: three texts give max 2, and the
            // added 1 makes the loop insert all three.
            fillPopup(dialog, c.item, c.texts, static_cast<int32_t>(c.max) + 1);
            sAdmItem->setNotifyProc(item(dialog, c.item), notify);
            return;
        case ValueKind::Check: sAdmItem->setNotifyProc(item(dialog, c.item), notify); return;
    }
}

void writeControl(AdmDialogRef dialog, const ValueControl& c, int32_t value) {
    switch (c.kind) {
        case ValueKind::Int: setIntPair(dialog, c.item, c.twin, value); return;
        case ValueKind::Check: setCheck(dialog, c.item, value); return;
        case ValueKind::Popup: selectPopup(dialog, c.item, value); return;
        case ValueKind::Float: setFloatPair(dialog, c.item, c.twin, static_cast<float>(value)); return;
    }
}

void writeControl(AdmDialogRef dialog, const ValueControl& c, float value) { setFloatPair(dialog, c.item, c.twin, value); }

// A pair is read from its edit field alone, so a moved slider must be copied to its twin before
// this runs; otherwise the old number goes into the record.
int32_t readIntControl(AdmDialogRef dialog, const ValueControl& c) {
    switch (c.kind) {
        case ValueKind::Check: return getCheck(dialog, c.item);
        case ValueKind::Popup: return readPopup(dialog, c.item);
        default: return getInt(dialog, c.item);
    }
}

float readFloatControl(AdmDialogRef dialog, const ValueControl& c) { return getFloat(dialog, c.item); }

// Works in both directions. With the slider dragged to 40, notified matches c.twin, the edit field
// receives 40 and the read that follows stores 40. The result true lets copyToTwin stop at this
// row.
bool copyControlToTwin(AdmDialogRef dialog, AdmItemRef notified, const ValueControl& c) {
    AdmItemRef to = 0;
    if (item(dialog, c.item) == notified)
        to = item(dialog, c.twin);
    else if (item(dialog, c.twin) == notified)
        to = item(dialog, c.item);
    else
        return false;
    if (c.kind == ValueKind::Float)
        sAdmItem->setFloatValue(to, sAdmItem->getFloatValue(notified));
    else
        sAdmItem->setIntValue(to, sAdmItem->getIntValue(notified));
    return true;
}

void showPair(AdmDialogRef dialog, int32_t editId, int32_t sliderId, bool shown, float min, float max, float value) {
    const AdmItemRef halves[] = {item(dialog, editId), item(dialog, sliderId)};
    if (shown) {
        // Bounds go in before the value, so the value is set against its new range and not the one
        // left by the row shown before.
        for (AdmItemRef half : halves) {
            sAdmItem->setMinFloatValue(half, min);
            sAdmItem->setMaxFloatValue(half, max);
            sAdmItem->setFloatValue(half, value);
        }
    }
    for (AdmItemRef half : halves) sAdmItem->show(half, shown);
}

void previewStep(AdmDialogRef dialog) {
    const MdHandle handle = dialogRecordHandle(dialog);
    if (!handle || !*handle) return;
    void* record = *handle;
    if (cycleField(record, kFilter.fields.preview) != 0) {
        // takeValues has set goMode to 0 by now, so this 1 does not trigger the short cut in
        // beginEffect; it counts only for the go step after OK.
        cycleField(record, kFilter.fields.previewApplied) = 1;
        // A preview's failure is not reported, and a failed run is no result
        // to keep: the go step runs the effect again and reports what it finds.
        if (kFilter.effect(handle) != kNoErr) cycleField(record, kFilter.fields.previewApplied) = 0;
    } else {
        // Without a preview the go step must not find a 1 left by an earlier one, or it would keep
        // a drawing made from older values.
        cycleField(record, kFilter.fields.previewApplied) = 0;
    }
}

void storePlace(AdmDialogRef dialog, int32_t* bounds, int32_t* saved) {
    IntRect rect{};
    sAdmDialog->getBoundsRect(dialog, &rect);
    bounds[0] = rect.left;
    bounds[1] = rect.top;
    bounds[2] = rect.right;
    bounds[3] = rect.bottom;
    *saved = 1;
}

void restorePlace(AdmDialogRef dialog, const int32_t* bounds, int32_t saved) {
    if (saved != 1) return;
    const IntRect rect{bounds[0], bounds[1], bounds[2], bounds[3]};
    sAdmDialog->setBoundsRect(dialog, &rect);
}

void okNotifyWithBounds(AdmItemRef okItem, AdmNotifierRef notifier) {
    sAdmItem->defaultNotify(okItem, notifier);
    const AdmDialogRef dialog = sAdmItem->getDialog(okItem);
    const MdHandle handle = dialogRecordHandle(dialog);
    // A negative index marks a field the record lacks, and both are needed: the first of four
    // int32 in a row for the bounds, and the flag.
    if (!handle || !*handle || kFilter.fields.dialogBounds < 0 || kFilter.fields.dialogBoundsSaved < 0) return;
    void* record = *handle;
    storePlace(dialog, &cycleField(record, kFilter.fields.dialogBounds),
               &cycleField(record, kFilter.fields.dialogBoundsSaved));
}

void restoreBounds(AdmDialogRef dialog) {
    const MdHandle handle = dialogRecordHandle(dialog);
    if (!handle || !*handle || kFilter.fields.dialogBounds < 0 || kFilter.fields.dialogBoundsSaved < 0) return;
    void* record = *handle;
    restorePlace(dialog, &cycleField(record, kFilter.fields.dialogBounds),
                 cycleField(record, kFilter.fields.dialogBoundsSaved));
}

void focus(AdmDialogRef dialog, int32_t editId) {
    const AdmItemRef edit = item(dialog, editId);
    sAdmItem->activate(edit, 1);
    sAdmItem->selectAll(edit);
}

// The notification runs the notifier attached to the field, which reads the controls back into the
// record and previews when Preview is on. Call this last: sent before the controls are filled, it
// would overwrite the record with whatever they hold.
void endOfInit(AdmDialogRef dialog, int32_t firstEditId) {
    focus(dialog, firstEditId);
    sAdmItem->sendNotify(item(dialog, firstEditId), kUserChangedNotifier);
}

}  // namespace amb
