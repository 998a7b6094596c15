/*
 * Models modal dialogs in memory and offers them to plug-ins through suites of C-style functions.
 * Suite functions look up the current toolkit, turn a numeric handle into a model through one
 * shared table of refs, and do nothing or return a neutral value when the handle is unknown.
 * Opening a dialog builds its model from a resource template, runs the plug-in's init callback,
 * records what is shown and then lets a driver act as the user. Driver actions change an item
 * first and then notify the plug-in, which may close the dialog or open a nested one. Closing only
 * marks the model; its handles go when the modal call returns.
 */
#include "host/adm/adm.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>

namespace amb::host {

namespace {

// The visibility bit of a Windows window style. Items whose template lacks it start hidden, and
// scripted actions refuse them until itemShow reveals them.
constexpr uint32_t kWsVisible = 0x10000000;

// The toolkit that suite calls act on, not owned here. It may be null, so each suite function has
// to cope with having no toolkit.
Adm* gCurrent = nullptr;

// Tokens are unique across every toolkit of the process, so a handle of one
// toolkit is foreign (unknown) to another and a closed dialog's are stale.
std::atomic<uint32_t> gNextToken{0x00AD0001};

// The size test must come first, because std::equal with three iterators reads as many characters
// from b as a has.
bool iequals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The casts matter: passing a negative char to std::tolower is undefined, and bytes
               // above 127 are negative where char is signed.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Returns a view into the caller's bytes, so the result lives no longer than the source. Text that
// is all blanks gives an empty view.
std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Accepts text only if all of it, apart from surrounding blanks, is one finite number: " +1.5 "
// gives 1.5, while "1.5mm" and "" fail. On failure *out keeps its old value, which lets callers
// hold on to the previous number.
bool parseNumber(std::string_view text, double* out) {
    text = trim(text);
    // std::from_chars takes a minus sign but no plus sign, so a leading plus is dropped by hand.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    double v = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The pointer test rejects trailing characters. The isfinite test is needed because from_chars
    // also reads "inf" and "nan", which must not reach the clamping and rounding of item values.
    if (ec != std::errc() || ptr != text.data() + text.size() || !std::isfinite(v)) return false;
    *out = v;
    return true;
}

// Same whole-text rule as parseNumber, but *out is written directly: "12x" returns false and still
// leaves 12 there. Callers must go by the return value. Numbers outside the int32 range fail.
bool parseInt(std::string_view text, int32_t* out) {
    text = trim(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), *out);
    return !text.empty() && ec == std::errc() && ptr == text.data() + text.size();
}

// Copies at most maxLength - 1 bytes and always terminates what it writes, so "Cancel" into a
// buffer of 4 becomes "Can". A null buffer or a length of zero or less writes nothing.
void copyOut(const std::string& s, char* buffer, int32_t maxLength) {
    if (!buffer || maxLength <= 0) return;
    size_t n = std::min(s.size(), static_cast<size_t>(maxLength) - 1);
    std::memcpy(buffer, s.data(), n);
    buffer[n] = '\0';
}

// Gives the shortest digits that read back as the same double, so 0.1 prints as 0.1. Infinities
// are spelled out because an item may have a bound on one side only, which describe prints as
// "0..inf".
std::string shortest(double v) {
    if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
    char buf[64];
    auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, ptr) : std::string("?");
}

// Escapes quotes, backslashes and line breaks, so that a text stays on one line in describe and in
// error messages and its end can be told from its content. Other bytes pass through unchanged.
std::string quoted(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else {
            out += c;
        }
    }
    return out + "\"";
}

bool isButton(ItemKind k) { return k == ItemKind::PushButton || k == ItemKind::DefaultButton; }
bool isToggle(ItemKind k) { return k == ItemKind::CheckBox || k == ItemKind::RadioButton; }
// Kinds for which modal creates a list handle. Their value is the index of the active entry, or -1
// for none, and has to move together with activeEntry.
bool hasList(ItemKind k) { return k == ItemKind::Popup || k == ItemKind::ListBox; }

std::string itemLabel(const ItemModel& item) {
    return "item " + std::to_string(item.id) + " (" + itemKindName(item.kind) + ")";
}

// ---- Suite functions: act on the current toolkit -------------------------------
Adm* cur() { return Adm::current(); }

// Without a current toolkit this fails and leaves the buffer untouched, as getIndexString does for
// a plug-in with no resources.
ErrorCode basicGetIndexString(PluginRef plugin, int32_t listId, int32_t index, char* buffer, int32_t maxLength) {
    return cur() ? cur()->getIndexString(plugin, listId, index, buffer, maxLength) : kBadParameterErr;
}
void basicMessageAlert(const char* text) {
    if (cur()) cur()->messageAlert(text);
}

// Blocks until the dialog has closed and returns the id of the item that closed it. The result is
// -1 when there is no toolkit or no such dialog resource, the same value a failing init gives.
int32_t dialogModal(PluginRef plugin, const char* name, int32_t dialogId, int32_t style, AdmDialogInitProc init,
                    void* userData) {
    return cur() ? cur()->modal(plugin, name, dialogId, style, init, userData) : -1;
}
void* dialogGetUserData(AdmDialogRef ref) {
    DialogModel* d = cur() ? cur()->dialog(ref) : nullptr;
    return d ? d->userData() : nullptr;
}
AdmItemRef dialogGetItem(AdmDialogRef ref, int32_t id) {
    DialogModel* d = cur() ? cur()->dialog(ref) : nullptr;
    ItemModel* i = d ? d->item(id) : nullptr;
    return i ? i->ref : 0;
}
void dialogGetBoundsRect(AdmDialogRef ref, IntRect* rect) {
    DialogModel* d = cur() ? cur()->dialog(ref) : nullptr;
    if (d && rect) *rect = d->bounds();
}
void dialogSetBoundsRect(AdmDialogRef ref, const IntRect* rect) {
    DialogModel* d = cur() ? cur()->dialog(ref) : nullptr;
    if (d && rect) d->setBounds(*rect);
}

// Resolves the handle afresh on each call. The pointer is meant for use within one suite call; a
// stale, foreign or wrongly typed handle gives null, and owner is then left as it was.
ItemModel* itemOf(AdmItemRef ref, DialogModel** owner = nullptr) { return cur() ? cur()->item(ref, owner) : nullptr; }

