#include "shell/amb_dialog.h"

namespace amb {

MdHandle dialogRecordHandle(AdmDialogRef dialog) { return static_cast<MdHandle>(sAdmDialog->getUserData(dialog)); }

AdmItemRef item(AdmDialogRef dialog, int32_t id) { return sAdmDialog->getItem(dialog, id); }

void setupIntPair(AdmDialogRef dialog, int32_t editId, int32_t sliderId, int32_t min, int32_t max,
                  AdmItemNotifyProc notify) {
    const AdmItemRef edit = item(dialog, editId);
    sAdmItem->setUnits(edit, 0);
    sAdmItem->setMinIntValue(edit, min);
    sAdmItem->setMaxIntValue(edit, max);
    sAdmItem->setNotifyProc(edit, notify);
    const AdmItemRef slider = item(dialog, sliderId);
    sAdmItem->setMinIntValue(slider, min);
    sAdmItem->setMaxIntValue(slider, max);
    sAdmItem->setNotifyProc(slider, notify);
    sAdmItem->setLargeIncrement(slider, 1.0f);
}

void setupFloatPair(AdmDialogRef dialog, int32_t editId, int32_t sliderId, float min, float max,
                    AdmItemNotifyProc notify) {
    const AdmItemRef edit = item(dialog, editId);
    sAdmItem->setUnits(edit, 0);
    sAdmItem->setMinFloatValue(edit, min);
    sAdmItem->setMaxFloatValue(edit, max);
    sAdmItem->setPrecision(edit, 5);
    sAdmItem->setNotifyProc(edit, notify);
    const AdmItemRef slider = item(dialog, sliderId);
    sAdmItem->setMinFloatValue(slider, min);
    sAdmItem->setMaxFloatValue(slider, max);
    sAdmItem->setNotifyProc(slider, notify);
    sAdmItem->setLargeIncrement(slider, 1.0f);
}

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

void copyToTwin(AdmItemRef notified, const Twin* twins, int32_t count) {
    const AdmDialogRef dialog = sAdmItem->getDialog(notified);
    for (int32_t i = 0; i < count; ++i) {
        if (item(dialog, twins[i].item) != notified) continue;
        const AdmItemRef twin = item(dialog, twins[i].twin);
        if (twins[i].isFloat)
            sAdmItem->setFloatValue(twin, sAdmItem->getFloatValue(notified));
        else
            sAdmItem->setIntValue(twin, sAdmItem->getIntValue(notified));
        return;
    }
}

void previewStep(AdmDialogRef dialog) {
    const MdHandle handle = dialogRecordHandle(dialog);
    if (!handle || !*handle) return;
    void* record = *handle;
    if (cycleField(record, kFilter.fields.preview) != 0) {
        cycleField(record, kFilter.fields.previewApplied) = 1;
        // A preview's failure is not reported, and a failed run is no result
        // to keep: the go step runs the effect again and reports what it finds.
        if (kFilter.effect(handle) != kNoErr) cycleField(record, kFilter.fields.previewApplied) = 0;
    } else {
        cycleField(record, kFilter.fields.previewApplied) = 0;
    }
}

void defaultOnlyNotify(AdmItemRef item, AdmNotifierRef notifier) { sAdmItem->defaultNotify(item, notifier); }

void okNotifyWithBounds(AdmItemRef okItem, AdmNotifierRef notifier) {
    sAdmItem->defaultNotify(okItem, notifier);
    const AdmDialogRef dialog = sAdmItem->getDialog(okItem);
    const MdHandle handle = dialogRecordHandle(dialog);
    if (!handle || !*handle || kFilter.fields.dialogBounds < 0 || kFilter.fields.dialogBoundsSaved < 0) return;
    IntRect rect{};
    sAdmDialog->getBoundsRect(dialog, &rect);
    void* record = *handle;
    cycleField(record, kFilter.fields.dialogBounds) = rect.left;
    cycleField(record, kFilter.fields.dialogBounds + 4) = rect.top;
    cycleField(record, kFilter.fields.dialogBounds + 8) = rect.right;
    cycleField(record, kFilter.fields.dialogBounds + 12) = rect.bottom;
    cycleField(record, kFilter.fields.dialogBoundsSaved) = 1;
}

void restoreBounds(AdmDialogRef dialog) {
    const MdHandle handle = dialogRecordHandle(dialog);
    if (!handle || !*handle || kFilter.fields.dialogBounds < 0 || kFilter.fields.dialogBoundsSaved < 0) return;
    void* record = *handle;
    if (cycleField(record, kFilter.fields.dialogBoundsSaved) != 1) return;
    const IntRect rect{cycleField(record, kFilter.fields.dialogBounds),
                       cycleField(record, kFilter.fields.dialogBounds + 4),
                       cycleField(record, kFilter.fields.dialogBounds + 8),
                       cycleField(record, kFilter.fields.dialogBounds + 12)};
    sAdmDialog->setBoundsRect(dialog, &rect);
}

void endOfInit(AdmDialogRef dialog, int32_t firstEditId) {
    const AdmItemRef first = item(dialog, firstEditId);
    sAdmItem->activate(first, 1);
    sAdmItem->selectAll(first);
    sAdmItem->sendNotify(first, kUserChangedNotifier);
}

}  // namespace amb
