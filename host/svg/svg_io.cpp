#include "host/svg/svg_io.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/core/document.h"
#include "host/svg/svg_number.h"
#include "host/svg/svg_path.h"
#include "host/svg/svg_style.h"

namespace amb::host::svg {

namespace {

constexpr const char* kAmbrelNs = "urn:x-ambrel:svg:1";
constexpr const char* kInkscapeNs = "http://www.inkscape.org/namespaces/inkscape";
constexpr const char* kSodipodiNs = "http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd";
constexpr size_t kMaxSegments = 32767;  // the path suite counts in 16 bits

std::string_view localName(const char* name) {
    std::string_view n(name);
    if (n.substr(0, 4) == "svg:") n.remove_prefix(4);
    return n;
}

enum class Kind { Group, Path, Shape, Compound };

// What the writer needs of an element the document came from.
struct NodeInfo {
    pugi::xml_node node;
    Kind kind = Kind::Path;
    Affine parentCtm;  // user units of the parent -> document points
    Affine ctm;        // the element's own user units -> document points
    Affine own;        // its transform attribute
    std::vector<PathSegment> segments;  // as read (members of a compound one after the other)
    std::vector<uint32_t> sizes;        // segments per subpath
    std::vector<bool> closed;
    PathStyle style{};
    std::string id;
    bool hidden = false;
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
    pugi::xml_document xml;
    pugi::xml_node root;
    Affine rootCtm;
    float pageWidth = 0, pageHeight = 0;
    std::unordered_map<ArtHandle, NodeInfo> arts;
    std::unordered_map<LayerHandle, LayerInfo> layers;
    // Root children in file order: layers (by handle, 0 for kept elements).
    struct RootItem {
        pugi::xml_node node;
        LayerHandle layer = 0;
    };
    std::vector<RootItem> rootItems;
    std::unordered_map<uint64_t, std::vector<pugi::xml_node>> anchored;
    std::unordered_map<uint64_t, std::vector<pugi::xml_node>> containerKept;  // everything kept in a container
    std::vector<std::string> paints;  // Color.ref - 1 -> url paint text

