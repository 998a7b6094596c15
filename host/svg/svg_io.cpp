#include "host/svg/svg_io.h"

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <span>
#include <sstream>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/core/document.h"
#include "host/core/large_pages.h"
#include "host/svg/svg_number.h"
#include "host/svg/svg_path.h"
#include "host/svg/svg_style.h"
#include "host/svg/svg_text.h"

namespace amb::host::svg {

namespace {

constexpr const char* kAmbrelNs = "urn:x-ambrel:svg:1";
constexpr const char* kInkscapeNs = "http://www.inkscape.org/namespaces/inkscape";
constexpr const char* kSodipodiNs = "http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd";
constexpr size_t kMaxSegments = 32767;  // the path suite counts in 16 bits
constexpr float kMaxCoordinate = 1e12f;  // document points

std::string_view localName(const char* name) {
    std::string_view n(name);
    if (n.substr(0, 4) == "svg:") n.remove_prefix(4);
    return n;
}

// Text of blanks only: layout between elements.
bool isBlank(pugi::xml_node text) {
    const std::string_view v = text.value();
    return std::all_of(v.begin(), v.end(), isWsp);
}

// Threads to work with when asked for `asked` (0: as many as the machine has, up to 8).
unsigned threadsFor(unsigned asked) {
    return asked ? asked : std::min(8u, std::max(1u, std::thread::hardware_concurrency()));
}

// Elements the walk reads as groups, and as paths.
bool isGroupName(std::string_view local) { return local == "g" || local == "a"; }
bool isShapeName(std::string_view local) {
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
};

// A path made from an element and the version of its geometry then: while
// the version is the same, so is the geometry. The fingerprint of that
// geometry tells most changed paths from unchanged ones without reading the
// element again.
struct SubInfo {
    ArtHandle art;
    uint64_t geometryVersion;
    uint64_t print;
};

uint64_t geometryPrint(const std::vector<PathSegment>& segments, bool closed) {
    uint64_t h = 0xcbf29ce484222325ull ^ (closed ? 1 : 0);
    auto mix = [&h](float v) { h = (h ^ std::bit_cast<uint32_t>(v)) * 0x100000001b3ull; };
    for (const PathSegment& s : segments) {
        for (float v : {s.p.h, s.p.v, s.in.h, s.in.v, s.out.h, s.out.v}) mix(v);
        h = (h ^ static_cast<uint64_t>(s.corner)) * 0x100000001b3ull;
    }
    return h;
}

uint64_t geometryPrint(const Art& a) { return geometryPrint(a.segments(), a.closed()); }

// A placement matrix exactly (bit for bit, "-0" included), and back.
std::string matrixText(const RealMatrix& m) {
    std::string s;
    for (float v : {m.a, m.b, m.c, m.d, m.tx, m.ty}) {
        char buf[32];
        auto r = std::to_chars(buf, buf + sizeof buf, v);
        if (!s.empty()) s += ' ';
        s.append(buf, r.ptr);
    }
    return s;
}

bool parseMatrixText(std::string_view t, RealMatrix& m) {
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

bool isIdentity(const RealMatrix& m) {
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
    ~ParseBuffer() {
        if (map_) ::munmap(map_, mapSize_);
    }
    char* allocate(size_t n) {
        constexpr size_t kHuge = size_t(2) << 20;
        if (n < 2 * kHuge) {
            small_.reset(new char[n + 1]);
            return small_.get();
        }
        mapSize_ = (n + 2 * kHuge) & ~(kHuge - 1);
        void* m = ::mmap(nullptr, mapSize_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (m == MAP_FAILED) throw std::bad_alloc();
        map_ = m;
        adviseLargePages(m, mapSize_);
        return static_cast<char*>(m);
    }

private:
    std::unique_ptr<char[]> small_;
    void* map_ = nullptr;
    size_t mapSize_ = 0;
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
uint64_t anchorKey(AnchorKind k, uint32_t handle) { return (static_cast<uint64_t>(k) << 32) | handle; }

}  // namespace

class SvgSource {
public:
    std::string fileName;
    std::string text;  // the file as read (for line numbers)
    ParseBuffer parsed;  // before xml: its nodes point into it
    pugi::xml_document xml;
    pugi::xml_node root;
    Affine rootCtm;
    float pageWidth = 0, pageHeight = 0;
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
    std::string_view rawElement(pugi::xml_node node) const {
        if (node.first_child()) return {};
        ptrdiff_t off = node.offset_debug();
        if (off < 1 || static_cast<size_t>(off) >= text.size()) return {};
        size_t start = static_cast<size_t>(off) - 1;
        const char* t = text.data();
        size_t n = text.size();
        size_t nameLen = std::strlen(node.name());
        if (t[start] != '<' || text.compare(start + 1, nameLen, node.name()) != 0) return {};
        size_t i = start + 1 + nameLen;
        while (i < n) {
            char ch = t[i];
            if (ch == '"' || ch == '\'') {
                const void* q = std::memchr(t + i + 1, ch, n - i - 1);
                if (!q) return {};
                i = static_cast<size_t>(static_cast<const char*>(q) - t) + 1;
            } else if (ch == '>') {
                if (t[i - 1] != '/') return {};  // <path ...></path>: not worth the risk
                return std::string_view(t + start, i + 1 - start);
            } else {
                ++i;
            }
        }
        return {};
    }

    std::string where(pugi::xml_node node) const {
        std::string s = fileName;
        ptrdiff_t off = node ? node.offset_debug() : -1;
        if (off >= 0 && static_cast<size_t>(off) <= text.size()) {
            size_t line = 1, col = 1;
            for (ptrdiff_t i = 0; i < off; ++i) {
                if (text[static_cast<size_t>(i)] == '\n') { ++line; col = 1; }
                else ++col;
            }
            // offset_debug points at the name; the tag starts one before.
            s += ':' + std::to_string(line) + ':' + std::to_string(col > 1 ? col - 1 : col);
        }
        if (node) {
            s += ": <";
            s += node.name();
            if (const char* id = node.attribute("id").value(); *id) {
                s += " id=\"";
                s += id;
                s += '"';
            }
            s += '>';
        }
        return s;
    }
};

void SvgSourceDeleter::operator()(SvgSource* s) const { delete s; }

namespace {

// ---------------------------------------------------------------- reading

// Path style fields SVG has no property for, kept in one attribute when set.
std::string extrasText(const PathStyle& s) {
    std::string t;
    auto add = [&](const char* name, double v) {
        if (v == 0) return;
        if (!t.empty()) t += ' ';
        t += name;
        t += '=';
        appendNumber(t, v);
    };
    add("fill-overprint", s.fill.overprint);
    add("stroke-overprint", s.stroke.overprint);
    add("clip", s.clip);
    add("lock-clip", s.lockClip);
    add("resolution", s.resolution);
    return t;
}

void readExtras(std::string_view text, PathStyle& s) {
    size_t p = 0;
    while (p < text.size()) {
        size_t q = text.find(' ', p);
        if (q == std::string_view::npos) q = text.size();
        std::string_view item = text.substr(p, q - p);
        size_t eq = item.find('=');
        if (eq != std::string_view::npos) {
            std::string_view name = item.substr(0, eq);
            double v = 0;
            const char* b = item.data() + eq + 1;
            if (scanNumber(b, item.data() + item.size(), v) == NumStatus::Ok) {
                if (name == "fill-overprint") s.fill.overprint = static_cast<Boolean32>(v);
                else if (name == "stroke-overprint") s.stroke.overprint = static_cast<Boolean32>(v);
                else if (name == "clip") s.clip = static_cast<Boolean32>(v);
                else if (name == "lock-clip") s.lockClip = static_cast<Boolean32>(v);
                else if (name == "resolution") s.resolution = static_cast<float>(v);
            }
        }
        p = q + 1;
    }
}

// A paint as inherited: views into the file's attribute values (which live
// as long as the SvgSource), so copying it to every element costs nothing.
struct InhPaint {
    Paint::Type type = Paint::Type::None;
    Color color{};
    std::string_view text;   // Url: the whole value
    std::string_view urlId;  // Url: the referenced id
};

bool readPaint(std::string_view value, InhPaint& out) {
    std::string_view v = trimWsp(value);
    if (v.size() > 4 && v.substr(0, 4) == "url(") {
        size_t close = v.find(')');
        if (close == std::string_view::npos) return false;
        // A fallback after the reference is a paint of its own (a colour, none).
        if (std::string_view fallback = trimWsp(v.substr(close + 1)); !fallback.empty()) {
            Paint p;
            if (!parsePaint(fallback, p) || p.type == Paint::Type::Url) return false;
        }
        std::string_view ref = trimWsp(v.substr(4, close - 4));
        if (!ref.empty() && (ref.front() == '"' || ref.front() == '\'')) {
            if (ref.size() < 2 || ref.back() != ref.front()) return false;  // a quote left open
            ref = ref.substr(1, ref.size() - 2);
        }
        if (!ref.empty() && ref.front() == '#') ref.remove_prefix(1);
        out = InhPaint{};
        out.type = Paint::Type::Url;
        out.text = v;
        out.urlId = ref;
        return true;
    }
    Paint p;
    if (!parsePaint(v, p)) return false;
    out = InhPaint{};
    out.type = p.type;
    out.color = p.color;
    return true;
}

struct Inherited {
    InhPaint fill;
    InhPaint stroke;
    double strokeWidth = 1;  // user units of the element
    bool evenOdd = false;
    int32_t dashCount = 0;   // the first six of the list (all a path style holds)
    double dash[6] = {};
    double dashOffset = 0;
    int32_t cap = 0, join = 0;
    double miter = 4;
    Color currentColor{};
};

Inherited initialInherited() {
    Inherited in;
    in.fill.type = Paint::Type::Color;
    in.fill.color.kind = kThreeColor;
    in.fill.color.matrix = {1, 0, 0, 1, 0, 0};
    in.stroke.type = Paint::Type::None;
    in.currentColor = in.fill.color;
    return in;
}

// Presentation attributes the reader understands, in the order they apply.
constexpr const char* kProps[] = {"fill", "stroke", "stroke-width", "fill-rule", "stroke-dasharray",
                                  "stroke-dashoffset", "stroke-linecap", "stroke-linejoin",
                                  "stroke-miterlimit", "color", "display"};
constexpr int kPropCount = static_cast<int>(sizeof kProps / sizeof kProps[0]);

// The attributes of one element the reader looks at, found in one pass.
struct ElementAttrs {
    const char* props[kPropCount] = {};
    const char* style = nullptr;
    const char* id = "";
    const char* transform = nullptr;
    const char* d = nullptr;
    const char* nodetypes = "";
    const char* paintExtra = "";
    const char* memberIds = "";
    const char* fillColor = "";
    const char* strokeColor = "";
    const char* groupmode = "";
    // A gradient or pattern placed by a transform: the paint as the document
    // holds it and its placement matrix.
    const char* fillPaint = "";
    const char* fillMatrix = "";
    const char* strokePaint = "";
    const char* strokeMatrix = "";
    // A negative stroke width, written as 0.
    const char* strokeWidth = "";
    const char* openEnds = "";
    const char* exactPoints = "";
    const char* insensitive = "";  // "true": locked

    explicit ElementAttrs(pugi::xml_node node) {
        constexpr int kNamed = 18;
        bool seen[kNamed] = {};
        const char** slots[kNamed] = {&id, &d, &transform, &style, &nodetypes, &paintExtra, &memberIds,
                                      &fillColor, &strokeColor, &groupmode, &fillPaint, &fillMatrix,
                                      &strokePaint, &strokeMatrix, &openEnds, &exactPoints, &strokeWidth,
                                      &insensitive};
        static constexpr const char* kNames[kNamed] = {
            "id", "d", "transform", "style", "sodipodi:nodetypes", "ambrel:paint-extra", "ambrel:member-ids",
            "ambrel:fill-color", "ambrel:stroke-color", "inkscape:groupmode", "ambrel:fill-paint",
            "ambrel:fill-matrix", "ambrel:stroke-paint", "ambrel:stroke-matrix", "ambrel:open-ends", "ambrel:exact-points",
            "ambrel:stroke-width", "sodipodi:insensitive"};
        for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
            const char* n = a.name();
            bool found = false;
            for (int k = 0; k < kNamed && !found; ++k)
                if (n[0] == kNames[k][0] && std::strcmp(n, kNames[k]) == 0) {
                    found = true;
                    if (!seen[k]) {
                        seen[k] = true;
                        *slots[k] = a.value();
                    }
                }
            if (found) continue;
            for (int k = 0; k < kPropCount; ++k)
                if (n[0] == kProps[k][0] && std::strcmp(n, kProps[k]) == 0) {
                    if (!props[k]) props[k] = a.value();
                    break;
                }
        }
    }
    // The user attributes the element gives its art: hidden by its own
    // display (not inherited), locked as Inkscape marks it.
    uint8_t userAttr(bool hidden) const {
        return static_cast<uint8_t>((hidden ? kArtHidden : 0) | (std::strcmp(insensitive, "true") == 0 ? kArtLocked : 0));
    }
};

// Path data for a basic shape; false when it draws nothing.
bool shapePathData(const SvgSource& src, pugi::xml_node node, std::string_view name, std::string& d,
                   const char*& attr) {
    auto num = [&](const char* a, double def) {
        pugi::xml_attribute at = node.attribute(a);
        if (!at) return def;
        double v;
        if (!parseLength(at.value(), v, 100))
            throw SvgError(src.where(node) + ": " + a + " \"" + at.value() + "\" is not a length");
        return v;
    };
    auto pt = [&](double x, double y) {
        appendNumber(d, x);
        d += ' ';
        appendNumber(d, y);
        d += ' ';
    };
    attr = "d";
    if (name == "rect") {
        double x = num("x", 0), y = num("y", 0), w = num("width", 0), h = num("height", 0);
        if (w <= 0 || h <= 0) return false;
        bool hasRx = node.attribute("rx"), hasRy = node.attribute("ry");
        double rx = num("rx", 0), ry = num("ry", 0);
        if (hasRx && !hasRy) ry = rx;
        if (hasRy && !hasRx) rx = ry;
        rx = std::clamp(rx, 0.0, w / 2);
        ry = std::clamp(ry, 0.0, h / 2);
        if (rx > 0 && ry > 0) {
            d += "M"; pt(x + rx, y);
            d += "H"; appendNumber(d, x + w - rx); d += ' ';
            d += "A"; pt(rx, ry); d += "0 0 1 "; pt(x + w, y + ry);
            d += "V"; appendNumber(d, y + h - ry); d += ' ';
            d += "A"; pt(rx, ry); d += "0 0 1 "; pt(x + w - rx, y + h);
            d += "H"; appendNumber(d, x + rx); d += ' ';
            d += "A"; pt(rx, ry); d += "0 0 1 "; pt(x, y + h - ry);
            d += "V"; appendNumber(d, y + ry); d += ' ';
            d += "A"; pt(rx, ry); d += "0 0 1 "; pt(x + rx, y);
            d += "Z";
        } else {
            d += "M"; pt(x, y); d += "H"; appendNumber(d, x + w); d += " V"; appendNumber(d, y + h);
            d += " H"; appendNumber(d, x); d += " Z";
        }
        return true;
    }
    if (name == "circle" || name == "ellipse") {
        double cx = num("cx", 0), cy = num("cy", 0), rx, ry;
        if (name == "circle") rx = ry = num("r", 0);
        else {
            rx = num("rx", 0);
            ry = num("ry", 0);
        }
        if (rx <= 0 || ry <= 0) return false;
        d += "M"; pt(cx + rx, cy);
        d += "A"; pt(rx, ry); d += "0 0 1 "; pt(cx, cy + ry);
        d += "A"; pt(rx, ry); d += "0 0 1 "; pt(cx - rx, cy);
        d += "A"; pt(rx, ry); d += "0 0 1 "; pt(cx, cy - ry);
        d += "A"; pt(rx, ry); d += "0 0 1 "; pt(cx + rx, cy);
        d += "Z";
        return true;
    }
    if (name == "line") {
        d += "M"; pt(num("x1", 0), num("y1", 0));
        d += "L"; pt(num("x2", 0), num("y2", 0));
        return true;
    }
    // polyline, polygon: the points list is path data without commands
    attr = "points";
    const char* pts = node.attribute("points").value();
    d = "M ";
    d += pts;
    if (name == "polygon") d += " Z";
    return *pts != 0;
}

// The subpaths of a path or basic shape in document points, the way the
// reader makes its art: the reader builds from them and the writer checks
// art against them. False when the element draws nothing; malformed data
// throws SvgError.
bool elementSubpaths(const SvgSource& src, pugi::xml_node node, std::string_view name, const char* dAttr,
                     const char* nodetypes, const char* openEnds, const char* exactPoints, const Affine& ctm,
                     std::vector<SubPath>& subs) {
    auto fail = [&](const std::string& what) { throw SvgError(src.where(node) + ": " + what); };
    subs.clear();
    PathDataError perr;
    bool shape = name != "path";
    if (!shape) {
        if (!parsePathData(dAttr ? dAttr : "", ctm, subs, perr))
            fail("d offset " + std::to_string(perr.offset) + ": " + perr.what);
    } else {
        std::string d;
        const char* attr;
        if (!shapePathData(src, node, name, d, attr)) return false;
        if (!parsePathData(d, ctm, subs, perr)) {
            // Only the points list can be malformed; its offsets are those of d after "M ".
            size_t off = perr.offset >= 2 ? perr.offset - 2 : 0;
            fail(std::string(attr) + " offset " + std::to_string(off) + ": " + perr.what);
        }
    }
    if (subs.empty()) return false;
    for (const SubPath& sp : subs) {
        if (sp.segments.size() > kMaxSegments)
            fail("a subpath with " + std::to_string(sp.segments.size()) + " points, more than the " +
                 std::to_string(kMaxSegments) + " a path can hold");
        // Beyond a trillion points (finite or not) floats keep no geometry
        // worth the name: points merge, and written back they read as others.
        auto inRange = [](RealPoint q) { return std::fabs(q.h) <= kMaxCoordinate && std::fabs(q.v) <= kMaxCoordinate; };
        for (const PathSegment& s : sp.segments)
            if (!(inRange(s.p) && inRange(s.in) && inRange(s.out))) fail("coordinates out of range");
    }
    for (auto& sp : subs)
        for (auto& seg : sp.segments) seg.corner = guessCorner(seg);
    if (nodetypes && *nodetypes) applyNodeTypes(nodetypes, subs);
    if (openEnds && *openEnds && !applyOpenEnds(openEnds, subs))
        fail(std::string("ambrel:open-ends \"") + openEnds + "\" is not understood");
    // Path data only: a shape's geometry is its own attributes.
    if (exactPoints && *exactPoints && !shape && !applyExactPoints(exactPoints, dAttr ? dAttr : "", subs))
        fail(std::string("ambrel:exact-points \"") + exactPoints + "\" is not understood");
    return true;
}

class Reader {
public:
    Reader(SvgSource& src, Document& doc, unsigned threads) : src_(src), doc_(doc), threads_(threads) {}

    [[noreturn]] void fail(pugi::xml_node node, const std::string& what) {
        throw SvgError(src_.where(node) + ": " + what);
    }

    // XML allows an attribute once per element; pugixml does not check it.
    // Pairwise for the few attributes elements have, a set for many.
    void refuseRepeatedAttributes(pugi::xml_node node) {
        auto repeated = [&](const char* name) {
            fail(node, std::string("malformed XML: attribute ") + name + " appears twice");
        };
        size_t count = 0;
        for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) ++count;
        if (count <= 16) {
            for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
                for (pugi::xml_attribute b = a.next_attribute(); b; b = b.next_attribute())
                    if (std::strcmp(a.name(), b.name()) == 0) repeated(a.name());
            return;
        }
        std::unordered_set<std::string_view> names;
        for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
            if (!names.insert(a.name()).second) repeated(a.name());
    }

    void read();

private:
    struct Frame {
        pugi::xml_node node;     // the container
        pugi::xml_node next;     // next child to look at
        Art* group = nullptr;    // null: directly on `layer` (or at the root)
        Layer* layer = nullptr;
        Inherited inh;
        Affine ctm;
        uint32_t ctmIndex = 0;   // ctm in the matrices table
        uint64_t serial = 0;     // tells frames apart for the style cache
        int depth = 0;
        uint64_t anchor = 0;     // where kept elements go
        uint64_t container = 0;
    };

    void page();
    void walk();
    void startAhead();
    void finishAhead();
    struct Run;
    void aheadOf(size_t r, Run& run);
    bool aheadRun();
    void waitForRun(const Run& run);
    // Quiet: a value the reader refuses throws Unread instead of an error
    // naming its place (which takes a pass over the file to make).
    void applyStyle(pugi::xml_node node, const ElementAttrs& at, Inherited& inh, bool& hidden,
                    bool quiet = false) const;
    void resolvePaint(pugi::xml_node node, const char* exact, std::string_view value, InhPaint& paint,
                      const Inherited& inh, bool quiet) const;
    struct Unread {};
    template <class What>
    [[noreturn]] void refuse(pugi::xml_node node, bool quiet, What&& what) const {
        if (quiet) throw Unread{};
        throw SvgError(src_.where(node) + ": " + what());
    }
    PathStyle makeStyle(const Inherited& inh, const Affine& ctm) const;
    Color paintColor(const InhPaint& p) const;
    // Where the walk puts a path: in a group, else on a layer.
    struct Place {
        Art* group = nullptr;
        Layer* layer = nullptr;
        uint32_t ctmIndex = 0;  // matrices index of the user units it is in
    };
    Place placeIn(Frame& f, bool atRoot) {
        return atRoot ? Place{nullptr, ensureImplicitLayer(f), f.ctmIndex} : Place{f.group, f.layer, f.ctmIndex};
    }
    Art* addPath(const Place& f, pugi::xml_node node, const ElementAttrs& at, std::string_view name,
                 const Inherited& inh, const Affine& own, const Affine& parentCtm, const Affine& ctm, bool hidden);
    struct GeometryKey;
    struct Draft;
    // What a path element becomes, worked out by the walk or ahead of it.
    struct PathPlan {
        const char* id = "";
        size_t idLength = 0;
        const char* memberIds = "";
        const Affine* own = nullptr;
        uint8_t userAttr = 0;  // hidden, locked
        const PathStyle* style = nullptr;
        std::span<SubPath> subs;
        const uint64_t* prints = nullptr;  // set: decoded ahead (subs move into the art)
        std::optional<std::string_view> raw;  // the element's bytes, if worked out
    };
    Art* addPlannedPath(const Place& f, pugi::xml_node node, const GeometryKey& k, const Draft& d);
    Art* commitPath(const Place& f, pugi::xml_node node, bool shape, const PathPlan& p);
    void keep(Frame& f, pugi::xml_node node);
    void keepHere(Frame& f, pugi::xml_node node, bool atRoot);
    void addText(Frame& f, pugi::xml_node node, bool atRoot);
    Layer* ensureImplicitLayer(Frame& root);
    NodeInfo& infoFor(Art* art) {
        size_t i = artIndex(art->handle());
        if (src_.arts.size() <= i) src_.arts.resize(i + 1);
        return src_.arts[i];
    }
    void setInfo(Art* art, const NodeInfo& info) {
        // Mostly the art made last: its record is written once.
        const size_t i = artIndex(art->handle());
        if (src_.arts.size() < i) src_.arts.resize(i);
        if (src_.arts.size() == i) src_.arts.push_back(info);
        else src_.arts[i] = info;
    }
    // Every id in the file, gathered the first time an element without one needs it.
    const std::unordered_set<std::string_view>& fileIds() {
        if (!fileIdsReady_) {
            fileIdsReady_ = true;
            forEachElementId({src_.root}, [&](const char* id) { fileIds_.insert(id); });
        }
        return fileIds_;
    }

    SvgSource& src_;
    Document& doc_;
    unsigned threads_;  // 0 until the walk over every element: as many as the machine has, up to 8
    // Work on single elements that needs nothing from the rest of the file,
    // done before the walk, on several threads for large files: the check
    // for repeated attributes, and for the paths and shapes the walk will
    // read, their geometry in the user space the walk will give them and
    // what the walk would make of their attributes (the path's style over
    // those of its ancestors, its transform, its ids).
    // The walk runs beside that work and waits only for a run not yet done.
    // Elements go in runs of kRun, taken in document order. On one thread
    // the walk does it all itself, as it goes.
    static constexpr size_t kRun = 512;
    static constexpr size_t kThreadedSize = 64 * 1024;  // bytes of text
    static constexpr size_t kBytesPerElement = 256;
    struct Ahead {
        pugi::xml_node node;
        int32_t geometry = -1;  // its run's keys index; -1: not read as art
    };
    struct GeometryKey {
        pugi::xml_node node;
        uint32_t ctm = 0;    // its run's ctms index: the user space of its parent
        uint32_t ahead = 0;  // the element's place in document order
    };
    // A path or shape worked out ahead.
    struct Draft {
        bool decoded = false;  // geometry: draws, first, count and error hold
        bool draws = false;
        uint32_t first = 0, count = 0;  // its subpaths in its run's
        uint32_t error = 0;  // its run's errors index + 1; 0: none
        Affine own;  // its transform
        // Planned: the walk would give it these (no paint refers to a paint
        // server, and its transform and style are read without error).
        bool planned = false;
        bool shape = false;  // a basic shape, not a <path>
        bool hidden = false;
        uint8_t userAttr = 0;  // hidden, locked
        uint32_t style = 0;  // its run's styles index
        const char* id = "";
        uint32_t idLength = 0;
        size_t idHash = 0;
        const char* memberIds = "";
        std::string_view raw;  // its bytes in the file, empty if they cannot be copied
        pugi::xml_node after;  // the first sibling after it that is not blank text
    };
    static constexpr size_t kIdLookahead = 8;
    struct Run {
        // Listed before the run is handed out:
        std::vector<Ahead> elements;     // kRun of them, fewer in the last run
        std::vector<GeometryKey> keys;   // its paths and shapes
        std::vector<Affine> ctms;
        // Worked out by the helper that takes it:
        std::vector<Draft> drafts;  // beside the keys
        std::vector<SubPath> subs;  // each of exact size, moved into art
        std::vector<uint64_t> prints;
        std::vector<PathStyle> styles;  // each differs from the one before
        std::vector<std::exception_ptr> errors;  // of its drafts' geometry
        std::exception_ptr repeated;  // its first repeated attribute
        std::atomic<bool> done{false};
    };
    // A helper's inherited properties of the containers from the root down
    // to the parent of the last element it planned.
    struct Cascade {
        std::vector<pugi::xml_node> nodes;
        std::vector<Inherited> inh;
        std::vector<char> read;  // inh holds (the styles up to it could be read)
        std::vector<pugi::xml_node> chain;
        struct Last {
            const char* style = nullptr;  // null: none to take again
            pugi::xml_node parent;
            Affine ctm;
            uint32_t index = 0;
            bool hidden = false;
        } last;
    };
    bool parentInherited(pugi::xml_node node, Cascade& c, const Inherited*& out) const;
    void plan(const GeometryKey& k, const ElementAttrs& at, const Affine& ctm, Cascade& cascade, Run& run,
              Draft& d) const;
    // The runs listed so far; the directory is made large enough for any
    // file of this size, so that it never moves while others read it.
    std::unique_ptr<std::unique_ptr<Run>[]> runs_;
    size_t maxRuns_ = 0;
    bool geometryAhead_ = false;
    // What one thread writes and others read each get a cache line of their
    // own: the walk, the lister and the helpers touch theirs on every
    // element, and sharing a line would move it between cores each time.
    alignas(64) std::atomic<size_t> listed_{0};  // runs handed out
    std::atomic<bool> listingDone_{false};       // and there are no more (the paint servers are known)
    alignas(64) std::atomic<size_t> nextRun_{0};
    alignas(64) std::atomic<size_t> firstRepeated_{SIZE_MAX}, firstBroken_{SIZE_MAX};  // the first runs with such errors
    // The lister's own: the user spaces so far, the gradients, the element
    // count (set when the listing is done).
    alignas(64) std::vector<Affine> aheadCtms_;
    std::vector<std::string> gradients_;
    size_t elements_ = 0;
    std::exception_ptr listError_;  // the lister's, should it fail (memory)
    // The walk's own.
    alignas(64) bool reserved_ = false;     // the tables have room for every element
    size_t cursorRun_ = 0, cursorKey_ = 0;  // the walk's place among the keys
    void listElements();
    void reserveForElements(size_t count);
    void waitForListing() const {
        while (!listingDone_.load(std::memory_order_acquire)) std::this_thread::yield();
    }
    // The key of what was done ahead for node, its run done; null when
    // nothing was (then the walk does it all itself).
    const GeometryKey* aheadKey(pugi::xml_node node) {
        if (!geometryAhead_) return nullptr;
        if (!reserved_ && listingDone_.load(std::memory_order_acquire)) {
            // Room for the elements after the runs walked past.
            reserved_ = true;
            const size_t walked = std::min(elements_, cursorRun_ * kRun);
            reserveForElements(elements_ - walked);
        }
        if (cursorRun_ < listed_.load(std::memory_order_acquire)) {
            // Mostly the key after the last one found.
            Run& run = *runs_[cursorRun_];
            if (cursorKey_ + 1 < run.keys.size() && run.keys[cursorKey_ + 1].node == node) {
                ++cursorKey_;
                waitForRun(run);
                return &run.keys[cursorKey_];
            }
        }
        // Names lie in the parsed text, so their addresses follow document order.
        const std::less<const char*> before;
        const char* key = node.name();
        for (;;) {
            const bool done = listingDone_.load(std::memory_order_acquire);
            const size_t listed = listed_.load(std::memory_order_acquire);
            for (; cursorRun_ < listed; ++cursorRun_, cursorKey_ = 0) {
                Run& run = *runs_[cursorRun_];
                const std::vector<GeometryKey>& keys = run.keys;
                while (cursorKey_ < keys.size() && before(keys[cursorKey_].node.name(), key)) ++cursorKey_;
                if (cursorKey_ < keys.size()) {
                    if (keys[cursorKey_].node != node) return nullptr;
                    waitForRun(run);
                    return &keys[cursorKey_];
                }
            }
            if (done) return nullptr;
            std::this_thread::yield();  // the listing is behind the walk
        }
    }
    Run& runOf(const GeometryKey& k) { return *runs_[k.ahead / kRun]; }
    Draft& draftOf(const GeometryKey& k) {
        Run& run = runOf(k);
        return run.drafts[static_cast<size_t>(&k - run.keys.data())];
    }
    // Decoded in the user space the walk gives it? Its own transform is read
    // the same way ahead and in the walk, and multiplied the same way: the
    // user space of its parent tells, bit for bit.
    bool sameCtm(const GeometryKey& k, const Affine& parentCtm) {
        return draftOf(k).decoded && std::memcmp(&runOf(k).ctms[k.ctm], &parentCtm, sizeof parentCtm) == 0;
    }
    std::unordered_map<std::string, int32_t, ViewHash, std::equal_to<>> urlKinds_;  // id -> colour kind of paint servers
    std::unordered_set<std::string, ViewHash, std::equal_to<>> placedCopies_;  // ids of paint servers the writer placed
    std::unordered_set<std::string_view> fileIds_;
    bool fileIdsReady_ = false;
    std::vector<SubPath> subs_;
    // An element without an id gets one no later element claims.
    void assignId(Art* art, const char* given) {
        if (*given) return;  // given when the art was made (kept fresh when the file repeats it)
        if (!fileIds().count(art->id())) return;
        for (int n = 1;; ++n) {
            std::string alt = art->id() + "-" + std::to_string(n);
            if (!fileIds().count(alt) && doc_.setId(art, alt)) return;
        }
    }
    Layer* implicit_ = nullptr;  // the layer taking root content outside layer groups
    uint64_t rootAnchor_ = anchorKey(kStartOfRoot, 0);
    uint64_t frames_ = 0;
    // Siblings mostly repeat one style attribute: its result under the same
    // parent is taken again instead of parsed again.
    struct StyleCache {
        uint64_t frame = 0;
        const char* style = nullptr;
        Inherited result;
        bool hidden = false;
    } styleCache_;
    void styleOf(const Frame& f, pugi::xml_node node, const ElementAttrs& at, Inherited& inh, bool& hidden) {
        bool cacheable = at.style && !*at.fillColor && !*at.strokeColor && !*at.strokeWidth &&
                         std::all_of(std::begin(at.props), std::end(at.props), [](const char* v) { return !v; });
        if (cacheable && styleCache_.style && styleCache_.frame == f.serial &&
            std::strcmp(styleCache_.style, at.style) == 0) {
            inh = styleCache_.result;
            hidden = styleCache_.hidden;
            return;
        }
        inh = f.inh;
        hidden = false;
        applyStyle(node, at, inh, hidden);
        if (cacheable) styleCache_ = {f.serial, at.style, inh, hidden};
    }
    // Last: joined before the members they work on go.
    std::jthread lister_;
    std::vector<std::jthread> helpers_;
};

void Reader::page() {
    pugi::xml_node root = src_.root;
    double vb[4] = {0, 0, 0, 0};
    bool hasViewBox = false;
    if (const char* v = root.attribute("viewBox").value(); *v) {
        const char* p = v;
        const char* e = v + std::strlen(v);
        int n = 0;
        p = skipWsp(p, e);
        while (n < 4 && scanNumber(p, e, vb[n]) == NumStatus::Ok) {
            ++n;
            p = skipCommaWsp(p, e);
        }
        if (n != 4 || p != e || vb[2] <= 0 || vb[3] <= 0) fail(root, "viewBox is not four numbers with a positive size");
        hasViewBox = true;
    }
    double w = 0, h = 0;
    auto length = [&](const char* attr, double base, double& out) {
        pugi::xml_attribute a = root.attribute(attr);
        if (!a) return false;
        if (!parseLength(a.value(), out, base)) fail(root, std::string(attr) + " \"" + a.value() + "\" is not a length");
        if (!(out > 0)) fail(root, std::string(attr) + " must be positive");
        return true;
    };
    bool hw = length("width", hasViewBox ? vb[2] : 300, w);
    bool hh = length("height", hasViewBox ? vb[3] : 150, h);
    if (!hw) w = hasViewBox ? (hh ? h * vb[2] / vb[3] : vb[2]) : 300;
    if (!hh) h = hasViewBox ? (hw ? w * vb[3] / vb[2] : vb[3]) : 150;
    double pw = w * 0.75, ph = h * 0.75;
    if (!std::isfinite(static_cast<float>(pw)) || !std::isfinite(static_cast<float>(ph)))
        fail(root, "page size out of range");
    // user units -> viewport px (preserveAspectRatio: none or a uniform fit, centred by default)
    Affine toPx = Affine::identity();
    if (hasViewBox) {
        double sx = w / vb[2], sy = h / vb[3];
        std::string par = root.attribute("preserveAspectRatio").value();
        double tx = 0, ty = 0;
        if (par.find("none") == std::string::npos) {
            bool slice = par.find("slice") != std::string::npos;
            double s = slice ? std::max(sx, sy) : std::min(sx, sy);
            double fx = 0.5, fy = 0.5;
            if (par.find("xMin") != std::string::npos) fx = 0;
            if (par.find("xMax") != std::string::npos) fx = 1;
            if (par.find("YMin") != std::string::npos) fy = 0;
            if (par.find("YMax") != std::string::npos) fy = 1;
            tx = (w - vb[2] * s) * fx;
            ty = (h - vb[3] * s) * fy;
            sx = sy = s;
        }
        toPx = Affine::translate(-vb[0], -vb[1]) * Affine::scale(sx, sy) * Affine::translate(tx, ty);
    }
    src_.pageWidth = static_cast<float>(pw);
    src_.pageHeight = static_cast<float>(ph);
    src_.rootCtm = toPx * Affine::scale(0.75, -0.75) * Affine::translate(0, static_cast<double>(src_.pageHeight));
    // A page resized before writing carries the mapping it had, exactly, so
    // that the art keeps its coordinates to the last bit (the viewBox gives it
    // only up to rounding); ignored when the page no longer agrees with it.
    if (const char* rm = root.attribute("ambrel:root-matrix").value(); *rm) {
        double v[6];
        const char* p = rm;
        const char* e = rm + std::strlen(rm);
        int n = 0;
        p = skipWsp(p, e);
        while (n < 6 && scanNumber(p, e, v[n]) == NumStatus::Ok) {
            ++n;
            p = skipCommaWsp(p, e);
        }
        Affine exact{v[0], v[1], v[2], v[3], v[4], v[5]};
        const Affine& c = src_.rootCtm;
        auto close = [](double x, double y) { return std::fabs(x - y) <= 1e-9 * std::max({1.0, std::fabs(x), std::fabs(y)}); };
        if (n == 6 && p == e && close(exact.a, c.a) && close(exact.b, c.b) && close(exact.c, c.c) &&
            close(exact.d, c.d) && close(exact.e, c.e) && close(exact.f, c.f))
            src_.rootCtm = exact;
    }
    doc_.setPageSize(src_.pageWidth, src_.pageHeight);
}

void Reader::listElements() {
    // One walk over every element in document order: paint servers anywhere
    // (their ids also feed the document's gradient list), the count of
    // elements that may become art (so the tables grow once), and the work
    // that can be done ahead, handed out in runs as it is listed. Geometry is
    // decoded ahead for the paths and shapes under the root's groups, each
    // with the matrix the walk gives it.
    aheadCtms_.assign(1, src_.rootCtm);
    std::unique_ptr<Run> run = std::make_unique<Run>();
    size_t runCount = 0, elements = 0;
    auto handOut = [&] {
        if (runCount == maxRuns_) throw std::length_error("more elements than the text can hold");
        runs_[runCount++] = std::move(run);
        listed_.store(runCount, std::memory_order_release);
        run = std::make_unique<Run>();
    };
    // Lists c and returns the user space of its children (aheadCtms_ index;
    // -1 where the walk does not go into them as art).
    auto visit = [&](pugi::xml_node c, int32_t ctmIndex, int depth) -> int32_t {
        const size_t index = runCount * kRun + run->elements.size();
        Ahead& a = run->elements.emplace_back();
        a.node = c;
        if (c == src_.root) return geometryAhead_ ? 0 : -1;
        ++elements;
        const char* name = c.name();
        const std::string_view local = localName(name);
        if (name[0] == 'l' || name[0] == 'r' || name[0] == 'p' || name[0] == 's') {
            if (local == "linearGradient" || local == "radialGradient" || local == "pattern") {
                if (const char* id = c.attribute("id").value(); *id) {
                    const bool placed = c.attribute("ambrel:copy-of");
                    if (placed) placedCopies_.insert(id);
                    // The first of elements repeating an id is the one it names.
                    urlKinds_.try_emplace(id, local == "pattern" ? kPatternColor : kGradientColor);
                    if (local != "pattern" && !placed) gradients_.push_back(id);  // not our copies
                }
            }
        }
        if (ctmIndex < 0 || depth > kMaxNesting) return -1;
        if (isShapeName(local)) {
            // Its own transform is read ahead, with the rest of it.
            const Affine& parent = aheadCtms_[static_cast<size_t>(ctmIndex)];
            if (run->ctms.empty() || std::memcmp(&run->ctms.back(), &parent, sizeof parent) != 0)
                run->ctms.push_back(parent);
            a.geometry = static_cast<int32_t>(run->keys.size());
            run->keys.push_back({c, static_cast<uint32_t>(run->ctms.size() - 1), static_cast<uint32_t>(index)});
            return -1;
        }
        if (!isGroupName(local)) return -1;
        const char* t = "";
        for (pugi::xml_attribute at = c.first_attribute(); at; at = at.next_attribute())
            if (const char* n = at.name(); n[0] == 't' && std::strcmp(n, "transform") == 0) {
                t = at.value();
                break;
            }
        Affine own = Affine::identity();
        if (*t && !parseTransform(t, own)) return -1;
        const Affine ctm = own * aheadCtms_[static_cast<size_t>(ctmIndex)];
        if (std::memcmp(&ctm, &aheadCtms_.back(), sizeof ctm) == 0)  // as the walk compares
            return static_cast<int32_t>(aheadCtms_.size() - 1);
        aheadCtms_.push_back(ctm);
        return static_cast<int32_t>(aheadCtms_.size() - 1);
    };
    // Children in order, each list once, forward. Names lie in the parsed
    // text, beyond the caches: those of nodes a few siblings on are asked for
    // ahead of reading them.
    struct Level {
        pugi::xml_node next, ahead;
        int32_t ctm;  // of the children
        int depth;    // of the children
    };
    constexpr int kNameLookahead = 8;
    auto level = [](pugi::xml_node first, int32_t ctm, int depth) {
        Level l{first, first, ctm, depth};
        for (int i = 0; i < kNameLookahead && l.ahead; ++i) l.ahead = l.ahead.next_sibling();
        return l;
    };
    std::vector<Level> stack{level(src_.root.first_child(), visit(src_.root, -1, 0), 1)};
    while (!stack.empty()) {
        Level& l = stack.back();
        const pugi::xml_node c = l.next;
        if (!c) {
            stack.pop_back();
            continue;
        }
        l.next = c.next_sibling();
        if (l.ahead) {
            __builtin_prefetch(l.ahead.type() == pugi::node_element ? l.ahead.name() : l.ahead.value());
            l.ahead = l.ahead.next_sibling();
        }
        if (c.type() != pugi::node_element) continue;
        if (run->elements.size() == kRun) handOut();
        const int depth = l.depth;
        const int32_t inner = visit(c, l.ctm, depth);
        if (pugi::xml_node first = c.first_child()) stack.push_back(level(first, inner, depth + 1));
    }
    handOut();
    elements_ = elements;
    listingDone_.store(true, std::memory_order_release);
}

// Room in the tables for count more elements.
void Reader::reserveForElements(size_t count) {
    doc_.reserveArt(count);
    reserveLarge(src_.arts, src_.arts.size() + count + 1);
    reserveLarge(src_.subs, src_.subs.size() + count);
}

// Only the first error in the file is reported, and making an error's text
// takes a pass over the file up to its place: once a run has one, neither
// its later elements nor later runs look for more of its kind. (Geometry not
// decoded here is decoded by the walk, should it get that far.)
void Reader::aheadOf(size_t r, Run& run) {
    auto lower = [r](std::atomic<size_t>& first) {
        for (size_t cur = first.load(std::memory_order_relaxed); r < cur;)
            if (first.compare_exchange_weak(cur, r, std::memory_order_relaxed)) break;
    };
    std::vector<SubPath> subs;  // room to grow, reused; art gets exact copies
    Cascade cascade;
    bool broken = false;
    if (geometryAhead_) run.drafts.resize(run.keys.size());
    for (const Ahead& a : run.elements) {
        if (!run.repeated && r <= firstRepeated_.load(std::memory_order_relaxed)) {
            try {
                refuseRepeatedAttributes(a.node);
            } catch (...) {
                run.repeated = std::current_exception();
                lower(firstRepeated_);
            }
        }
        if (a.geometry < 0 || !geometryAhead_ || broken || r > firstBroken_.load(std::memory_order_relaxed))
            continue;
        const GeometryKey& k = run.keys[static_cast<size_t>(a.geometry)];
        Draft& g = run.drafts[static_cast<size_t>(a.geometry)];
        const ElementAttrs at(k.node);
        if (at.transform && !parseTransform(at.transform, g.own)) continue;  // for the walk to report
        const Affine ctm = g.own * run.ctms[k.ctm];
        g.decoded = true;
        plan(k, at, ctm, cascade, run, g);
        try {
            g.draws = elementSubpaths(src_, k.node, localName(k.node.name()), at.d, at.nodetypes, at.openEnds,
                                      at.exactPoints, ctm, subs);
            g.first = static_cast<uint32_t>(run.subs.size());
            g.count = static_cast<uint32_t>(subs.size());
            for (const SubPath& sp : subs) {
                run.subs.push_back({{sp.segments.begin(), sp.segments.end()}, sp.closed});
                run.prints.push_back(geometryPrint(sp.segments, sp.closed));
            }
        } catch (...) {
            run.errors.push_back(std::current_exception());
            g.error = static_cast<uint32_t>(run.errors.size());
            broken = true;
            lower(firstBroken_);
        }
    }
}

// The inherited properties of node's parent as the walk gives them: the
// styles of the root and the containers down to the parent, in order.
bool Reader::parentInherited(pugi::xml_node node, Cascade& c, const Inherited*& out) const {
    const pugi::xml_node parent = node.parent();
    if (c.nodes.empty() || c.nodes.back() != parent) {
        c.chain.clear();
        for (pugi::xml_node n = parent; n; n = n.parent()) {
            c.chain.push_back(n);
            if (n == src_.root) break;
        }
        if (c.chain.empty() || c.chain.back() != src_.root) return false;
        std::reverse(c.chain.begin(), c.chain.end());
        size_t same = 0;
        while (same < c.nodes.size() && same < c.chain.size() && c.nodes[same] == c.chain[same]) ++same;
        c.nodes.resize(same);
        c.inh.resize(same);
        c.read.resize(same);
        for (size_t i = same; i < c.chain.size(); ++i) {
            Inherited inh = i == 0 ? initialInherited() : c.inh[i - 1];
            bool read = i == 0 || c.read[i - 1];
            if (read) {
                try {
                    bool hidden = false;
                    applyStyle(c.chain[i], ElementAttrs(c.chain[i]), inh, hidden, true);
                } catch (const Unread&) {
                    read = false;
                }
            }
            c.nodes.push_back(c.chain[i]);
            c.inh.push_back(inh);
            c.read.push_back(read);
        }
    }
    out = &c.inh.back();
    return c.read.back();
}

// What the walk makes of a path's attributes, where it needs nothing the
// walk alone has: paints that refer to paint servers are left to the walk.
void Reader::plan(const GeometryKey& k, const ElementAttrs& at, const Affine& ctm, Cascade& cascade, Run& run,
                  Draft& d) const {
    const Inherited* parent;
    if (!parentInherited(k.node, cascade, parent)) return;
    // Siblings mostly repeat one style attribute and nothing else of style:
    // the last result in the same parent and user space is taken again.
    const bool cacheable = at.style && !*at.fillColor && !*at.strokeColor && !*at.strokeWidth && !*at.paintExtra &&
                           std::all_of(std::begin(at.props), std::end(at.props), [](const char* v) { return !v; });
    Cascade::Last& last = cascade.last;
    const pugi::xml_node parentNode = cascade.nodes.back();
    if (cacheable && last.style && last.parent == parentNode && std::memcmp(&last.ctm, &ctm, sizeof ctm) == 0 &&
        std::strcmp(last.style, at.style) == 0) {
        d.style = last.index;
        d.hidden = last.hidden;
    } else {
        Inherited inh = *parent;
        bool hidden = false;
        try {
            applyStyle(k.node, at, inh, hidden, true);
        } catch (const Unread&) {
            return;
        }
        if (inh.fill.type == Paint::Type::Url || inh.stroke.type == Paint::Type::Url) return;
        PathStyle style = makeStyle(inh, ctm);
        if (*at.paintExtra) readExtras(at.paintExtra, style);
        if (run.styles.empty() || !sameBits(run.styles.back(), style)) run.styles.push_back(style);
        d.style = static_cast<uint32_t>(run.styles.size() - 1);
        d.hidden = hidden;
        last = cacheable ? Cascade::Last{at.style, parentNode, ctm, d.style, hidden} : Cascade::Last{};
    }
    d.userAttr = at.userAttr(d.hidden);
    d.id = at.id;
    d.idLength = static_cast<uint32_t>(std::strlen(at.id));
    d.idHash = Document::idHash(std::string_view(d.id, d.idLength));
    d.memberIds = at.memberIds;
    d.shape = localName(k.node.name()) != "path";
    d.raw = src_.rawElement(k.node);
    d.after = k.node.next_sibling();
    while (d.after.type() == pugi::node_pcdata && isBlank(d.after)) d.after = d.after.next_sibling();
    d.planned = true;
}

// Large files are listed on a thread of their own while the walk runs, and
// their runs worked on by helpers; small ones, or any on one thread, are
// listed before the walk.
void Reader::startAhead() {
    threads_ = threadsFor(threads_);
    maxRuns_ = src_.text.size() / (3 * kRun) + 2;  // an element takes three bytes at least ("<a>")
    runs_ = std::make_unique<std::unique_ptr<Run>[]>(maxRuns_);
    geometryAhead_ = threads_ > 1 && src_.text.size() >= kThreadedSize;
    if (geometryAhead_) {
        try {
            lister_ = std::jthread([this] {
                try {
                    listElements();
                } catch (...) {  // reported by finishAhead; the walk reads on without what is missing
                    listError_ = std::current_exception();
                    listingDone_.store(true, std::memory_order_release);
                }
            });
        } catch (const std::system_error&) {
        }
    }
    if (lister_.joinable()) {
        // Until the count is known, room for an element every kBytesPerElement
        // bytes, as most files have (the tables grow beyond that as needed).
        reserveForElements(src_.text.size() / kBytesPerElement);
    } else {
        listElements();
        reserved_ = true;
        reserveForElements(elements_);
    }
    if (!geometryAhead_) return;
    // Without a thread the system would not start, the work is shared by fewer.
    try {
        for (unsigned t = 1; t < threads_; ++t)
            helpers_.emplace_back([this] {
                while (aheadRun()) {}
            });
    } catch (const std::system_error&) {
    }
}

// Takes the next run nobody has taken, once it is listed; false when none is left.
bool Reader::aheadRun() {
    const size_t r = nextRun_.fetch_add(1, std::memory_order_relaxed);
    for (;;) {
        const bool done = listingDone_.load(std::memory_order_acquire);
        if (r < listed_.load(std::memory_order_acquire)) break;
        if (done) return false;
        std::this_thread::yield();
    }
    Run& run = *runs_[r];
    aheadOf(r, run);
    run.done.store(true, std::memory_order_release);
    return true;
}

void Reader::waitForRun(const Run& run) {
    // Helpers take runs in order: the walk waits for them rather than take
    // a later one itself, unless no helper could be started.
    while (!run.done.load(std::memory_order_acquire))
        if (!helpers_.empty() || !aheadRun()) std::this_thread::yield();
}

// The first repeated attribute in the file is the error to report, before
// anything the walk found.
void Reader::finishAhead() {
    while (aheadRun()) {}  // after the listing, which they wait for
    helpers_.clear();
    if (lister_.joinable()) lister_.join();
    if (listError_) std::rethrow_exception(listError_);
    // Each id once: elements repeating an id (a copied group's definitions) add nothing.
    auto& gradients = doc_.gradients();
    std::unordered_set<std::string_view> seen;
    for (const std::string& id : gradients_)
        if (seen.insert(id).second) gradients.push_back(id);
    for (size_t r = 0, n = listed_.load(std::memory_order_acquire); r < n; ++r)
        if (runs_[r]->repeated) std::rethrow_exception(runs_[r]->repeated);
}

void Reader::resolvePaint(pugi::xml_node node, const char* exact, std::string_view value, InhPaint& paint,
                          const Inherited& inh, bool quiet) const {
    if (value == "inherit") return;
    InhPaint p;
    if (!readPaint(value, p)) refuse(node, quiet, [&] { return "paint \"" + std::string(value) + "\" is not understood"; });
    if (p.type == Paint::Type::CurrentColor) {
        p.type = Paint::Type::Color;
        p.color = inh.currentColor;
    }
    // The exact colour travels beside its sRGB fallback; it counts only while the
    // fallback is still the colour shown (an editor may have changed it since).
    if (p.type == Paint::Type::Color && *exact) {
        Color ex;
        int a[3], b[3];
        if (parseExactColor(exact, ex)) {
            fallbackRgb(ex, a);
            fallbackRgb(p.color, b);
            if (a[0] == b[0] && a[1] == b[1] && a[2] == b[2]) p.color = ex;
        }
    }
    paint = p;
}

void Reader::applyStyle(pugi::xml_node node, const ElementAttrs& at, Inherited& inh, bool& hidden, bool quiet) const {
    // Presentation attributes first, then the style attribute over them.
    auto apply = [&](std::string_view name, std::string_view value) {
        if (size_t imp = value.find("!important"); imp != std::string_view::npos) value = value.substr(0, imp);
        while (!value.empty() && isWsp(value.back())) value.remove_suffix(1);
        if (value == "inherit") return;
        if (name == "fill") {
            resolvePaint(node, at.fillColor, value, inh.fill, inh, quiet);
        } else if (name == "stroke") {
            resolvePaint(node, at.strokeColor, value, inh.stroke, inh, quiet);
        } else if (name == "stroke-width") {
            double w;
            if (!parseLength(value, w, 1) || w < 0)
                refuse(node, quiet, [&] { return "stroke-width \"" + std::string(value) + "\" is not a length"; });
            inh.strokeWidth = w;
        } else if (name == "color") {
            Paint p;
            if (parsePaint(value, p) && p.type == Paint::Type::Color) inh.currentColor = p.color;
        } else if (name == "fill-rule") {
            inh.evenOdd = value == "evenodd";
        } else if (name == "stroke-dasharray") {
            inh.dashCount = 0;
            if (value != "none") {
                const char* p = value.data();
                const char* e = p + value.size();
                p = skipWsp(p, e);
                while (p != e) {
                    double v;
                    NumStatus st = scanNumber(p, e, v);
                    if (st != NumStatus::Ok)
                        refuse(node, quiet, [&] {
                            return "stroke-dasharray \"" + std::string(value) + "\" is not a list of numbers";
                        });
                    while (p != e && std::isalpha(static_cast<unsigned char>(*p))) ++p;  // "px"
                    if (inh.dashCount < 6) inh.dash[inh.dashCount++] = v;
                    p = skipCommaWsp(p, e);
                }
            }
        } else if (name == "stroke-dashoffset") {
            double v;
            if (parseLength(value, v, 1)) inh.dashOffset = v;
        } else if (name == "stroke-linecap") {
            inh.cap = value == "round" ? 1 : value == "square" ? 2 : 0;
        } else if (name == "stroke-linejoin") {
            inh.join = value == "round" ? 1 : value == "bevel" ? 2 : 0;
        } else if (name == "stroke-miterlimit") {
            double v;
            if (parseLength(value, v) && v >= 1) inh.miter = v;
        } else if (name == "display") {
            hidden = value == "none";
        }
    };
    for (int k = 0; k < kPropCount; ++k)
        if (at.props[k]) apply(kProps[k], at.props[k]);
    if (at.style && *at.style) {
        forEachStyleDecl(at.style, apply);
    }
    // The exact value of a negative width counts while the width is still the
    // 0 written for it (an editor may have set another since).
    if (*at.strokeWidth && inh.strokeWidth == 0) {
        const char* p = at.strokeWidth;
        const char* e = p + std::strlen(p);
        double w;
        if (scanNumber(p, e, w) == NumStatus::Ok && p == e && w < 0) inh.strokeWidth = w;
    }
}

Color Reader::paintColor(const InhPaint& p) const {
    Color c{};
    c.matrix = {1, 0, 0, 1, 0, 0};
    switch (p.type) {
        case Paint::Type::None: c.kind = kNoneColor; break;
        case Paint::Type::Color:
        case Paint::Type::CurrentColor: c = p.color; break;
        case Paint::Type::Url: {
            waitForListing();  // which finds the paint servers
            auto it = urlKinds_.find(p.urlId);
            c.kind = it == urlKinds_.end() ? kGradientColor : it->second;
            c.ref = src_.paintRef(p.text);
            c.tint = 0;
            break;
        }
    }
    return c;
}

// As with coordinates: a stroke length beyond a trillion points (a width
// scaled far by its user units, or beyond a float) keeps nothing worth the name.
bool strokeInRange(const StrokeStyle& s) {
    auto in = [](float v) { return std::fabs(v) <= kMaxCoordinate; };
    bool ok = in(s.width) && in(s.dashOffset);
    for (int i = 0; i < std::clamp(s.dashCount, 0, 6); ++i) ok = ok && in(s.dash[i]);
    return ok;
}

PathStyle Reader::makeStyle(const Inherited& inh, const Affine& ctm) const {
    PathStyle s{};
    double scale = std::sqrt(std::fabs(ctm.det()));
    s.fillPaint = inh.fill.type != Paint::Type::None;
    s.fill.color = paintColor(inh.fill);
    s.strokePaint = inh.stroke.type != Paint::Type::None;
    s.stroke.color = paintColor(inh.stroke);
    s.stroke.width = static_cast<float>(inh.strokeWidth * scale);
    s.stroke.dashOffset = static_cast<float>(inh.dashOffset * scale);
    s.stroke.dashCount = inh.dashCount;
    for (int i = 0; i < s.stroke.dashCount; ++i) s.stroke.dash[i] = static_cast<float>(inh.dash[i] * scale);
    s.stroke.cap = inh.cap;
    s.stroke.join = inh.join;
    s.stroke.miterLimit = static_cast<float>(inh.miter);
    s.evenOdd = inh.evenOdd;
    return s;
}

// Basic shapes as path data in their own user units.
Art* Reader::addPath(const Place& f, pugi::xml_node node, const ElementAttrs& at, std::string_view name,
                     const Inherited& inh, const Affine& own, const Affine& parentCtm, const Affine& ctm,
                     bool hidden) {
    PathPlan p;
    p.id = at.id;
    p.idLength = std::strlen(at.id);
    p.memberIds = at.memberIds;
    p.own = &own;
    p.userAttr = at.userAttr(hidden);
    const GeometryKey* k = aheadKey(node);
    const Draft* ahead = k && sameCtm(*k, parentCtm) ? &draftOf(*k) : nullptr;
    if (ahead && ahead->error) std::rethrow_exception(runOf(*k).errors[ahead->error - 1]);
    if (ahead ? !ahead->draws
              : !elementSubpaths(src_, node, name, at.d, at.nodetypes, at.openEnds, at.exactPoints, ctm, subs_))
        return nullptr;
    if (ahead) {
        p.subs = std::span(runOf(*k).subs).subspan(ahead->first, ahead->count);
        p.prints = runOf(*k).prints.data() + ahead->first;
    } else {
        p.subs = subs_;
    }

    // A paint server copy the writer placed stands for the original paint and
    // its matrix, as long as the element still refers to that copy.
    RealMatrix placed[2] = {{1, 0, 0, 1, 0, 0}, {1, 0, 0, 1, 0, 0}};
    const Inherited* styleFrom = &inh;
    Inherited unplaced;
    auto unplace = [&](const InhPaint& paint, const char* paintText, const char* matrixText, int which) {
        if (paint.type != Paint::Type::Url || !*paintText) return;
        waitForListing();
        if (!placedCopies_.count(paint.urlId)) return;
        InhPaint orig;
        RealMatrix m;
        if (!readPaint(paintText, orig) || orig.type != Paint::Type::Url || !parseMatrixText(matrixText, m)) return;
        if (styleFrom == &inh) {
            unplaced = inh;
            styleFrom = &unplaced;
        }
        (which == 0 ? unplaced.fill : unplaced.stroke) = orig;
        placed[which] = m;
    };
    unplace(inh.fill, at.fillPaint, at.fillMatrix, 0);
    unplace(inh.stroke, at.strokePaint, at.strokeMatrix, 1);
    PathStyle style = makeStyle(*styleFrom, ctm);
    if (styleFrom != &inh) {
        if (style.fill.color.kind == kGradientColor || style.fill.color.kind == kPatternColor)
            style.fill.color.matrix = placed[0];
        if (style.stroke.color.kind == kGradientColor || style.stroke.color.kind == kPatternColor)
            style.stroke.color.matrix = placed[1];
    }
    if (*at.paintExtra) readExtras(at.paintExtra, style);
    p.style = &style;
    return commitPath(f, node, name != "path", p);
}

// A path from a planned draft, if the walk gives it the matrix it was planned in.
Art* Reader::addPlannedPath(const Place& f, pugi::xml_node node, const GeometryKey& k, const Draft& d) {
    // The id table is far larger than the caches: the slots of the ids a
    // few paths on are asked for now. Drafts were written on other cores:
    // those twice as far on are asked for, so that the ones read here for
    // their ids have come.
    Run& run = runOf(k);
    const size_t at = static_cast<size_t>(&k - run.keys.data());
    if (const size_t farther = at + 2 * kIdLookahead; farther < run.drafts.size()) {
        const char* draft = reinterpret_cast<const char*>(&run.drafts[farther]);
        for (size_t line = 0; line < sizeof(Draft); line += 64) __builtin_prefetch(draft + line);
    }
    if (const size_t next = at + kIdLookahead; next < run.drafts.size()) {
        const Draft& later = run.drafts[next];
        if (later.idLength) {
            __builtin_prefetch(doc_.idSlot(later.idHash));
            __builtin_prefetch(later.id);
        }
    }
    if (d.error) std::rethrow_exception(run.errors[d.error - 1]);
    if (!d.draws) return nullptr;
    PathPlan p;
    p.id = d.id;
    p.idLength = d.idLength;
    p.memberIds = d.memberIds;
    p.own = &d.own;
    p.userAttr = d.userAttr;
    p.style = &run.styles[d.style];
    p.subs = std::span(run.subs).subspan(d.first, d.count);
    p.prints = run.prints.data() + d.first;
    p.raw = d.raw;
    return commitPath(f, node, d.shape, p);
}

Art* Reader::commitPath(const Place& f, pugi::xml_node node, bool shape, const PathPlan& p) {
    const std::span<SubPath> subs = p.subs;
    const PathStyle& style = *p.style;
    if (!strokeInRange(style.stroke)) fail(node, "stroke width out of range");
    ArtType type = subs.size() == 1 ? kPathArt : kCompoundPathArt;
    const std::string id(p.id, p.idLength);
    Art* art = f.group ? doc_.addArt(f.group, type, id, style) : doc_.addArt(f.layer, type, id, style);
    if (!art) fail(node, "the document refused the art");
    NodeInfo info;
    info.node = node;
    info.kind = shape ? Kind::Shape : subs.size() == 1 ? Kind::Path : Kind::Compound;
    info.parentCtm = f.ctmIndex;
    info.own = src_.matrix(*p.own);
    info.style = src_.style(style);
    info.firstSub = static_cast<uint32_t>(src_.subs.size());
    info.subCount = static_cast<uint32_t>(subs.size());
    info.idText = p.id;
    info.idLength = static_cast<uint32_t>(std::min<size_t>(p.idLength, UINT32_MAX));
    if (p.idLength < sizeof info.shortId) std::memcpy(info.shortId, p.id, p.idLength);
    info.memberIdsText = p.memberIds;
    if (p.raw && p.raw->size() <= UINT32_MAX) {
        info.raw = p.raw->empty() ? "" : p.raw->data();
        info.rawLength = static_cast<uint32_t>(p.raw->size());
    }
    auto fill = [&](Art* a, size_t k) {
        SubPath& sp = subs[k];
        // Decoded ahead, the vectors are of exact size and move into the art;
        // the walk's own have room to grow and are copied exactly.
        doc_.setSegments(a, p.prints ? std::move(sp.segments)
                                     : std::vector<PathSegment>(sp.segments.begin(), sp.segments.end()));
        doc_.setClosed(a, sp.closed);
        src_.subs.push_back({a->handle(), a->geometryVersion(), p.prints ? p.prints[k] : geometryPrint(*a)});
    };
    if (subs.size() == 1) {
        fill(art, 0);
    } else {
        for (size_t k = 0; k < subs.size(); ++k) {
            Art* member = doc_.addArt(art, kPathArt, std::string(), style);
            if (!member) fail(node, "the document refused the art");
            fill(member, k);
        }
    }
    assignId(art, p.id);
    if (art->type() == kCompoundPathArt) {
        // Members: the ids the writer recorded, else ids after the compound's.
        std::vector<std::string> given;
        std::string list = p.memberIds;
        for (size_t q0 = 0; q0 < list.size();) {
            size_t q = list.find(' ', q0);
            if (q == std::string::npos) q = list.size();
            if (q > q0) given.push_back(list.substr(q0, q - q0));
            q0 = q + 1;
        }
        size_t k = 0;
        for (Art* m = art->firstChild(); m; m = m->next(), ++k) {
            std::string want = given.size() == subs.size() ? given[k] : art->id() + "-" + std::to_string(k + 1);
            if (!fileIds().count(want) || given.size() == subs.size()) doc_.setId(m, want);
        }
    }
    if (p.userAttr) doc_.setUserAttr(art, kArtHidden | kArtLocked, p.userAttr);
    info.userAttr = p.userAttr;
    setInfo(art, info);
    return art;
}

void Reader::keep(Frame& f, pugi::xml_node node) {
    uint32_t k = static_cast<uint32_t>(src_.kept.size());
    src_.kept.push_back(node);
    src_.anchored[f.anchor].push_back(k);
    src_.containerKept[f.container].push_back(k);
    auto mark = [&](uint64_t key, bool inside) {
        auto kind = static_cast<AnchorKind>(key >> 32);
        if (kind != kStartOfArt && kind != kAfterArt) return;
        size_t i = artIndex(static_cast<ArtHandle>(key & 0xFFFFFFFFu));
        if (i >= src_.arts.size()) return;
        NodeInfo& info = src_.arts[i];
        if (inside) info.keptInside = true;
        else if (kind == kStartOfArt) info.keptStart = true;
        else info.keptAfter = true;
    };
    mark(f.anchor, false);
    mark(f.container, true);
}

// At the root, elements between pieces of content outside layers stay with
// that content, so the painting order holds.
void Reader::keepHere(Frame& f, pugi::xml_node node, bool atRoot) {
    if (!atRoot) return keep(f, node);
    uint32_t k = static_cast<uint32_t>(src_.kept.size());
    src_.kept.push_back(node);
    if (!implicit_) {
        src_.rootItems.push_back({node, 0, k});
        return;
    }
    src_.anchored[f.anchor].push_back(k);
    src_.containerKept[anchorKey(kStartOfLayer, implicit_->handle())].push_back(k);
    if (static_cast<AnchorKind>(f.anchor >> 32) == kAfterArt) {
        size_t i = artIndex(static_cast<ArtHandle>(f.anchor & 0xFFFFFFFFu));
        if (i < src_.arts.size()) src_.arts[i].keptAfter = true;
    }
}

// A text object from a <text> (or a group of runs this host wrote); the text
// properties come down from every ancestor, the paint of each run by the same
// cascade as a path's.
void Reader::addText(Frame& f, pugi::xml_node node, bool atRoot) {
    const ElementAttrs at(node);
    Affine own = Affine::identity();
    if (at.transform && !parseTransform(at.transform, own))
        fail(node, std::string("transform \"") + at.transform + "\" is not understood");
    const Affine ctm = own * f.ctm;
    Inherited inh;
    bool hidden = false;
    styleOf(f, node, at, inh, hidden);
    Layer* layer = atRoot ? ensureImplicitLayer(f) : f.layer;
    const std::string id = at.id;
    Art* art = !atRoot && f.group ? doc_.addArt(f.group, kTextArt, id) : doc_.addArt(layer, kTextArt, id);
    if (!art) fail(node, "the document refused the text");
    assignId(art, at.id);
    const uint8_t userAttr = at.userAttr(hidden);
    if (userAttr) doc_.setUserAttr(art, kArtHidden | kArtLocked, userAttr);

    std::vector<pugi::xml_node> up;
    for (pugi::xml_node n = node.parent(); n && n.type() == pugi::node_element; n = n.parent()) up.push_back(n);
    text::SvgTextProps props;
    for (auto it = up.rbegin(); it != up.rend(); ++it) props = text::textPropsOf(*it, props);
    auto paintOf = [&](pugi::xml_node inner) {
        std::vector<pugi::xml_node> down;
        for (pugi::xml_node n = inner; n && n != node; n = n.parent()) down.push_back(n);
        Inherited ih = inh;
        for (auto it = down.rbegin(); it != down.rend(); ++it) {
            bool h = false;
            applyStyle(*it, ElementAttrs(*it), ih, h);
        }
        const PathStyle s = makeStyle(ih, ctm);
        if (!strokeInRange(s.stroke)) fail(inner, "stroke width out of range");
        return s;
    };
    const Affine terms = own.magnitudes() * f.ctm.magnitudes();
    if (!text::readSvgText(node, props, paintOf(node), ctm, paintOf, doc_, art, &terms))
        fail(node, "text placement or size out of range");

    NodeInfo& ti = infoFor(art);
    ti.node = node;
    ti.kind = Kind::Text;
    ti.parentCtm = f.ctmIndex;
    ti.own = src_.matrix(own);
    ti.userAttr = userAttr;
    ti.text = static_cast<uint32_t>(src_.texts.size());
    src_.texts.push_back({*art->text(), art->geometry().matrix});
    f.anchor = anchorKey(kAfterArt, art->handle());
}

// A layer for root content outside layer groups, from the root's frame: what
// the root keeps from now on goes inside it, after the root's items so far
// (a shape that draws nothing opens it too, and is kept where it was).
Layer* Reader::ensureImplicitLayer(Frame& root) {
    if (!implicit_) {
        implicit_ = doc_.addLayer("Layer " + std::to_string(doc_.layerCount() + 1));
        LayerInfo li;
        li.ctm = src_.rootCtm;
        li.title = implicit_->title();
        src_.layers.emplace(implicit_->handle(), li);
        src_.rootItems.push_back({pugi::xml_node(), implicit_->handle(), 0});
        root.anchor = anchorKey(kStartOfLayer, implicit_->handle());
    }
    return implicit_;
}

void Reader::read() {
    src_.root = src_.xml.document_element();
    if (!src_.root || localName(src_.root.name()) != "svg")
        throw SvgError(src_.fileName + ": not an SVG file (the root element is <" +
                       std::string(src_.root ? src_.root.name() : "") + ">, not <svg>)");
    page();
    startAhead();
    try {
        walk();
    } catch (...) {
        firstBroken_.store(0, std::memory_order_relaxed);  // the walk needs no more geometry
        finishAhead();
        throw;
    }
    finishAhead();
    // Ids in content kept as it is (the root's own too) are not the
    // document's: art made later (copies, new art) must not take them, or
    // the writer would rename it.
    forEachElementId(src_.kept, [&](const char* id) { doc_.reserveId(id); });
    if (const char* id = src_.root.attribute("id").value(); *id) doc_.reserveId(id);
}

void Reader::walk() {
    Inherited rootInh = initialInherited();
    bool rootHidden = false;
    applyStyle(src_.root, ElementAttrs(src_.root), rootInh, rootHidden);

    std::vector<Frame> stack;
    Frame rootFrame;
    rootFrame.node = src_.root;
    rootFrame.next = src_.root.first_child();
    rootFrame.inh = rootInh;
    rootFrame.ctm = src_.rootCtm;
    rootFrame.ctmIndex = src_.matrix(src_.rootCtm);
    rootFrame.serial = ++frames_;
    rootFrame.anchor = rootAnchor_;
    rootFrame.container = rootAnchor_;
    stack.push_back(std::move(rootFrame));

    while (!stack.empty()) {
        Frame& f = stack.back();
        pugi::xml_node c = f.next;
        if (!c) {
            stack.pop_back();
            continue;
        }
        const bool atRoot = stack.size() == 1;
        const pugi::xml_node_type type = c.type();
        // Paths and shapes worked out ahead need nothing more of the text,
        // nor do the blanks after them.
        if (type == pugi::node_element) {
            if (const GeometryKey* k = aheadKey(c); k && draftOf(*k).planned) {
                const Draft& d = draftOf(*k);
                if (sameCtm(*k, f.ctm)) {
                    f.next = d.after;
                    if (Art* art = addPlannedPath(placeIn(f, atRoot), c, *k, d))
                        f.anchor = anchorKey(kAfterArt, art->handle());
                    else
                        keepHere(f, c, atRoot);
                    continue;
                }
            }
        }
        f.next = c.next_sibling();  // before the frame can move (a push may grow the stack)
        if (type == pugi::node_pcdata && isBlank(c)) continue;  // layout only
        if (type != pugi::node_element) {
            keepHere(f, c, atRoot);
            continue;
        }
        std::string_view name = localName(c.name());
        if ((name == "text" || name == "g") && text::isModelledText(c)) {
            addText(f, c, atRoot);
            continue;
        }
        bool isGroup = isGroupName(name);
        bool isShape = isShapeName(name);
        if (!isGroup && !isShape) {
            keepHere(f, c, atRoot);
            continue;
        }
        const ElementAttrs at(c);
        bool isLayer = atRoot && name == "g" && std::strcmp(at.groupmode, "layer") == 0;
        Affine own = Affine::identity();
        if (at.transform) {
            if (!parseTransform(at.transform, own))
                fail(c, std::string("transform \"") + at.transform + "\" is not understood");
        }
        Affine ctm = own * f.ctm;
        Inherited inh;
        bool hidden;
        styleOf(f, c, at, inh, hidden);

        if (isLayer) {
            implicit_ = nullptr;
            std::string title = c.attribute("inkscape:label").value();
            if (title.empty()) title = c.attribute("id").value();
            Layer* layer = doc_.addLayer(title);
            LayerInfo li;
            li.node = c;
            li.ctm = ctm;
            li.title = layer->title();
            li.visible = !hidden;
            li.locked = std::strcmp(c.attribute("sodipodi:insensitive").value(), "true") == 0;
            if (!li.visible) doc_.setLayerVisible(layer, false);
            if (li.locked) doc_.setLayerLocked(layer, true);
            src_.layers.emplace(layer->handle(), li);
            src_.rootItems.push_back({c, layer->handle()});
            f.anchor = anchorKey(kAfterLayer, layer->handle());
            Frame nf;
            nf.node = c;
            nf.next = c.first_child();
            nf.layer = layer;
            nf.inh = inh;
            nf.ctm = ctm;
            nf.ctmIndex = src_.matrix(ctm);
            nf.serial = ++frames_;
            nf.depth = 1;
            nf.anchor = nf.container = anchorKey(kStartOfLayer, layer->handle());
            stack.push_back(std::move(nf));
            continue;
        }
        Layer* layer = f.layer;
        if (atRoot) layer = ensureImplicitLayer(f);
        if (isGroup) {
            if (f.depth + 1 > kMaxNesting)
                fail(c, "groups nested deeper than " + std::to_string(kMaxNesting));
            const std::string id = at.id;
            Art* g = f.group ? doc_.addArt(f.group, kGroupArt, id) : doc_.addArt(layer, kGroupArt, id);
            if (!g) fail(c, "the document refused the group");
            assignId(g, at.id);
            const uint8_t userAttr = at.userAttr(hidden);
            if (userAttr) doc_.setUserAttr(g, kArtHidden | kArtLocked, userAttr);
            NodeInfo& gi = infoFor(g);
            gi.userAttr = userAttr;
            gi.node = c;
            gi.kind = Kind::Group;
            gi.parentCtm = f.ctmIndex;
            gi.own = src_.matrix(own);
            f.anchor = anchorKey(kAfterArt, g->handle());
            Frame nf;
            nf.node = c;
            nf.next = c.first_child();
            nf.group = g;
            nf.layer = layer;
            nf.inh = inh;
            nf.ctm = ctm;
            nf.ctmIndex = src_.matrix(ctm);
            nf.serial = ++frames_;
            nf.depth = f.depth + 1;
            nf.anchor = nf.container = anchorKey(kStartOfArt, g->handle());
            stack.push_back(std::move(nf));
            continue;
        }
        Art* art = addPath(placeIn(f, atRoot), c, at, name, inh, own, f.ctm, ctm, hidden);
        if (!art) {
            // Nothing to draw (empty d, zero size): kept as it is.
            keepHere(f, c, atRoot);
            continue;
        }
        f.anchor = anchorKey(kAfterArt, art->handle());
    }
}

}  // namespace
}  // namespace amb::host::svg

namespace amb::host::svg {
namespace {

// ---------------------------------------------------------------- writing

struct StringWriter : pugi::xml_writer {
    std::string* out;
    explicit StringWriter(std::string* o) : out(o) {}
    void write(const void* data, size_t size) override { out->append(static_cast<const char*>(data), size); }
};

void appendEscaped(std::string& out, std::string_view v) {
    // Most values (path data, numbers) have nothing to escape: look for the
    // first character that needs it before going character by character.
    static constexpr auto kSpecial = [] {
        std::array<bool, 256> t{};
        for (unsigned char c : {'&', '<', '>', '"', '\n', '\r', '\t'}) t[c] = true;
        return t;
    }();
    size_t first = 0;
    while (first < v.size() && !kSpecial[static_cast<unsigned char>(v[first])]) ++first;
    if (first == v.size()) {
        out.append(v);
        return;
    }
    size_t start = 0;
    for (size_t i = first; i < v.size(); ++i) {
        const char* rep = nullptr;
        switch (v[i]) {
            case '&': rep = "&amp;"; break;
            case '<': rep = "&lt;"; break;
            case '>': rep = "&gt;"; break;
            case '"': rep = "&quot;"; break;
            case '\n': rep = "&#10;"; break;
            case '\r': rep = "&#13;"; break;
            case '\t': rep = "&#9;"; break;
            default: continue;
        }
        out.append(v.data() + start, i - start);
        out += rep;
        start = i + 1;
    }
    out.append(v.data() + start, v.size() - start);
}

bool sameColor(const Color& a, const Color& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool needsExact(const Color& c) {
    return c.kind == kGrayColor || c.kind == kFourColor || (c.kind == kThreeColor && !hexExact(c));
}

// The box SVG gives a path's geometry seen through toUser: curves at their
// extremes, not at their handles (renderers fit bounding box paint to it).
// Null when the box has no width or no height.
std::optional<Affine> geometryBox(const Art& art, const Affine& toUser) {
    double lo[2] = {HUGE_VAL, HUGE_VAL}, hi[2] = {-HUGE_VAL, -HUGE_VAL};
    auto take = [&](Point q) {
        lo[0] = std::min(lo[0], q.x), hi[0] = std::max(hi[0], q.x);
        lo[1] = std::min(lo[1], q.y), hi[1] = std::max(hi[1], q.y);
    };
    auto user = [&](RealPoint p) { return Point(p.h, p.v) * toUser; };
    auto curve = [&](Point p0, Point p1, Point p2, Point p3) {
        take(p3);
        // Where dB/dt = 0: A t² + B t + C with, per axis, a = p1 - p0, b = p2 - p1, c = p3 - p2.
        for (int axis = 0; axis < 2; ++axis) {
            auto v = [axis](Point q) { return axis ? q.y : q.x; };
            const double a = v(p1) - v(p0), b = v(p2) - v(p1), c = v(p3) - v(p2);
            const double A = a - 2 * b + c, B = 2 * (b - a), C = a;
            double roots[2];
            int n = 0;
            if (std::fabs(A) < 1e-12 * (std::fabs(a) + std::fabs(b) + std::fabs(c))) {
                if (B != 0) roots[n++] = -C / B;
            } else if (const double disc = B * B - 4 * A * C; disc >= 0) {
                roots[n++] = (-B + std::sqrt(disc)) / (2 * A);
                roots[n++] = (-B - std::sqrt(disc)) / (2 * A);
            }
            for (int i = 0; i < n; ++i) {
                const double t = roots[i], s = 1 - t;
                if (t > 0 && t < 1)
                    take(p0 * (s * s * s) + p1 * (3 * s * s * t) + p2 * (3 * s * t * t) + p3 * (t * t * t));
            }
        }
    };
    auto path = [&](const std::vector<PathSegment>& segs, bool closed) {
        if (segs.empty()) return;
        take(user(segs[0].p));
        for (size_t i = 0; i + 1 < segs.size(); ++i)
            curve(user(segs[i].p), user(segs[i].out), user(segs[i + 1].in), user(segs[i + 1].p));
        if (closed) curve(user(segs.back().p), user(segs.back().out), user(segs[0].in), user(segs[0].p));
    };
    if (art.type() == kCompoundPathArt) {
        for (Art* m = art.firstChild(); m; m = m->next())
            if (m->hasSegments()) path(m->segments(), m->closed());
    } else if (art.hasSegments()) {
        path(art.segments(), art.closed());
    }
    const double w = hi[0] - lo[0], h = hi[1] - lo[1];
    if (!(w > 0 && h > 0) || !std::isfinite(w) || !std::isfinite(h)) return std::nullopt;
    return Affine::scale(w, h) * Affine::translate(lo[0], lo[1]);
}

class Writer {
public:
    Writer(const Document& doc, const SvgSource* src) : doc_(doc), src_(src) {}
    std::string run();
    // One path or compound path in the user units of `parentCtm`; `defs`
    // receives the placed copies of paint servers it refers to.
    std::string pathOnly(const Art& art, const Affine& parentCtm, std::string& defs) {
        pathElement(art, parentCtm, 1);
        defs = std::move(placed_);
        return std::move(out_);
    }

private:
    struct Attr {
        std::string name, value;
    };
    void indent(int depth) {
        out_ += '\n';
        out_.append(static_cast<size_t>(depth) * 2, ' ');
    }
    void attr(std::string_view name, std::string_view value) {
        out_ += ' ';
        out_ += name;
        out_ += "=\"";
        appendEscaped(out_, value);
        out_ += '"';
    }
    bool keptAfter(const Art& a) const {
        const NodeInfo* i = info(a);
        return i && i->keptAfter;
    }
    void print(pugi::xml_node node) {
        StringWriter w(&out_);
        node.print(w, "", pugi::format_raw);
    }
    // A kept node, once.
    void raw(uint32_t kept, int depth) {
        if (emitted_[kept]) return;
        emitted_[kept] = 1;
        indent(depth);
        print(src_->kept[kept]);
    }
    // Inside a copy of a group: the original's kept nodes, each once per
    // copy, moved along with the copy.
    struct CopyScope {
        std::unordered_set<uint32_t> done;
        Affine map;  // original's user units -> the copy's
        bool identity = true;
    };
    void raw(uint32_t kept, int depth, CopyScope* scope) {
        if (!scope) return raw(kept, depth);
        if (!scope->done.insert(kept).second) return;
        indent(depth);
        pugi::xml_node node = src_->kept[kept];
        if (node.type() != pugi::node_element) {
            print(node);
            return;
        }
        // The copy takes an id of its own (ids deeper inside stay, for the
        // references among them), and the transform of the move where it draws.
        // Definitions keep their ids: a copy of a gradient is the same gradient
        // (the first element with an id is the one references find).
        std::vector<Attr> add;
        std::vector<std::string> drop;
        std::string_view name = localName(node.name());
        const bool definition = name == "defs" || name == "linearGradient" || name == "radialGradient" ||
                                name == "pattern" || name == "clipPath" || name == "mask" || name == "marker" ||
                                name == "symbol" || name == "filter";
        if (const char* id = node.attribute("id").value(); *id && !definition) add.push_back({"id", uniqueId(id)});
        bool draws = !definition && name != "desc" && name != "title" && name != "metadata" && name != "style" &&
                     name != "script";
        Affine own = Affine::identity();
        if (!scope->identity && draws && parseTransform(node.attribute("transform").value(), own)) {
            drop.emplace_back("transform");
            add.push_back({"transform", transformText(own * scope->map)});
        }
        if (add.empty()) {
            print(node);
            return;
        }
        startElement(node, node.name(), drop, add);
        children(node, node.name(), depth);
    }
    void anchored(uint64_t key, int depth, CopyScope* scope = nullptr) {
        if (!src_) return;
        auto it = src_->anchored.find(key);
        if (it == src_->anchored.end()) return;
        for (uint32_t k : it->second) raw(k, depth, scope);
    }
    void leftovers(uint64_t key, int depth, CopyScope* scope = nullptr) {
        if (!src_) return;
        auto it = src_->containerKept.find(key);
        if (it == src_->containerKept.end()) return;
        for (uint32_t k : it->second) raw(k, depth, scope);
    }
    // After a member of a copied group: what followed the member it copies.
    template <class Frame>
    void copiedAfter(const Art& member, Frame& f, int depth) {
        const NodeInfo* from = src_->info(member.copiedFrom());
        if (from && from->keptAfter) anchored(anchorKey(kAfterArt, member.copiedFrom()), depth, f.scope.get());
    }
    std::optional<Affine> placement(const Art& copy) const;
    bool readGeometry(const NodeInfo& info, std::vector<SubPath>& subs) const;
    void addGeometry(std::vector<Attr>& add, const Art& art, const std::vector<SubPath>& subs, const Affine& toDoc);
    bool sameGeometry(const Art& art, const NodeInfo& info) const;
    const NodeInfo* info(const Art& a) const { return src_ ? src_->info(a.handle()) : nullptr; }
    // Every id the file had, and those written since: new art must not take one.
    std::unordered_set<std::string>& ids() {
        if (!idsReady_ && src_ && src_->root)
            forEachElementId({src_->root}, [&](const char* id) { ids_.insert(id); });
        idsReady_ = true;
        return ids_;
    }
    // The paint of a style; a gradient or pattern that a transform placed
    // (`art` and `toDoc` given) refers to a placed copy of its paint server.
    std::string paintText(const Color& c, bool painted, const Art* art = nullptr, const Affine* toDoc = nullptr);
    bool placedPaint(const Color& c, bool painted) const {
        return painted && (c.kind == kGradientColor || c.kind == kPatternColor) && !isIdentity(c.matrix) && src_ &&
               c.ref >= 1 && c.ref <= src_->paints.size();
    }
    std::string placedCopy(const Color& c, const Art& art, const Affine& toDoc);
    const char* serverAttr(pugi::xml_node server, const char* name);
    // What tells placed copies of a server apart: the attributes a placement sets.
    template <class Value>
    static std::string copyKey(std::string_view of, bool pattern, Value value) {
        std::string key(of);
        for (const char* name : {"gradientTransform", "patternTransform", "x", "y", "width", "height", "viewBox",
                                 "preserveAspectRatio"}) {
            if (!pattern && std::strcmp(name, "gradientTransform") != 0) continue;
            if (pattern && std::strcmp(name, "gradientTransform") == 0) continue;
            key += '\n';
            key += value(name);
        }
        return key;
    }
    // The placed paint's own attributes (the paint the document holds and its matrix).
    void placedAttrs(std::vector<Attr>& attrs, const char* paintAttr, const char* matrixAttr, const Color& c,
                     bool painted) const {
        if (!placedPaint(c, painted)) return;
        attrs.push_back({paintAttr, src_->paints[c.ref - 1]});
        attrs.push_back({matrixAttr, matrixText(c.matrix)});
    }
    pugi::xml_node elementById(std::string_view id);
    std::string uniqueId(const std::string& id);
    void fullStyle(std::vector<Attr>& attrs, const PathStyle& s, const Art& art, const Affine& toDoc);
    static uint8_t userAttr(const Art& art) { return static_cast<uint8_t>(art.userAttr() & (kArtHidden | kArtLocked)); }
    static void userAttrs(std::vector<Attr>& add, std::vector<std::string>& drop, pugi::xml_node node, const Art& art,
                          uint8_t read);
    void pathElement(const Art& art, const Affine& parentCtm, int depth);
    void textElement(const Art& art, const Affine& parentCtm, int depth);
    // Member ids of a compound path when they are not the ones the reader derives.
    static std::string memberIds(const Art& art) {
        if (art.type() != kCompoundPathArt) return {};
        std::string list;
        bool derived = true;
        size_t k = 0;
        for (Art* m = art.firstChild(); m; m = m->next()) {
            if (!m->hasSegments()) continue;
            ++k;
            derived = derived && m->id() == art.id() + "-" + std::to_string(k);
            if (!list.empty()) list += ' ';
            list += m->id();
        }
        return derived ? std::string() : list;
    }
    void startElement(pugi::xml_node node, const char* tag, const std::vector<std::string>& drop,
                      const std::vector<Attr>& add);
    void children(pugi::xml_node node, const char* tag, int depth);
    // `atRoot`: the art is written straight into the root element (content
    // outside layer groups).
    void tree(Art* first, const Affine& ctm, int depth, uint64_t container, bool atRoot = false);
    void layer(const Layer& l, int depth);

    const Document& doc_;
    const SvgSource* src_;
    std::string out_;
    std::vector<char> emitted_;  // by kept index
    std::string placed_;         // placed copies of paint servers, written at the end
    std::unordered_map<std::string, std::string> copies_;  // paint server id and transform -> copy id
    std::unordered_map<std::string_view, pugi::xml_node> byId_;
    bool byIdReady_ = false;
    std::unordered_set<std::string> ids_;
    bool idsReady_ = false;
    bool usesAmbrel_ = false;
};

std::string Writer::paintText(const Color& c, bool painted, const Art* art, const Affine* toDoc) {
    if (!painted || c.kind == kNoneColor) return "none";
    if (art && toDoc && placedPaint(c, painted)) return placedCopy(c, *art, *toDoc);
    if (c.kind == kGradientColor || c.kind == kPatternColor || c.kind == kCustomColor) {
        if (src_ && c.ref >= 1 && c.ref <= src_->paints.size()) return src_->paints[c.ref - 1];
        return "#000000";
    }
    int rgb[3];
    fallbackRgb(c, rgb);
    return hexColor(rgb);
}

std::string Writer::uniqueId(const std::string& id) {
    if (id.empty()) return {};
    if (ids().insert(id).second) return id;
    for (int n = 1;; ++n) {
        std::string alt = id + "-" + std::to_string(n);
        if (!doc_.findById(alt) && ids().insert(alt).second) return alt;
    }
}

pugi::xml_node Writer::elementById(std::string_view id) {
    if (!byIdReady_ && src_ && src_->root) {
        byIdReady_ = true;
        std::vector<pugi::xml_node> stack{src_->root};
        while (!stack.empty()) {
            pugi::xml_node n = stack.back();
            stack.pop_back();
            for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
                if (c.type() != pugi::node_element) continue;
                if (const char* cid = c.attribute("id").value(); *cid) byId_.emplace(cid, c);
                if (const char* of = c.attribute("ambrel:copy-of").value(); *of)
                    copies_.emplace(copyKey(of, localName(c.name()) == "pattern",
                                            [&](const char* name) { return c.attribute(name).value(); }),
                                    c.attribute("id").value());
                if (c.first_child()) stack.push_back(c);
            }
        }
    }
    auto it = byId_.find(id);
    return it == byId_.end() ? pugi::xml_node() : it->second;
}

// An attribute of a paint server, or else of the servers its href names,
// which lend it what it does not say itself (empty when none says it).
const char* Writer::serverAttr(pugi::xml_node server, const char* name) {
    for (int hops = 0; server && hops < 32; ++hops) {
        if (pugi::xml_attribute a = server.attribute(name)) return a.value();
        const char* href = server.attribute("xlink:href").value();
        if (!*href) href = server.attribute("href").value();
        if (*href != '#') break;
        server = elementById(href + 1);
    }
    return "";
}

namespace {

// A length of bounding box units: a number or a percentage.
std::optional<double> boxFraction(std::string_view text, double fallback) {
    const char* p = skipWsp(text.data(), text.data() + text.size());
    const char* e = text.data() + text.size();
    if (p == e) return fallback;
    double v = 0;
    if (scanNumber(p, e, v) != NumStatus::Ok) return std::nullopt;
    if (p != e && *p == '%') {
        v /= 100;
        ++p;
    }
    return skipWsp(p, e) == e ? std::optional<double>(v) : std::nullopt;
}

// Boxes found from float coordinates carry their rounding: a value of box
// units that far from a whole number is that number (a move then leaves a
// gradient as it was, and equal placements share one copy).
double settled(double v) {
    const double whole = std::round(v);
    return std::fabs(v - whole) <= 1e-6 * std::max(1.0, std::fabs(v)) ? whole : v;
}

Affine settled(const Affine& m) {
    return {settled(m.a), settled(m.b), settled(m.c), settled(m.d), settled(m.e), settled(m.f)};
}

}  // namespace

// A copy of the paint server with the placement folded into its transform, so
// that renderers show it placed; files read back keep using the original (the
// element names it beside its matrix). Equal placements share one copy, and a
// copy already in the file is used again.
std::string Writer::placedCopy(const Color& c, const Art& art, const Affine& toDoc) {
    const std::string& text = src_->paints[c.ref - 1];
    InhPaint p;
    pugi::xml_node server;
    if (readPaint(text, p) && p.type == Paint::Type::Url) server = elementById(p.urlId);
    if (!server) return text;
    const bool pattern = localName(server.name()) == "pattern";
    const char* tattr = pattern ? "patternTransform" : "gradientTransform";
    // The placement in the element's user units, which are those the paint
    // was placed from (a copy is written in its original's).
    Affine m{c.matrix.a, c.matrix.b, c.matrix.c, c.matrix.d, c.matrix.tx, c.matrix.ty};
    const Affine toUser = toDoc.inverse();
    const Affine place = toDoc * m * toUser;
    Affine own = Affine::identity();
    parseTransform(serverAttr(server, tattr), own);
    Affine transform = own * place;
    std::vector<Attr> add;
    if (std::strcmp(serverAttr(server, pattern ? "patternUnits" : "gradientUnits"), "userSpaceOnUse") != 0) {
        // Bounding box units: the paint was fitted to the box of the geometry
        // before its placement, and renderers fit the copy to the box of the
        // geometry as it is now, which for a turn is another box.
        std::optional<Affine> was = m.singular() ? std::nullopt : geometryBox(art, m.inverse() * toUser);
        std::optional<Affine> now = geometryBox(art, toUser);
        if (was && now && !pattern) {
            transform = own * settled(*was * place * now->inverse());
        } else if (was && now) {
            // A pattern fits only its tile to the box (its transform acts in
            // user units): the tile the original had, in fractions of the new box.
            const Affine tile = settled(*was * now->inverse());
            std::optional<double> x = boxFraction(serverAttr(server, "x"), 0), y = boxFraction(serverAttr(server, "y"), 0),
                                  w = boxFraction(serverAttr(server, "width"), 0),
                                  h = boxFraction(serverAttr(server, "height"), 0);
            if (x && y && w && h) {
                add.push_back({"x", numberText(*x * tile.a + tile.e)});
                add.push_back({"y", numberText(*y * tile.d + tile.f)});
                add.push_back({"width", numberText(*w * tile.a)});
                add.push_back({"height", numberText(*h * tile.d)});
                // Content in box units keeps the original box's scale.
                if (std::strcmp(serverAttr(server, "patternContentUnits"), "objectBoundingBox") == 0 &&
                    !*serverAttr(server, "viewBox") && *w > 0 && *h > 0) {
                    add.push_back({"viewBox", "0 0 " + numberText(*w) + " " + numberText(*h)});
                    add.push_back({"preserveAspectRatio", "none"});
                }
            }
        }
    }
    add.push_back({tattr, transformText(transform)});
    const std::string key = copyKey(p.urlId, pattern, [&](const char* name) {
        for (const Attr& a : add)
            if (a.name == name) return a.value.c_str();
        return server.attribute(name).value();
    });
    auto it = copies_.find(key);
    std::string id;
    if (it != copies_.end()) {
        id = it->second;
    } else {
        id = uniqueId(std::string(p.urlId) + "-placed");
        copies_.emplace(key, id);
        add.insert(add.begin(), {"id", id});
        add.push_back({"ambrel:copy-of", std::string(p.urlId)});
        std::swap(placed_, out_);
        indent(2);
        startElement(server, server.name(), {}, add);
        children(server, server.name(), 0);
        std::swap(placed_, out_);
    }
    size_t close = text.find(')');
    return "url(#" + id + ")" + (close == std::string::npos ? std::string() : text.substr(close + 1));
}

void Writer::fullStyle(std::vector<Attr>& attrs, const PathStyle& s, const Art& art, const Affine& toDoc) {
    const double scale = std::sqrt(std::fabs(toDoc.det()));
    std::vector<std::pair<std::string, std::string>> d;
    d.emplace_back("fill", paintText(s.fill.color, s.fillPaint, &art, &toDoc));
    d.emplace_back("fill-rule", s.evenOdd ? "evenodd" : "nonzero");
    d.emplace_back("stroke", paintText(s.stroke.color, s.strokePaint, &art, &toDoc));
    std::string exactWidth;
    d.emplace_back("stroke-width", strokeWidthText(s.stroke.width / scale, exactWidth));
    static const char* caps[] = {"butt", "round", "square"};
    static const char* joins[] = {"miter", "round", "bevel"};
    d.emplace_back("stroke-linecap", caps[std::clamp(s.stroke.cap, 0, 2)]);
    d.emplace_back("stroke-linejoin", joins[std::clamp(s.stroke.join, 0, 2)]);
    d.emplace_back("stroke-miterlimit", numberText(std::max(1.0f, s.stroke.miterLimit)));
    std::string dash;
    for (int i = 0; i < std::clamp(s.stroke.dashCount, 0, 6); ++i) {
        if (i) dash += ',';
        appendNumber(dash, s.stroke.dash[i] / scale);
    }
    d.emplace_back("stroke-dasharray", dash.empty() ? "none" : dash);
    d.emplace_back("stroke-dashoffset", numberText(s.stroke.dashOffset / scale));
    attrs.push_back({"style", styleAttrText(d)});
    if (!exactWidth.empty()) attrs.push_back({"ambrel:stroke-width", exactWidth});
    if (std::string extra = extrasText(s); !extra.empty()) attrs.push_back({"ambrel:paint-extra", extra});
    if (s.fillPaint && needsExact(s.fill.color)) attrs.push_back({"ambrel:fill-color", exactColorText(s.fill.color)});
    if (s.strokePaint && needsExact(s.stroke.color))
        attrs.push_back({"ambrel:stroke-color", exactColorText(s.stroke.color)});
    placedAttrs(attrs, "ambrel:fill-paint", "ambrel:fill-matrix", s.fill.color, s.fillPaint);
    placedAttrs(attrs, "ambrel:stroke-paint", "ambrel:stroke-matrix", s.stroke.color, s.strokePaint);
}

// The hidden and locked states of art whose element (`node`, which gave
// `read`; null for new art) says otherwise. A display in the style attribute
// wins over the presentation attribute, and over any display it held.
void Writer::userAttrs(std::vector<Attr>& add, std::vector<std::string>& drop, pugi::xml_node node, const Art& art,
                       uint8_t read) {
    if (art.hidden() != ((read & kArtHidden) != 0)) {
        auto style = std::find_if(add.begin(), add.end(), [](const Attr& a) { return a.name == "style"; });
        auto decls = parseStyleAttr(style != add.end() ? style->value : node.attribute("style").value());
        std::erase_if(decls, [](const auto& d) { return d.first == "display"; });
        decls.emplace_back("display", art.hidden() ? "none" : "inline");
        drop.emplace_back("display");
        if (style != add.end()) style->value = styleAttrText(decls);
        else add.push_back({"style", styleAttrText(decls)});
    }
    if (art.locked() != ((read & kArtLocked) != 0)) {
        drop.emplace_back("sodipodi:insensitive");
        if (art.locked()) add.push_back({"sodipodi:insensitive", "true"});
    }
}

// Text as it was read while it is unchanged, else written afresh from its
// characters (laid out with the fonts' metrics).
void Writer::textElement(const Art& art, const Affine& parentCtm, int depth) {
    if (!art.text()) return;
    const NodeInfo* info = this->info(art);
    if (info && info->kind != Kind::Text) info = nullptr;
    const bool idSame = info && art.id() == info->node.attribute("id").value();
    if (info && idSame) {
        const SvgSource::TextRead& read = src_->texts[info->text];
        if (src_->matrices[info->parentCtm] == parentCtm && *art.text() == read.chars &&
            sameBits(art.geometry().matrix, read.matrix) && userAttr(art) == info->userAttr) {
            indent(depth);
            print(info->node);
            return;
        }
    }
    if (parentCtm.singular())
        throw SvgError("art '" + art.id() + "': its parent's transform flattens it; its text cannot be written");
    const std::string id = idSame ? art.id() : uniqueId(art.id());
    auto decls = [&](const PathStyle& s, double unitsPerPoint, text::Attrs& d, text::Attrs& attrs) {
        d.emplace_back("fill", paintText(s.fill.color, s.fillPaint, nullptr, nullptr));
        d.emplace_back("stroke", paintText(s.stroke.color, s.strokePaint, nullptr, nullptr));
        std::string exactWidth;
        d.emplace_back("stroke-width", strokeWidthText(static_cast<double>(s.stroke.width) * unitsPerPoint, exactWidth));
        if (!exactWidth.empty()) attrs.emplace_back("ambrel:stroke-width", exactWidth);
        if (s.fillPaint && needsExact(s.fill.color)) attrs.emplace_back("ambrel:fill-color", exactColorText(s.fill.color));
        if (s.strokePaint && needsExact(s.stroke.color))
            attrs.emplace_back("ambrel:stroke-color", exactColorText(s.stroke.color));
    };
    indent(depth);
    out_ += text::writeSvgText(art, parentCtm.inverse(), id, decls, depth);
    usesAmbrel_ = true;
}

void Writer::startElement(pugi::xml_node node, const char* tag, const std::vector<std::string>& drop,
                          const std::vector<Attr>& add) {
    out_ += '<';
    out_ += tag;
    if (node)
        for (pugi::xml_attribute a : node.attributes()) {
            std::string_view n = a.name();
            bool skip = false;
            for (const auto& dn : drop) skip = skip || n == dn;
            for (const auto& ad : add) skip = skip || n == ad.name;
            if (!skip) attr(n, a.value());
        }
    for (const auto& ad : add) {
        attr(ad.name, ad.value);
        if (ad.name.rfind("ambrel:", 0) == 0) usesAmbrel_ = true;
    }
}

// The original children of a modelled leaf element (title, desc, animations).
void Writer::children(pugi::xml_node node, const char* tag, int depth) {
    bool any = false;
    if (node)
        for (pugi::xml_node c : node.children()) {
            if (!any) out_ += '>';
            any = true;
            StringWriter w(&out_);
            c.print(w, "", pugi::format_raw);
        }
    (void)depth;
    if (!any) out_ += "/>";
    else {
        out_ += "</";
        out_ += tag;
        out_ += '>';
    }
}

// Path data, node types, and what path data cannot hold exactly.
void Writer::addGeometry(std::vector<Attr>& add, const Art& art, const std::vector<SubPath>& subs,
                         const Affine& toDoc) {
    // What the reader would refuse, or no number can say, is not written.
    if (toDoc.singular())
        throw SvgError("art '" + art.id() + "': its parent's transform flattens it; its geometry cannot be written");
    for (const SubPath& sp : subs)
        for (const PathSegment& s : sp.segments)
            for (RealPoint q : {s.p, s.in, s.out})
                if (!(std::fabs(q.h) <= kMaxCoordinate && std::fabs(q.v) <= kMaxCoordinate))
                    throw SvgError("art '" + art.id() + "': coordinates out of range (beyond 1e12 pt)");
    std::string d;
    bool finite = true;
    const bool exact = writePathData(d, subs, toDoc.inverse(), toDoc, &finite);
    if (!finite) throw SvgError("art '" + art.id() + "': coordinates out of range in the user units of its parent");
    add.push_back({"d", d});
    add.push_back({"sodipodi:nodetypes", nodeTypes(subs)});
    if (std::string ends = openEndsText(subs); !ends.empty()) add.push_back({"ambrel:open-ends", ends});
    if (!exact) {
        if (std::string points = exactPointsText(d, subs, toDoc); !points.empty())
            add.push_back({"ambrel:exact-points", points});
    }
}

void Writer::pathElement(const Art& art, const Affine& parentCtm, int depth) {
    // Current geometry and style.
    const PathStyle* style = &art.style();
    size_t total = 0, subCount = 0;
    if (art.type() == kCompoundPathArt) {
        for (Art* m = art.firstChild(); m; m = m->next()) {
            if (!m->hasSegments()) continue;
            if (subCount == 0) style = &m->style();
            ++subCount;
            total += m->segments().size();
        }
    } else {
        subCount = 1;
        total = art.segments().size();
    }
    if (total == 0) return;  // nothing to draw
    auto collect = [&] {
        std::vector<SubPath> subs;
        subs.reserve(subCount);
        if (art.type() == kCompoundPathArt) {
            for (Art* m = art.firstChild(); m; m = m->next())
                if (m->hasSegments()) subs.push_back({m->segments(), m->closed()});
        } else {
            subs.push_back({art.segments(), art.closed()});
        }
        return subs;
    };

    const NodeInfo* info = this->info(art);
    if (info && info->kind == Kind::Group) info = nullptr;
    indent(depth);
    if (!info) {
        Affine toDoc = parentCtm;
        std::vector<Attr> add;
        std::string id = uniqueId(art.id());
        if (!id.empty()) add.push_back({"id", id});
        if (std::string members = memberIds(art); !members.empty()) add.push_back({"ambrel:member-ids", members});
        // A copy of an element is written in the element's user units (its
        // transform, or under another parent the one that gives them): the
        // paint the copy has is placed from there.
        if (const NodeInfo* from = art.copiedFrom() ? src_->info(art.copiedFrom()) : nullptr;
            from && from->node && from->kind != Kind::Group && from->kind != Kind::Text) {
            const Affine& readParent = src_->matrices[from->parentCtm];
            const bool sameParent = readParent == parentCtm;
            const Affine own = sameParent ? src_->matrices[from->own]
                                          : src_->matrices[from->own] * readParent * parentCtm.inverse();
            if (!own.singular() && !(own == Affine::identity())) {
                add.push_back({"transform", sameParent ? std::string(from->node.attribute("transform").value())
                                                       : transformText(own)});
                toDoc = own * parentCtm;
            }
        }
        std::vector<SubPath> subs = collect();
        addGeometry(add, art, subs, toDoc);
        fullStyle(add, *style, art, toDoc);
        std::vector<std::string> none;
        userAttrs(add, none, pugi::xml_node(), art, 0);
        startElement(pugi::xml_node(), "path", {}, add);
        out_ += "/>";
        return;
    }
    const Affine& own = src_->matrices[info->own];
    Affine toDoc = own * parentCtm;
    bool geomSame = src_->matrices[info->parentCtm] == parentCtm && info->subCount == subCount &&
                    sameGeometry(art, *info);
    bool styleSame = sameBits(*style, src_->styles[info->style]);
    const std::string& id = art.id();
    const std::string_view idRead =
        !info->idText ? std::string_view(info->node.attribute("id").value())
        : info->idLength < sizeof info->shortId ? std::string_view(info->shortId, info->idLength)
                                                : std::string_view(info->idText, info->idLength);
    bool idSame = id == idRead;
    std::string members = memberIds(art);
    bool membersSame =
        members == (info->memberIdsText ? info->memberIdsText : info->node.attribute("ambrel:member-ids").value());
    const bool attrSame = userAttr(art) == info->userAttr;
    if (geomSame && styleSame && idSame && membersSame && attrSame) {
        const std::string_view bytes =
            info->raw ? std::string_view(info->raw, info->rawLength) : src_->rawElement(info->node);
        if (!bytes.empty()) out_ += bytes;
        else print(info->node);
        return;
    }
    std::vector<std::string> drop;
    std::vector<Attr> add;
    const char* tag = info->node.name();
    if (!idSame) add.push_back({"id", id});
    if (!membersSame) {
        drop.emplace_back("ambrel:member-ids");
        if (!members.empty()) add.push_back({"ambrel:member-ids", members});
    }
    if (!geomSame) {
        std::vector<SubPath> subs = collect();
        if (info->kind == Kind::Shape) {
            tag = "path";
            for (const char* a : {"x", "y", "width", "height", "rx", "ry", "cx", "cy", "r", "x1", "y1", "x2", "y2",
                                  "points"})
                drop.emplace_back(a);
        }
        drop.emplace_back("ambrel:open-ends");
        drop.emplace_back("ambrel:exact-points");
        addGeometry(add, art, subs, toDoc);
    }
    if (!styleSame) {
        const PathStyle& o = src_->styles[info->style];
        const PathStyle& s = *style;
        double scale = std::sqrt(std::fabs(toDoc.det()));
        auto decls = parseStyleAttr(info->node.attribute("style").value());
        auto set = [&](const char* name, std::string value) {
            for (auto& d : decls)
                if (d.first == name) {
                    d.second = std::move(value);
                    return;
                }
            decls.emplace_back(name, std::move(value));
        };
        auto exact = [&](const char* name, const Color& c, bool painted) {
            drop.emplace_back(name);
            if (painted && needsExact(c)) add.push_back({name, exactColorText(c)});
        };
        if (s.fillPaint != o.fillPaint || !sameColor(s.fill.color, o.fill.color)) {
            set("fill", paintText(s.fill.color, s.fillPaint, &art, &toDoc));
            exact("ambrel:fill-color", s.fill.color, s.fillPaint);
            drop.emplace_back("ambrel:fill-paint");
            drop.emplace_back("ambrel:fill-matrix");
            placedAttrs(add, "ambrel:fill-paint", "ambrel:fill-matrix", s.fill.color, s.fillPaint);
        }
        if (s.strokePaint != o.strokePaint || !sameColor(s.stroke.color, o.stroke.color)) {
            set("stroke", paintText(s.stroke.color, s.strokePaint, &art, &toDoc));
            exact("ambrel:stroke-color", s.stroke.color, s.strokePaint);
            drop.emplace_back("ambrel:stroke-paint");
            drop.emplace_back("ambrel:stroke-matrix");
            placedAttrs(add, "ambrel:stroke-paint", "ambrel:stroke-matrix", s.stroke.color, s.strokePaint);
        }
        if (s.stroke.width != o.stroke.width) {
            std::string exactWidth;
            set("stroke-width", strokeWidthText(s.stroke.width / scale, exactWidth));
            drop.emplace_back("ambrel:stroke-width");
            if (!exactWidth.empty()) add.push_back({"ambrel:stroke-width", exactWidth});
        }
        if (s.evenOdd != o.evenOdd) set("fill-rule", s.evenOdd ? "evenodd" : "nonzero");
        static const char* caps[] = {"butt", "round", "square"};
        static const char* joins[] = {"miter", "round", "bevel"};
        if (s.stroke.cap != o.stroke.cap) set("stroke-linecap", caps[std::clamp(s.stroke.cap, 0, 2)]);
        if (s.stroke.join != o.stroke.join) set("stroke-linejoin", joins[std::clamp(s.stroke.join, 0, 2)]);
        if (s.stroke.miterLimit != o.stroke.miterLimit)
            set("stroke-miterlimit", numberText(std::max(1.0f, s.stroke.miterLimit)));
        if (s.stroke.dashCount != o.stroke.dashCount ||
            std::memcmp(s.stroke.dash, o.stroke.dash, sizeof s.stroke.dash) != 0 ||
            s.stroke.dashOffset != o.stroke.dashOffset) {
            std::string dash;
            for (int i = 0; i < std::clamp(s.stroke.dashCount, 0, 6); ++i) {
                if (i) dash += ',';
                appendNumber(dash, s.stroke.dash[i] / scale);
            }
            set("stroke-dasharray", dash.empty() ? "none" : dash);
            set("stroke-dashoffset", numberText(s.stroke.dashOffset / scale));
        }
        add.push_back({"style", styleAttrText(decls)});
        drop.emplace_back("ambrel:paint-extra");
        if (std::string extra = extrasText(s); !extra.empty()) add.push_back({"ambrel:paint-extra", extra});
    }
    if (!attrSame) userAttrs(add, drop, info->node, art, info->userAttr);
    startElement(info->node, tag, drop, add);
    children(info->node, tag, depth);
}

// The geometry of the element as the reader made it.
bool Writer::readGeometry(const NodeInfo& info, std::vector<SubPath>& subs) const {
    if (info.kind == Kind::Group || info.kind == Kind::Text) return false;
    const Affine ctm = src_->matrices[info.own] * src_->matrices[info.parentCtm];
    pugi::xml_node node = info.node;
    return elementSubpaths(*src_, node, localName(node.name()), node.attribute("d").value(),
                           node.attribute("sodipodi:nodetypes").value(), node.attribute("ambrel:open-ends").value(),
                           node.attribute("ambrel:exact-points").value(), ctm, subs);
}

// Whether art (a path, or a compound's members) has the geometry its element
// was read as: surely while the same objects keep the geometry versions they
// had then, else by reading the element again.
bool Writer::sameGeometry(const Art& art, const NodeInfo& info) const {
    const SubInfo* read = src_->subs.data() + info.firstSub;
    bool untouched = true, printsMatch = true;
    auto check = [&](const Art& a) {
        untouched = untouched && a.handle() == read->art && a.geometryVersion() == read->geometryVersion;
        printsMatch = printsMatch && (untouched || geometryPrint(a) == read->print);
        ++read;
    };
    if (art.type() == kCompoundPathArt) {
        for (Art* m = art.firstChild(); m; m = m->next())
            if (m->hasSegments()) check(*m);
    } else {
        check(art);
    }
    if (untouched) return true;
    if (!printsMatch) return false;  // surely changed: no need to read the element again
    std::vector<SubPath> subs;
    if (!readGeometry(info, subs) || subs.size() != info.subCount) return false;
    auto sub = subs.begin();
    auto same = [&](const Art& a) {
        const auto& segs = a.segments();
        const SubPath& sp = *sub++;
        if (segs.size() != sp.segments.size() || a.closed() != sp.closed) return false;
        for (size_t i = 0; i < segs.size(); ++i)
            if (!sameBits(segs[i], sp.segments[i])) return false;
        return true;
    };
    if (art.type() != kCompoundPathArt) return same(art);
    for (Art* m = art.firstChild(); m; m = m->next())
        if (m->hasSegments() && !same(*m)) return false;
    return true;
}

// Where the art copied from `origin` sits now, in document points: found
// from the anchors of its paths against the ones read (null when they are
// not one affine image of them, or there are too few).
std::optional<Affine> Writer::placement(const Art& copy) const {
    std::vector<std::pair<Point, Point>> pairs;  // read, now
    auto add = [&](const Art& a) {
        const NodeInfo* from = src_->info(a.copiedFrom());
        if (!from || from->kind == Kind::Group) return;
        std::vector<const Art*> parts;
        if (a.type() == kCompoundPathArt) {
            for (Art* m = a.firstChild(); m; m = m->next())
                if (m->hasSegments()) parts.push_back(m);
        } else if (a.hasSegments()) {
            parts.push_back(&a);
        }
        std::vector<SubPath> subs;
        if (!readGeometry(*from, subs)) return;
        size_t n = 0, readCount = 0;
        for (const Art* part : parts) n += part->segments().size();
        for (const SubPath& sp : subs) readCount += sp.segments.size();
        if (n != readCount) return;
        auto sub = subs.begin();
        size_t k = 0;
        for (const Art* part : parts)
            for (const PathSegment& sg : part->segments()) {
                while (k == sub->segments.size()) {
                    ++sub;
                    k = 0;
                }
                const PathSegment& read = sub->segments[k++];
                pairs.push_back({Point(read.p.h, read.p.v), Point(sg.p.h, sg.p.v)});
            }
    };
    Document::forEachInTree(const_cast<Art*>(&copy), [&](Art& a) {
        add(a);
        return pairs.size() < 4096;
    });
    if (pairs.size() < 3) return std::nullopt;
    // Three read anchors spanning the widest triangle.
    const Point p0 = pairs[0].first;
    size_t i1 = 0, i2 = 0;
    double far = 0, area = 0;
    for (size_t i = 1; i < pairs.size(); ++i) {
        Point d = pairs[i].first - p0;
        if (double l = d.x * d.x + d.y * d.y; l > far) { far = l; i1 = i; }
    }
    if (far == 0) return std::nullopt;
    const Point e1 = pairs[i1].first - p0;
    for (size_t i = 1; i < pairs.size(); ++i) {
        Point d = pairs[i].first - p0;
        if (double ar = std::fabs(e1.x * d.y - e1.y * d.x); ar > area) { area = ar; i2 = i; }
    }
    if (area <= 1e-9 * far) {
        // All on one line: a translation is the most that can be told.
        Point t = pairs[0].second - pairs[0].first;
        Affine m = Affine::translate(t.x, t.y);
        for (const auto& [r, n] : pairs) {
            Point q = r * m;
            if (std::fabs(q.x - n.x) + std::fabs(q.y - n.y) > 1e-3 * (1 + std::sqrt(far))) return std::nullopt;
        }
        return m;
    }
    // Solve p * M = q for the three pairs.
    const Point e2 = pairs[i2].first - p0;
    const Point q0 = pairs[0].second, f1 = pairs[i1].second - q0, f2 = pairs[i2].second - q0;
    Affine basis{e1.x, e1.y, e2.x, e2.y, 0, 0};  // unit vectors -> read edges
    Affine image{f1.x, f1.y, f2.x, f2.y, 0, 0};  // unit vectors -> edges now
    Affine lin = basis.inverse() * image;
    Point t = q0 - Point(p0.x * lin.a + p0.y * lin.c, p0.x * lin.b + p0.y * lin.d);
    Affine m{lin.a, lin.b, lin.c, lin.d, t.x, t.y};
    double size = 1 + std::sqrt(far);
    for (const auto& [r, n] : pairs) {
        Point q = r * m;
        if (std::fabs(q.x - n.x) + std::fabs(q.y - n.y) > 1e-3 * size) return std::nullopt;
    }
    return m;
}

void Writer::tree(Art* first, const Affine& ctm, int depth, uint64_t container, bool atRoot) {
    struct Frame {
        Art* next;
        Affine ctm;
        int depth;
        uint64_t container;
        const Art* owner;
        std::string close;
        std::shared_ptr<CopyScope> scope;  // a copy of a group read from the file
        ArtHandle origin = 0;
    };
    std::vector<Frame> stack;
    stack.push_back({first, ctm, depth, container, nullptr, {}, nullptr, 0});
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (!f.next) {
            if (f.scope) {
                if (src_->info(f.origin)->keptInside) leftovers(anchorKey(kStartOfArt, f.origin), f.depth, f.scope.get());
            } else if (!f.owner || (info(*f.owner) && info(*f.owner)->keptInside)) {
                leftovers(f.container, f.depth);
            }
            const Art* owner = f.owner;
            int d = f.depth;
            if (!f.close.empty()) {
                indent(d - 1);
                out_ += f.close;
            }
            stack.pop_back();
            if (owner && keptAfter(*owner)) anchored(anchorKey(kAfterArt, owner->handle()), d - 1);
            else if (owner && !stack.empty() && stack.back().scope) copiedAfter(*owner, stack.back(), d - 1);
            continue;
        }
        Art* a = f.next;
        f.next = a->next();
        if (a->type() == kGroupArt) {
            const NodeInfo* info = this->info(*a);
            if (info && info->kind != Kind::Group) info = nullptr;
            // A copy of a group from the file: its element and what it kept.
            const NodeInfo* from = nullptr;
            if (!info && src_ && a->copiedFrom()) {
                from = src_->info(a->copiedFrom());
                if (from && from->kind != Kind::Group) from = nullptr;
            }
            indent(f.depth);
            std::vector<Attr> add;
            Affine childCtm = f.ctm;
            std::string tag = "g";
            std::shared_ptr<CopyScope> scope;
            if (info) {
                tag = info->node.name();
                childCtm = src_->matrices[info->own] * f.ctm;
                if (a->id() != info->node.attribute("id").value()) {
                    add.push_back({"id", a->id()});
                    ids().insert(a->id());
                }
            } else {
                if (from) {
                    tag = from->node.name();
                    childCtm = src_->matrices[from->own] * f.ctm;
                    scope = std::make_shared<CopyScope>();
                    // Kept content follows the copy: from the original's user
                    // units to where the copy's members went, in the copy's units.
                    Affine readCtm = src_->matrices[from->own] * src_->matrices[from->parentCtm];
                    Affine moved = placement(*a).value_or(Affine::identity());
                    scope->map = readCtm * moved * childCtm.inverse();
                    // Found from float coordinates: no more precise than floats.
                    // Beyond their range (user units far beyond the document's
                    // points) there is no placement to write.
                    for (double* v : {&scope->map.a, &scope->map.b, &scope->map.c, &scope->map.d, &scope->map.e,
                                      &scope->map.f}) {
                        *v = static_cast<double>(static_cast<float>(*v));
                        if (!std::isfinite(*v))
                            throw SvgError("art '" + a->id() +
                                           "': its kept content cannot be placed in the user units of its parent");
                    }
                    const Affine& k = scope->map;
                    auto near = [](double x, double y) { return std::fabs(x - y) <= 1e-9 * (1 + std::fabs(y)); };
                    scope->identity = near(k.a, 1) && near(k.b, 0) && near(k.c, 0) && near(k.d, 1) && near(k.e, 0) &&
                                      near(k.f, 0);
                }
                add.push_back({"id", uniqueId(a->id())});
                if (add.back().value.empty()) add.pop_back();
            }
            const pugi::xml_node node = info ? info->node : from ? from->node : pugi::xml_node();
            std::vector<std::string> drop;
            userAttrs(add, drop, node, *a, info ? info->userAttr : from ? from->userAttr : 0);
            // A group read inside a layer (a sublayer) that now stands in the
            // root would read back as a layer.
            if (atRoot && stack.size() == 1 && std::strcmp(node.attribute("inkscape:groupmode").value(), "layer") == 0)
                drop.emplace_back("inkscape:groupmode");
            startElement(node, tag.c_str(), drop, add);
            out_ += '>';
            Frame nf{a->firstChild(), childCtm, f.depth + 1, anchorKey(kStartOfArt, a->handle()), a,
                     "</" + tag + ">", scope, from ? a->copiedFrom() : 0};
            stack.push_back(std::move(nf));
            if (info && info->keptStart) anchored(anchorKey(kStartOfArt, a->handle()), stack.back().depth);
            if (from && from->keptStart)
                anchored(anchorKey(kStartOfArt, a->copiedFrom()), stack.back().depth, scope.get());
            continue;
        }
        if (a->type() == kPathArt || a->type() == kMysteryPathArt || a->type() == kCompoundPathArt) {
            pathElement(*a, f.ctm, f.depth);
        }
        if (a->isText()) textElement(*a, f.ctm, f.depth);
        // Placed art made in memory has no SVG form yet.
        if (keptAfter(*a)) anchored(anchorKey(kAfterArt, a->handle()), f.depth);
        else if (f.scope) copiedAfter(*a, f, f.depth);
    }
}

void Writer::layer(const Layer& l, int depth) {
    const LayerInfo* info = nullptr;
    if (src_) {
        auto it = src_->layers.find(l.handle());
        if (it != src_->layers.end()) info = &it->second;
    }
    uint64_t key = anchorKey(kStartOfLayer, l.handle());
    if (info && !info->node) {  // content outside layer groups stays outside
        anchored(key, depth);
        tree(l.firstChild(), info->ctm, depth, key, true);
        return;
    }
    indent(depth);
    std::vector<Attr> add;
    std::vector<std::string> drop;
    Affine ctm = src_ ? src_->rootCtm : Affine::identity();
    if (info) {
        ctm = info->ctm;
        if (l.title() != info->title) add.push_back({"inkscape:label", l.title()});
        if (l.visible() != info->visible) {
            auto decls = parseStyleAttr(info->node.attribute("style").value());
            bool found = false;
            for (auto& d : decls)
                if (d.first == "display") {
                    d.second = l.visible() ? "inline" : "none";
                    found = true;
                }
            if (!found) decls.emplace_back("display", l.visible() ? "inline" : "none");
            add.push_back({"style", styleAttrText(decls)});
            drop.emplace_back("display");
        }
        if (l.locked() != info->locked) {
            drop.emplace_back("sodipodi:insensitive");
            if (l.locked()) add.push_back({"sodipodi:insensitive", "true"});
        }
    } else {
        add.push_back({"inkscape:groupmode", "layer"});
        add.push_back({"inkscape:label", l.title()});
        add.push_back({"id", uniqueId("layer" + std::to_string(l.handle()))});
        if (!l.visible()) add.push_back({"style", "display:none"});
        if (l.locked()) add.push_back({"sodipodi:insensitive", "true"});
    }
    startElement(info ? info->node : pugi::xml_node(), "g", drop, add);
    out_ += '>';
    anchored(key, depth + 1);
    tree(l.firstChild(), ctm, depth + 1, key);
    indent(depth);
    out_ += "</g>";
    anchored(anchorKey(kAfterLayer, l.handle()), depth);
}

std::string Writer::run() {
    std::vector<Layer*> layers;
    for (Layer* l : doc_.layers())
        if (l->inDocument()) layers.push_back(l);
    if (!src_) {
        const DocumentSetup& s = doc_.setup();
        out_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
        out_ += "<svg xmlns=\"http://www.w3.org/2000/svg\"";
        attr("xmlns:inkscape", kInkscapeNs);
        attr("xmlns:sodipodi", kSodipodiNs);
        attr("xmlns:ambrel", kAmbrelNs);
        attr("width", numberText(s.width) + "pt");
        attr("height", numberText(s.height) + "pt");
        attr("viewBox", "0 0 " + numberText(s.width) + " " + numberText(s.height));
        out_ += '>';
        // Temporarily act as if the root mapped points to points.
        SvgSource fresh;
        fresh.rootCtm = Affine::scale(1, -1) * Affine::translate(0, static_cast<double>(s.height));
        src_ = &fresh;
        for (Layer* l : layers) layer(*l, 1);
        src_ = nullptr;
        out_ += "\n</svg>\n";
        return std::move(out_);
    }
    // Everything before the root element (declaration, doctype, comments).
    for (pugi::xml_node n = src_->xml.first_child(); n && n != src_->root; n = n.next_sibling()) {
        StringWriter w(&out_);
        n.print(w, "", pugi::format_raw);
        out_ += '\n';
    }
    emitted_.assign(src_->kept.size(), 0);
    out_.reserve(out_.size() + src_->text.size() + src_->text.size() / 8 + 4096);
    adviseLargePages(out_.data(), out_.capacity());
    std::vector<Attr> add;
    std::vector<std::string> drop;
    if (!src_->root.attribute("xmlns:inkscape")) add.push_back({"xmlns:inkscape", kInkscapeNs});
    if (!src_->root.attribute("xmlns:sodipodi")) add.push_back({"xmlns:sodipodi", kSodipodiNs});
    const DocumentSetup& page = doc_.setup();
    if (page.width != src_->pageWidth || page.height != src_->pageHeight) {
        // A new page size keeps every user unit where it was in document
        // points: the viewBox grows or shrinks around the same scale, moved so
        // that the y flip (at the new page height) lands where it did.
        const Affine& r = src_->rootCtm;  // user -> points: r.a x + r.e, r.d y + r.f (y flipped)
        const double w = static_cast<double>(page.width), h = static_cast<double>(page.height);
        if (r.b == 0 && r.c == 0 && r.a > 0 && r.d < 0 && w > 0 && h > 0) {
            double sx = r.a / 0.75, sy = -r.d / 0.75;     // user -> px
            double vbx = -r.e / r.a, vby = (r.f - h) / (-r.d);  // user units at the page's top left
            std::string vb;
            for (double v : {vbx, vby, w / 0.75 / sx, h / 0.75 / sy}) {
                if (!vb.empty()) vb += ' ';
                appendNumber(vb, v);
            }
            for (const char* a : {"width", "height", "viewBox", "preserveAspectRatio"}) drop.emplace_back(a);
            add.push_back({"width", numberText(page.width) + "pt"});
            add.push_back({"height", numberText(page.height) + "pt"});
            add.push_back({"viewBox", vb});
            add.push_back({"preserveAspectRatio", "none"});
            std::string exact;
            for (double v : {r.a, r.b, r.c, r.d, r.e, r.f}) {
                if (!exact.empty()) exact += ' ';
                appendNumber(exact, v);
            }
            drop.emplace_back("ambrel:root-matrix");
            add.push_back({"ambrel:root-matrix", exact});
        }
    }
    startElement(src_->root, src_->root.name(), drop, add);
    const size_t rootTagEnd = out_.size();
    out_ += '>';
    // Root children: kept elements in place, layers in the document's order.
    std::unordered_map<LayerHandle, size_t> index;
    for (size_t i = 0; i < layers.size(); ++i) index[layers[i]->handle()] = i;
    size_t nextLayer = 0;
    anchored(anchorKey(kStartOfRoot, 0), 1);
    for (const auto& item : src_->rootItems) {
        if (!item.layer) {
            raw(item.kept, 1);
            continue;
        }
        auto it = index.find(item.layer);
        if (it == index.end() || it->second < nextLayer) continue;
        for (; nextLayer <= it->second; ++nextLayer) layer(*layers[nextLayer], 1);
    }
    for (; nextLayer < layers.size(); ++nextLayer) layer(*layers[nextLayer], 1);
    // Our namespace only once something uses it, which is known only now.
    if (usesAmbrel_ && !src_->root.attribute("xmlns:ambrel")) {
        std::string ns;
        std::swap(ns, out_);
        attr("xmlns:ambrel", kAmbrelNs);
        std::swap(ns, out_);
        out_.insert(rootTagEnd, ns);
    }
    if (!placed_.empty()) {
        indent(1);
        out_ += "<defs>";
        out_ += placed_;
        indent(1);
        out_ += "</defs>";
    }
    out_ += "\n</";
    out_ += src_->root.name();
    out_ += ">\n";
    for (pugi::xml_node n = src_->root.next_sibling(); n; n = n.next_sibling()) {
        StringWriter w(&out_);
        n.print(w, "", pugi::format_raw);
        out_ += '\n';
    }
    return std::move(out_);
}

// A large text is copied in slices on several threads: the copy goes to
// fresh memory, and the system clears each page as it is first written.
void copyText(char* to, const std::string& text, unsigned threads) {
    constexpr size_t kSlice = size_t(1) << 20;
    const size_t n = text.size();
    const size_t slices = std::min<size_t>({threadsFor(threads), 4, n / kSlice});
    std::vector<std::jthread> copiers;
    size_t done = 0;
    if (slices > 1) {
        const size_t each = n / slices;
        try {
            for (size_t k = 1; k < slices; ++k) {
                const size_t from = n - k * each;
                copiers.emplace_back([=, &text] { std::memcpy(to + from, text.data() + from, each); });
                done += each;
            }
        } catch (const std::system_error&) {  // the rest on this thread
        }
    }
    std::memcpy(to, text.data(), n - done);
}

std::string lineCol(const std::string& text, ptrdiff_t off) {
    size_t line = 1, col = 1;
    for (ptrdiff_t i = 0; i < off && static_cast<size_t>(i) < text.size(); ++i) {
        if (text[static_cast<size_t>(i)] == '\n') { ++line; col = 1; }
        else ++col;
    }
    return std::to_string(line) + ':' + std::to_string(col);
}

}  // namespace

SvgSourcePtr readSvgText(std::string text, const std::string& fileName, Document& doc, const ReadOptions& options) {
    SvgSourcePtr src(new SvgSource);
    src->fileName = fileName;
    src->text = std::move(text);
    unsigned flags = pugi::parse_default | pugi::parse_comments | pugi::parse_pi | pugi::parse_declaration |
                     pugi::parse_doctype | pugi::parse_ws_pcdata;
    flags &= ~pugi::parse_wconv_attribute;
    // pugixml would copy the text for itself; it parses a copy we own in place.
    char* buf = src->parsed.allocate(src->text.size());
    copyText(buf, src->text, options.threads);
    pugi::xml_parse_result r = src->xml.load_buffer_inplace(buf, src->text.size(), flags, pugi::encoding_utf8);
    if (!r)
        throw SvgError(fileName + ":" + lineCol(src->text, r.offset) + ": malformed XML: " + r.description());
    Reader(*src, doc, options.threads).read();
    return src;
}

SvgSourcePtr readSvgFile(const std::string& path, Document& doc) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw SvgError(path + ": cannot open the file (" + std::strerror(errno) + ")");
    // Straight into one buffer of the file's size (the size is only a hint:
    // whatever follows is read too).
    std::string text;
    std::error_code ec;
    if (const auto size = std::filesystem::file_size(path, ec); !ec && size < text.max_size()) {
        text.resize(size_t(size));
        in.read(text.data(), std::streamsize(size));
        text.resize(size_t(in.gcount()));
    }
    if (!in.bad() && !in.eof()) {
        std::ostringstream rest;
        rest << in.rdbuf();
        text += std::move(rest).str();
    }
    if (in.bad()) throw SvgError(path + ": cannot read the file");
    return readSvgText(std::move(text), path, doc);
}

