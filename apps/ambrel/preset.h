// Presets of the command line: the filter they belong to and its dialog
// actions, one a line, parameters by name:
//   filter amb_swellix
//   bloat-mode=Alternate Bloat
//   press randomise
//   move 40,30
// A preset without a filter line (the older form: item ids, actions also
// separated by ';') loads for the filter it is given to.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "apps/ambrel/names.h"

namespace amb::ambrel {

struct Preset {
    std::string filter;  // module name; empty in an older preset
    std::vector<CliAction> actions;
};

// The preset of `path` for the filter of module `module`. Throws CliError
// naming `path` for a preset of another filter, a malformed line or an unknown name.
Preset readPreset(std::string_view text, const ParamTable& table, const std::string& path, const std::string& module);

// False (and `out` unspecified) when an action cannot be written so that it
// reads back the same: a value holding a line break or ending in a carriage return.
bool writePreset(const std::string& filter, const std::vector<CliAction>& actions, std::string& out);

}  // namespace amb::ambrel
