// What reading a file gives the writer: the parsed XML (its nodes point into
// a buffer the source owns), a record per art object of the element it came
// from, the shared tables of matrices, styles and geometry prints those
// records index, the kept (unmodelled) nodes and where they go. The reader's
// stages fill it (reader_load.cpp, reader_style.cpp, reader_geometry.cpp,
// reader_build.cpp); svg_write.cpp reads it. Private to host/svg.
#pragma once

#include <pugixml.hpp>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/core/document.h"
#include "host/svg/affine.h"
#include "host/svg/svg_io.h"
#include "host/svg/svg_number.h"
#include "host/svg/svg_path.h"
#include "host/svg/svg_style.h"

namespace amb::host::svg {

class StyleSheet;  // style_sheet.h

constexpr const char* kAmbrelNs = "urn:x-ambrel:svg:1";
constexpr const char* kInkscapeNs = "http://www.inkscape.org/namespaces/inkscape";
constexpr const char* kSodipodiNs = "http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd";
constexpr size_t kMaxSegments = 32767;  // the path suite counts in 16 bits
constexpr float kMaxCoordinate = 1e12f;  // document points


inline std::string_view localName(const char* name) {
    std::string_view n(name);
    if (n.substr(0, 4) == "svg:") n.remove_prefix(4);
    return n;
}

// Text of blanks only: layout between elements.
inline bool isBlank(pugi::xml_node text) {
    const std::string_view v = text.value();
    return std::all_of(v.begin(), v.end(), isWsp);
}

// Threads to work with when asked for `asked` (0: as many as the machine has, up to 8).
inline unsigned threadsFor(unsigned asked) {
    return asked ? asked : std::min(8u, std::max(1u, std::thread::hardware_concurrency()));
}

// Elements the walk reads as groups, and as paths.
inline bool isGroupName(std::string_view local) { return local == "g" || local == "a"; }
inline bool isShapeName(std::string_view local) {
    return local == "path" || local == "rect" || local == "circle" || local == "ellipse" || local == "line" ||
           local == "polyline" || local == "polygon";
}

// fn(id) for every element with an id in the trees of the given nodes, the
// nodes included.
template <class Fn>
void forEachElementId(std::vector<pugi::xml_node> stack, Fn&& fn) {
    while (!stack.empty()) {
        pugi::xml_node n = stack.back();
        stack.pop_back();
        if (n.type() != pugi::node_element) continue;
        if (const char* id = n.attribute("id").value(); *id) fn(id);
        for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) stack.push_back(c);
    }
}

enum class Kind { Group, Path, Shape, Compound, Text };

// What the writer needs of an element the document came from. One per art
// object, in a vector indexed by handle; geometry, styles and matrices live in
// shared tables so that a record costs no allocation of its own.
struct NodeInfo {
    pugi::xml_node node;  // null: no element (a member of a compound path, or art made later)
    Kind kind = Kind::Path;
    bool keptStart = false;   // kept elements anchored at its start / after it / inside it
    bool keptAfter = false;
    bool keptInside = false;
    uint8_t userAttr = 0;  // kArtHidden and kArtLocked as the element gives them
    uint32_t parentCtm = 0;  // matrices index: user units of the parent -> document points
    uint32_t own = 0;        // matrices index: its transform attribute
    uint32_t style = 0;      // styles index
    uint32_t firstSub = 0, subCount = 0;  // subs: the paths made of it (a compound's members in order)
    uint32_t text = 0;                    // texts index: the characters as read
    // Paths: their id and member ids as read (null: look them up), and their
    // bytes in the file (null: not worked out; empty: cannot be copied). A
    // short id is kept here too: the writer compares it without reading the
    // parsed text again, which by then is far from the caches.
    const char* idText = nullptr;
    uint32_t idLength = 0;
    char shortId[16] = {};
    const char* memberIdsText = nullptr;
    const char* raw = nullptr;
    uint32_t rawLength = 0;
    // An element without an id: the id the reader gave its art is in shortId
    // (the writer adds none while the art keeps it). 0: it had one, or the
    // given one is too long to keep here.
    bool idGiven = false;
};