std::string writeSvg(const Document& doc, const SvgSource* source) { return Writer(doc, source).run(); }

void writeFileAtomically(const std::string& path, std::string_view data) {
    namespace fs = std::filesystem;
    fs::path target(path);
    fs::path dir = target.parent_path();
    if (dir.empty()) dir = ".";
    std::string tmpl = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0) throw SvgError(path + ": cannot create a file in " + dir.string() + " (" + std::strerror(errno) + ")");
    const char* p = data.data();
    size_t left = data.size();
    bool ok = true;
    while (left && ok) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
        } else {
            p += n;
            left -= static_cast<size_t>(n);
        }
    }
    int err = errno;
    if (ok && ::fsync(fd) != 0) { ok = false; err = errno; }
    ::fchmod(fd, 0644);
    if (::close(fd) != 0 && ok) { ok = false; err = errno; }
    if (ok && ::rename(name.data(), path.c_str()) != 0) { ok = false; err = errno; }
    if (!ok) {
        ::unlink(name.data());
        throw SvgError(path + ": cannot write the file (" + std::strerror(err) + ")");
    }
}

void writeSvgFile(const Document& doc, const SvgSource* source, const std::string& path) {
    writeFileAtomically(path, writeSvg(doc, source));
}

// ---------------------------------------------------------------- pieces for pictures