void itemSetNotifyProc(AdmItemRef ref, AdmItemNotifyProc proc) {
    if (auto* i = itemOf(ref)) i->notify = proc;
}
void itemDefaultNotify(AdmItemRef ref, AdmNotifierRef notifier) {
    if (cur()) cur()->defaultNotify(ref, notifier);
}
// Runs the notification before returning, so a plug-in's callback can be re-entered from inside
// this call, and the dialog may be marked closed afterwards.
void itemSendNotify(AdmItemRef ref, const char* type) {
    DialogModel* d = nullptr;
    if (auto* i = itemOf(ref, &d)) cur()->notify(*d, *i, type ? type : kUserChangedNotifier);
}
AdmDialogRef itemGetDialog(AdmItemRef ref) {
    DialogModel* d = nullptr;
    return itemOf(ref, &d) ? d->ref() : 0;
}
int32_t itemGetID(AdmItemRef ref) {
    auto* i = itemOf(ref);
    return i ? i->id : 0;
}
AdmListRef itemGetList(AdmItemRef ref) {
    auto* i = itemOf(ref);
    return i ? i->list : 0;
}
void itemShow(AdmItemRef ref, Boolean32 show) {
    if (auto* i = itemOf(ref)) i->visible = show != 0;
}
Boolean32 itemIsVisible(AdmItemRef ref) {
    auto* i = itemOf(ref);
    return i && i->visible;
}
// At most one item of a dialog keeps the focus this way: giving it to one item takes it from all
// others first. Deactivating touches just the item itself.
void itemActivate(AdmItemRef ref, Boolean32 active) {
    DialogModel* d = nullptr;
    auto* i = itemOf(ref, &d);
    if (!i) return;
    if (active)
        for (auto& other : d->items()) other.active = false;
    i->active = active != 0;
}
void itemSelectAll(AdmItemRef ref) {
    if (auto* i = itemOf(ref)) i->selected = true;
}
// Stores the text exactly as given. For an edit field the value follows when the text is a number;
// text such as "abc" leaves the earlier value in place. Neither bounds nor precision are applied,
// and the plug-in is not notified.
void itemSetText(AdmItemRef ref, const char* text) {
    auto* i = itemOf(ref);
    if (!i) return;
    i->text = text ? text : "";
    double v = 0;
    if (i->kind == ItemKind::EditField && parseNumber(i->text, &v)) i->value = v;
}
// For a list with an active entry the text is that entry's; otherwise it is the item's own. An
// unknown handle still writes an empty string, so the caller's buffer ends up terminated.
void itemGetText(AdmItemRef ref, char* text, int32_t maxLength) {
    auto* i = itemOf(ref);
    if (!i) {
        copyOut("", text, maxLength);
        return;
    }
    if (hasList(i->kind) && i->activeEntry >= 0 && static_cast<size_t>(i->activeEntry) < i->entries.size())
        copyOut(i->entries[static_cast<size_t>(i->activeEntry)].text, text, maxLength);
    else
        copyOut(i->text, text, maxLength);
}
void itemSetUnits(AdmItemRef ref, int32_t units) {
    if (auto* i = itemOf(ref)) i->units = units;
}
void itemSetPrecision(AdmItemRef ref, int32_t places) {
    if (auto* i = itemOf(ref)) {
        // The limit keeps the number of decimals that formatValue prints between 0 and 15.
        i->precision = std::clamp(places, 0, 15);
        // The text of an edit field is derived from its value, so it must be rebuilt at once: 1.5
        // with precision 2 turns into "1.50".
        if (i->kind == ItemKind::EditField) i->text = Adm::formatValue(*i);
    }
}
// Stores the bound without touching the present value. Bounds take effect when a driver enters a
// number through DialogModel::setValue; values set by the plug-in itself are not clamped.
void itemSetMin(AdmItemRef ref, double v) {
    if (auto* i = itemOf(ref)) i->minValue = v;
}
void itemSetMax(AdmItemRef ref, double v) {
    if (auto* i = itemOf(ref)) i->maxValue = v;
}
void itemSetMinInt(AdmItemRef ref, int32_t v) { itemSetMin(ref, v); }
void itemSetMaxInt(AdmItemRef ref, int32_t v) { itemSetMax(ref, v); }
// A NaN bound becomes "no bound", because comparisons with NaN are false and would make the
// clamping in setValue meaningless.
void itemSetMinFloat(AdmItemRef ref, float v) { itemSetMin(ref, std::isnan(v) ? -INFINITY : v); }
void itemSetMaxFloat(AdmItemRef ref, float v) { itemSetMax(ref, std::isnan(v) ? INFINITY : v); }
void itemSetSmallIncrement(AdmItemRef ref, float v) {
    if (auto* i = itemOf(ref)) i->smallIncrement = v;
}
void itemSetLargeIncrement(AdmItemRef ref, float v) {
    if (auto* i = itemOf(ref)) i->largeIncrement = v;
}
// Like the integer setter this passes false for isFloat, so an edit field with precision 0 shows a
// plain integer afterwards.
void itemSetBooleanValue(AdmItemRef ref, Boolean32 v) {
    if (auto* i = itemOf(ref)) Adm::setItemValue(*i, v ? 1 : 0, false);
}
Boolean32 itemGetBooleanValue(AdmItemRef ref) {
    auto* i = itemOf(ref);
    return i && i->value != 0;
}
void itemSetIntValue(AdmItemRef ref, int32_t v) {
    if (auto* i = itemOf(ref)) Adm::setItemValue(*i, v, false);
}
// Reads the value as an integer; 2.5 gives 3 and -2.5 gives -3. An unknown handle and a NaN value
// both give 0.
int32_t itemGetIntValue(AdmItemRef ref) {
    auto* i = itemOf(ref);
    if (!i || std::isnan(i->value)) return 0;
    // Rounded to the nearest integer, halves away from zero, saturated.
    double r = std::round(i->value);
    // Saturation has to come before the cast, since converting a double outside the int32 range is
    // undefined.
    if (r <= static_cast<double>(INT32_MIN)) return INT32_MIN;
    if (r >= static_cast<double>(INT32_MAX)) return INT32_MAX;
    return static_cast<int32_t>(r);
}
void itemSetFloatValue(AdmItemRef ref, float v) {
    if (auto* i = itemOf(ref)) Adm::setItemValue(*i, v, true);
}
float itemGetFloatValue(AdmItemRef ref) {
    auto* i = itemOf(ref);
    return i ? static_cast<float>(i->value) : 0.0f;
}

