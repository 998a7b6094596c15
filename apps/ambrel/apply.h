// One run of a filter on an SVG file through its dialog: what `ambrel apply`
// does once its options are read, and what the demo does for each of its rows.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "apps/ambrel/names.h"
#include "apps/ambrel/session.h"

namespace amb::ambrel {

// A --set or --press as given, resolved once the filter is known.
struct ActionSpec {
    bool press = false;
    std::string text;  // NAME=VALUE, or what to press
};

struct ApplyOptions {
    std::string filter, in, out, png, select = "all", preset, savePreset;
    int width = 800;
    bool cancel = false, inPlace = false, hasSeed = false, strict = false;
    bool skipHidden = false;  // see CliDriver::setSkipHidden
    uint32_t seed = 0;
    int repeat = 0;
    std::vector<ActionSpec> actions;  // --set / --press, in the order given
};

// The --set and --press options of argv in the order given (CLI11 gathers
// each option apart).
std::vector<ActionSpec> orderedActions(int argc, char** argv);

// Runs the filter, its repeats, and writes the PNG, the SVG and the preset;
// returns the exit code, throws CliError before writing anything on a failure.
// A cancel is told on `log`.
int apply(Session& s, const ApplyOptions& o, std::ostream& log);

// The same dialog actions on every file, written to DIR/NAME.svg, with at most
// `jobs` worker processes; --seed N gives the k-th file N + k. A file that fails
// is reported and the rest go on; returns 0, or the code of the worst failure.
int applyBatch(const std::string& plugins, const ApplyOptions& o, const std::vector<std::string>& files,
               const std::string& outDir, int jobs);

}  // namespace amb::ambrel
