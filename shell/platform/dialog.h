// The dialog toolkit (ADM): string lists and alerts (AdmBasic), modal dialogs
// built from the module's dialog templates (AdmDialog), their items (AdmItem),
// icons (AdmIcon), popup lists and their entries (AdmList, AdmEntry) and
// notifiers (AdmNotifier). Shared types are in types.h; the other suites in
// the headers beside this one.
//
// No ADM operation returns an error code but AdmBasic.getIndexString. Dialog,
// item, list and entry handles are valid until the modal call that made their
// dialog returns, a notifier while the notify proc it was given to runs; a
// stale or foreign one is ignored: setters do nothing, getters give 0, null
// or an empty text. Texts copied out are cut to maxLength - 1 characters and
// end in a NUL (maxLength below 1 or a null buffer: nothing written). Setting
// a value or a text never runs a notify proc; the user's actions and
// sendNotify do.
#pragma once

#include "shell/platform/types.h"

namespace amb {

inline constexpr const char* kUserChangedNotifier = "ADM User Changed Notifier";

// Run by AdmDialog.modal once, before the dialog shows; non-zero: it is not shown.
using AdmDialogInitProc = ErrorCode (*)(AdmDialogRef dialog);
// Run on every user change of its item, and by AdmItem.sendNotify.
using AdmItemNotifyProc = void (*)(AdmItemRef item, AdmNotifierRef notifier);

struct AdmBasicSuite {
    AMB_SUITE("ADM Basic Suite", 2)
    // Entry `index` of string list `listId` (the string listId + index of the
    // module's string table) as a NUL-terminated string, empty past the end
    // of the list and for a list the module does not have. An unknown plug-in
    // reference, a null buffer or maxLength below 1: kBadParameterErr.
    ErrorCode (*getIndexString)(PluginRef plugin, int32_t listId, int32_t index, char* buffer,
                                int32_t maxLength);
    // Shows text to the user (null: an empty text) and returns.
    void (*messageAlert)(const char* text);
};

struct AdmDialogSuite {
    AMB_SUITE("ADM Dialog Suite", 3)
    // Builds dialog dialogId from the module's templates, centred on the
    // screen, runs init on it, then the user's actions until an item closes
    // it, and returns that item's id (1 for OK; 2, as Cancel, when the user
    // leaves it open). -1 when the module has no such dialog (init is not run)
    // or init returns non-zero with the dialog still open. style is unused. A
    // dialog opened from a notify proc runs nested in it.
    int32_t (*modal)(PluginRef plugin, const char* name, int32_t dialogId, int32_t style,
                     AdmDialogInitProc init, void* userData);
    // The userData given to modal.
    void* (*getUserData)(AdmDialogRef dialog);
    // The item of that control id (the first, if the template has two); 0 if none.
    AdmItemRef (*getItem)(AdmDialogRef dialog, int32_t itemId);
    // The dialog's rectangle on the screen, in pixels.
    void (*getBoundsRect)(AdmDialogRef dialog, IntRect* rect);
    // Sets it as given, unchecked.
    void (*setBoundsRect)(AdmDialogRef dialog, const IntRect* rect);
};

struct AdmItemSuite {
    AMB_SUITE("ADM Item Suite", 4)
    // proc runs on every user change of the item; null: the default handling.
    void (*setNotifyProc)(AdmItemRef item, AdmItemNotifyProc proc);
    // The default handling: a button of id 1 or 2 closes the dialog with its
    // id; any other item, nothing. Only with the notifier of a running proc.
    void (*defaultNotify)(AdmItemRef item, AdmNotifierRef notifier);
    // Runs the item's notify proc (or its default handling) now, with a
    // notifier of that type (null: kUserChangedNotifier).
    void (*sendNotify)(AdmItemRef item, const char* notifierType);
    AdmDialogRef (*getDialog)(AdmItemRef item);
    // The item's control id.
    int32_t (*getID)(AdmItemRef item);
    // The entry list of a popup or list box; 0 for any other item.
    AdmListRef (*getList)(AdmItemRef item);
    // Shows or hides the item; a hidden item takes no user action.
    void (*show)(AdmItemRef item, Boolean32 show);
    Boolean32 (*isVisible)(AdmItemRef item);
    // Non-zero: the item takes the keyboard focus from every other; 0: it
    // loses the focus.
    void (*activate)(AdmItemRef item, Boolean32 active);
    // Selects the item's text, until the user next changes its value.
    void (*selectAll)(AdmItemRef item);
    // Sets the item's text (null: empty); an edit field's text that reads as a
    // number sets its value too.
    void (*setText)(AdmItemRef item, const char* text);
    // The item's text; of a popup or list box with a chosen entry, the entry's.
    void (*getText)(AdmItemRef item, char* text, int32_t maxLength);
    // Kept as given; values are not converted.
    void (*setUnits)(AdmItemRef item, int32_t units);
    // The decimal places an edit field shows (0 to 15; outside, the nearer
    // end); its text is written again with them.
    void (*setPrecision)(AdmItemRef item, int32_t places);
    // The bounds a number the user enters is clamped to (a NaN float: no
    // bound). Values set through this suite are not clamped.
    void (*setMinIntValue)(AdmItemRef item, int32_t value);
    void (*setMaxIntValue)(AdmItemRef item, int32_t value);
    void (*setMinFloatValue)(AdmItemRef item, float value);
    void (*setMaxFloatValue)(AdmItemRef item, float value);
    // Kept as given.
    void (*setSmallIncrement)(AdmItemRef item, float value);
    void (*setLargeIncrement)(AdmItemRef item, float value);
    // The value setters store the value as given (NaN: 0; setBooleanValue: 1
    // or 0): a check box's state, a popup's or list box's chosen entry by index
    // (outside the list: none, value -1). An edit field also shows it in its
    // text: with its precision after setFloatValue or when the precision is
    // above 0, else as a whole number.
    void (*setBooleanValue)(AdmItemRef item, Boolean32 value);
    // 1 when the value is not 0.
    Boolean32 (*getBooleanValue)(AdmItemRef item);
    void (*setIntValue)(AdmItemRef item, int32_t value);
    // The value rounded to the nearest whole number (halves away from zero),
    // saturated to 32 bits.
    int32_t (*getIntValue)(AdmItemRef item);
    void (*setFloatValue)(AdmItemRef item, float value);
    float (*getFloatValue)(AdmItemRef item);
};

struct AdmIconSuite {
    AMB_SUITE("ADM Icon Suite", 1)
    // A token for the module's icon iconId (an icon group or icon resource),
    // with nothing to free; 0 when the module has none of that id, or for an
    // unknown plug-in reference.
    uint32_t (*getIconFromResource)(PluginRef plugin, int32_t iconId);
};

struct AdmListSuite {
    AMB_SUITE("ADM List Suite", 1)
    // A new entry with an empty text at index (held to 0 .. the count), its id
    // that index; the chosen entry stays chosen.
    AdmEntryRef (*insertEntry)(AdmListRef list, int32_t index);
    // The entry at index; 0 outside the list.
    AdmEntryRef (*indexEntry)(AdmListRef list, int32_t index);
    // The chosen entry; 0 when none is.
    AdmEntryRef (*getActiveEntry)(AdmListRef list);
    int32_t (*numberOfEntries)(AdmListRef list);
};

struct AdmEntrySuite {
    AMB_SUITE("ADM Entry Suite", 2)
    // Sets the entry's text (null: empty).
    void (*setText)(AdmEntryRef entry, const char* text);
    void (*getText)(AdmEntryRef entry, char* text, int32_t maxLength);
    // The entry's id, its index at insertion until set (a stale entry's 0 is
    // no different from an id 0).
    void (*setID)(AdmEntryRef entry, int32_t id);
    int32_t (*getID)(AdmEntryRef entry);
    // Non-zero: the entry becomes its list's chosen one (the item's value, its
    // index); 0: a chosen entry is chosen no more (the value -1).
    void (*select)(AdmEntryRef entry, Boolean32 select);
};

struct AdmNotifierSuite {
    AMB_SUITE("ADM Notifier Suite", 1)
    // 1 when the notifier is one of a running notify proc and of that type, else 0.
    Boolean32 (*isNotifierType)(AdmNotifierRef notifier, const char* type);
};

}  // namespace amb