// Checks that the module has a group icon or a single icon of this id and returns a made-up handle
// instead of loading an image. The id fits in 16 bits, so the marker in the upper bits leaves it
// readable: 128 gives 0x1C000080. The marker also keeps the handle for id 0 apart from 0, which
// means not found.
uint32_t iconGetIconFromResource(PluginRef plugin, int32_t iconId) {
    const res::ModuleResources* r = cur() ? cur()->resources(plugin) : nullptr;
    if (!r || iconId < 0 || iconId > 0xFFFF) return 0;
    auto id = res::ResId::of(static_cast<uint16_t>(iconId));
    bool found = r->find(res::ResId::of(res::kGroupIconType), id) || r->find(res::ResId::of(res::kIconType), id);
    return found ? static_cast<uint32_t>(iconId) | 0x1C000000u : 0;
}

ItemModel* listItem(AdmListRef ref) { return cur() ? cur()->listOwner(ref) : nullptr; }

// The owning dialog is needed besides the item because the new entry's handle is registered with
// both.
AdmEntryRef listInsertEntry(AdmListRef ref, int32_t index) {
    DialogModel* d = nullptr;
    ItemModel* i = cur() ? cur()->listOwner(ref, &d) : nullptr;
    if (!i) return 0;
    return cur()->insertEntry(*d, *i, index);
}
AdmEntryRef listIndexEntry(AdmListRef ref, int32_t index) {
    ItemModel* i = listItem(ref);
    if (!i || index < 0 || static_cast<size_t>(index) >= i->entries.size()) return 0;
    return i->entries[static_cast<size_t>(index)].ref;
}
// Returns 0 when nothing is chosen; an activeEntry outside the list counts as nothing chosen.
AdmEntryRef listGetActiveEntry(AdmListRef ref) {
    ItemModel* i = listItem(ref);
    if (!i || i->activeEntry < 0 || static_cast<size_t>(i->activeEntry) >= i->entries.size()) return 0;
    return i->entries[static_cast<size_t>(i->activeEntry)].ref;
}
int32_t listNumberOfEntries(AdmListRef ref) {
    ItemModel* i = listItem(ref);
    return i ? static_cast<int32_t>(i->entries.size()) : 0;
}

// Finds an entry by its handle, together with its present position. The pointer goes into the
// item's entries vector, so inserting another entry can invalidate it; keep the handle, not the
// pointer.
ListEntryModel* entryOf(AdmEntryRef ref, ItemModel** owner = nullptr, int32_t* index = nullptr) {
    int32_t at = -1;
    ItemModel* i = cur() ? cur()->entry(ref, &at) : nullptr;
    if (!i) return nullptr;
    if (owner) *owner = i;
    if (index) *index = at;
    return &i->entries[static_cast<size_t>(at)];
}
void entrySetText(AdmEntryRef ref, const char* text) {
    if (auto* e = entryOf(ref)) e->text = text ? text : "";
}
void entryGetText(AdmEntryRef ref, char* text, int32_t maxLength) {
    auto* e = entryOf(ref);
    copyOut(e ? e->text : std::string(), text, maxLength);
}
void entrySetID(AdmEntryRef ref, int32_t id) {
    if (auto* e = entryOf(ref)) e->id = id;
}
int32_t entryGetID(AdmEntryRef ref) {
    auto* e = entryOf(ref);
    return e ? e->id : 0;
}
// Keeps activeEntry and the item's value equal, as the integer getter reads the chosen index from
// the value. Deselecting an entry that is not the active one changes nothing. No notification is
// sent.
void entrySelect(AdmEntryRef ref, Boolean32 select) {
    ItemModel* owner = nullptr;
    int32_t index = -1;
    if (!entryOf(ref, &owner, &index)) return;
    if (select) {
        owner->activeEntry = index;
        owner->value = index;
    } else if (owner->activeEntry == index) {
        owner->activeEntry = -1;
        owner->value = -1;
    }
}

Boolean32 notifierIsNotifierType(AdmNotifierRef notifier, const char* type) {
    return cur() && cur()->isNotifierType(notifier, type);
}

const AdmBasicSuite kBasicSuite = {basicGetIndexString, basicMessageAlert};
const AdmDialogSuite kDialogSuite = {dialogModal, dialogGetUserData, dialogGetItem, dialogGetBoundsRect,
                                     dialogSetBoundsRect};
// These tables are filled by position, so the order here must match the order of members in the
// suite struct. Two neighbours with the same signature could be swapped without the compiler
// noticing.
const AdmItemSuite kItemSuite = {
    itemSetNotifyProc,   itemDefaultNotify,     itemSendNotify,      itemGetDialog,      itemGetID,
    itemGetList,         itemShow,              itemIsVisible,       itemActivate,       itemSelectAll,
    itemSetText,         itemGetText,           itemSetUnits,        itemSetPrecision,   itemSetMinInt,
    itemSetMaxInt,       itemSetMinFloat,       itemSetMaxFloat,     itemSetSmallIncrement,
    itemSetLargeIncrement, itemSetBooleanValue, itemGetBooleanValue, itemSetIntValue,    itemGetIntValue,
    itemSetFloatValue,   itemGetFloatValue};
const AdmIconSuite kIconSuite = {iconGetIconFromResource};
const AdmListSuite kListSuite = {listInsertEntry, listIndexEntry, listGetActiveEntry, listNumberOfEntries};
const AdmEntrySuite kEntrySuite = {entrySetText, entryGetText, entrySetID, entryGetID, entrySelect};
const AdmNotifierSuite kNotifierSuite = {notifierIsNotifierType};

}  // namespace

// ---- Kinds ---------------------------------------------------------------------------
const char* itemKindName(ItemKind kind) {
    switch (kind) {
        case ItemKind::PushButton: return "button";
        case ItemKind::DefaultButton: return "default-button";
        case ItemKind::CheckBox: return "check-box";
        case ItemKind::RadioButton: return "radio-button";
        case ItemKind::Frame: return "frame";
        case ItemKind::Text: return "text";
        case ItemKind::EtchedLine: return "etched-line";
        case ItemKind::Picture: return "picture";
        case ItemKind::EditField: return "edit";
        case ItemKind::Slider: return "slider";
        case ItemKind::Popup: return "popup";
        case ItemKind::ListBox: return "list-box";
        case ItemKind::Custom: return "custom";
    }
    // Reached only when the value is none of the enumerators, for instance after a cast.
    return "custom";
}

