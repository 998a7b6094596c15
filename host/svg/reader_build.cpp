// Building the document, the reader's last stage: one walk over the tree in
// document order. Takes the parsed tree (reader_load.cpp), the styles as the
// cascade resolves them (reader_style.cpp) and the paths decoded ahead
// (reader_geometry.cpp); gives the document its page, layers, groups, paths,
// compound paths and texts, and the SvgSource the records the writer needs:
// for each art object its element, its matrices and style as read, and the
// kept (unmodelled) nodes anchored where they stood. A value it cannot read
// counts as not given, with a warning (SvgSource::warnings); refuses a root
// that is not <svg>, groups nested deeper than kMaxNesting, geometry beyond
// what the document holds (the first error in the file), and a file whose
// errors leave nothing to edit.
//
// The walk takes a path planned ahead as it is (a Draft: style, ids, bytes
// and exact-size geometry that moves into the art), and works out the rest
// itself. readSvgText, the reading entry point, is here: load, then build.
#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "host/core/document.h"
#include "host/svg/reader_geometry.h"
#include "host/svg/reader_load.h"
#include "host/svg/reader_style.h"
#include "host/svg/svg_io.h"
#include "host/svg/svg_number.h"
#include "host/svg/svg_source.h"
#include "host/svg/svg_style.h"
#include "host/svg/svg_text.h"

namespace amb::host::svg {

namespace {

// As with coordinates: a stroke length beyond a trillion points (a width
// scaled far by its user units, or beyond a float) keeps nothing worth the name.
bool strokeInRange(const StrokeStyle& s) {
    auto in = [](float v) { return std::fabs(v) <= kMaxCoordinate; };
    bool ok = in(s.width) && in(s.dashOffset);
    for (int i = 0; i < std::clamp(s.dashCount, 0, 6); ++i) ok = ok && in(s.dash[i]);
    return ok;
}

class Reader {
public:
    Reader(SvgSource& src, Document& doc, unsigned threads)
        : src_(src), doc_(doc), threads_(threads), ahead_(src, doc, threads, style_, servers_),
          markAsRead_(src.origin && doc.geometrySource() == src.origin) {}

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
        uint32_t ctmIndex = 0;   // ctm in the matrices table
        uint64_t serial = 0;     // tells frames apart for the style cache
        int depth = 0;
        uint64_t anchor = 0;     // where kept elements go
        uint64_t container = 0;
    };


