// Presets of the command line: a filter's dialog actions as text, one action a
// line in the script syntax of the dialog toolkit's script driver.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/adm/adm.h"

namespace amb::ambrel {

// Throws host::AdmActionError on a malformed action.
std::vector<host::ScriptDriver::Action> readPreset(std::string_view text);

// One line per action. False (and `out` unspecified) when an action cannot be
// written so that it reads back the same: a value holding ';' or a line break,
// or ending in a carriage return.
bool writePreset(const std::vector<host::ScriptDriver::Action>& actions, std::string& out);

}  // namespace amb::ambrel
