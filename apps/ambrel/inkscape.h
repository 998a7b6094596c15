// The Inkscape extensions of the filters: what the .inx writer
// (inkscape_extensions.cpp) and the command the runner calls (inkscape_run.cpp)
// agree on. Parameters of the extension's own, which no dialog item has, are
// named with this prefix; every other --NAME=VALUE is a dialog item's.
#pragma once

#include <string>
#include <string_view>

namespace amb::ambrel::inkscape {

inline constexpr std::string_view kPrefix = "ambrel-";
inline constexpr std::string_view kFilter = "ambrel-filter";  // the module name, hidden
inline constexpr std::string_view kPage = "ambrel-page";      // the notebook of the nested dialogs
inline constexpr std::string_view kSeed = "ambrel-seed";
// "ambrel-drawing.NAME.NAME...": on, the named items keep the value the dialog
// takes from the drawing.
inline constexpr std::string_view kDrawing = "ambrel-drawing";

// The runner's file name, beside the .inx files.
inline constexpr const char* kRunner = "ambrel-inkscape.sh";

}  // namespace amb::ambrel::inkscape