    void page();
    // A transform it cannot read counts as not given.
    void readTransform(pugi::xml_node node, const char* text, Affine& own) {
        if (parseTransform(text, own)) return;
        own = Affine::identity();
        src_.warn(node, std::string("transform \"") + text + "\" is not understood; it counts as not given");
    }
    void walk();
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
    using GeometryKey = ReadAhead::GeometryKey;
    using Draft = ReadAhead::Draft;
    using Run = ReadAhead::Run;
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
        Affine ctm;  // the user space the subpaths were decoded in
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
    unsigned threads_;
    // Before the work ahead, which uses them on its threads.
    PaintServers servers_;
    StyleResolver style_{src_, servers_};
    ReadAhead ahead_;
    // The document's geometry source is this file's: a path it can give back
    // as read is marked so.
    const bool markAsRead_;
    std::unordered_set<std::string_view> fileIds_;
    bool fileIdsReady_ = false;
    std::vector<SubPath> subs_;  // the walk's own decoding, reused
    std::vector<ReadWarning> warnings_;  // and its warnings
    // Warnings found ahead, told as the walk reaches their element (so in file order).
    void takeWarnings(std::vector<ReadWarning>& from, size_t first, size_t count) {
        for (size_t i = first; i < first + count; ++i) src_.warn(from[i].node, std::move(from[i].what));
    }
    // The id an element without one was given, for the writer to leave out.
    static void noteGivenId(NodeInfo& info, const char* fileId, const Art* art) {
        if (*fileId || art->id().size() >= sizeof info.shortId) return;
        std::memcpy(info.shortId, art->id().c_str(), art->id().size() + 1);
        info.idGiven = true;
    }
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
        // Not with style sheets: their rules select siblings by class, id and place.
        bool cacheable = !src_.sheet && at.style && !*at.fillColor && !*at.strokeColor && !*at.strokeWidth &&
                         std::all_of(std::begin(at.props), std::end(at.props), [](const char* v) { return !v; });
        if (cacheable && styleCache_.style && styleCache_.frame == f.serial &&
            std::strcmp(styleCache_.style, at.style) == 0) {
            inh = styleCache_.result;
            hidden = styleCache_.hidden;
            return;
        }
        inh = f.inh;
        hidden = false;
        const size_t warned = src_.warningTotal;
        style_.applyStyle(node, at, inh, hidden);
        if (cacheable && src_.warningTotal == warned) styleCache_ = {f.serial, at.style, inh, hidden};  // each warns
    }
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
        hasViewBox = n == 4 && p == e && vb[2] > 0 && vb[3] > 0;
        if (!hasViewBox)
            src_.warn(root, std::string("viewBox \"") + v + "\" is not four numbers with a positive size; it counts as not given");
    }
    double w = 0, h = 0;
    auto length = [&](const char* attr, double base, double& out) {
        pugi::xml_attribute a = root.attribute(attr);
        if (!a) return false;
        if (parseLength(a.value(), out, base) && out > 0) return true;
        src_.warn(root, std::string(attr) + " \"" + a.value() + "\" is not a positive length; it counts as not given");
        return false;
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
    src_.viewport = {w, h};
    src_.userWidth = hasViewBox ? vb[2] : w;
    src_.userHeight = hasViewBox ? vb[3] : h;
    src_.userDiagonal = std::sqrt((src_.userWidth * src_.userWidth + src_.userHeight * src_.userHeight) / 2);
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

// Basic shapes as path data in their own user units.
Art* Reader::addPath(const Place& f, pugi::xml_node node, const ElementAttrs& at, std::string_view name,
                     const Inherited& inh, const Affine& own, const Affine& parentCtm, const Affine& ctm,
                     bool hidden) {
    PathPlan p;
    p.id = at.id;
    p.idLength = std::strlen(at.id);
    p.memberIds = at.memberIds;
    p.own = &own;
    p.ctm = ctm;
    p.userAttr = at.userAttr(hidden);
    const GeometryKey* k = ahead_.find(node);
    const Draft* ahead = k && ahead_.sameCtm(*k, parentCtm) ? &ahead_.draftOf(*k) : nullptr;
    if (ahead && ahead->error) std::rethrow_exception(ahead_.runOf(*k).errors[ahead->error - 1]);
    if (ahead) {
        takeWarnings(ahead_.runOf(*k).warnings, ahead->firstWarning, ahead->warningCount);
    } else {
        warnings_.clear();
        const bool draws =
            elementSubpaths(src_, node, name, at.d, at.nodetypes, at.openEnds, at.exactPoints, ctm, subs_, warnings_);
        takeWarnings(warnings_, 0, warnings_.size());
        if (!draws) return nullptr;
    }
    if (ahead && !ahead->draws) return nullptr;
    if (ahead) {
        p.subs = std::span(ahead_.runOf(*k).subs).subspan(ahead->first, ahead->count);
        p.prints = ahead_.runOf(*k).prints.data() + ahead->first;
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
        servers_.wait();
        if (!servers_.placedCopies.count(paint.urlId)) return;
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
    PathStyle style = style_.makeStyle(*styleFrom, ctm);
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
    Run& run = ahead_.runOf(k);
    const size_t at = static_cast<size_t>(&k - run.keys.data());
    if (const size_t farther = at + 2 * ReadAhead::kIdLookahead; farther < run.drafts.size()) {
        const char* draft = reinterpret_cast<const char*>(&run.drafts[farther]);
        for (size_t line = 0; line < sizeof(Draft); line += 64) __builtin_prefetch(draft + line);
    }
    if (const size_t next = at + ReadAhead::kIdLookahead; next < run.drafts.size()) {
        const Draft& later = run.drafts[next];
        if (later.idLength) {
            __builtin_prefetch(doc_.idSlot(later.idHash));
            __builtin_prefetch(later.id);
        }
    }
    if (d.error) std::rethrow_exception(run.errors[d.error - 1]);
    takeWarnings(run.warnings, d.firstWarning, d.warningCount);
    if (!d.draws) return nullptr;
    PathPlan p;
    p.id = d.id;
    p.idLength = d.idLength;
    p.memberIds = d.memberIds;
    p.own = &d.own;
    p.ctm = d.own * run.ctms[k.ctm];
    p.userAttr = d.userAttr;
    p.style = &run.styles[d.style];
    p.subs = std::span(run.subs).subspan(d.first, d.count);
    p.prints = run.prints.data() + d.first;
    if (!src_.text.folded()) p.raw = d.raw;  // folded: found again when written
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
    if (p.idLength == 0) noteGivenId(info, "", art);
    setInfo(art, info);
    // The writer's reading of the element again decodes it in this user
    // space: where it is the one decoded in, bit for bit, undo can do so too.
    if (markAsRead_ && subs.size() == 1) {
        const Affine again = src_.matrices[info.own] * src_.matrices[info.parentCtm];
        if (std::memcmp(&again, &p.ctm, sizeof again) == 0) doc_.markGeometryAsRead(art);
    }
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
    if (at.transform) readTransform(node, at.transform, own);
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
            style_.applyStyle(*it, ElementAttrs(*it), ih, h);
        }
        const PathStyle s = style_.makeStyle(ih, ctm);
        if (!strokeInRange(s.stroke)) fail(inner, "stroke width out of range");
        return s;
    };
    text::unreadValues(node, [&](pugi::xml_node n, std::string what) { src_.warn(n, what + "; it counts as not given"); });
    const Affine terms = own.magnitudes() * f.ctm.magnitudes();
    if (!text::readSvgText(node, props, paintOf(node), ctm, paintOf, doc_, art, &terms))
        fail(node, "text placement or size out of range");

    NodeInfo& ti = infoFor(art);
    noteGivenId(ti, at.id, art);
    ti.node = node;
    ti.kind = Kind::Text;
    ti.parentCtm = f.ctmIndex;
    ti.own = src_.matrix(own);
    ti.userAttr = userAttr;
    ti.text = static_cast<uint32_t>(src_.texts.size());
    src_.texts.push_back({*art->text(), art->matrix()});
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
    readStyleSheets(src_, threads_);  // before the work ahead, which resolves styles
    // From here on the text is needed only for raw bytes and places: it is
    // not held twice while the document is built.
    src_.foldText();
    ahead_.start();
    try {
        walk();
    } catch (...) {
        ahead_.stopGeometry();
        ahead_.finish();
        throw;
    }
    ahead_.finish();
    // What the reader did without left nothing to edit: the first of it is the error.
    if (src_.warningTotal) {
        bool art = false;
        doc_.forEachArt([&](Art&) { return !(art = true); });
        if (!art) throw SvgError(readWarnings(src_).front() + "; nothing is left to edit");
    }
    // Ids in content kept as it is (the root's own too) are not the
    // document's: art made later (copies, new art) must not take them, or
    // the writer would rename it.
    forEachElementId(src_.kept, [&](const char* id) { doc_.reserveId(id); });
    if (const char* id = src_.root.attribute("id").value(); *id) doc_.reserveId(id);
}

