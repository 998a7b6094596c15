// Parameters by name: the names tables of a filter's module (host/res), what a
// person types (a name, a label, an item id) resolved to an item, and the
// dialog driver of the command line, which opens a nested dialog for an item
// of it, confirms it afterwards, and warns when a value is clamped.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/adm/adm.h"
#include "host/res/res.h"

namespace amb::ambrel {

struct Param {
    std::string name, label;
    int32_t dialog = 0, item = 0;
};

class ParamTable {
public:
    ParamTable() = default;
    explicit ParamTable(const host::res::ModuleResources* resources);

    // In dialog order, then table order.
    const std::vector<Param>& all() const { return params_; }
    const std::vector<host::res::ParamNames>& tables() const { return tables_; }

    // A name, a label (case and surrounding blanks ignored) or an item id. An id
    // no table holds, or one that several dialogs hold, gives null: the action
    // then goes to the topmost open dialog, as a plain id always did. Throws
    // CliError (usage) for an unknown or ambiguous text, naming close candidates.
    const Param* resolve(std::string_view text, const std::string& what) const;
    const Param* byName(std::string_view name) const;
    const Param* byItem(int32_t dialog, int32_t item) const;

    // The button that opens `dialog` and the dialog it stands in; {0, 0} for a
    // dialog no table says is nested.
    std::pair<int32_t, int32_t> opener(int32_t dialog) const;

private:
    std::vector<host::res::ParamNames> tables_;
    std::vector<Param> params_;
};

// One step of the dialog work of a command line: a --set, a --press, or a line
// of a preset.
struct CliAction {
    host::ScriptDriver::Action action;  // action.item: the control id
    const Param* param = nullptr;       // named: its own dialog, opened when needed; else the topmost
    std::string given;                  // as typed, for messages
};

// The actions of a --set VALUE ("NAME=VALUE") or --press VALUE; throws CliError (usage).
CliAction setAction(const ParamTable& table, const std::string& spec);
CliAction pressAction(const ParamTable& table, const std::string& spec);

class CliDriver : public host::DialogDriver {
public:
    // `warnings`: the clamping warnings, one line each, "ambrel: warning: ...".
    CliDriver(std::vector<CliAction> actions, const ParamTable& table, bool cancelAtEnd, bool strict,
              std::ostream& warnings);

    void run(host::DialogModel& dialog) override;

    // On, a value for an item its dialog hides is dropped, as a panel that
    // passes every value would have it; off, it is an error.
    void setSkipHidden(bool on) { skipHidden_ = on; }

    const std::string& error() const { return error_; }
    int errorCode() const { return errorCode_; }
    // Each dialog right after its init, in order of opening.
    const std::vector<std::pair<int32_t, std::vector<host::ItemModel>>>& opened() const { return opened_; }
    const std::vector<std::string>& descriptions() const { return descriptions_; }

private:
    void perform(host::DialogModel& dialog, const CliAction& a);
    // The dialog directly inside `from` on the way to `target`, or 0.
    int32_t stepTowards(int32_t from, int32_t target) const;
    void fail(const std::string& message, int code);

    std::vector<CliAction> actions_;
    const ParamTable& table_;
    size_t next_ = 0;
    bool cancelAtEnd_, strict_, skipHidden_ = false;
    std::ostream& warnings_;
    std::string error_;
    int errorCode_ = 0;
    std::vector<std::pair<int32_t, std::vector<host::ItemModel>>> opened_;
    std::vector<std::string> descriptions_;
};

// The settable kind in words: "number", "whole number", "choice", "check box",
// "button"; empty for an item nobody sets.
std::string paramKind(const host::ItemModel& item);

// A popup entry's text without its leading and trailing blanks.
std::string entryText(const std::string& text);

}  // namespace amb::ambrel
