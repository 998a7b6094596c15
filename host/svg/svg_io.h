// Reading and writing documents as SVG 1.1, the way the drawing applications of
// the field write it: Inkscape layers, sodipodi node types, units and viewBox,
// y growing upward in the document. What the document does not model (defs,
// metadata, text for now, opacity, ...) is kept by the SvgSource the reader
// returns and written back unchanged; modelled elements that did not change are
// written back as they were read.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace amb::host {
class Art;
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

class SvgSource;  // the file as read; see svg_source.h

// Shared: the document read from it holds it too, for as long as undo may
// bring back the paths as they were read.
using SvgSourcePtr = std::shared_ptr<SvgSource>;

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

// What the reader recovered from, as SVG's error rules say (path data used up
// to its first error, an invalid value taken as not given), in file order:
// "file:line:col: <path id="p1">: d offset 7: ...". The first kKeptWarnings
// are kept whole; warningCount counts them all. A file read without fault
// costs nothing here.
inline constexpr size_t kKeptWarnings = 20;
std::vector<std::string> readWarnings(const SvgSource& source);
size_t warningCount(const SvgSource& source);

// Text the reader kept as it is, out of the filters' reach, in file order, and
// why ("it runs along a path").
struct KeptText {
    std::string id;     // may be empty
    std::string layer;  // the label of the layer it stands in; empty outside layers
    std::string where;  // "file:line:col: <text id="...">"
    std::string why;
};
std::vector<KeptText> keptTexts(const SvgSource& source);

// `source` may be null (a document made in memory): the page becomes the
// viewBox in points. Throws SvgError for art the reader would refuse
// (coordinates beyond 1e12 pt).
std::string writeSvg(const Document& doc, const SvgSource* source);

// The same text written to `fd` as it is made (a regular file, open for
// reading and writing, at its start), holding a few MiB of it at a time
// rather than the whole file. `name` names the file in errors. Throws
// SvgError, as writeSvg does or for a failed write.
void writeSvgTo(const Document& doc, const SvgSource* source, int fd, const std::string& name);

// Writes through a temporary file in the same folder and a rename, so a failed
// run leaves the old file or none. Throws SvgError.
void writeFileAtomically(const std::string& path, std::string_view data);
void writeSvgFile(const Document& doc, const SvgSource* source, const std::string& path);

// ---- For pictures (host/render): what the model keeps but does not hold, as
// small standalone SVG documents for librsvg. Each is in document points
// with y down from the page's top (piece y = page height - document y): its
// viewBox is the page (0 0 width height), its content placed so that drawn
// into that page it stands where a render of the written file shows it,
// clipped to the page as that render is.

// Where a kept element paints, as the writer places it.
enum class KeptAnchor : uint8_t {
    StartOfRoot,   // before all layers (handle 0)
    StartOfLayer,  // before the layer's art
    AfterLayer,    // after the layer
    StartOfArt,    // before a group's members
    AfterArt,      // after the art object
};
struct KeptPiece {
    KeptAnchor anchor = KeptAnchor::StartOfRoot;
    uint32_t handle = 0;  // the layer or art of the anchor
    // Where it paints when its anchor art is no longer in the document: at
    // the end of this container (StartOfLayer, StartOfArt: that layer or
    // group; StartOfRoot: after all layers).
    KeptAnchor container = KeptAnchor::StartOfRoot;
    uint32_t containerHandle = 0;
    // The element under shallow copies of its ancestors (their transforms and
    // inherited style), with every definition and style sheet the file keeps;
    // empty for what paints nothing (definitions, metadata, comments).
    std::string svg;
};
// In file order; the handles are those of the document the source was read into.
std::vector<KeptPiece> keptPieces(const SvgSource& source, const Document& doc);

// Whether the art is painted with a paint server the file keeps (a gradient
// or pattern, on its fill or stroke); for a compound path, its first member.
bool usesKeptPaint(const SvgSource& source, const Art& art);
// Whether the element the art was read from, or one of its ancestors in the
// file, carries painting the model does not hold (opacity, filters, clipping,
// masks, markers, blending), which the writer writes back. Fixed for an
// object: what the file said.
bool paintsBeyondModel(const SvgSource& source, const Art& art);
// The art object (a path or compound path) as the writer writes it, with its
// paint servers and its ancestors' painting in the file (their transforms
// left out: the art is placed as the writer places it), as a standalone
// document as above; empty when the writer writes nothing for it.
std::string keptPaintPiece(const SvgSource& source, const Document& doc, const Art& art);

}  // namespace amb::host::svg
