// The host of one command: the plug-in folder loaded, a document opened from a
// file or the sample page, the selection set from --select, and the Error
// dialogs a failed run showed.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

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

    // Opens `path` as the document; throws CliError on an unreadable file.
    void load(const std::string& path);

    // A small page with one selected square, for dialogs shown without a file.
    void sample();

    host::Document& doc() { return host.core().document(); }
};

// Selects by "all", "none" or a comma list of #id and layer:NAME, after
// deselecting everything; throws CliError on an id or layer not found.
void select(host::Document& doc, const std::string& spec);

// Each Error dialog shown since the `from`-th dialog, as "error dialog: TEXT" on stderr.
void reportDialogs(host::Host& host, size_t from);

}  // namespace amb::ambrel
