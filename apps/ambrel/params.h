// The parameters of a filter as a person sees them: every item of its dialogs,
// nested ones too, with the value each shows right after init. `ambrel params`
// prints this model; `ambrel inkscape-extensions` writes it as .inx files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "apps/ambrel/names.h"
#include "host/adm/adm.h"

namespace amb::ambrel {

struct ParamInfo {
    Param param;
    std::string label;     // as the dialog shows it after init (no '&')
    std::string openedBy;  // the name of the button that opens its dialog; empty in the main dialog
    std::optional<host::ItemModel> item;  // right after init; none if the dialog lacks the item
    bool dependsOnDrawing = false;        // its value after init differs between two pages
};

struct FilterParams {
    std::string moduleName, title, category;
    std::string modulePath;  // the module file as loaded
    std::vector<ParamInfo> params;  // in dialog order, then table order
};

// Opens the filter's dialogs on `file` (empty: the sample page) and on two other
// sample pages, and cancels them; throws CliError when a dialog does not open.
FilterParams describeParams(const std::string& plugins, const std::string& filter, const std::string& file);

// A value as `--set` takes it: a choice's entry text, "on"/"off", the number as shown.
std::string valueText(const host::ItemModel& m);

}  // namespace amb::ambrel