namespace {

bool isDefinition(std::string_view name) {
    return name == "defs" || name == "linearGradient" || name == "radialGradient" || name == "pattern" ||
           name == "clipPath" || name == "mask" || name == "marker" || name == "symbol" || name == "filter" ||
           name == "style";
}

bool paintsNothing(pugi::xml_node node) {
    if (node.type() != pugi::node_element) return true;
    std::string_view full = node.name();
    if (full.find(':') != std::string_view::npos && full.substr(0, 4) != "svg:") return true;  // foreign namespaces
    std::string_view name = localName(node.name());
    return isDefinition(name) || name == "desc" || name == "title" || name == "metadata" || name == "script";
}

void printNode(std::string& out, pugi::xml_node node) {
    StringWriter w(&out);
    node.print(w, "", pugi::format_raw);
}

// The start of a standalone document: the root's namespaces, the page as
// viewBox, then every definition and style sheet the file keeps.
std::string pieceStart(const SvgSource& src, const Document& doc) {
    std::string s = "<svg xmlns=\"http://www.w3.org/2000/svg\"";
    for (pugi::xml_attribute a = src.root.first_attribute(); a; a = a.next_attribute()) {
        std::string_view n = a.name();
        if (n.substr(0, 6) != "xmlns:") continue;
        s += ' ';
        s += n;
        s += "=\"";
        appendEscaped(s, a.value());
        s += '"';
    }
    // The writer's own attributes need their namespaces declared, or librsvg refuses the piece.
    for (auto [name, ns] : {std::pair{"xmlns:inkscape", kInkscapeNs}, std::pair{"xmlns:sodipodi", kSodipodiNs},
                            std::pair{"xmlns:ambrel", kAmbrelNs}})
        if (!src.root.attribute(name)) s += std::string(" ") + name + "=\"" + ns + '"';
    const std::string w = numberText(doc.setup().width), h = numberText(doc.setup().height);
    s += " width=\"" + w + "\" height=\"" + h + "\" viewBox=\"0 0 " + w + ' ' + h + "\">";
    for (pugi::xml_node k : src.kept)
        if (k.type() == pugi::node_element && isDefinition(localName(k.name()))) printNode(s, k);
    return s;
}

// Shallow copies of the ancestors of `node` below the root, outermost first,
// and their closing tags; `transforms` false drops their transform attributes.
void ancestors(const SvgSource& src, pugi::xml_node node, bool transforms, std::string& open, std::string& close) {
    std::vector<pugi::xml_node> up;
    for (pugi::xml_node n = node.parent(); n && n != src.root && n.type() == pugi::node_element; n = n.parent())
        up.push_back(n);
    for (auto it = up.rbegin(); it != up.rend(); ++it) {
        open += '<';
        open += it->name();
        for (pugi::xml_attribute a = it->first_attribute(); a; a = a.next_attribute()) {
            if (!transforms && std::strcmp(a.name(), "transform") == 0) continue;
            open += ' ';
            open += a.name();
            open += "=\"";
            appendEscaped(open, a.value());
            open += '"';
        }
        open += '>';
    }
    for (pugi::xml_node n : up) close += "</" + std::string(n.name()) + ">";
}

KeptAnchor anchorOf(uint64_t key, uint32_t& handle) {
    handle = static_cast<uint32_t>(key & 0xFFFFFFFFu);
    switch (static_cast<AnchorKind>(key >> 32)) {
        case kStartOfArt: return KeptAnchor::StartOfArt;
        case kAfterArt: return KeptAnchor::AfterArt;
        case kStartOfLayer: return KeptAnchor::StartOfLayer;
        case kAfterLayer: return KeptAnchor::AfterLayer;
        default: handle = 0; return KeptAnchor::StartOfRoot;
    }
}

// Document points onto the piece's user space: y down from the page's top.
Affine pieceFlip(const Document& doc) { return Affine{1, 0, 0, -1, 0, static_cast<double>(doc.setup().height)}; }

const PathStyle* paintedStyle(const Art& art) {
    if (art.type() != kCompoundPathArt) return &art.style();
    for (Art* m = art.firstChild(); m; m = m->next())
        if (m->hasSegments()) return &m->style();
    return nullptr;
}

}  // namespace