// Maps the window class and style of a template item to a kind. A class may be given as an ordinal
// or as a name; known names are first turned into the ordinal so that both forms share the style
// switch below. The trackbar has a name only and returns directly, and an unknown name gives
// Custom.
ItemKind itemKindOf(const res::DialogItemTemplate& item) {
    uint16_t cls = 0;
    const res::ResId& c = item.windowClass;
    if (c.isOrdinal) {
        cls = c.ordinal;
    } else if (iequals(c.name, "BUTTON")) {
        cls = res::kButtonClass;
    } else if (iequals(c.name, "EDIT")) {
        cls = res::kEditClass;
    } else if (iequals(c.name, "STATIC")) {
        cls = res::kStaticClass;
    } else if (iequals(c.name, "LISTBOX")) {
        cls = res::kListBoxClass;
    } else if (iequals(c.name, "COMBOBOX")) {
        cls = res::kComboBoxClass;
    } else if (iequals(c.name, "msctls_trackbar32")) {
        return ItemKind::Slider;
    } else {
        return ItemKind::Custom;
    }
    switch (cls) {
        case res::kButtonClass:
            // The low four bits select the button type, the rest are flags. Style 0x50010009
            // leaves 9, a radio button. Types not listed, such as owner-drawn ones, are treated as
            // push buttons.
            switch (item.style & 0xF) {
                case 0x0: return ItemKind::PushButton;     // BS_PUSHBUTTON
                case 0x1: return ItemKind::DefaultButton;  // BS_DEFPUSHBUTTON
                case 0x2:                                  // BS_CHECKBOX
                case 0x3:                                  // BS_AUTOCHECKBOX
                case 0x5:                                  // BS_3STATE
                case 0x6: return ItemKind::CheckBox;       // BS_AUTO3STATE
                case 0x4:                                  // BS_RADIOBUTTON
                case 0x9: return ItemKind::RadioButton;    // BS_AUTORADIOBUTTON
                case 0x7: return ItemKind::Frame;          // BS_GROUPBOX
                default: return ItemKind::PushButton;
            }
        case res::kEditClass: return ItemKind::EditField;
        case res::kStaticClass:
            // Static controls keep their type in the low five bits. Whatever is neither picture,
            // frame nor line is shown as text.
            switch (item.style & 0x1F) {
                case 0x03:                                 // SS_ICON
                case 0x0E: return ItemKind::Picture;       // SS_BITMAP
                case 0x04: case 0x05: case 0x06:           // SS_*RECT
                case 0x07: case 0x08: case 0x09:           // SS_*FRAME
                case 0x12: return ItemKind::Frame;         // SS_ETCHEDFRAME
                case 0x10:                                 // SS_ETCHEDHORZ
                case 0x11: return ItemKind::EtchedLine;    // SS_ETCHEDVERT
                default: return ItemKind::Text;
            }
        case res::kListBoxClass: return ItemKind::ListBox;
        case res::kScrollBarClass: return ItemKind::Slider;
        case res::kComboBoxClass: return ItemKind::Popup;
        default: return ItemKind::Custom;
    }
}

// ---- DialogModel ----------------------------------------------------------------------
ItemModel* DialogModel::item(int32_t id) {
    auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : &items_[it->second];
}
const ItemModel* DialogModel::item(int32_t id) const {
    auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : &items_[it->second];
}

namespace {
// Common gate for scripted actions: the dialog must be open and the item must exist and be
// visible, as a user could not touch it otherwise. Suite calls made by the plug-in do not pass
// through here and may change hidden items.
ItemModel& actionItem(DialogModel& d, int32_t id) {
    if (!d.isOpen()) throw AdmActionError("dialog " + std::to_string(d.resourceId()) + " is closed");
    ItemModel* i = d.item(id);
    if (!i)
        throw AdmActionError("dialog " + std::to_string(d.resourceId()) + " " + quoted(d.title()) + " has no item " +
                             std::to_string(id));
    if (!i->visible) throw AdmActionError(itemLabel(*i) + " is hidden");
    return *i;
}
}  // namespace

// Acts as a user entering a value. All checks that can throw come before the first change, so a
// rejected action leaves the item as it was and sends no notification. On success the model is
// fully updated before the plug-in is notified, because its callback reads the new value back.
void DialogModel::setValue(int32_t itemId, std::string_view text) {
    ItemModel& i = actionItem(*this, itemId);
    switch (i.kind) {
        case ItemKind::EditField:
        case ItemKind::Slider: {
            double v = 0;
            if (!parseNumber(text, &v)) throw AdmActionError(itemLabel(i) + ": " + quoted(text) + " is not a number");
            v = std::clamp(v, i.minValue, i.maxValue);
            if (i.kind == ItemKind::EditField) {
                double scale = std::pow(10.0, i.precision);
                // An edit field holds no more decimals than its precision shows: 1.236 with
                // precision 2 becomes round(123.6) / 100 = 1.24.
                v = std::round(v * scale) / scale;
                // Rounding can step over a bound, so the clamp is repeated. With precision 1 and a
                // maximum of 0.25, an entry of 0.25 rounds to 0.3 and is brought back to 0.25.
                v = std::clamp(v, i.minValue, i.maxValue);
            }
            i.value = v;
            if (i.kind == ItemKind::EditField) i.text = Adm::formatValue(i);
            // Entering a value replaces the selected text, so the mark set by itemSelectAll no
            // longer holds.
            i.selected = false;
            adm_->notify(*this, i, kUserChangedNotifier);
            return;
        }
        case ItemKind::CheckBox:
        case ItemKind::RadioButton: {
            std::string_view t = trim(text);
            bool on;
            if (t == "1" || iequals(t, "on") || iequals(t, "true") || iequals(t, "yes"))
                on = true;
            else if (t == "0" || iequals(t, "off") || iequals(t, "false") || iequals(t, "no"))
                on = false;
            else
                throw AdmActionError(itemLabel(i) + ": " + quoted(text) + " is not 0 or 1");
            if ((i.value != 0) == on) return;  // already so: nothing to click
            i.value = on ? 1 : 0;
            adm_->notify(*this, i, kUserChangedNotifier);
            return;
        }
        // Looks for an exact text first and for an entry id second, so an entry whose text is "2"
        // wins over one whose id is 2. The text comparison includes leading spaces and case. With
        // duplicates the first match is taken, and choosing the entry that is already active still
        // notifies.
        case ItemKind::Popup:
        case ItemKind::ListBox: {
            int32_t found = -1;
            for (size_t k = 0; k < i.entries.size() && found < 0; ++k)
                if (i.entries[k].text == text) found = static_cast<int32_t>(k);
            int32_t id = 0;
            if (found < 0 && parseInt(text, &id))
                for (size_t k = 0; k < i.entries.size() && found < 0; ++k)
                    if (i.entries[k].id == id) found = static_cast<int32_t>(k);
            if (found < 0) {
                std::string list;
                for (const auto& e : i.entries) list += (list.empty() ? "" : ", ") + std::to_string(e.id) + " " + quoted(e.text);
                throw AdmActionError(itemLabel(i) + " has no entry " + quoted(text) + " (entries: " + list + ")");
            }
            i.activeEntry = found;
            i.value = found;
            adm_->notify(*this, i, kUserChangedNotifier);
            return;
        }
        default: throw AdmActionError(itemLabel(i) + " takes no value");
    }
}

