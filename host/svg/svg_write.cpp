// Writing, the writer's walk over the document: layers in the document's
// order, and inside them the art tree, each element written as it was read
// while its art is unchanged (its bytes copied from the file), else from the
// element read with the changed attributes replaced, else afresh. Takes the
// document and the SvgSource it was read from (or none: a document made in
// memory); gives the file's text, whole or in pieces as it goes. Kept
// (unmodelled) nodes are written where they were anchored, and everything
// outside the root element as it was.
// Refuses art the reader would refuse (coordinates beyond 1e12 pt) or no
// number can place. Copies of paint servers and of groups are placed by
// svg_write_copies.cpp; the file is replaced by svg_file.cpp.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "host/core/large_pages.h"
#include "host/svg/reader_geometry.h"
#include "host/svg/reader_style.h"
#include "host/svg/svg_io.h"
#include "host/svg/svg_number.h"
#include "host/svg/svg_path.h"
#include "host/svg/svg_style.h"
#include "host/svg/svg_text.h"
#include "host/svg/writer.h"

namespace amb::host::svg {

namespace {

bool sameColor(const Color& a, const Color& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool needsExact(const Color& c) {
    return c.kind == kGrayColor || c.kind == kFourColor || (c.kind == kThreeColor && !hexExact(c));
}

}  // namespace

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

void Writer::fullStyle(std::vector<Attr>& attrs, const PathStyle& s, const Art& art, const Affine& toDoc,
                       const NodeInfo* from) {
    const double scale = std::sqrt(std::fabs(toDoc.det()));
    std::vector<std::pair<std::string, std::string>> d;
    d.emplace_back("fill", paintText(s.fill.color, s.fillPaint, &art, &toDoc));
    d.emplace_back("fill-rule", s.evenOdd ? "evenodd" : "nonzero");
    d.emplace_back("stroke", paintText(s.stroke.color, s.strokePaint, &art, &toDoc));
    std::string exactWidth;
    d.emplace_back("stroke-width", strokeWidthText(s.stroke.width, scale, exactWidth));
    static const char* caps[] = {"butt", "round", "square"};
    static const char* joins[] = {"miter", "round", "bevel"};
    d.emplace_back("stroke-linecap", caps[std::clamp(s.stroke.cap, 0, 2)]);
    d.emplace_back("stroke-linejoin", joins[std::clamp(s.stroke.join, 0, 2)]);
    d.emplace_back("stroke-miterlimit", numberText(std::max(1.0f, s.stroke.miterLimit)));
    std::string dash;
    for (int i = 0; i < std::clamp(s.stroke.dashCount, 0, 6); ++i) {
        if (i) dash += ',';
        appendScaled(dash, s.stroke.dash[i], scale);
    }
    d.emplace_back("stroke-dasharray", dash.empty() ? "none" : dash);
    d.emplace_back("stroke-dashoffset", scaledText(s.stroke.dashOffset, scale));
    // A copy keeps what its original's paints had beyond the document's
    // colour: the file's own text of an ICC colour (its sRGB fallback, not
    // one converted from the ICC values) and the colour's alpha.
    if (from && from->node && from->kind != Kind::Group && from->kind != Kind::Text) {
        const PathStyle& o = src_->styles[from->style];
        auto keep = [&](size_t at, const char* opacity, bool stroke, const Color& c, const Color& read, bool painted) {
            if (!painted || !sameColor(c, read)) return;
            const ReadPaint r = readPaintOf(*src_, from->node, stroke);
            if (r.text.find("icc-color(") != std::string::npos) d[at].second = r.text;
            if (r.alpha != 1) d.emplace_back(opacity, numberText(r.alpha));
        };
        keep(0, "fill-opacity", false, s.fill.color, o.fill.color, s.fillPaint && o.fillPaint);
        keep(2, "stroke-opacity", true, s.stroke.color, o.stroke.color, s.strokePaint && o.strokePaint);
    }
    for (auto& [name, value] : d) value += overSheets(src_, name);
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
void Writer::userAttrs(std::vector<Attr>& add, std::vector<std::string_view>& drop, pugi::xml_node node, const Art& art,
                       uint8_t read, bool display) {
    if (display || art.hidden() != ((read & kArtHidden) != 0)) {
        auto style = std::find_if(add.begin(), add.end(), [](const Attr& a) { return a.name == "style"; });
        auto decls = parseStyleAttr(style != add.end() ? style->value : node.attribute("style").value());
        std::erase_if(decls, [](const auto& d) { return d.first == "display"; });
        decls.emplace_back("display", std::string(art.hidden() ? "none" : "inline") + overSheets(src_, "display"));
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
    const bool idSame = info && idAsRead(*info, info->node.attribute("id").value(), art.id());
    if (info && idSame) {
        const SvgSource::TextRead& read = src_->texts[info->text];
        if (src_->matrices[info->parentCtm] == parentCtm && *art.text() == read.chars &&
            sameBits(art.matrix(), read.matrix) && userAttr(art) == info->userAttr) {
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
    uses_ |= kNsAmbrel | kNsInkscape | kNsSodipodi;  // whatever the text writer writes
}

void Writer::startElement(pugi::xml_node node, const char* tag, const std::vector<std::string_view>& drop,
                          const std::vector<Attr>& add) {
    out_ += '<';
    out_ += tag;
    if (node)
        for (pugi::xml_attribute a : node.attributes()) {
            std::string_view n = a.name();
            bool skip = false;
            for (const auto& dn : drop) skip = skip || n == dn;
            for (const auto& ad : add) skip = skip || n == ad.name;
            if (!skip) attrAsRead(a);
        }
    for (const auto& ad : add) {
        if (ad.plain) {
            out_ += ' ';
            out_ += ad.name;
            out_ += "=\"";
            out_ += ad.value;
            out_ += '"';
        } else {
            attr(ad.name, ad.value);
        }
        uses_ |= namespaceOf(ad.name);
    }
}

// The original children of a modelled leaf element (title, desc, animations).
void Writer::children(pugi::xml_node node, const char* tag, int depth) {
    bool any = false;
    if (node)
        for (pugi::xml_node c : node.children()) {
            if (!any) out_ += '>';
            any = true;
            print(c);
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
void geometryText(const Art& art, const std::vector<SubPath>& subs, const Affine& toDoc, GeometryText& g) {
    // What the reader would refuse, or no number can say, is not written.
    if (toDoc.singular())
        throw SvgError("art '" + art.id() + "': its parent's transform flattens it; its geometry cannot be written");
    for (const SubPath& sp : subs)
        for (const PathSegment& s : sp.segments)
            for (RealPoint q : {s.p, s.in, s.out})
                if (!(std::fabs(q.h) <= kMaxCoordinate && std::fabs(q.v) <= kMaxCoordinate))
                    throw SvgError("art '" + art.id() + "': coordinates out of range (beyond 1e12 pt)");
    bool finite = true;
    const bool exact = writePathData(g.d, subs, toDoc.inverse(), toDoc, &finite);
    if (!finite) throw SvgError("art '" + art.id() + "': coordinates out of range in the user units of its parent");
    g.types = nodeTypes(subs);
    g.ends = openEndsText(subs);
    if (!exact) g.points = exactPointsText(g.d, subs, toDoc);
}

std::vector<SubPath> subpathsOf(const Art& art) {
    std::vector<SubPath> subs;
    if (art.type() == kCompoundPathArt) {
        for (Art* m = art.firstChild(); m; m = m->next())
            if (m->hasSegments()) subs.push_back({m->segments(), m->closed()});
    } else {
        subs.push_back({art.segments(), art.closed()});
    }
    return subs;
}

void Writer::addGeometry(std::vector<Attr>& add, const Art& art, const std::vector<SubPath>& subs,
                         const Affine& toDoc, GeometryText* ready) {
    GeometryText made;
    if (!ready) {
        geometryText(art, subs, toDoc, made);
        ready = &made;
    }
    add.push_back({"d", std::move(ready->d), true});
    add.push_back({"sodipodi:nodetypes", std::move(ready->types), true});
    if (!ready->ends.empty()) add.push_back({"ambrel:open-ends", std::move(ready->ends)});
    if (!ready->points.empty()) add.push_back({"ambrel:exact-points", std::move(ready->points)});
}

bool Writer::onlyGeometryChanged(const SvgSource& src, const Art& art, const NodeInfo& info) {
    if (src.sheet) return false;  // written again, the element carries its whole style
    const PathStyle* style = &art.style();
    if (art.type() == kCompoundPathArt) {
        style = nullptr;
        for (Art* m = art.firstChild(); m && !style; m = m->next())
            if (m->hasSegments()) style = &m->style();
        if (!style) return false;
    }
    const std::string_view idRead =
        !info.idText ? std::string_view(info.node.attribute("id").value())
        : info.idLength < sizeof info.shortId ? std::string_view(info.shortId, info.idLength)
                                              : std::string_view(info.idText, info.idLength);
    return sameBits(*style, src.styles[info.style]) && idAsRead(info, idRead, art.id()) &&
           memberIds(art) ==
               (info.memberIdsText ? info.memberIdsText : info.node.attribute("ambrel:member-ids").value()) &&
           userAttr(art) == info.userAttr;
}

void Writer::geometryElement(const Art& art, const NodeInfo& info, GeometryText& g) {
    std::vector<std::string_view> drop;  // names: literals
    std::vector<Attr> add;
    const char* tag = info.node.name();
    if (info.kind == Kind::Shape) {
        tag = "path";
        for (const char* a : {"x", "y", "width", "height", "rx", "ry", "cx", "cy", "r", "x1", "y1", "x2", "y2", "points"})
            drop.emplace_back(a);
    }
    drop.emplace_back("ambrel:open-ends");
    drop.emplace_back("ambrel:exact-points");
    addGeometry(add, art, {}, Affine(), &g);
    startElement(info.node, tag, drop, add);
    children(info.node, tag, 0);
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

    const NodeInfo* info = this->info(art);
    if (info && info->kind == Kind::Group) info = nullptr;
    if (!info) {
        indent(depth);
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
        addGeometry(add, art, subpathsOf(art), toDoc);
        fullStyle(add, *style, art, toDoc, src_ && art.copiedFrom() ? src_->info(art.copiedFrom()) : nullptr);
        std::vector<std::string_view> none;
        userAttrs(add, none, pugi::xml_node(), art, 0, src_ && src_->sheet);
        startElement(pugi::xml_node(), "path", {}, add);
        out_ += "/>";
        return;
    }
    const Affine& own = src_->matrices[info->own];
    Affine toDoc = own * parentCtm;
    // Worked out ahead (on other threads) where the art stands where it was read.
    const bool readParent = src_->matrices[info->parentCtm] == parentCtm;
    GeometryAhead::Result* ahead = readParent && ahead_ ? ahead_->take(art) : nullptr;
    bool geomSame = readParent && info->subCount == subCount &&
                    (ahead && ahead->state != GeometryAhead::kUnknown ? ahead->state == GeometryAhead::kSame
                                                                       : sameGeometry(art, *info));
    bool styleSame = sameBits(*style, src_->styles[info->style]);
    const std::string& id = art.id();
    const std::string_view idRead =
        !info->idText ? std::string_view(info->node.attribute("id").value())
        : info->idLength < sizeof info->shortId ? std::string_view(info->shortId, info->idLength)
                                                : std::string_view(info->idText, info->idLength);
    bool idSame = idAsRead(*info, idRead, id);
    std::string members = memberIds(art);
    bool membersSame =
        members == (info->memberIdsText ? info->memberIdsText : info->node.attribute("ambrel:member-ids").value());
    const bool attrSame = userAttr(art) == info->userAttr;
    if (!geomSame && ahead && !ahead->element.empty()) {  // only its geometry changed
        indent(depth);
        out_ += ahead->element;
        uses_ |= ahead->namespaces;
        return;
    }
    if (geomSame && styleSame && idSame && membersSame && attrSame) {
        const std::string_view bytes =
            info->raw ? std::string_view(info->raw, info->rawLength) : src_->rawElement(info->node);
        if (!bytes.empty()) {
            layoutBefore(info->node, depth);
            out_ += bytes;
        } else {
            indent(depth);
            print(info->node);
        }
        return;
    }
    indent(depth);
    std::vector<std::string_view> drop;  // names: literals
    std::vector<Attr> add;
    const char* tag = info->node.name();
    if (!idSame) add.push_back({"id", id});
    if (!membersSame) {
        drop.emplace_back("ambrel:member-ids");
        if (!members.empty()) add.push_back({"ambrel:member-ids", members});
    }
    if (!geomSame) {
        if (info->kind == Kind::Shape) {
            tag = "path";
            for (const char* a : {"x", "y", "width", "height", "rx", "ry", "cx", "cy", "r", "x1", "y1", "x2", "y2",
                                  "points"})
                drop.emplace_back(a);
        }
        drop.emplace_back("ambrel:open-ends");
        drop.emplace_back("ambrel:exact-points");
        if (ahead && ahead->state == GeometryAhead::kChanged) addGeometry(add, art, {}, toDoc, &ahead->text);
        else addGeometry(add, art, subpathsOf(art), toDoc);
    }
    // Written again in a file with style sheets, an element carries its whole
    // modelled style: the rules may no longer select it as they did (a shape
    // written as a path, a sibling gone).
    const bool whole = src_->sheet != nullptr;
    if (!styleSame || whole) {
        const PathStyle& o = src_->styles[info->style];
        const PathStyle& s = *style;
        double scale = std::sqrt(std::fabs(toDoc.det()));
        auto decls = parseStyleAttr(info->node.attribute("style").value());
        auto set = [&](const char* name, std::string value) {
            value += overSheets(src_, name);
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
        // A colour's alpha, which the document does not hold, stays as the
        // paint's opacity when the colour is written again.
        auto alpha = [&](const char* opacity, bool stroke) {
            const ReadPaint r = readPaintOf(*src_, info->node, stroke);
            if (r.alpha != r.opacity) set(opacity, numberText(r.alpha));
        };
        // A colour written as it was read keeps the file's text of an ICC colour.
        auto paint = [&](const Color& c, bool painted, bool same, bool stroke) {
            if (same) {
                ReadPaint r = readPaintOf(*src_, info->node, stroke);
                if (r.text.find("icc-color(") != std::string::npos) return r.text;
            }
            return paintText(c, painted, &art, &toDoc);
        };
        const bool fillSame = s.fillPaint == o.fillPaint && sameColor(s.fill.color, o.fill.color);
        const bool strokeSame = s.strokePaint == o.strokePaint && sameColor(s.stroke.color, o.stroke.color);
        if (!fillSame || whole) {
            alpha("fill-opacity", false);
            set("fill", paint(s.fill.color, s.fillPaint, fillSame, false));
            exact("ambrel:fill-color", s.fill.color, s.fillPaint);
            drop.emplace_back("ambrel:fill-paint");
            drop.emplace_back("ambrel:fill-matrix");
            placedAttrs(add, "ambrel:fill-paint", "ambrel:fill-matrix", s.fill.color, s.fillPaint);
        }
        if (!strokeSame || whole) {
            alpha("stroke-opacity", true);
            set("stroke", paint(s.stroke.color, s.strokePaint, strokeSame, true));
            exact("ambrel:stroke-color", s.stroke.color, s.strokePaint);
            drop.emplace_back("ambrel:stroke-paint");
            drop.emplace_back("ambrel:stroke-matrix");
            placedAttrs(add, "ambrel:stroke-paint", "ambrel:stroke-matrix", s.stroke.color, s.strokePaint);
        }
        if (s.stroke.width != o.stroke.width || whole) {
            std::string exactWidth;
            set("stroke-width", strokeWidthText(s.stroke.width, scale, exactWidth));
            drop.emplace_back("ambrel:stroke-width");
            if (!exactWidth.empty()) add.push_back({"ambrel:stroke-width", exactWidth});
        }
        if (s.evenOdd != o.evenOdd || whole) set("fill-rule", s.evenOdd ? "evenodd" : "nonzero");
        static const char* caps[] = {"butt", "round", "square"};
        static const char* joins[] = {"miter", "round", "bevel"};
        if (s.stroke.cap != o.stroke.cap || whole) set("stroke-linecap", caps[std::clamp(s.stroke.cap, 0, 2)]);
        if (s.stroke.join != o.stroke.join || whole) set("stroke-linejoin", joins[std::clamp(s.stroke.join, 0, 2)]);
        if (s.stroke.miterLimit != o.stroke.miterLimit || whole)
            set("stroke-miterlimit", numberText(std::max(1.0f, s.stroke.miterLimit)));
        if (s.stroke.dashCount != o.stroke.dashCount ||
            std::memcmp(s.stroke.dash, o.stroke.dash, sizeof s.stroke.dash) != 0 ||
            s.stroke.dashOffset != o.stroke.dashOffset || whole) {
            std::string dash;
            for (int i = 0; i < std::clamp(s.stroke.dashCount, 0, 6); ++i) {
                if (i) dash += ',';
                appendScaled(dash, s.stroke.dash[i], scale);
            }
            set("stroke-dasharray", dash.empty() ? "none" : dash);
            set("stroke-dashoffset", scaledText(s.stroke.dashOffset, scale));
        }
        add.push_back({"style", styleAttrText(decls)});
        drop.emplace_back("ambrel:paint-extra");
        if (std::string extra = extrasText(s); !extra.empty()) add.push_back({"ambrel:paint-extra", extra});
    }
    if (!attrSame || whole) userAttrs(add, drop, info->node, art, info->userAttr, whole);
    startElement(info->node, tag, drop, add);
    children(info->node, tag, depth);
}

// Whether art (a path, or a compound's members) has the geometry its element
// was read as: surely while the same objects keep the geometry versions they
// had then, else by reading the element again.
bool sameGeometryAsRead(const SvgSource& src, const Art& art, const NodeInfo& info) {
    const SubInfo* read = src.subs.data() + info.firstSub;
    bool untouched = true, printsMatch = true;
    auto check = [&](const Art& a) {
        untouched = untouched && untouchedSinceRead(src, a, *read);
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
    if (!readGeometry(src, info, subs) || subs.size() != info.subCount) return false;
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
        flushIfLarge();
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
                if (!idAsRead(*info, info->node.attribute("id").value(), a->id())) {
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
            std::vector<std::string_view> drop;  // names: literals
            userAttrs(add, drop, node, *a, info ? info->userAttr : from ? from->userAttr : 0,
                      !info && src_ && src_->sheet);  // a copy stands elsewhere, where the rules may not select it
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
    std::vector<std::string_view> drop;  // names: literals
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
    ahead_ = GeometryAhead::start(doc_, *src_);
    // Room for the file and half again: a changed file outgrows it rarely, and
    // pages never written cost nothing.
    out_.reserve(sink_ ? 2 * kFlushAt : out_.size() + src_->text.size() + src_->text.size() / 2 + 4096);
    adviseLargePages(out_.data(), out_.capacity());
    std::vector<Attr> add;
    std::vector<std::string_view> drop;  // names: literals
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
    // Many changed paths will write node types: their namespace declared now
    // spares moving the whole output to declare it at the end (taken out again
    // should none be written).
    size_t early = 0;
    const size_t earlyAt = out_.size();
    if (ahead_ && !src_->root.attribute("xmlns:sodipodi")) {
        attr("xmlns:sodipodi", kSodipodiNs);
        early = out_.size() - earlyAt;
    }
    const size_t rootTagEnd = out_.size();
    std::string start;  // as first handed out, should it need mending
    if (sink_) start = out_;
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
    // The namespaces of what the writer added, once something uses them
    // (known only now): a file that gains nothing gains no declarations.
    std::string ns;
    std::swap(ns, out_);
    for (auto [bit, name, uri] : {std::tuple{kNsInkscape, "xmlns:inkscape", kInkscapeNs},
                                  std::tuple{kNsSodipodi, "xmlns:sodipodi", kSodipodiNs},
                                  std::tuple{kNsAmbrel, "xmlns:ambrel", kAmbrelNs}})
        if ((uses_ & bit) && !src_->root.attribute(name) && !(early && bit == kNsSodipodi)) attr(name, uri);
    std::swap(ns, out_);
    const bool dropEarly = early && !(uses_ & kNsSodipodi);
    if (flushed_ == 0) {
        if (!ns.empty()) out_.insert(rootTagEnd, ns);
        if (dropEarly) out_.erase(earlyAt, early);
    } else if (!ns.empty() || dropEarly) {
        // The start is out already: mended once the rest is.
        start.resize(dropEarly ? earlyAt : rootTagEnd);
        start += ns;
        newStart_ = std::move(start);
        oldStartLength_ = rootTagEnd;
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

Writer::~Writer() = default;

std::string writeSvg(const Document& doc, const SvgSource* source) { return Writer(doc, source).run(); }

}  // namespace amb::host::svg