std::vector<KeptPiece> keptPieces(const SvgSource& src, const Document& doc) {
    std::vector<KeptPiece> pieces(src.kept.size());
    for (const auto& [key, list] : src.anchored)
        for (uint32_t k : list) pieces[k].anchor = anchorOf(key, pieces[k].handle);
    for (const auto& [key, list] : src.containerKept)
        for (uint32_t k : list) pieces[k].container = anchorOf(key, pieces[k].containerHandle);
    LayerHandle lastLayer = 0;
    for (const auto& item : src.rootItems) {
        if (item.layer) {
            lastLayer = item.layer;
            continue;
        }
        KeptPiece& p = pieces[item.kept];
        p.anchor = lastLayer ? KeptAnchor::AfterLayer : KeptAnchor::StartOfRoot;
        p.handle = lastLayer;
        p.container = KeptAnchor::StartOfRoot;
        p.containerHandle = 0;
    }
    std::string start;
    const Affine root = src.rootCtm * pieceFlip(doc);
    for (size_t k = 0; k < pieces.size(); ++k) {
        pugi::xml_node node = src.kept[k];
        if (paintsNothing(node)) continue;
        if (start.empty()) start = pieceStart(src, doc);
        std::string open, close;
        ancestors(src, node, true, open, close);
        std::string& s = pieces[k].svg;
        s = start + "<g transform=\"" + transformText(root) + "\">" + open;
        printNode(s, node);
        s += close + "</g></svg>";
    }
    return pieces;
}

