// Where a front end finds its plug-in folder: the one rule `ambrel` and
// `ambrel-studio` share.
#pragma once

#include <string>

namespace amb::host {

// The folder of the running executable ("." when it cannot be told).
std::string executableDir();

// `given` (a --plugins option) if not empty, else AMBREL_PLUGIN_PATH, else
// plugins/ next to the executable, else ../lib/ambrel/plugins from it (an
// installed program), else the executable's own folder.
std::string pluginFolder(const std::string& given);

}  // namespace amb::host