void DialogModel::press(int32_t itemId) {
    ItemModel& i = actionItem(*this, itemId);
    if (isToggle(i.kind)) {
        // A check box flips, while a radio button can only be switched on. Pressing a radio button
        // that is already on keeps it at 1 and still notifies.
        i.value = (i.kind == ItemKind::RadioButton || i.value == 0) ? 1 : 0;
    } else if (!isButton(i.kind)) {
        throw AdmActionError(itemLabel(i) + " cannot be pressed");
    }
    adm_->notify(*this, i, kUserChangedNotifier);
}

// Keeps width and height while the top left corner moves. The sums are done in 64 bits and
// saturated, since a corner near the int32 limit would overflow: left 2147483000 with width 1000
// puts right at 2147483647.
void DialogModel::moveTo(int32_t left, int32_t top) {
    int64_t w = int64_t{bounds_.right} - bounds_.left;
    int64_t h = int64_t{bounds_.bottom} - bounds_.top;
    auto sat = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    bounds_ = IntRect{left, top, sat(left + w), sat(top + h)};
}

void DialogModel::close(int32_t itemId) {
    // adm_ is set when modal builds the model; a model without a toolkit has nothing that could
    // close it.
    if (adm_) adm_->closeDialog(*this, itemId);
}

// ---- describe -------------------------------------------------------------------------
std::string describe(const DialogModel& d) {
    std::ostringstream o;
    IntRect b = d.bounds();
    o << "dialog " << d.resourceId() << ' ' << quoted(d.name()) << " title " << quoted(d.title()) << " bounds "
      << b.left << ',' << b.top << ',' << b.right << ',' << b.bottom << (d.isOpen() ? "" : " closed") << '\n';
    for (const auto& i : d.items()) {
        o << "  item " << i.id << ' ' << itemKindName(i.kind);
        switch (i.kind) {
            case ItemKind::EditField:
            case ItemKind::Slider:
                if (i.kind == ItemKind::EditField) o << ' ' << quoted(i.text);
                o << " value " << (i.kind == ItemKind::EditField ? Adm::formatValue(i) : shortest(i.value));
                // One finite bound is enough to print the range; the open side then appears as inf
                // or -inf.
                if (std::isfinite(i.minValue) || std::isfinite(i.maxValue))
                    o << " range " << shortest(i.minValue) << ".." << shortest(i.maxValue);
                if (i.precision) o << " precision " << i.precision;
                if (i.units) o << " units " << i.units;
                break;
            case ItemKind::CheckBox:
            case ItemKind::RadioButton: o << ' ' << quoted(i.text) << " value " << (i.value != 0 ? 1 : 0); break;
            case ItemKind::Popup:
            case ItemKind::ListBox: {
                o << " entries [";
                for (size_t k = 0; k < i.entries.size(); ++k) {
                    // The star marks the active entry by position, whereas "chosen" below gives
                    // its id. The two numbers differ once a plug-in assigns ids of its own.
                    o << (k ? ", " : "") << (static_cast<int32_t>(k) == i.activeEntry ? "*" : "") << i.entries[k].id
                      << ' ' << quoted(i.entries[k].text);
                }
                o << ']';
                if (i.activeEntry >= 0 && static_cast<size_t>(i.activeEntry) < i.entries.size())
                    o << " chosen " << i.entries[static_cast<size_t>(i.activeEntry)].id;
                else
                    o << " chosen none";
                break;
            }
            default: o << ' ' << quoted(i.text); break;
        }
        if (!i.visible) o << " hidden";
        if (i.active) o << " focus";
        if (i.selected) o << " selected";
        o << '\n';
    }
    return o.str();
}

// ---- Drivers ---------------------------------------------------------------------------
DialogDriver::~DialogDriver() = default;

ScriptDriver::ScriptDriver(std::vector<Action> actions, bool cancelAtEnd)
    : actions_(std::move(actions)), cancelAtEnd_(cancelAtEnd) {}

ScriptDriver::Action ScriptDriver::set(int32_t item, std::string value) {
    Action a;
    a.type = Action::Type::SetValue;
    a.item = item;
    a.value = std::move(value);
    return a;
}
ScriptDriver::Action ScriptDriver::press(int32_t item) {
    Action a;
    a.type = Action::Type::Press;
    a.item = item;
    return a;
}
ScriptDriver::Action ScriptDriver::move(int32_t left, int32_t top) {
    Action a;
    a.type = Action::Type::Move;
    a.left = left;
    a.top = top;
    return a;
}
ScriptDriver::Action ScriptDriver::close(int32_t item) {
    Action a;
    a.type = Action::Type::Close;
    a.item = item;
    return a;
}