// Whether the art's id is the one its element was read with (none written
// for an element that had none, while the art keeps the id it was given).
inline bool idAsRead(const NodeInfo& info, std::string_view fileId, const std::string& id) {
    if (id == fileId) return true;
    return fileId.empty() && info.idGiven && id == info.shortId;
}

// A path made from an element and the version of its geometry then: while
// the version is the same, so is the geometry. The fingerprint of that
// geometry tells most changed paths from unchanged ones without reading the
// element again.
struct SubInfo {
    ArtHandle art;
    uint64_t geometryVersion;
    uint64_t print;
};

inline uint64_t geometryPrint(const std::vector<PathSegment>& segments, bool closed) {
    uint64_t h = 0xcbf29ce484222325ull ^ (closed ? 1 : 0);
    auto mix = [&h](float v) { h = (h ^ std::bit_cast<uint32_t>(v)) * 0x100000001b3ull; };
    for (const PathSegment& s : segments) {
        for (float v : {s.p.h, s.p.v, s.in.h, s.in.v, s.out.h, s.out.v}) mix(v);
        h = (h ^ static_cast<uint64_t>(s.corner)) * 0x100000001b3ull;
    }
    return h;
}

inline uint64_t geometryPrint(const Art& a) { return geometryPrint(a.segments(), a.closed()); }

// A placement matrix exactly (bit for bit, "-0" included), and back.
inline std::string matrixText(const RealMatrix& m) {
    std::string s;
    for (float v : {m.a, m.b, m.c, m.d, m.tx, m.ty}) {
        char buf[32];
        auto r = std::to_chars(buf, buf + sizeof buf, v);
        if (!s.empty()) s += ' ';
        s.append(buf, r.ptr);
    }
    return s;
}

inline bool parseMatrixText(std::string_view t, RealMatrix& m) {
    float v[6];
    const char* p = t.data();
    const char* e = p + t.size();
    for (float& x : v) {
        p = skipWsp(p, e);
        auto r = std::from_chars(p, e, x);
        if (r.ec != std::errc() || !std::isfinite(x)) return false;
        p = r.ptr;
    }
    if (skipWsp(p, e) != e) return false;
    m = {v[0], v[1], v[2], v[3], v[4], v[5]};
    return true;
}

inline bool isIdentity(const RealMatrix& m) {
    const RealMatrix id{1, 0, 0, 1, 0, 0};
    return std::memcmp(&m, &id, sizeof m) == 0;
}

// The bytes pugixml parses in place (its nodes point into them): mapped on
// their own when large.
class ParseBuffer {
public:
    ParseBuffer() = default;
    ParseBuffer(const ParseBuffer&) = delete;
    ParseBuffer& operator=(const ParseBuffer&) = delete;
    ~ParseBuffer();
    // Room for n bytes and a terminator.
    char* allocate(size_t n);
    const char* data() const { return map_ ? static_cast<const char*>(map_) : small_.get(); }

private:
    std::unique_ptr<char[]> small_;
    void* map_ = nullptr;
    size_t mapSize_ = 0;
};

// The text parsed. Whole while the file is read; then folded (fold): the
// in-place parse left the parse buffer equal to the text but for the bytes
// where it ended names and values, and those are mostly guessed back from
// their neighbours (an attribute name's end before a quote was '=', ...).
// Only the bytes the guess gets wrong are kept, so the file is not held
// twice while the document lives.
class SourceText {
public:
    // The text itself, while it is whole (the reader's stages).
    std::string& whole() { return whole_; }
    operator const std::string&() const { return whole_; }
    size_t size() const { return folded_ ? size_ : whole_.size(); }
    bool folded() const { return folded_; }
    // Byte i of the text (i < size()).
    char at(size_t i) const;
    // Bytes [from, to) of the text, appended to out.
    void copy(size_t from, size_t to, std::string& out) const;
    // Line and column (from 1, columns in bytes) of offset `off`.
    std::pair<size_t, size_t> lineCol(size_t off) const;
    // Keeps only what `parsed` (the buffer the text was parsed in, at least
    // size() + 1 bytes, never written again) does not give back.
    void fold(const char* parsed);

private:
    char guess(size_t i) const;
    std::string whole_;
    const char* parsed_ = nullptr;
    size_t size_ = 0;
    bool folded_ = false;
    std::vector<uint64_t> fixAt_;  // ascending: where the guess is wrong
    std::string fixByte_;          // and the byte there
};

