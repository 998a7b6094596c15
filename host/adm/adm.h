// The host's dialog toolkit: modal dialogs built from a module's dialog
// templates, their items and popup lists, served to modules through the ADM
// suites of the platform layer. A driver plays the user: the script driver
// (command line, tests) or, later, the desktop front end.
//
// Handles given to modules (dialogs, items, lists, entries, notifiers) are
// tokens unique within the process and never reused; a stale or foreign token
// is ignored by every call, and getters then return 0 or empty.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/res/res.h"
#include "host/suite_registry.h"
#include "shell/platform/amb_platform.h"

namespace amb::host {

class Adm;
class DialogModel;

enum class ItemKind {
    PushButton,
    DefaultButton,
    CheckBox,
    RadioButton,
    Frame,       // group box or framed static
    Text,        // static text
    EtchedLine,  // SS_ETCHEDHORZ / SS_ETCHEDVERT
    Picture,     // SS_ICON / SS_BITMAP
    EditField,
    Slider,      // msctls_trackbar32
    Popup,       // COMBOBOX
    ListBox,
    Custom,      // any other class
};

const char* itemKindName(ItemKind kind);  // "edit", "slider", "popup", "check-box", ...
// The kind a template item maps to, from its class and style.
ItemKind itemKindOf(const res::DialogItemTemplate& item);

struct ListEntryModel {
    AdmEntryRef ref = 0;
    std::string text;
    int32_t id = 0;
};

struct ItemModel {
    AdmItemRef ref = 0;
    int32_t id = 0;
    ItemKind kind = ItemKind::Custom;
    std::string className;  // as in the template
    uint32_t style = 0;
    IntRect rect{};          // in the dialog, dialog units (left, top, right, bottom)

    std::string text;  // label, or an edit field's text
    double value = 0;  // number, check state 0/1, popup: index of the active entry
    bool floatValued = false;  // last set as a float (display only)
    double minValue = -std::numeric_limits<double>::infinity();
    double maxValue = std::numeric_limits<double>::infinity();
    int32_t precision = 0;  // decimal places shown by an edit field
    int32_t units = 0;
    float smallIncrement = 1;
    float largeIncrement = 10;
    bool visible = true;
    bool active = false;     // keyboard focus
    bool selected = false;   // text selected (selectAll)
    AdmItemNotifyProc notify = nullptr;

    AdmListRef list = 0;  // popups and list boxes
    std::vector<ListEntryModel> entries;
    int32_t activeEntry = -1;
};

// An error of a driver action: unknown item, a value that is not a number, ...
class AdmActionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One open (or just closed) modal dialog. The user-action calls behave as a
// person's would and run the items' notify procs; they throw AdmActionError on
// a bad request (the message names the item).
class DialogModel {
public:
    AdmDialogRef ref() const { return ref_; }
    PluginRef plugin() const { return plugin_; }
    int32_t resourceId() const { return resourceId_; }
    const std::string& name() const { return name_; }
    const std::string& title() const { return title_; }
    void* userData() const { return userData_; }
    IntRect bounds() const { return bounds_; }
    bool isOpen() const { return !closed_; }
    int32_t closedBy() const { return closedBy_; }
    int32_t depth() const { return depth_; }  // 0 for the outermost modal dialog

    // Every item of the template, in template order; ids may repeat (static
    // texts, frames and lines often all have -1).
    std::vector<ItemModel>& items() { return items_; }
    const std::vector<ItemModel>& items() const { return items_; }
    // The first item of that id, as the Windows dialog manager finds it.
    ItemModel* item(int32_t id);
    const ItemModel* item(int32_t id) const;