void Reader::walk() {
    Inherited rootInh = initialInherited();
    bool rootHidden = false;
    style_.applyStyle(src_.root, ElementAttrs(src_.root), rootInh, rootHidden);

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
            if (const GeometryKey* k = ahead_.find(c); k && ahead_.draftOf(*k).planned) {
                const Draft& d = ahead_.draftOf(*k);
                if (ahead_.sameCtm(*k, f.ctm)) {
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
        if ((name == "text" || name == "g") && text::isModelledText(c) && !sheetSelects(src_, c)) {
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
        if (at.transform) readTransform(c, at.transform, own);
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
            noteGivenId(gi, at.id, g);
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

namespace {
// Paths as read, decoded again from their elements.
class GeometryAsRead final : public GeometrySource {
public:
    explicit GeometryAsRead(std::shared_ptr<const SvgSource> src) : src_(std::move(src)) {}
    void restore(const Art& art, std::vector<PathSegment>& segments, bool& closed) const override {
        const NodeInfo* info = src_->info(art.handle());
        std::vector<SubPath> subs;
        if (!info || info->subCount != 1 || src_->subs[info->firstSub].art != art.handle() ||
            !readGeometry(*src_, *info, subs) || subs.size() != 1)
            throw SvgError(src_->fileName + ": the path " + art.id() + " cannot be read again");
        segments.assign(subs[0].segments.begin(), subs[0].segments.end());  // of exact size
        closed = subs[0].closed;
    }

private:
    std::shared_ptr<const SvgSource> src_;
};
}  // namespace

SvgSourcePtr readSvgText(std::string text, const std::string& fileName, Document& doc, const ReadOptions& options) {
    auto src = std::make_shared<SvgSource>();
    src->fileName = fileName;
    if (!doc.geometrySource()) {
        auto origin = std::make_shared<GeometryAsRead>(src);
        src->origin = origin.get();
        doc.setGeometrySource(std::move(origin));
    }
    loadText(*src, std::move(text), options.threads);
    Reader(*src, doc, options.threads).read();
    return src;
}

}  // namespace amb::host::svg