// Handles count art objects from 1 in their low bits.
inline size_t artIndex(ArtHandle h) { return (h & 0x0FFFFFFFu) - 1; }

struct ViewHash {
    using is_transparent = void;
    size_t operator()(std::string_view v) const { return std::hash<std::string_view>()(v); }
};

struct LayerInfo {
    pugi::xml_node node;  // null for content outside any layer group
    Affine ctm;
    std::string title;
    bool visible = true;
    bool locked = false;
};

// Anchors for elements kept as they are: at the start of a container, or after
// a modelled sibling.
enum AnchorKind : uint64_t { kStartOfArt = 1, kAfterArt = 2, kStartOfLayer = 3, kAfterLayer = 4, kStartOfRoot = 5 };
inline uint64_t anchorKey(AnchorKind k, uint32_t handle) { return (static_cast<uint64_t>(k) << 32) | handle; }


// A value the reader did without: where (an element, or an offset into the
// text), and what. Formatted only when asked for.
struct ReadWarning {
    pugi::xml_node node;
    ptrdiff_t offset = -1;  // into SvgSource::text; -1: at node
    std::string what;
};

// Where the text parsed stands in the file as read, when entities were
// expanded: each piece of the parsed text from `parsed` on comes from
// `file` on (an entity's replacement text: from its reference).
struct TextPiece {
    size_t parsed = 0, file = 0;
    bool copied = true;  // false: an expansion, all of it at `file`
};

class SvgSource {
public:
    std::string fileName;
    SourceText text;  // the text parsed (entities expanded), for line numbers and raw copies
    std::string fileText;  // the file as read, when it differs from text (entities expanded)
    std::vector<TextPiece> pieces;  // text -> fileText, in order; empty when they are the same
    std::vector<ReadWarning> warnings;  // the first kKeptWarnings
    size_t warningTotal = 0;
    void warn(pugi::xml_node node, std::string what) {
        if (warningTotal++ < kKeptWarnings) warnings.push_back({node, -1, std::move(what)});
    }
    void warnAt(ptrdiff_t offset, std::string what) {
        if (warningTotal++ < kKeptWarnings) warnings.push_back({pugi::xml_node(), offset, std::move(what)});
    }
    // "file:line:col" of an offset into text, in the file as read.
    std::string place(ptrdiff_t offset) const;
    ParseBuffer parsed;  // before xml: its nodes point into it
    pugi::xml_document xml;
    pugi::xml_node root;
    Affine rootCtm;
    float pageWidth = 0, pageHeight = 0;
    // What relative lengths refer to: the root viewport in px (vw, vh, ...),
    // and in its user units, with its normalised diagonal (percentages).
    Viewport viewport;
    double userWidth = 0, userHeight = 0, userDiagonal = 0;
    std::vector<NodeInfo> arts;  // by artIndex(handle); node null where nothing was read
    std::vector<SubInfo> subs;
    std::vector<PathStyle> styles;
    std::vector<Affine> matrices{Affine::identity()};
    std::unordered_map<LayerHandle, LayerInfo> layers;
    // Root children in file order: layers (by handle, 0 for kept elements).
    struct RootItem {
        pugi::xml_node node;
        LayerHandle layer = 0;
        uint32_t kept = 0;  // kept index of a kept element
    };
    std::vector<RootItem> rootItems;
    std::vector<pugi::xml_node> kept;  // unmodelled nodes, each once
    std::unordered_map<uint64_t, std::vector<uint32_t>> anchored;       // kept indices by anchor
    std::unordered_map<uint64_t, std::vector<uint32_t>> containerKept;  // everything kept in a container
    std::vector<std::string> paints;  // Color.ref - 1 -> url paint text
    // Text objects as read, to tell an unchanged one (written back as it was).
    struct TextRead {
        TextStorage chars;
        RealMatrix matrix;
    };
    std::vector<TextRead> texts;
    std::unordered_map<std::string, uint32_t, ViewHash, std::equal_to<>> paintIndex;
    // The rules of the file's <style> sheets; null when it has none.
    std::shared_ptr<const StyleSheet> sheet;
    // What gives the document read from it its paths as read again (its
    // geometry source), if the document took it: art marked as read has the
    // geometry its element decodes to.
    const GeometrySource* origin = nullptr;

