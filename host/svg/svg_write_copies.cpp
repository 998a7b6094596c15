// Copies, for the writer: where art copied from a read element went, and
// placed copies of paint servers. A gradient or pattern placed by a
// transform is written as a copy of its server with the placement folded in,
// so that renderers show it placed, while the element keeps naming the
// original beside its matrix (ambrel:fill-paint, ambrel:fill-matrix) for
// this reader. Takes the Writer's source and the art; gives paint text and
// the copies' elements (gathered in the writer's placed_, written in one
// <defs> at the end). See writer.h and svg_write.cpp.
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "host/svg/reader_geometry.h"
#include "host/svg/reader_style.h"
#include "host/svg/svg_number.h"
#include "host/svg/svg_style.h"
#include "host/svg/writer.h"

namespace amb::host::svg {

namespace {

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

}  // namespace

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
        if (!readGeometry(*src_, *from, subs)) return;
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

}  // namespace amb::host::svg