    // User actions.
    // Edit field or slider: a typed number, clamped to the bounds (an edit
    // field rounds it to its precision); check box: "0"/"1" (clicked only when
    // it changes); popup: an entry id or the exact text of an entry.
    void setValue(int32_t itemId, std::string_view value);
    // Button: runs its notify proc (or the default handling); check box: toggles.
    void press(int32_t itemId);
    // Moves the dialog on the screen, keeping its size.
    void moveTo(int32_t left, int32_t top);
    // Sets the whole rectangle (AdmDialog.setBoundsRect).
    void setBounds(const IntRect& rect) { bounds_ = rect; }
    // Closes the dialog as the window's close box would (no notify proc).
    void close(int32_t itemId);

private:
    friend class Adm;
    Adm* adm_ = nullptr;
    AdmDialogRef ref_ = 0;
    PluginRef plugin_ = 0;
    int32_t resourceId_ = 0;
    std::string name_;
    std::string title_;
    void* userData_ = nullptr;
    IntRect bounds_{};
    bool closed_ = false;
    int32_t closedBy_ = 0;
    int32_t depth_ = 0;
    std::vector<ItemModel> items_;
    std::unordered_map<int32_t, size_t> byId_;  // id -> place of its first item
};

// Text picture of a dialog: one line for the dialog, one per item (id, kind,
// text, value, bounds, visibility, focus, popup entries with the chosen one).
std::string describe(const DialogModel& dialog);

class DialogDriver {
public:
    virtual ~DialogDriver();
    // Called after the init callback; should leave the dialog closed. If it
    // returns with the dialog open, the toolkit closes it with Cancel (2).
    // Runs inside a module's PluginMain (and again, nested, for a dialog opened
    // from a notify proc): it must not throw.
    virtual void run(DialogModel& dialog) = 0;
};

// A list of actions applied in order to the topmost open dialog; nested dialogs
// take the actions that come while they are open. When the actions run out,
// each dialog left open is confirmed with OK (item 1) or, if so set, cancelled
// (item 2). A failing action records error() and cancels every open dialog.
class ScriptDriver : public DialogDriver {
public:
    struct Action {
        enum class Type { SetValue, Press, Move, Close } type = Type::Press;
        int32_t item = 0;
        std::string value;       // SetValue
        int32_t left = 0, top = 0;  // Move
    };

    ScriptDriver() = default;
    explicit ScriptDriver(std::vector<Action> actions, bool cancelAtEnd = false);

    static Action set(int32_t item, std::string value);
    static Action press(int32_t item);
    static Action move(int32_t left, int32_t top);
    static Action close(int32_t item);

    // Parses a script: actions separated by ';' or newlines:
    //   ID=VALUE  set a value      press ID  press an item
    //   move L,T  move the dialog  ok | cancel  press 1 | 2
    // Throws AdmActionError on a malformed action.
    static std::vector<Action> parse(std::string_view script);

    void add(Action action) { actions_.push_back(std::move(action)); }
    void setCancelAtEnd(bool cancel) { cancelAtEnd_ = cancel; }
    void run(DialogModel& dialog) override;

    bool done() const { return next_ >= actions_.size(); }
    size_t position() const { return next_; }
    const std::string& error() const { return error_; }
    // describe() of each dialog right after its init, in order of opening.
    const std::vector<std::string>& openedDescriptions() const { return opened_; }

private:
    std::vector<Action> actions_;
    size_t next_ = 0;
    bool cancelAtEnd_ = false;
    std::string error_;
    std::vector<std::string> opened_;
};

// What a dialog showed: recorded for every modal dialog after its init callback
// (texts as the user saw them) and completed with the closing item.
struct ShownDialog {
    PluginRef plugin = 0;
    int32_t resourceId = 0;
    std::string name;
    std::string title;
    std::vector<std::pair<int32_t, std::string>> itemTexts;  // id, text of each item
    std::string description;                                  // describe() after init
    int32_t closedBy = 0;
    const std::string* text(int32_t itemId) const;
};

class Adm {
public:
    Adm();
    ~Adm();
    Adm(const Adm&) = delete;
    Adm& operator=(const Adm&) = delete;

    // The toolkit the suites' functions act on.
    static Adm* current();
    void makeCurrent();

    // Adds the ADM suites of the platform layer.
    void registerSuites(SuiteRegistry& registry);

