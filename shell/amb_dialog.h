// Dialog-control patterns shared by every parameters dialog: value pairs (edit
// field and slider), check boxes, popups, the values-changed notifier, OK with
// the remembered place, Reset and the end-of-init focus and first preview.
#pragma once

#include <cstdint>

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

void setupIntPair(AdmDialogRef dialog, int32_t editId, int32_t sliderId, int32_t min, int32_t max,
                  AdmItemNotifyProc notify);
void setupFloatPair(AdmDialogRef dialog, int32_t editId, int32_t sliderId, float min, float max,
                    AdmItemNotifyProc notify);
void setIntPair(AdmDialogRef dialog, int32_t editId, int32_t sliderId, int32_t value);
void setFloatPair(AdmDialogRef dialog, int32_t editId, int32_t sliderId, float value);
int32_t getInt(AdmDialogRef dialog, int32_t id);
float getFloat(AdmDialogRef dialog, int32_t id);
void setCheck(AdmDialogRef dialog, int32_t id, Boolean32 value);
Boolean32 getCheck(AdmDialogRef dialog, int32_t id);

// Fills a popup with texts whose ids are their places, then shows `value`.
void fillPopup(AdmDialogRef dialog, int32_t id, const char* const* texts, int32_t count);
void selectPopup(AdmDialogRef dialog, int32_t id, int32_t value);
int32_t readPopup(AdmDialogRef dialog, int32_t id);

// One value item and its twin, tried in table order by copyToTwin: the first
// entry whose `item` is the notified item copies its value to `twin`.
struct Twin {
    int32_t item;
    int32_t twin;
    bool isFloat;
};
void copyToTwin(AdmItemRef notified, const Twin* twins, int32_t count);

// The preview step of the values-changed notifier, after the record was read.
// Runs the effect as a preview when Preview is on; a run that fails leaves
// previewApplied 0, so the go step runs the effect again and reports the failure.
void previewStep(AdmDialogRef dialog);

// Notify procs.
void defaultOnlyNotify(AdmItemRef item, AdmNotifierRef notifier);
void okNotifyWithBounds(AdmItemRef item, AdmNotifierRef notifier);  // item 1 of dialogs that remember their place
void restoreBounds(AdmDialogRef dialog);                            // first step of such an init

// Focus and select-all on the first edit field, then one user-changed notification.
void endOfInit(AdmDialogRef dialog, int32_t firstEditId);

}  // namespace amb
