// Files of the command line: "-" for standard input and output, and writes
// that replace a file only once every output of a run is ready.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/svg/svg_io.h"

namespace amb::ambrel {

// The bytes of `path`, or of standard input for "-". Throws CliError (input)
// for a directory or a file that cannot be read.
std::string readInput(const std::string& path);

// Throws CliError (input) when `path` is a directory.
void refuseDirectory(const std::string& path);

// The outputs of one run. Each file is written to a temporary file beside its
// target; commit() renames them all, so a run that fails before commit()
// writes nothing. A replaced file keeps its mode (and owner where allowed); a
// target that is a symbolic link is written through, the link stays a link.
// "-" is standard output, written at commit().
class Outputs {
public:
    Outputs() = default;
    Outputs(const Outputs&) = delete;
    Outputs& operator=(const Outputs&) = delete;
    ~Outputs();  // removes what was not committed

    // Throws CliError (input) when the temporary file cannot be written.
    void stage(const std::string& path, std::string_view data);
    // The file's bytes written by `write` into the temporary file (open for
    // reading and writing, at its start) as they are made; what it throws
    // goes through. For "-", `whole` gives them instead.
    void stage(const std::string& path, const std::function<void(int fd)>& write,
               const std::function<std::string()>& whole);
    void commit();

    // The document written as SVG, streamed into its temporary file.
    void stageSvg(const std::string& path, const host::Document& doc, const host::svg::SvgSource* source);

private:
    struct Staged {
        std::string target, temp, data;  // data: for standard output only
    };
    std::vector<Staged> staged_;
};

}  // namespace amb::ambrel