    // Module resources by plug-in reference (string lists and dialog templates).
    void setResources(PluginRef plugin, std::shared_ptr<const res::ModuleResources> resources);
    void removeResources(PluginRef plugin);
    const res::ModuleResources* resources(PluginRef plugin) const;

    void setDriver(DialogDriver* driver) { driver_ = driver; }
    DialogDriver* driver() const { return driver_; }

    // Screen the dialogs are centred on, in pixels.
    void setScreenSize(int32_t width, int32_t height);

    // Called with every text of AdmBasic.messageAlert (default: standard error).
    void setAlertHook(std::function<void(const std::string&)> hook) { alertHook_ = std::move(hook); }
    const std::vector<std::string>& alerts() const { return alerts_; }

    // Called after each dialog's init callback, before its driver runs.
    void setShownHook(std::function<void(const DialogModel&)> hook) { shownHook_ = std::move(hook); }
    const std::vector<ShownDialog>& shownDialogs() const { return shown_; }
    void clearShownDialogs() { shown_.clear(); }

    // The open dialogs, outermost first.
    const std::vector<DialogModel*>& openDialogs() const { return open_; }
    // The topmost dialog not yet closed, or null.
    DialogModel* topDialog() const;

    // ---- The operations behind the suites (also usable directly) ---------------
    ErrorCode getIndexString(PluginRef plugin, int32_t listId, int32_t index, char* buffer, int32_t maxLength);
    void messageAlert(const char* text);
    int32_t modal(PluginRef plugin, const char* name, int32_t dialogId, int32_t style, AdmDialogInitProc init,
                  void* userData);
    // Builds a dialog from a template directly (tests, or dialogs of no module).
    int32_t modal(PluginRef plugin, const std::string& name, int32_t dialogId, const res::DialogTemplate& tpl,
                  AdmDialogInitProc init, void* userData);

    DialogModel* dialog(AdmDialogRef ref);
    ItemModel* item(AdmItemRef ref, DialogModel** owner = nullptr);
    ItemModel* listOwner(AdmListRef ref, DialogModel** owner = nullptr);
    ItemModel* entry(AdmEntryRef ref, int32_t* index, DialogModel** owner = nullptr);
    AdmEntryRef insertEntry(DialogModel& dialog, ItemModel& item, int32_t index);

    // Runs an item's notify proc, or its default handling when it has none, with
    // a notifier of the given type.
    void notify(DialogModel& dialog, ItemModel& item, const char* type);
    // Default handling: closes the modal dialog for item 1 and item 2 buttons.
    void defaultNotify(AdmItemRef item, AdmNotifierRef notifier);
    bool isNotifierType(AdmNotifierRef notifier, const char* type) const;

    // Value setters as the item suite serves them (no notify proc runs).
    static void setItemValue(ItemModel& item, double value, bool isFloat);
    static std::string formatValue(const ItemModel& item);

private:
    friend class DialogModel;
    uint32_t newToken();
    void closeDialog(DialogModel& dialog, int32_t itemId);
    void forget(DialogModel& dialog);

    // Items are held by their place in the dialog, not by id: ids repeat
    // (every static text may be -1).
    struct Ref {
        enum class Kind { Dialog, Item, List, Entry, Notifier } kind;
        DialogModel* dialog;
        size_t itemIndex;  // item, list, entry
        ItemModel* item() const;
    };
    std::unordered_map<uint32_t, Ref> refs_;
    std::unordered_map<uint32_t, std::string> notifiers_;  // live notifier tokens and their types
    std::unordered_map<PluginRef, std::shared_ptr<const res::ModuleResources>> resources_;
    std::vector<DialogModel*> open_;
    DialogDriver* driver_ = nullptr;
    int32_t screenWidth_ = 1280;
    int32_t screenHeight_ = 1024;
    std::function<void(const std::string&)> alertHook_;
    std::function<void(const DialogModel&)> shownHook_;
    std::vector<std::string> alerts_;
    std::vector<ShownDialog> shown_;
    Adm* previous_ = nullptr;
};

}  // namespace amb::host