    const NodeInfo* info(ArtHandle h) const {
        size_t i = artIndex(h);
        return i < arts.size() && arts[i].node ? &arts[i] : nullptr;
    }
    uint32_t paintRef(std::string_view value) {
        auto it = paintIndex.find(value);
        if (it != paintIndex.end()) return it->second;
        paints.emplace_back(value);
        uint32_t ref = static_cast<uint32_t>(paints.size());
        paintIndex.emplace(paints.back(), ref);
        return ref;
    }
    // Consecutive elements mostly share matrices and styles: compare with the last one.
    uint32_t matrix(const Affine& m) {
        if (m == Affine::identity()) return 0;
        if (!(matrices.back() == m)) matrices.push_back(m);
        return static_cast<uint32_t>(matrices.size() - 1);
    }
    uint32_t style(const PathStyle& s) {
        if (styles.empty() || !sameBits(styles.back(), s)) styles.push_back(s);
        return static_cast<uint32_t>(styles.size() - 1);
    }
    // Original bytes of an element without children (unchanged art is copied
    // from the file as it was); empty when that cannot be found reliably.
    // Once the text is folded, a view of a copy that lasts until the next
    // call on the same thread.
    std::string_view rawElement(pugi::xml_node node) const {
        if (node.first_child()) return {};
        ptrdiff_t off = node.offset_debug();
        if (off < 1 || static_cast<size_t>(off) >= text.size()) return {};
        const size_t start = static_cast<size_t>(off) - 1;
        if (text.folded()) return rawFolded(node, start);
        const std::string_view t = static_cast<const std::string&>(text);
        const size_t n = emptyElementLength(t, start, node.name());
        return n && n != std::string_view::npos ? t.substr(start, n) : std::string_view();
    }
    // The element without children at t[start] ('<', `name`, attributes,
    // "/>"): its length; 0 when there is none; npos when t ends first.
    static size_t emptyElementLength(std::string_view t, size_t start, const char* name) {
        constexpr size_t npos = std::string_view::npos;
        const size_t n = t.size();
        const size_t nameLen = std::strlen(name);
        if (start + 1 + nameLen > n) return npos;
        if (t[start] != '<' || t.compare(start + 1, nameLen, name) != 0) return 0;
        size_t i = start + 1 + nameLen;
        while (i < n) {
            char ch = t[i];
            if (ch == '"' || ch == '\'') {
                const size_t q = t.find(ch, i + 1);
                if (q == npos) return npos;
                i = q + 1;
            } else if (ch == '>') {
                if (t[i - 1] != '/') return 0;  // <path ...></path>: not worth the risk
                return i + 1 - start;
            } else {
                ++i;
            }
        }
        return npos;
    }

    // An attribute's value as it stands in the text parsed, between its
    // quotes (pugixml parses in place: the value starts where it stood);
    // empty when that cannot be found. Folded: as rawElement.
    std::string_view rawValue(pugi::xml_attribute a) const;

    // "file:line:col: <name id=\"...\">" for error messages (a pass over the text up to the node).
    std::string where(pugi::xml_node node) const;

    // Once the document is built: the text folded (SourceText), unless
    // entities were expanded (the file then differs from the text).
    void foldText();

private:
    std::string_view rawFolded(pugi::xml_node node, size_t start) const;
};

// Whether the path a has, surely, the geometry `read` recorded: it keeps the
// version it had then, or undo brought that geometry back from this file.
inline bool untouchedSinceRead(const SvgSource& src, const Art& a, const SubInfo& read) {
    if (a.handle() != read.art) return false;
    if (a.geometryVersion() == read.geometryVersion) return true;
    return a.geometryAsRead() && src.origin && a.document().geometrySource() == src.origin;
}

}  // namespace amb::host::svg