bool usesKeptPaint(const SvgSource& src, const Art& art) {
    const PathStyle* s = paintedStyle(art);
    if (!s) return false;
    auto kept = [&](const Color& c, bool painted) {
        return painted && (c.kind == kGradientColor || c.kind == kPatternColor) && c.ref >= 1 &&
               c.ref <= src.paints.size();
    };
    return kept(s->fill.color, s->fillPaint) || kept(s->stroke.color, s->strokePaint);
}

bool paintsBeyondModel(const SvgSource& src, const Art& art) {
    const NodeInfo* info = src.info(art.handle());
    if (!info && art.parent() && art.parent()->type() == kCompoundPathArt) info = src.info(art.parent()->handle());
    if (!info || !info->node) return false;
    static constexpr std::string_view kUnheld[] = {"opacity",    "fill-opacity", "stroke-opacity", "filter",
                                                   "clip-path",  "mask",         "marker",         "marker-start",
                                                   "marker-mid", "marker-end",   "mix-blend-mode", "visibility",
                                                   "paint-order", "vector-effect"};
    auto unheld = [](std::string_view name) {
        return std::find(std::begin(kUnheld), std::end(kUnheld), name) != std::end(kUnheld);
    };
    for (pugi::xml_node n = info->node; n && n != src.root && n.type() == pugi::node_element; n = n.parent()) {
        for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
            if (unheld(a.name())) return true;
            if (std::strcmp(a.name(), "style") != 0) continue;
            bool found = false;
            forEachStyleDecl(a.value(), [&](std::string_view name, std::string_view) { found = found || unheld(name); });
            if (found) return true;
        }
    }
    return false;
}

