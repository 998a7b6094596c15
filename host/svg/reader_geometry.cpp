// Decoding geometry ahead: the work on single elements that needs nothing
// from the rest of the file, done beside the walk that builds the document
// (reader_build.cpp). Takes the parsed tree and the page's matrix; gives, run
// by run of elements in document order, each path's and shape's subpaths in
// document points with their geometry prints, and where the walk needs
// nothing it alone has, the style, transform, ids and bytes it would give
// the path (a Draft). It also lists the paint servers (for the cascade of
// reader_style.cpp) and checks every element for repeated attributes.
// Refuses nothing itself: an error found ahead is kept with its run and
// raised by the walk when it gets there, so that the first in the file is
// the one reported; warnings (data used up to an error, values taken as not
// given) are kept the same way and told by the walk in file order.
//
// One thread lists the elements while helpers take the runs in order; the
// walk waits only for a run not yet done. A small file, or one thread, is
// listed before the walk, and the walk decodes as it goes (elementSubpaths,
// which the writer uses too to read an element again).
#include "host/svg/reader_geometry.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <system_error>
#include <unordered_set>

#include "host/core/large_pages.h"
#include "host/svg/reader_load.h"
#include "host/svg/svg_number.h"
#include "host/svg/svg_path.h"

namespace amb::host::svg {

namespace {


// A points list as path data: pairs of numbers after "M". Read up to its
// first error, which is told in its own terms.
void pointsPathData(pugi::xml_node node, std::string_view pts, bool closed, std::string& d,
                    std::vector<ReadWarning>& warnings) {
    const char* const begin = pts.data();
    const char* const end = begin + pts.size();
    const char* p = skipWsp(begin, end);
    std::vector<double> v;
    while (p != end) {
        double x;
        const char* at = p;
        const NumStatus st = scanNumber(p, end, x);
        if (st != NumStatus::Ok) {
            std::string what = "points offset " + std::to_string(at - begin) + ": ";
            what += st == NumStatus::NotFinite ? std::string("number is not finite")
                                               : std::string("expected a number, found '") + *at + "'";
            warnings.push_back({node, -1, what + "; the points before it are used"});
            break;
        }
        v.push_back(x);
        p = skipCommaWsp(p, end);
    }
    if (v.size() % 2) {
        if (p == end)
            warnings.push_back({node, -1, "points: an odd number of coordinates; the last is left out"});
        v.pop_back();
    }
    for (size_t i = 0; i < v.size(); i += 2) {
        d += i == 0 ? "M" : " ";
        appendNumber(d, v[i]);
        d += ' ';
        appendNumber(d, v[i + 1]);
    }
    if (closed && !d.empty()) d += " Z";
}

// Path data for a basic shape; false when it draws nothing. A length it
// cannot read counts as not given.
bool shapePathData(const SvgSource& src, pugi::xml_node node, std::string_view name, std::string& d,
                   std::vector<ReadWarning>& warnings) {
    auto num = [&](const char* a, double def) {
        pugi::xml_attribute at = node.attribute(a);
        if (!at) return def;
        const char c = a[0] == 'r' ? a[1] : a[0];  // rx: x, ry: y, r: the diagonal
        const double base = c == 'x' || c == 'w' ? src.userWidth : c == 'y' || c == 'h' ? src.userHeight : src.userDiagonal;
        double v;
        if (!parseLength(at.value(), v, base, &src.viewport)) {
            warnings.push_back({node, -1, std::string(a) + " \"" + at.value() + "\" is not a length; it counts as not given"});
            return def;
        }
        return v;
    };
    auto given = [&](const char* a) {
        double v;
        pugi::xml_attribute at = node.attribute(a);
        return at && parseLength(at.value(), v, 1, &src.viewport);
    };
    auto pt = [&](double x, double y) {
        appendNumber(d, x);
        d += ' ';
        appendNumber(d, y);
        d += ' ';
    };
    if (name == "rect") {
        double x = num("x", 0), y = num("y", 0), w = num("width", 0), h = num("height", 0);
        if (w <= 0 || h <= 0) return false;
        bool hasRx = given("rx"), hasRy = given("ry");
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
    pointsPathData(node, node.attribute("points").value(), name == "polygon", d, warnings);
    return !d.empty();
}

}  // namespace

bool elementSubpaths(const SvgSource& src, pugi::xml_node node, std::string_view name, const char* dAttr,
                     const char* nodetypes, const char* openEnds, const char* exactPoints, const Affine& ctm,
                     std::vector<SubPath>& subs, std::vector<ReadWarning>& warnings) {
    auto fail = [&](const std::string& what) { throw SvgError(src.where(node) + ": " + what); };
    subs.clear();
    PathDataError perr;
    bool shape = name != "path";
    if (!shape) {
        // Used up to its first error, as SVG renderers draw it.
        if (!parsePathData(dAttr ? dAttr : "", ctm, subs, perr))
            warnings.push_back({node, -1, "d offset " + std::to_string(perr.offset) + ": " + perr.what +
                                              "; the path is drawn up to there"});
    } else {
        std::string d;
        if (!shapePathData(src, node, name, d, warnings)) return false;
        if (!parsePathData(d, ctm, subs, perr)) fail("path data of the shape: " + perr.what);  // made here: never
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
    // The host's own attributes: one it cannot read counts as not given
    // (tried on a copy: a malformed one may fail half way).
    auto apply = [&](const char* attr, const char* text, auto&& fn) {
        std::vector<SubPath> tried = subs;
        if (fn(tried)) subs = std::move(tried);
        else warnings.push_back({node, -1, std::string(attr) + " \"" + text + "\" is not understood; it counts as not given"});
    };
    if (openEnds && *openEnds)
        apply("ambrel:open-ends", openEnds, [&](std::vector<SubPath>& s) { return applyOpenEnds(openEnds, s); });
    // Path data only: a shape's geometry is its own attributes.
    if (exactPoints && *exactPoints && !shape)
        apply("ambrel:exact-points", exactPoints,
              [&](std::vector<SubPath>& s) { return applyExactPoints(exactPoints, dAttr ? dAttr : "", s); });
    return true;
}

bool readGeometry(const SvgSource& src, const NodeInfo& info, std::vector<SubPath>& subs) {
    if (info.kind == Kind::Group || info.kind == Kind::Text) return false;
    const Affine ctm = src.matrices[info.own] * src.matrices[info.parentCtm];
    pugi::xml_node node = info.node;
    std::vector<ReadWarning> ignored;
    return elementSubpaths(src, node, localName(node.name()), node.attribute("d").value(),
                           node.attribute("sodipodi:nodetypes").value(), node.attribute("ambrel:open-ends").value(),
                           node.attribute("ambrel:exact-points").value(), ctm, subs, ignored);
}

void ReadAhead::listElements() {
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
                    if (placed) servers_.placedCopies.insert(id);
                    // The first of elements repeating an id is the one it names.
                    servers_.kinds.try_emplace(id, local == "pattern" ? kPatternColor : kGradientColor);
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
void ReadAhead::reserveForElements(size_t count, bool exact) {
    doc_.reserveArt(count, exact);
    reserveLarge(src_.arts, src_.arts.size() + count + 1);
    reserveLarge(src_.subs, src_.subs.size() + count);
}

// Only the first error in the file is reported, and making an error's text
// takes a pass over the file up to its place: once a run has one, neither
// its later elements nor later runs look for more of its kind. (Geometry not
// decoded here is decoded by the walk, should it get that far.)
void ReadAhead::aheadOf(size_t r, Run& run) {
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
                refuseRepeatedAttributes(src_, a.node);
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
            g.firstWarning = static_cast<uint32_t>(run.warnings.size());
            g.draws = elementSubpaths(src_, k.node, localName(k.node.name()), at.d, at.nodetypes, at.openEnds,
                                      at.exactPoints, ctm, subs, run.warnings);
            g.warningCount = static_cast<uint32_t>(run.warnings.size()) - g.firstWarning;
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
bool ReadAhead::parentInherited(pugi::xml_node node, Cascade& c, const Inherited*& out) const {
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
                    style_.applyStyle(c.chain[i], ElementAttrs(c.chain[i]), inh, hidden, true);
                } catch (const StyleResolver::Unread&) {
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
void ReadAhead::plan(const GeometryKey& k, const ElementAttrs& at, const Affine& ctm, Cascade& cascade, Run& run,
                  Draft& d) const {
    const Inherited* parent;
    if (!parentInherited(k.node, cascade, parent)) return;
    // Siblings mostly repeat one style attribute and nothing else of style:
    // the last result in the same parent and user space is taken again (not
    // with style sheets, whose rules select siblings by class, id and place).
    const bool cacheable = !src_.sheet && at.style && !*at.fillColor && !*at.strokeColor && !*at.strokeWidth && !*at.paintExtra &&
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
            style_.applyStyle(k.node, at, inh, hidden, true);
        } catch (const StyleResolver::Unread&) {
            return;
        }
        if (inh.fill.type == Paint::Type::Url || inh.stroke.type == Paint::Type::Url) return;
        PathStyle style = style_.makeStyle(inh, ctm);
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
    if (!src_.text.folded()) d.raw = src_.rawElement(k.node);
    d.after = k.node.next_sibling();
    while (d.after.type() == pugi::node_pcdata && isBlank(d.after)) d.after = d.after.next_sibling();
    d.planned = true;
}

// Large files are listed on a thread of their own while the walk runs, and
// their runs worked on by helpers; small ones, or any on one thread, are
// listed before the walk.
void ReadAhead::start() {
    threads_ = threadsFor(threads_);
    window_ = 4 * size_t{threads_};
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
        reserveForElements(src_.text.size() / kBytesPerElement, false);
    } else {
        listElements();
        reserved_ = true;
        reserveForElements(elements_, true);
    }
    if (!geometryAhead_) return;
    // Without a thread the system would not start, the work is shared by fewer.
    try {
        for (unsigned t = 1; t < threads_; ++t)
            helpers_.emplace_back([this] {
                while (aheadRun(true)) {}
            });
    } catch (const std::system_error&) {
    }
}

// Takes the next run nobody has taken, once it is listed; false when none is left.
bool ReadAhead::aheadRun(bool bounded) {
    const size_t r = nextRun_.fetch_add(1, std::memory_order_relaxed);
    for (;;) {
        const bool done = listingDone_.load(std::memory_order_acquire);
        if (r < listed_.load(std::memory_order_acquire)) break;
        if (done) return false;
        std::this_thread::yield();
    }
    if (bounded)
        for (size_t w = walkRun_.load(std::memory_order_acquire); r >= w + window_;
             w = walkRun_.load(std::memory_order_acquire))
            walkRun_.wait(w, std::memory_order_acquire);
    Run& run = *runs_[r];
    aheadOf(r, run);
    run.done.store(true, std::memory_order_release);
    return true;
}

void ReadAhead::waitForRun(const Run& run) {
    // Helpers take runs in order: the walk waits for them rather than take
    // a later one itself, unless no helper could be started.
    while (!run.done.load(std::memory_order_acquire))
        if (!helpers_.empty() || !aheadRun(false)) std::this_thread::yield();
}

void ReadAhead::passRuns() {
    reach(cursorRun_);
    for (; passed_ < cursorRun_; ++passed_) {
        std::unique_ptr<Run>& run = runs_[passed_];
        waitForRun(*run);  // the walk may have had nothing of it
        if (run->repeated && !repeatedPassed_) repeatedPassed_ = run->repeated;
        run.reset();
    }
}

void ReadAhead::releaseHelpers() {
    walkRun_.store(SIZE_MAX / 2, std::memory_order_release);
    walkRun_.notify_all();
}

// The first repeated attribute in the file is the error to report, before
// anything the walk found.
void ReadAhead::finish() {
    releaseHelpers();
    while (aheadRun(false)) {}  // after the listing, which they wait for
    helpers_.clear();
    if (lister_.joinable()) lister_.join();
    if (listError_) std::rethrow_exception(listError_);
    // Each id once: elements repeating an id (a copied group's definitions) add nothing.
    auto& gradients = doc_.gradients();
    std::unordered_set<std::string_view> seen;
    for (const std::string& id : gradients_)
        if (seen.insert(id).second) gradients.push_back(id);
    if (repeatedPassed_) std::rethrow_exception(repeatedPassed_);
    for (size_t r = passed_, n = listed_.load(std::memory_order_acquire); r < n; ++r)
        if (runs_[r]->repeated) std::rethrow_exception(runs_[r]->repeated);
}

}  // namespace amb::host::svg