// Splits the script at semicolons and line breaks, so neither can occur inside a value. "press 5;
// 7= Red" gives a press of item 5 and then the value " Red" for item 7, with its space kept.
// Spaces at the end of a value are kept too, which matters because list entries are compared
// exactly. Any malformed action throws, and then nothing of the script is returned.
std::vector<ScriptDriver::Action> ScriptDriver::parse(std::string_view script) {
    std::vector<Action> out;
    size_t start = 0;
    while (start <= script.size()) {
        size_t end = script.find_first_of(";\n", start);
        if (end == std::string_view::npos) end = script.size();
        std::string_view raw = script.substr(start, end - start);
        start = end + 1;
        // Only surrounding blanks of the whole action are dropped; a value keeps
        // its own (popup texts begin with a space).
        std::string_view a = raw;
        while (!a.empty() && (a.front() == ' ' || a.front() == '\t' || a.front() == '\r')) a.remove_prefix(1);
        while (!a.empty() && (a.back() == '\r')) a.remove_suffix(1);
        // Empty actions are skipped, so a trailing semicolon or a blank line does no harm.
        if (trim(a).empty()) continue;
        int32_t id = 0;
        // The equals sign is tested before the command words and the first one splits: "4=a=b"
        // sets item 4 to "a=b".
        size_t eq = a.find('=');
        if (eq != std::string_view::npos) {
            if (!parseInt(a.substr(0, eq), &id)) throw AdmActionError("bad item id in " + quoted(raw));
            out.push_back(set(id, std::string(a.substr(eq + 1))));
            continue;
        }
        std::string_view t = trim(a);
        // "ok" and "cancel" are presses of items 1 and 2, not direct closes, so the plug-in's
        // callback runs and the action fails if the dialog has no such visible item.
        if (iequals(t, "ok")) {
            out.push_back(press(1));
        } else if (iequals(t, "cancel")) {
            // The size test demands something after the blank, so a bare "press" falls through to
            // the unknown action error.
            out.push_back(press(2));
        } else if (t.size() > 6 && iequals(t.substr(0, 6), "press ")) {
            if (!parseInt(t.substr(6), &id)) throw AdmActionError("bad item id in " + quoted(raw));
            out.push_back(press(id));
        } else if (t.size() > 6 && iequals(t.substr(0, 6), "close ")) {
            if (!parseInt(t.substr(6), &id)) throw AdmActionError("bad item id in " + quoted(raw));
            out.push_back(close(id));
        } else if (t.size() > 5 && iequals(t.substr(0, 5), "move ")) {
            std::string_view rest = t.substr(5);
            size_t comma = rest.find(',');
            int32_t l = 0, tp = 0;
            if (comma == std::string_view::npos || !parseInt(rest.substr(0, comma), &l) ||
                !parseInt(rest.substr(comma + 1), &tp))
                throw AdmActionError("bad position in " + quoted(raw) + " (move LEFT,TOP)");
            out.push_back(move(l, tp));
        } else {
            throw AdmActionError("unknown dialog action " + quoted(raw));
        }
    }
    return out;
}

// Plays the script against one dialog. The position and the first error belong to the driver, not
// to this call, so one script runs on across several dialogs. That includes nested ones: a press
// may open another dialog, whose own run takes the next actions before this loop continues.
void ScriptDriver::run(DialogModel& dialog) {
    opened_.push_back(describe(dialog));
    while (dialog.isOpen()) {
        // An error ends the whole script. It may have been set by a nested run during the last
        // action, so each dialog still open is closed with 2 as the loops unwind.
        if (!error_.empty()) {
            dialog.close(2);
            break;
        }
        if (next_ >= actions_.size()) {
            int32_t finish = cancelAtEnd_ ? 2 : 1;
            const ItemModel* i = dialog.item(finish);
            // Pressing a real button gives the plug-in's callback its chance to read the values.
            // Only when there is no such visible button is the dialog closed directly.
            if (i && i->visible && isButton(i->kind)) {
                dialog.press(finish);
            } else {
                dialog.close(finish);
            }
            break;  // if the press did not close it, the toolkit cancels it
        }
        // The position must advance before the action is carried out, or a nested dialog opened by
        // it would repeat the same action.
        const Action a = actions_[next_++];
        try {
            switch (a.type) {
                case Action::Type::SetValue: dialog.setValue(a.item, a.value); break;
                case Action::Type::Press: dialog.press(a.item); break;
                case Action::Type::Move: dialog.moveTo(a.left, a.top); break;
                case Action::Type::Close: dialog.close(a.item); break;
            }
        } catch (const AdmActionError& e) {
            // next_ has already moved on, so it serves as the action's number counted from 1.
            error_ = "dialog " + std::to_string(dialog.resourceId()) + ", action " + std::to_string(next_) + ": " +
                     e.what();
        }
    }
}

// ---- ShownDialog -------------------------------------------------------------------------
const std::string* ShownDialog::text(int32_t itemId) const {
    for (const auto& [id, t] : itemTexts)
        if (id == itemId) return &t;
    return nullptr;
}

// ---- Adm ---------------------------------------------------------------------------------
Adm::Adm() {
    // The first toolkit becomes current by itself. Later ones have to call makeCurrent before
    // suite calls reach them.
    if (!gCurrent) gCurrent = this;
}

Adm::~Adm() {
    // Clears the pointer only if it is this toolkit's own. No other living toolkit takes over, so
    // one of them must be made current explicitly.
    if (gCurrent == this) gCurrent = nullptr;
}

Adm* Adm::current() { return gCurrent; }
void Adm::makeCurrent() { gCurrent = this; }

void Adm::registerSuites(SuiteRegistry& registry) {
    // The registry is given addresses of constants with static lifetime, so the entries do not
    // depend on this object staying alive.
    registry.add(&kBasicSuite);
    registry.add(&kDialogSuite);
    registry.add(&kItemSuite);
    registry.add(&kIconSuite);
    registry.add(&kListSuite);
    registry.add(&kEntrySuite);
    registry.add(&kNotifierSuite);
}

void Adm::setResources(PluginRef plugin, std::shared_ptr<const res::ModuleResources> resources) {
    resources_[plugin] = std::move(resources);
}
void Adm::removeResources(PluginRef plugin) { resources_.erase(plugin); }
// The pointer is borrowed from the shared pointer in the map; replacing or removing the plug-in's
// resources may end its life.
const res::ModuleResources* Adm::resources(PluginRef plugin) const {
    auto it = resources_.find(plugin);
    return it == resources_.end() ? nullptr : it->second.get();
}

void Adm::setScreenSize(int32_t width, int32_t height) {
    // Used to centre dialogs opened from now on; those already open keep their bounds.
    screenWidth_ = std::max(width, 1);
    screenHeight_ = std::max(height, 1);
}

uint32_t Adm::newToken() {
    uint32_t t = gNextToken.fetch_add(1);
    // 0 means "no handle" throughout the suites, so it is skipped when the counter wraps around.
    if (t == 0) t = gNextToken.fetch_add(1);
    return t;
}

// Entry index of a list is the string resource listId + index: list 16000 with index 3 reads
// string 16003. A missing string or a negative index is not an error and gives an empty text with
// kNoErr.
ErrorCode Adm::getIndexString(PluginRef plugin, int32_t listId, int32_t index, char* buffer, int32_t maxLength) {
    const res::ModuleResources* r = resources(plugin);
    if (!r || !buffer || maxLength <= 0) return kBadParameterErr;
    // Added in 64 bits because two large int32 values would overflow before the range check could
    // see them.
    int64_t id = int64_t{listId} + index;
    const std::string* s = (index >= 0 && id >= 0 && id <= 0xFFFF) ? r->string(static_cast<uint32_t>(id)) : nullptr;
    copyOut(s ? *s : std::string(), buffer, maxLength);
    return kNoErr;
}