std::string keptPaintPiece(const SvgSource& src, const Document& doc, const Art& art) {
    // The user units the writer writes the art in: its layer's, then each
    // group read from the file adds its own transform.
    Affine ctm = src.rootCtm;
    if (Layer* l = art.layer()) {
        auto it = src.layers.find(l->handle());
        if (it != src.layers.end()) ctm = it->second.ctm;
    }
    std::vector<const Art*> groups;
    for (const Art* g = art.parent(); g; g = g->parent())
        if (g->type() == kGroupArt) groups.push_back(g);
    for (auto it = groups.rbegin(); it != groups.rend(); ++it) {
        const NodeInfo* gi = src.info((*it)->handle());
        if (gi && gi->kind == Kind::Group) ctm = src.matrices[gi->own] * ctm;
    }
    Writer w(doc, &src);
    std::string defs;
    std::string body = w.pathOnly(art, ctm, defs);
    if (body.empty()) return {};
    // An element copied as it was read inherits from its ancestors in the file.
    std::string open, close;
    if (const NodeInfo* info = src.info(art.handle())) ancestors(src, info->node, false, open, close);
    return pieceStart(src, doc) + "<defs>" + defs + "</defs><g transform=\"" + transformText(ctm * pieceFlip(doc)) + "\">" + open +
           body + close + "</g></svg>";
}

}  // namespace amb::host::svg
