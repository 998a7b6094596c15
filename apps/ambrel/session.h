// The host of one command: the plug-in folder loaded, a document opened from a
// file or the sample page, the selection set from --select, and the Error
// dialogs a failed run showed.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "apps/ambrel/names.h"
#include "host/core/core.h"
#include "host/host.h"
#include "host/svg/svg_io.h"

namespace amb::ambrel {

struct Session {
    host::Host host;
    std::vector<host::LoadReport> reports;
    host::svg::SvgSourcePtr source;

    // Throws CliError when the folder does not exist.
    explicit Session(const std::string& plugins);

    // By module name (with or without amb_) or menu title; throws CliError
    // naming the filters there are.
    host::FilterEntry& filter(const std::string& name);

    // Opens `path` ("-": standard input) as the document; throws CliError on an unreadable file.
    void load(const std::string& path);

    // The names of the filter's parameters, from its module's resources.
    ParamTable params(const host::FilterEntry& f) { return ParamTable(host.resources(f.plugin)); }

    // A small page with a square and a line of text, for dialogs shown without
    // a file; `variant` 1 is another page size with the art elsewhere, to tell
    // which values a dialog takes from the drawing.
    void sample(int variant = 0);

    host::Document& doc() { return host.core().document(); }
};

// Reads `path` ("-": standard input) into the empty `doc`; throws CliError
// (input) for a directory, an unreadable file or one the reader refuses.
host::svg::SvgSourcePtr readDocument(const std::string& path, host::Document& doc);

// Selects by "all", "none" or a comma list of #id and layer:NAME, after
// deselecting everything; throws CliError on an id or layer not found.
void select(host::Document& doc, const std::string& spec);

// The text of each Error dialog shown since the `from`-th dialog.
std::vector<std::string> errorDialogTexts(host::Host& host, size_t from);

// Each Error dialog shown since the `from`-th dialog, as "ambrel: error dialog: TEXT" on stderr.
void reportDialogs(host::Host& host, size_t from);

}  // namespace amb::ambrel