void Adm::messageAlert(const char* text) {
    alerts_.emplace_back(text ? text : "");
    // Without a hook the alert goes to standard error. In both cases it is stored first, so the
    // list of alerts is complete.
    if (alertHook_)
        alertHook_(alerts_.back());
    else
        std::cerr << "alert: " << alerts_.back() << '\n';
}

int32_t Adm::modal(PluginRef plugin, const char* name, int32_t dialogId, int32_t, AdmDialogInitProc init,
                   void* userData) {
    const res::ModuleResources* r = resources(plugin);
    const res::DialogTemplate* t = r ? r->dialog(dialogId) : nullptr;
    if (!t) return -1;
    return modal(plugin, std::string(name ? name : ""), dialogId, *t, init, userData);
}

// Runs one dialog from creation to the removal of its handles and returns the id that closed it.
// The template is read only up to the point where init is called; after that the model has its own
// copies.
int32_t Adm::modal(PluginRef plugin, const std::string& name, int32_t dialogId, const res::DialogTemplate& tpl,
                   AdmDialogInitProc init, void* userData) {
    auto d = std::make_unique<DialogModel>();
    d->adm_ = this;
    d->ref_ = newToken();
    d->plugin_ = plugin;
    d->resourceId_ = dialogId;
    d->name_ = name;
    d->title_ = tpl.caption;
    d->userData_ = userData;
    // The number of dialogs on the stack beneath this one, so an outermost dialog has depth 0.
    d->depth_ = static_cast<int32_t>(open_.size());
    // Dialog units to pixels for an 8-point MS Sans Serif dialog (base 6 x 13).
    int32_t w = (int32_t{tpl.cx} * 6 + 2) / 4;
    // Adding half the divisor rounds to the nearest pixel: a template of 200 x 100 units becomes
    // 1202 / 4 = 300 by 1304 / 8 = 163 pixels.
    int32_t h = (int32_t{tpl.cy} * 13 + 4) / 8;
    // Centres the dialog. One larger than the screen gets a negative corner: 300 pixels on a
    // screen 100 wide start at -100.
    int32_t left = (screenWidth_ - w) / 2;
    int32_t top = (screenHeight_ - h) / 2;
    d->bounds_ = IntRect{left, top, left + w, top + h};
    // The table stores a raw pointer to the model, which is why the handles have to be erased
    // before the model is destroyed.
    refs_[d->ref_] = Ref{Ref::Kind::Dialog, d.get(), 0};

    d->items_.reserve(tpl.items.size());
    for (const auto& ti : tpl.items) {
        const size_t index = d->items_.size();
        ItemModel i;
        i.ref = newToken();
        i.id = ti.id;
        i.kind = itemKindOf(ti);
        i.className = ti.windowClass.isOrdinal ? "#" + std::to_string(ti.windowClass.ordinal) : ti.windowClass.name;
        i.style = ti.style;
        i.rect = IntRect{ti.x, ti.y, ti.x + ti.cx, ti.y + ti.cy};
        i.text = ti.text;
        i.visible = (ti.style & kWsVisible) != 0;
        if (i.kind == ItemKind::EditField) {
            double v = 0;
            if (parseNumber(i.text, &v)) i.value = v;
        }
        if (hasList(i.kind)) {
            i.list = newToken();
            // Handles store the item's position rather than its address. The item is appended at
            // exactly this index at the end of the loop.
            refs_[i.list] = Ref{Ref::Kind::List, d.get(), index};
        }
        refs_[i.ref] = Ref{Ref::Kind::Item, d.get(), index};
        d->byId_.emplace(i.id, index);  // a lookup by id finds the first item of that id
        d->items_.push_back(std::move(i));
    }

    // The dialog joins the stack before init runs, because init may already use its handles or
    // open a nested dialog on top of it.
    open_.push_back(d.get());
    // Declared after d, so it is destroyed first: handles and stack entry vanish while the model
    // still exists. This also holds when init, a hook or the driver throws.
    struct Cleanup {
        Adm* adm;
        DialogModel* d;
        ~Cleanup() { adm->forget(*d); }
    } cleanup{this, d.get()};

    ErrorCode initResult = init ? init(d->ref_) : kNoErr;
    // An index is kept instead of a reference, since nested dialogs append to shown_ and may move
    // its storage. It is taken after init, so dialogs that init opened are listed ahead of this
    // one.
    size_t shownIndex = shown_.size();
    {
        ShownDialog s;
        s.plugin = plugin;
        s.resourceId = dialogId;
        s.name = name;
        s.title = d->title_;
        for (const auto& i : d->items_) {
            std::string t = i.text;
            if (hasList(i.kind) && i.activeEntry >= 0 && static_cast<size_t>(i.activeEntry) < i.entries.size())
                t = i.entries[static_cast<size_t>(i.activeEntry)].text;
            s.itemTexts.emplace_back(i.id, std::move(t));
        }
        // The snapshot shows the state after init and before the first user action. It is taken
        // even when init failed.
        s.description = describe(*d);
        shown_.push_back(std::move(s));
    }
    if (initResult != kNoErr && d->isOpen()) closeDialog(*d, -1);  // a failing init shows nothing
    if (d->isOpen()) {
        if (shownHook_) shownHook_(*d);
        if (driver_) driver_->run(*d);
    }
    // Nobody closed the dialog, for example because there is no driver or the press at the end did
    // nothing, so it counts as cancelled with 2.
    if (d->isOpen()) closeDialog(*d, 2);
    shown_[shownIndex].closedBy = d->closedBy_;
    return d->closedBy_;
}

// The first close wins; a later one does not change the id. The model and its handles stay valid
// until modal unwinds, so a callback may still read items after closing.
void Adm::closeDialog(DialogModel& dialog, int32_t itemId) {
    if (dialog.closed_) return;
    dialog.closed_ = true;
    dialog.closedBy_ = itemId;
}

// Erases the dialog's own handle and those of its items, lists and entries. A new sort of handle
// has to be added here as well, or the table would keep pointing at a destroyed model.
void Adm::forget(DialogModel& dialog) {
    for (auto& i : dialog.items_) {
        refs_.erase(i.ref);
        if (i.list) refs_.erase(i.list);
        for (auto& e : i.entries) refs_.erase(e.ref);
    }
    refs_.erase(dialog.ref_);
    auto it = std::find(open_.begin(), open_.end(), &dialog);
    if (it != open_.end()) open_.erase(it);
    dialog.closed_ = true;
}

