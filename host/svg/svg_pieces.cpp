// Pieces for pictures (host/render): what the model keeps but does not hold,
// as small standalone SVG documents for librsvg, each with the page as its
// viewBox and y down. Takes the SvgSource and the document read into; gives
// each kept element that paints as a piece (the file's definitions and style
// sheets, shallow copies of its ancestors, its anchor), tells which art the
// model cannot draw alone (kept paint servers, opacity, filters, ...), and
// writes one path as the writer does (writer.h) with its placed paint
// servers and its ancestors' painting.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/svg/svg_io.h"
#include "host/svg/svg_number.h"
#include "host/svg/svg_source.h"
#include "host/svg/style_sheet.h"
#include "host/svg/svg_style.h"
#include "host/svg/writer.h"

namespace amb::host::svg {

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
    // A colour with an alpha paints with an opacity too.
    auto unheld = [](std::string_view name, std::string_view value) {
        if (name == "fill" || name == "stroke" || name == "color") {
            Paint p;
            return parsePaint(value, p) && p.type == Paint::Type::Color && p.alpha != 1;
        }
        return std::find(std::begin(kUnheld), std::end(kUnheld), name) != std::end(kUnheld);
    };
    std::vector<uint32_t> matched;
    for (pugi::xml_node n = info->node; n && n != src.root && n.type() == pugi::node_element; n = n.parent()) {
        for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
            if (unheld(a.name(), a.value())) return true;
            if (std::strcmp(a.name(), "style") != 0) continue;
            bool found = false;
            const auto look = [&](std::string_view name, std::string_view value) { found = found || unheld(name, value); };
            if (std::strstr(a.value(), "/*")) forEachStyleDecl(withoutComments(a.value()), look);
            else forEachStyleDecl(a.value(), look);
            if (found) return true;
        }
        if (!src.sheet) continue;
        src.sheet->match(n, n.attribute("id").value(), n.attribute("class").value(), matched);
        for (uint32_t k : matched)
            for (const CssDecl& d : src.sheet->rules()[src.sheet->selector(k).rule].decls)
                if (unheld(d.name, d.value)) return true;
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
