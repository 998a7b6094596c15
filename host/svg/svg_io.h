// Reading and writing documents as SVG 1.1, the way the drawing applications of
// the field write it: Inkscape layers, sodipodi node types, units and viewBox,
// y growing upward in the document. What the document does not model (defs,
// metadata, text for now, opacity, ...) is kept by the SvgSource the reader
// returns and written back unchanged; modelled elements that did not change are
// written back as they were read.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace amb::host {
class Document;
}

namespace amb::host::svg {

// One line naming the file and the place: "art.svg:12:5: <path id="p1">: d offset 7: ...".
class SvgError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Groups nested deeper than this are refused (a clear error, not a crash).
inline constexpr int kMaxNesting = 1000;

class SvgSource;  // the file as read; see svg_io.cpp

struct SvgSourceDeleter {
    void operator()(SvgSource* s) const;
};
using SvgSourcePtr = std::unique_ptr<SvgSource, SvgSourceDeleter>;

struct ReadOptions {
    // Threads for the work on single elements (0: as many as the machine has,
    // up to 8); with more than one, a large file is also listed on a thread
    // of its own while the document is built. The document read is the same
    // for any number.
    unsigned threads = 0;
};

// `doc` must be empty; on error it may hold part of the file and should be dropped.
SvgSourcePtr readSvgText(std::string text, const std::string& fileName, Document& doc,
                         const ReadOptions& options = {});
SvgSourcePtr readSvgFile(const std::string& path, Document& doc);

// `source` may be null (a document made in memory): the page becomes the
// viewBox in points. Throws SvgError for art the reader would refuse
// (coordinates beyond 1e12 pt).
std::string writeSvg(const Document& doc, const SvgSource* source);

// Writes through a temporary file in the same folder and a rename, so a failed
// run leaves the old file or none. Throws SvgError.
void writeFileAtomically(const std::string& path, std::string_view data);
void writeSvgFile(const Document& doc, const SvgSource* source, const std::string& path);

}  // namespace amb::host::svg