DialogModel* Adm::topDialog() const {
    // Searches from the newest dialog down and passes over those marked closed whose modal call
    // has not returned yet.
    for (auto it = open_.rbegin(); it != open_.rend(); ++it)
        if ((*it)->isOpen()) return *it;
    return nullptr;
}

DialogModel* Adm::dialog(AdmDialogRef ref) {
    auto it = refs_.find(ref);
    // The kind must match too: an item handle passed where a dialog handle belongs is treated as
    // unknown.
    return it != refs_.end() && it->second.kind == Ref::Kind::Dialog ? it->second.dialog : nullptr;
}

ItemModel* Adm::Ref::item() const {
    auto& items = dialog->items();
    // The bound check also covers the moment in modal when a handle is registered just before its
    // item is appended.
    return itemIndex < items.size() ? &items[itemIndex] : nullptr;
}

ItemModel* Adm::item(AdmItemRef ref, DialogModel** owner) {
    auto it = refs_.find(ref);
    if (it == refs_.end() || it->second.kind != Ref::Kind::Item) return nullptr;
    if (owner) *owner = it->second.dialog;
    return it->second.item();
}

ItemModel* Adm::listOwner(AdmListRef ref, DialogModel** owner) {
    auto it = refs_.find(ref);
    if (it == refs_.end() || it->second.kind != Ref::Kind::List) return nullptr;
    if (owner) *owner = it->second.dialog;
    return it->second.item();
}

// The table leads to the owning item only, because an entry's position shifts with insertions. The
// present index is found by searching for the handle.
ItemModel* Adm::entry(AdmEntryRef ref, int32_t* index, DialogModel** owner) {
    auto it = refs_.find(ref);
    if (it == refs_.end() || it->second.kind != Ref::Kind::Entry) return nullptr;
    ItemModel* i = it->second.item();
    if (!i) return nullptr;
    for (size_t k = 0; k < i->entries.size(); ++k) {
        if (i->entries[k].ref == ref) {
            if (index) *index = static_cast<int32_t>(k);
            if (owner) *owner = it->second.dialog;
            return i;
        }
    }
    return nullptr;
}

AdmEntryRef Adm::insertEntry(DialogModel& dialog, ItemModel& item, int32_t index) {
    int32_t n = static_cast<int32_t>(item.entries.size());
    // An index outside the list is moved to the nearest end: -1 inserts at the front, and 99 in a
    // list of three appends at 3.
    index = std::clamp(index, 0, n);
    ListEntryModel e;
    e.ref = newToken();
    // A new entry starts with its insertion index as id. Entries behind it keep theirs, so ids can
    // repeat until the plug-in sets them.
    e.id = index;
    item.entries.insert(item.entries.begin() + index, e);
    // Keeps the same entry chosen when it moves back by one: with entry 1 active, an insertion at
    // 0 makes it entry 2. With nothing chosen, -1 is below any index and stays.
    if (item.activeEntry >= index) {
        ++item.activeEntry;
        item.value = item.activeEntry;
    }
    // The item's position is worked out from its address, so item must be an element of this
    // dialog's items_ and not a copy.
    refs_[e.ref] = Ref{Ref::Kind::Entry, &dialog, static_cast<size_t>(&item - dialog.items_.data())};
    return e.ref;
}

// Delivers one event under a temporary notifier handle. If the plug-in has installed a callback it
// takes the place of the default handling, so its buttons 1 and 2 close the dialog only when it
// calls itemDefaultNotify or closes in some other way.
void Adm::notify(DialogModel& dialog, ItemModel& item, const char* type) {
    uint32_t token = newToken();
    notifiers_[token] = type ? type : kUserChangedNotifier;
    // Ends the notifier handle when the callback returns or throws, so a plug-in cannot use it
    // later.
    struct Drop {
        Adm* adm;
        uint32_t token;
        ~Drop() { adm->notifiers_.erase(token); }
    } drop{this, token};
    (void)dialog;
    if (item.notify)
        item.notify(item.ref, token);
    else
        defaultNotify(item.ref, token);
}

void Adm::defaultNotify(AdmItemRef ref, AdmNotifierRef notifier) {
    DialogModel* d = nullptr;
    ItemModel* i = item(ref, &d);
    // Requires a notifier handle that is still live, which ties the default action to a
    // notification in progress.
    if (!i || !notifiers_.count(notifier)) return;
    // Only push buttons with id 1 or 2 close the dialog. A check box or text with those ids does
    // not.
    if ((i->id == 1 || i->id == 2) && isButton(i->kind)) closeDialog(*d, i->id);
}

bool Adm::isNotifierType(AdmNotifierRef notifier, const char* type) const {
    auto it = notifiers_.find(notifier);
    return type && it != notifiers_.end() && it->second == type;
}

// Setter behind the plug-in's value calls. It neither clamps to the bounds nor notifies, unlike a
// value entered by a driver. NaN is stored as 0.
void Adm::setItemValue(ItemModel& item, double value, bool isFloat) {
    if (std::isnan(value)) value = 0;
    item.value = value;
    // Must be set before formatValue is called below, since that decides between decimal and
    // integer form by it.
    item.floatValued = isFloat;
    if (hasList(item.kind)) {
        int64_t k = static_cast<int64_t>(value);
        // For a list the number is an entry index with any fraction dropped. An index outside the
        // list clears the choice, and value is then set to -1 too: with three entries, 3 gives -1.
        item.activeEntry = (k >= 0 && static_cast<size_t>(k) < item.entries.size()) ? static_cast<int32_t>(k) : -1;
        item.value = item.activeEntry;
    } else if (item.kind == ItemKind::EditField) {
        item.text = formatValue(item);
    }
}

// Uses fixed decimals when a precision is set or the value came through the float setter: 1.5 with
// precision 2 gives "1.50". Otherwise the value is shown as a whole number, so 2.6 gives "3" while
// the stored value stays 2.6.
std::string Adm::formatValue(const ItemModel& item) {
    if (item.precision > 0 || item.floatValued) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*f", item.precision, item.value);
        std::string s = buf;
        // Removes the sign from a value that rounds to zero: -0.001 with precision 2 prints as
        // "-0.00" and becomes "0.00". Text with any other digit, such as "-0.05", keeps its sign.
        if (s == "-0" || (s.rfind("-0.", 0) == 0 && s.find_first_not_of("-0.") == std::string::npos)) s.erase(0, 1);
        return s;
    }
    return shortest(std::round(item.value) == item.value ? item.value : std::round(item.value));
}

}  // namespace amb::host