    uint32_t paintRef(const std::string& value) {
        for (size_t i = 0; i < paints.size(); ++i)
            if (paints[i] == value) return static_cast<uint32_t>(i + 1);
        paints.push_back(value);
        return static_cast<uint32_t>(paints.size());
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

struct Inherited {
    Paint fill;
    Paint stroke;
    double strokeWidth = 1;  // user units of the element
    bool evenOdd = false;
    std::vector<double> dash;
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

class Reader {
public:
    Reader(SvgSource& src, Document& doc) : src_(src), doc_(doc) {}

    [[noreturn]] void fail(pugi::xml_node node, const std::string& what) {
        throw SvgError(src_.where(node) + ": " + what);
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
        int depth = 0;
        uint64_t anchor = 0;     // where kept elements go
        uint64_t container = 0;
    };

    void page();
    void collectDefs();
    void applyStyle(pugi::xml_node node, Inherited& inh, bool& hidden);
    void resolvePaint(pugi::xml_node node, const char* exactAttr, const std::string& value, Paint& paint,
                      const Inherited& inh);
    PathStyle makeStyle(const Inherited& inh, const Affine& ctm) const;
    Color paintColor(const Paint& p, const Inherited& inh) const;
    bool shapePathData(pugi::xml_node node, std::string_view name, std::string& d, const char*& attr);
    Art* addPath(Frame& f, pugi::xml_node node, std::string_view name, const Inherited& inh,
                 const Affine& own, const Affine& ctm, bool hidden);
    void keep(Frame& f, pugi::xml_node node);
    void keepHere(Frame& f, pugi::xml_node node, bool atRoot);
    Layer* ensureImplicitLayer();

    SvgSource& src_;
    Document& doc_;
    std::unordered_map<std::string, int32_t> urlKinds_;  // id -> colour kind of paint servers
    std::unordered_set<std::string> fileIds_;
    // The file's id, or for an element without one an id no later element claims.
    void assignId(Art* art, pugi::xml_node node) {
        if (const char* id = node.attribute("id").value(); *id) {
            doc_.setId(art, id);
            return;
        }
        if (!fileIds_.count(art->id())) return;
        for (int n = 1;; ++n) {
            std::string alt = art->id() + "-" + std::to_string(n);
            if (!fileIds_.count(alt) && doc_.setId(art, alt)) return;
        }
    }
    Layer* implicit_ = nullptr;  // the layer taking root content outside layer groups
    uint64_t rootAnchor_ = anchorKey(kStartOfRoot, 0);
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
    doc_.setPageSize(src_.pageWidth, src_.pageHeight);
}

void Reader::collectDefs() {
    // Paint servers anywhere in the file; ids also feed the document's gradient list.
    std::vector<pugi::xml_node> stack{src_.root};
    while (!stack.empty()) {
        pugi::xml_node n = stack.back();
        stack.pop_back();
        for (pugi::xml_node c = n.last_child(); c; c = c.previous_sibling()) {
            if (c.type() != pugi::node_element) continue;
            std::string_view name = localName(c.name());
            const char* id = c.attribute("id").value();
            if (*id) fileIds_.insert(id);
            if (*id) {
                if (name == "linearGradient" || name == "radialGradient") {
                    urlKinds_[id] = kGradientColor;
                    doc_.gradients().push_back(id);
                } else if (name == "pattern") {
                    urlKinds_[id] = kPatternColor;
                }
            }
            if (c.first_child()) stack.push_back(c);
        }
    }
    std::reverse(doc_.gradients().begin(), doc_.gradients().end());
}

void Reader::resolvePaint(pugi::xml_node node, const char* exactAttr, const std::string& value, Paint& paint,
                          const Inherited& inh) {
    if (value == "inherit") return;
    Paint p;
    if (!parsePaint(value, p)) fail(node, "paint \"" + value + "\" is not understood");
    if (p.type == Paint::Type::CurrentColor) {
        p.type = Paint::Type::Color;
        p.color = inh.currentColor;
    }
    // The exact colour travels beside its sRGB fallback; it counts only while the
    // fallback is still the colour shown (an editor may have changed it since).
    if (p.type == Paint::Type::Color) {
        if (const char* ex = node.attribute(exactAttr).value(); *ex) {
            Color exact;
            int a[3], b[3];
            if (parseExactColor(ex, exact)) {
                fallbackRgb(exact, a);
                fallbackRgb(p.color, b);
                if (a[0] == b[0] && a[1] == b[1] && a[2] == b[2]) p.color = exact;
            }
        }
    }
    paint = std::move(p);
}

void Reader::applyStyle(pugi::xml_node node, Inherited& inh, bool& hidden) {
    // Presentation attributes first, then the style attribute over them.
    std::vector<std::pair<std::string, std::string>> decls;
    static const char* const kProps[] = {"fill", "stroke", "stroke-width", "fill-rule", "stroke-dasharray",
                                         "stroke-dashoffset", "stroke-linecap", "stroke-linejoin",
                                         "stroke-miterlimit", "color", "display"};
    for (const char* prop : kProps)
        if (pugi::xml_attribute a = node.attribute(prop)) decls.emplace_back(prop, a.value());
    if (const char* st = node.attribute("style").value(); *st) {
        auto more = parseStyleAttr(st);
        decls.insert(decls.end(), more.begin(), more.end());
    }
    for (auto& [name, raw] : decls) {
        std::string value = raw;
        if (size_t imp = value.find("!important"); imp != std::string::npos) value.erase(imp);
        while (!value.empty() && isWsp(value.back())) value.pop_back();
        if (value == "inherit") continue;
        if (name == "color") {
            Paint p;
            if (parsePaint(value, p) && p.type == Paint::Type::Color) inh.currentColor = p.color;
        } else if (name == "fill") {
            resolvePaint(node, "ambrel:fill-color", value, inh.fill, inh);
        } else if (name == "stroke") {
            resolvePaint(node, "ambrel:stroke-color", value, inh.stroke, inh);
        } else if (name == "stroke-width") {
            double w;
            if (!parseLength(value, w, 1) || w < 0) fail(node, "stroke-width \"" + value + "\" is not a length");
            inh.strokeWidth = w;
        } else if (name == "fill-rule") {
            inh.evenOdd = value == "evenodd";
        } else if (name == "stroke-dasharray") {
            inh.dash.clear();
            if (value != "none") {
                const char* p = value.c_str();
                const char* e = p + value.size();
                p = skipWsp(p, e);
                while (p != e) {
                    double v;
                    NumStatus st = scanNumber(p, e, v);
                    if (st != NumStatus::Ok) fail(node, "stroke-dasharray \"" + value + "\" is not a list of numbers");
                    while (p != e && std::isalpha(static_cast<unsigned char>(*p))) ++p;  // "px"
                    inh.dash.push_back(v);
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
    }
}

Color Reader::paintColor(const Paint& p, const Inherited&) const {
    Color c{};
    c.matrix = {1, 0, 0, 1, 0, 0};
    switch (p.type) {
        case Paint::Type::None: c.kind = kNoneColor; break;
        case Paint::Type::Color:
        case Paint::Type::CurrentColor: c = p.color; break;
        case Paint::Type::Url: {
            auto it = urlKinds_.find(p.urlId);
            c.kind = it == urlKinds_.end() ? kGradientColor : it->second;
            c.ref = src_.paintRef(p.text);
            c.tint = 0;
            break;
        }
    }
    return c;
}

PathStyle Reader::makeStyle(const Inherited& inh, const Affine& ctm) const {
    PathStyle s{};
    double scale = std::sqrt(std::fabs(ctm.det()));
    s.fillPaint = inh.fill.type != Paint::Type::None;
    s.fill.color = paintColor(inh.fill, inh);
    s.strokePaint = inh.stroke.type != Paint::Type::None;
    s.stroke.color = paintColor(inh.stroke, inh);
    s.stroke.width = static_cast<float>(inh.strokeWidth * scale);
    s.stroke.dashOffset = static_cast<float>(inh.dashOffset * scale);
    s.stroke.dashCount = static_cast<int32_t>(std::min<size_t>(inh.dash.size(), 6));
    for (int i = 0; i < s.stroke.dashCount; ++i) s.stroke.dash[i] = static_cast<float>(inh.dash[i] * scale);
    s.stroke.cap = inh.cap;
    s.stroke.join = inh.join;
    s.stroke.miterLimit = static_cast<float>(inh.miter);
    s.evenOdd = inh.evenOdd;
    return s;
}

// Basic shapes as path data in their own user units.
bool Reader::shapePathData(pugi::xml_node node, std::string_view name, std::string& d, const char*& attr) {
    auto num = [&](const char* a, double def) {
        pugi::xml_attribute at = node.attribute(a);
        if (!at) return def;
        double v;
        if (!parseLength(at.value(), v, 100)) fail(node, std::string(a) + " \"" + at.value() + "\" is not a length");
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

Art* Reader::addPath(Frame& f, pugi::xml_node node, std::string_view name, const Inherited& inh,
                     const Affine& own, const Affine& ctm, bool hidden) {
    std::vector<SubPath> subs;
    PathDataError perr;
    bool shape = name != "path";
    if (!shape) {
        pugi::xml_attribute d = node.attribute("d");
        if (!parsePathData(d.value(), ctm, subs, perr))
            fail(node, "d offset " + std::to_string(perr.offset) + ": " + perr.what);
    } else {
        std::string d;
        const char* attr;
        if (!shapePathData(node, name, d, attr)) return nullptr;
        if (!parsePathData(d, ctm, subs, perr)) {
            // Only the points list can be malformed; its offsets are those of d after "M ".
            size_t off = perr.offset >= 2 ? perr.offset - 2 : 0;
            fail(node, std::string(attr) + " offset " + std::to_string(off) + ": " + perr.what);
        }
    }
    if (subs.empty()) return nullptr;
    for (const SubPath& sp : subs) {
        if (sp.segments.size() > kMaxSegments)
            fail(node, "a subpath with " + std::to_string(sp.segments.size()) + " points, more than the " +
                           std::to_string(kMaxSegments) + " a path can hold");
        for (const PathSegment& s : sp.segments)
            for (float v : {s.p.h, s.p.v, s.in.h, s.in.v, s.out.h, s.out.v})
                if (!std::isfinite(v)) fail(node, "coordinates out of range");
    }
    for (auto& sp : subs)
        for (auto& seg : sp.segments) seg.corner = guessCorner(seg);
    if (const char* nt = node.attribute("sodipodi:nodetypes").value(); *nt) applyNodeTypes(nt, subs);

    PathStyle style = makeStyle(inh, ctm);
    if (const char* extra = node.attribute("ambrel:paint-extra").value(); *extra) readExtras(extra, style);
    Art* art = f.group ? doc_.addArt(f.group, subs.size() == 1 ? kPathArt : kCompoundPathArt)
                       : doc_.addArt(f.layer, subs.size() == 1 ? kPathArt : kCompoundPathArt);
    if (!art) fail(node, "the document refused the art");
    NodeInfo info;
    info.node = node;
    info.kind = shape ? Kind::Shape : subs.size() == 1 ? Kind::Path : Kind::Compound;
    info.parentCtm = f.ctm;
    info.ctm = ctm;
    info.own = own;
    info.style = style;
    info.hidden = hidden;
    auto fill = [&](Art* a, SubPath& sp) {
        info.segments.insert(info.segments.end(), sp.segments.begin(), sp.segments.end());
        info.sizes.push_back(static_cast<uint32_t>(sp.segments.size()));
        info.closed.push_back(sp.closed);
        doc_.setSegments(a, std::move(sp.segments));
        doc_.setClosed(a, sp.closed);
        doc_.setStyle(a, style);
    };
    if (subs.size() == 1) {
        fill(art, subs[0]);
    } else {
        doc_.setStyle(art, style);
        for (auto& sp : subs) {
            Art* member = doc_.addArt(art, kPathArt);
            if (!member) fail(node, "the document refused the art");
            fill(member, sp);
        }
    }
    assignId(art, node);
    if (art->type() == kCompoundPathArt) {
        // Members: the ids the writer recorded, else ids after the compound's.
        std::vector<std::string> given;
        std::string list = node.attribute("ambrel:member-ids").value();
        for (size_t p = 0; p < list.size();) {
            size_t q = list.find(' ', p);
            if (q == std::string::npos) q = list.size();
            if (q > p) given.push_back(list.substr(p, q - p));
            p = q + 1;
        }
        size_t k = 0;
        for (Art* m = art->firstChild(); m; m = m->next(), ++k) {
            std::string want = given.size() == subs.size() ? given[k] : art->id() + "-" + std::to_string(k + 1);
            if (!fileIds_.count(want) || given.size() == subs.size()) doc_.setId(m, want);
        }
    }
    if (hidden) doc_.setUserAttr(art, kArtHidden, kArtHidden);
    info.id = art->id();
    src_.arts.emplace(art->handle(), std::move(info));
    return art;
}

void Reader::keep(Frame& f, pugi::xml_node node) {
    src_.anchored[f.anchor].push_back(node);
    src_.containerKept[f.container].push_back(node);
}

// At the root, elements between pieces of content outside layers stay with
// that content, so the painting order holds.
void Reader::keepHere(Frame& f, pugi::xml_node node, bool atRoot) {
    if (!atRoot) return keep(f, node);
    if (!implicit_) {
        src_.rootItems.push_back({node, 0});
        return;
    }
    src_.anchored[f.anchor].push_back(node);
    src_.containerKept[anchorKey(kStartOfLayer, implicit_->handle())].push_back(node);
}

Layer* Reader::ensureImplicitLayer() {
    if (!implicit_) {
        implicit_ = doc_.addLayer("Layer " + std::to_string(doc_.layerCount() + 1));
        LayerInfo li;
        li.ctm = src_.rootCtm;
        li.title = implicit_->title();
        src_.layers.emplace(implicit_->handle(), li);
        src_.rootItems.push_back({pugi::xml_node(), implicit_->handle()});
    }
    return implicit_;
}

void Reader::read() {
    src_.root = src_.xml.document_element();
    if (!src_.root || localName(src_.root.name()) != "svg")
        throw SvgError(src_.fileName + ": not an SVG file (the root element is <" +
                       std::string(src_.root ? src_.root.name() : "") + ">, not <svg>)");
    page();
    collectDefs();

    Inherited rootInh = initialInherited();
    bool rootHidden = false;
    applyStyle(src_.root, rootInh, rootHidden);

    std::vector<Frame> stack;
    Frame rootFrame;
    rootFrame.node = src_.root;
    rootFrame.next = src_.root.first_child();
    rootFrame.inh = rootInh;
    rootFrame.ctm = src_.rootCtm;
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
        f.next = c.next_sibling();
        const bool atRoot = stack.size() == 1;
        if (c.type() == pugi::node_pcdata) {
            std::string_view v = c.value();
            if (std::all_of(v.begin(), v.end(), isWsp)) continue;  // layout only
        }
        if (c.type() != pugi::node_element) {
            keepHere(f, c, atRoot);
            continue;
        }
        std::string_view name = localName(c.name());
        bool isLayer = atRoot && name == "g" && std::strcmp(c.attribute("inkscape:groupmode").value(), "layer") == 0;
        bool isGroup = name == "g" || name == "a";
        bool isShape = name == "path" || name == "rect" || name == "circle" || name == "ellipse" ||
                       name == "line" || name == "polyline" || name == "polygon";
        if (!isGroup && !isShape) {
            keepHere(f, c, atRoot);
            continue;
        }
        Affine own = Affine::identity();
        if (pugi::xml_attribute t = c.attribute("transform")) {
            if (!parseTransform(t.value(), own)) fail(c, std::string("transform \"") + t.value() + "\" is not understood");
        }
        Affine ctm = own * f.ctm;
        Inherited inh = f.inh;
        bool hidden = false;
        applyStyle(c, inh, hidden);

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
            nf.inh = std::move(inh);
            nf.ctm = ctm;
            nf.depth = 1;
            nf.anchor = nf.container = anchorKey(kStartOfLayer, layer->handle());
            stack.push_back(std::move(nf));
            continue;
        }
        Layer* layer = f.layer;
        if (atRoot) layer = ensureImplicitLayer();
        if (isGroup) {
            if (f.depth + 1 > kMaxNesting)
                fail(c, "groups nested deeper than " + std::to_string(kMaxNesting));
            Art* g = f.group ? doc_.addArt(f.group, kGroupArt) : doc_.addArt(layer, kGroupArt);
            if (!g) fail(c, "the document refused the group");
            assignId(g, c);
            if (hidden) doc_.setUserAttr(g, kArtHidden, kArtHidden);
            NodeInfo gi;
            gi.node = c;
            gi.kind = Kind::Group;
            gi.parentCtm = f.ctm;
            gi.ctm = ctm;
            gi.own = own;
            gi.id = g->id();
            gi.hidden = hidden;
            src_.arts.emplace(g->handle(), std::move(gi));
            f.anchor = anchorKey(kAfterArt, g->handle());
            Frame nf;
            nf.node = c;
            nf.next = c.first_child();
            nf.group = g;
            nf.layer = layer;
            nf.inh = std::move(inh);
            nf.ctm = ctm;
            nf.depth = f.depth + 1;
            nf.anchor = nf.container = anchorKey(kStartOfArt, g->handle());
            stack.push_back(std::move(nf));
            continue;
        }
        Frame* target = &f;
        Frame implicitFrame;
        if (atRoot) {
            implicitFrame.layer = layer;
            implicitFrame.ctm = f.ctm;
            target = &implicitFrame;
        }
        Art* art = addPath(*target, c, name, inh, own, ctm, hidden);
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
    size_t start = 0;
    for (size_t i = 0; i < v.size(); ++i) {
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

class Writer {
public:
    Writer(const Document& doc, const SvgSource* src) : doc_(doc), src_(src) {}
    std::string run();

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
    void raw(pugi::xml_node node, int depth) {
        if (!emitted_.insert(node.internal_object()).second) return;
        indent(depth);
        StringWriter w(&out_);
        node.print(w, "", pugi::format_raw);
    }
    void anchored(uint64_t key, int depth) {
        if (!src_) return;
        auto it = src_->anchored.find(key);
        if (it == src_->anchored.end()) return;
        for (pugi::xml_node n : it->second) raw(n, depth);
    }
    void leftovers(uint64_t key, int depth) {
        if (!src_) return;
        auto it = src_->containerKept.find(key);
        if (it == src_->containerKept.end()) return;
        for (pugi::xml_node n : it->second) raw(n, depth);
    }
    std::string paintText(const Color& c, bool painted) const;
    std::string uniqueId(const std::string& id);
    void fullStyle(std::vector<Attr>& attrs, const PathStyle& s, double scale);
    void pathElement(const Art& art, const Affine& parentCtm, int depth);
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
    void tree(Art* first, const Affine& ctm, int depth, uint64_t container);
    void layer(const Layer& l, int depth);

    const Document& doc_;
    const SvgSource* src_;
    std::string out_;
    std::unordered_set<const void*> emitted_;
    std::unordered_set<std::string> ids_;
    bool usesAmbrel_ = false;
};

std::string Writer::paintText(const Color& c, bool painted) const {
    if (!painted || c.kind == kNoneColor) return "none";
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
    if (ids_.insert(id).second) return id;
    for (int n = 1;; ++n) {
        std::string alt = id + "-" + std::to_string(n);
        if (!doc_.findById(alt) && ids_.insert(alt).second) return alt;
    }
}

void Writer::fullStyle(std::vector<Attr>& attrs, const PathStyle& s, double scale) {
    std::vector<std::pair<std::string, std::string>> d;
    d.emplace_back("fill", paintText(s.fill.color, s.fillPaint));
    d.emplace_back("fill-rule", s.evenOdd ? "evenodd" : "nonzero");
    d.emplace_back("stroke", paintText(s.stroke.color, s.strokePaint));
    d.emplace_back("stroke-width", numberText(s.stroke.width / scale));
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
    if (std::string extra = extrasText(s); !extra.empty()) attrs.push_back({"ambrel:paint-extra", extra});
    if (s.fillPaint && needsExact(s.fill.color)) attrs.push_back({"ambrel:fill-color", exactColorText(s.fill.color)});
    if (s.strokePaint && needsExact(s.stroke.color))
        attrs.push_back({"ambrel:stroke-color", exactColorText(s.stroke.color)});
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

void Writer::pathElement(const Art& art, const Affine& parentCtm, int depth) {
    // Current geometry and style.
    std::vector<SubPath> subs;
    const PathStyle* style = &art.style();
    if (art.type() == kCompoundPathArt) {
        bool first = true;
        for (Art* m = art.firstChild(); m; m = m->next()) {
            if (!m->hasSegments()) continue;
            if (first) style = &m->style();
            first = false;
            subs.push_back({m->segments(), m->closed()});
        }
    } else {
        subs.push_back({art.segments(), art.closed()});
    }
    size_t total = 0;
    for (const auto& sp : subs) total += sp.segments.size();
    if (total == 0) return;  // nothing to draw

    const NodeInfo* info = nullptr;
    if (src_) {
        auto it = src_->arts.find(art.handle());
        if (it != src_->arts.end() && it->second.kind != Kind::Group) info = &it->second;
    }
    indent(depth);
    if (!info) {
        Affine toDoc = parentCtm;
        std::vector<Attr> add;
        std::string id = uniqueId(art.id());
        if (!id.empty()) add.push_back({"id", id});
        if (std::string members = memberIds(art); !members.empty()) add.push_back({"ambrel:member-ids", members});
        std::string d;
        writePathData(d, subs, toDoc.inverse(), toDoc);
        add.push_back({"d", d});
        add.push_back({"sodipodi:nodetypes", nodeTypes(subs)});
        fullStyle(add, *style, std::sqrt(std::fabs(toDoc.det())));
        startElement(pugi::xml_node(), "path", {}, add);
        out_ += "/>";
        return;
    }
    Affine toDoc = info->own * parentCtm;
    bool geomSame = info->parentCtm == parentCtm && info->sizes.size() == subs.size();
    if (geomSame) {
        size_t k = 0;
        for (size_t i = 0; i < subs.size() && geomSame; ++i) {
            geomSame = subs[i].segments.size() == info->sizes[i] && subs[i].closed == info->closed[i];
            for (size_t j = 0; geomSame && j < subs[i].segments.size(); ++j)
                geomSame = sameBits(subs[i].segments[j], info->segments[k++]);
        }
    }
    bool styleSame = sameBits(*style, info->style);
    const std::string& id = art.id();
    bool idSame = id == info->node.attribute("id").value();
    ids_.insert(id);
    std::string members = memberIds(art);
    bool membersSame = members == info->node.attribute("ambrel:member-ids").value();
    if (geomSame && styleSame && idSame && membersSame) {
        emitted_.insert(info->node.internal_object());
        StringWriter w(&out_);
        info->node.print(w, "", pugi::format_raw);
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
        std::string d;
        writePathData(d, subs, toDoc.inverse(), toDoc);
        if (info->kind == Kind::Shape) {
            tag = "path";
            for (const char* a : {"x", "y", "width", "height", "rx", "ry", "cx", "cy", "r", "x1", "y1", "x2", "y2",
                                  "points"})
                drop.emplace_back(a);
        }
        add.push_back({"d", d});
        add.push_back({"sodipodi:nodetypes", nodeTypes(subs)});
    }
    if (!styleSame) {
        const PathStyle& o = info->style;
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
            set("fill", paintText(s.fill.color, s.fillPaint));
            exact("ambrel:fill-color", s.fill.color, s.fillPaint);
        }
        if (s.strokePaint != o.strokePaint || !sameColor(s.stroke.color, o.stroke.color)) {
            set("stroke", paintText(s.stroke.color, s.strokePaint));
            exact("ambrel:stroke-color", s.stroke.color, s.strokePaint);
        }
        if (s.stroke.width != o.stroke.width) set("stroke-width", numberText(s.stroke.width / scale));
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
    emitted_.insert(info->node.internal_object());
    startElement(info->node, tag, drop, add);
    children(info->node, tag, depth);
}

void Writer::tree(Art* first, const Affine& ctm, int depth, uint64_t container) {
    struct Frame {
        Art* next;
        Affine ctm;
        int depth;
        uint64_t container;
        const Art* owner;
        std::string close;
    };
    std::vector<Frame> stack;
    stack.push_back({first, ctm, depth, container, nullptr, {}});
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (!f.next) {
            leftovers(f.container, f.depth);
            const Art* owner = f.owner;
            int d = f.depth;
            if (!f.close.empty()) {
                indent(d - 1);
                out_ += f.close;
            }
            stack.pop_back();
            if (owner) anchored(anchorKey(kAfterArt, owner->handle()), d - 1);
            continue;
        }
        Art* a = f.next;
        f.next = a->next();
        if (a->type() == kGroupArt) {
            const NodeInfo* info = nullptr;
            if (src_) {
                auto it = src_->arts.find(a->handle());
                if (it != src_->arts.end() && it->second.kind == Kind::Group) info = &it->second;
            }
            indent(f.depth);
            std::vector<Attr> add;
            Affine childCtm = f.ctm;
            std::string tag = "g";
            if (info) {
                tag = info->node.name();
                childCtm = info->own * f.ctm;
                if (a->id() != info->node.attribute("id").value()) add.push_back({"id", a->id()});
                ids_.insert(a->id());
                emitted_.insert(info->node.internal_object());
            } else if (std::string id = uniqueId(a->id()); !id.empty()) {
                add.push_back({"id", id});
            }
            startElement(info ? info->node : pugi::xml_node(), tag.c_str(), {}, add);
            out_ += '>';
            Frame nf{a->firstChild(), childCtm, f.depth + 1, anchorKey(kStartOfArt, a->handle()), a,
                     "</" + tag + ">"};
            stack.push_back(std::move(nf));
            anchored(anchorKey(kStartOfArt, a->handle()), stack.back().depth);
            continue;
        }
        if (a->type() == kPathArt || a->type() == kMysteryPathArt || a->type() == kCompoundPathArt) {
            pathElement(*a, f.ctm, f.depth);
        }
        // Text and placed art made in memory have no SVG form yet.
        anchored(anchorKey(kAfterArt, a->handle()), f.depth);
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
        tree(l.firstChild(), info->ctm, depth, key);
        return;
    }
    indent(depth);
    std::vector<Attr> add;
    std::vector<std::string> drop;
    Affine ctm = src_ ? src_->rootCtm : Affine::identity();
    if (info) {
        ctm = info->ctm;
        emitted_.insert(info->node.internal_object());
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
        ids_.insert(info->node.attribute("id").value());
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
    // Ids first, so new art cannot take one of the file's.
    for (const auto& [h, info] : src_->arts)
        if (const char* id = info.node.attribute("id").value(); *id) ids_.insert(id);
    std::string body;
    std::swap(body, out_);
    // Root children: kept elements in place, layers in the document's order.
    std::unordered_map<LayerHandle, size_t> index;
    for (size_t i = 0; i < layers.size(); ++i) index[layers[i]->handle()] = i;
    size_t nextLayer = 0;
    anchored(anchorKey(kStartOfRoot, 0), 1);
    for (const auto& item : src_->rootItems) {
        if (!item.layer) {
            raw(item.node, 1);
            continue;
        }
        auto it = index.find(item.layer);
        if (it == index.end() || it->second < nextLayer) continue;
        for (; nextLayer <= it->second; ++nextLayer) layer(*layers[nextLayer], 1);
    }
    for (; nextLayer < layers.size(); ++nextLayer) layer(*layers[nextLayer], 1);
    std::string content;
    std::swap(content, out_);
    out_ = std::move(body);
    std::vector<Attr> add;
    if (!src_->root.attribute("xmlns:inkscape")) add.push_back({"xmlns:inkscape", kInkscapeNs});
    if (!src_->root.attribute("xmlns:sodipodi")) add.push_back({"xmlns:sodipodi", kSodipodiNs});
    if (usesAmbrel_ && !src_->root.attribute("xmlns:ambrel")) add.push_back({"xmlns:ambrel", kAmbrelNs});
    startElement(src_->root, src_->root.name(), {}, add);
    out_ += '>';
    out_ += content;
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

std::string lineCol(const std::string& text, ptrdiff_t off) {
    size_t line = 1, col = 1;
    for (ptrdiff_t i = 0; i < off && static_cast<size_t>(i) < text.size(); ++i) {
        if (text[static_cast<size_t>(i)] == '\n') { ++line; col = 1; }
        else ++col;
    }
    return std::to_string(line) + ':' + std::to_string(col);
}

}  // namespace

SvgSourcePtr readSvgText(std::string text, const std::string& fileName, Document& doc) {
    SvgSourcePtr src(new SvgSource);
    src->fileName = fileName;
    src->text = std::move(text);
    unsigned flags = pugi::parse_default | pugi::parse_comments | pugi::parse_pi | pugi::parse_declaration |
                     pugi::parse_doctype | pugi::parse_ws_pcdata;
    flags &= ~pugi::parse_wconv_attribute;
    pugi::xml_parse_result r = src->xml.load_buffer(src->text.data(), src->text.size(), flags, pugi::encoding_utf8);
    if (!r)
        throw SvgError(fileName + ":" + lineCol(src->text, r.offset) + ": malformed XML: " + r.description());
    Reader(*src, doc).read();
    return src;
}

SvgSourcePtr readSvgFile(const std::string& path, Document& doc) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw SvgError(path + ": cannot open the file (" + std::strerror(errno) + ")");
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) throw SvgError(path + ": cannot read the file");
    return readSvgText(std::move(ss).str(), path, doc);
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

}  // namespace amb::host::svg
