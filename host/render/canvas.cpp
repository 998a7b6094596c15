// The drawing of the model (see canvas.h). A draw is three steps: the art and
// kept content that meet the clip are listed in painting order with their
// pixel boxes (one pass over the tree, on the calling thread, which also lays
// out text and has librsvg draw kept content not yet cached); then bands of
// the clip are drawn on all cores, each with a cairo context of its own over
// its rows of the shared image, each drawing only the listed items that meet
// it. Cairo and librsvg are used from one thread for each context.
//
// librsvg is loaded when kept content is first drawn, not with the program:
// with what it brings along it is some 4 MiB of every process, and most runs
// draw nothing.
#include "host/render/canvas.h"

#include <dlfcn.h>

#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "host/core/document.h"
#include "host/svg/svg_io.h"
#include "host/svg/svg_style.h"
#include "host/text/text_layout.h"

namespace amb::host::render {

namespace {

using Box = PixelRect;

// Function pointers typed from librsvg's own headers, so the compiler still checks the calls
// although the library is only opened at run time. Either all six are set or all are null, so
// testing one of them is enough.
struct Rsvg {
    decltype(&::rsvg_handle_new_from_data) newFromData;
    decltype(&::rsvg_handle_set_dpi) setDpi;
    decltype(&::rsvg_handle_get_geometry_for_layer) geometryForLayer;
    decltype(&::rsvg_handle_render_document) renderDocument;
    decltype(&::g_object_unref) unref;
    decltype(&::g_error_free) errorFree;
    std::string problem;  // why it could not be loaded; the functions are then null
};

// Opens the library on the first call and keeps the outcome, good or bad, for the life of the
// process: a failed load is not tried again. C++ runs the initialiser of a local static once even
// if several threads arrive together.
const Rsvg& rsvg() {
    static const Rsvg lib = [] {
        Rsvg r{};
        constexpr const char* kName = "librsvg-2.so.2";
        void* h = ::dlopen(kName, RTLD_NOW | RTLD_LOCAL);
        if (!h) {
            const char* e = ::dlerror();
            r.problem = e ? e : kName;
            return r;
        }
        bool ok = true;
        // Looks a name up in the opened library and casts it to the type of the field it fills.
        // dlsym on a handle also searches the libraries that one depends on, which is how the two
        // GLib names are found.
        auto bind = [&](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(::dlsym(h, name));
            ok = ok && fn;
        };
        bind(r.newFromData, "rsvg_handle_new_from_data");
        bind(r.setDpi, "rsvg_handle_set_dpi");
        bind(r.geometryForLayer, "rsvg_handle_get_geometry_for_layer");
        bind(r.renderDocument, "rsvg_handle_render_document");
        bind(r.unref, "g_object_unref");
        bind(r.errorFree, "g_error_free");
        if (!ok) r = Rsvg{.problem = std::string(kName) + " lacks the functions of librsvg 2.46"};
        return r;  // the library stays loaded: its objects live as long as the caches
    }();
    return lib;
}

// Device-pixel boxes of document rectangles, grown by `grow` pixels; coordinates
// beyond what an int holds are clamped (the box is still correct for culling).
Box deviceBox(double l, double t, double r, double b, const View& v, double grow) {
    // Document y points up and pixel y points down, so the larger of t and b gives the upper pixel
    // edge. The corners may be passed in either order.
    double x0 = v.toPixelX(std::min(l, r)) - grow, x1 = v.toPixelX(std::max(l, r)) + grow;
    double y0 = v.toPixelY(std::max(t, b)) - grow, y1 = v.toPixelY(std::min(t, b)) + grow;
    // With both ends held within 1e9 of zero, a width is at most 2e9, which still fits an int.
    auto clampI = [](double x) { return static_cast<int>(std::clamp(x, -1e9, 1e9)); };
    // Written as a negated comparison so that a NaN coordinate also ends here, with an empty box.
    if (!(x0 <= x1) || !(y0 <= y1)) return {};
    // Rounds outwards so that partly covered pixels count: edges at 10.3 and 12.1 give x 10 and
    // width 3.
    const int ix0 = clampI(std::floor(x0)), iy0 = clampI(std::floor(y0));
    return {ix0, iy0, clampI(std::ceil(x1)) - ix0, clampI(std::ceil(y1)) - iy0};
}

// Boxes are half open: one covering pixels 0 to 9 and one starting at 10 touch but do not meet. An
// empty box meets nothing.
bool meets(const Box& a, const Box& b) {
    return !a.empty() && !b.empty() && a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

// Document points onto the device pixels of a surface whose first row is `top`.
void setView(cairo_t* cr, const View& v, int top = 0) {
    // Flips y and takes off the surface's first row. With s 2, originY 200 and top 64, a point at
    // y 150 is at device row 100 and so at row 36 of the surface.
    const double s = v.deviceScale();
    cairo_matrix_t m;
    cairo_matrix_init(&m, s, 0, 0, -s, -v.originX * s, v.originY * s - top);
    cairo_set_matrix(cr, &m);
}

void setColor(cairo_t* cr, const Color& c) {
    int rgb[3];
    svg::fallbackRgb(c, rgb);
    cairo_set_source_rgb(cr, rgb[0] / 255.0, rgb[1] / 255.0, rgb[2] / 255.0);
}

bool painted(const Color& c, Boolean32 on) { return on && c.kind != kNoneColor; }

// Takes the colour as straight alpha, not premultiplied: 0x80FF0000 is full red at 128/255
// opacity.
void setArgb(cairo_t* cr, uint32_t argb) {
    cairo_set_source_rgba(cr, ((argb >> 16) & 255) / 255.0, ((argb >> 8) & 255) / 255.0, (argb & 255) / 255.0,
                          (argb >> 24) / 255.0);
}

// The stroke of a style, set on the context; false when it paints nothing.
bool setStroke(cairo_t* cr, const PathStyle& s) {
    // The width test is negated so that a NaN width counts as no stroke, as zero does. On false
    // the context keeps its former line settings, so callers must look at the result before
    // stroking.
    if (!painted(s.stroke.color, s.strokePaint) || !(s.stroke.width > 0)) return false;
    cairo_set_line_width(cr, s.stroke.width);
    static const cairo_line_cap_t caps[] = {CAIRO_LINE_CAP_BUTT, CAIRO_LINE_CAP_ROUND, CAIRO_LINE_CAP_SQUARE};
    static const cairo_line_join_t joins[] = {CAIRO_LINE_JOIN_MITER, CAIRO_LINE_JOIN_ROUND, CAIRO_LINE_JOIN_BEVEL};
    cairo_set_line_cap(cr, caps[std::clamp(s.stroke.cap, 0, 2)]);
    cairo_set_line_join(cr, joins[std::clamp(s.stroke.join, 0, 2)]);
    cairo_set_miter_limit(cr, std::max(1.0f, s.stroke.miterLimit));
    const int n = std::clamp(s.stroke.dashCount, 0, 6);
    double dash[6];
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        dash[i] = s.stroke.dash[i];
        // Cairo puts a context into an error state for a negative dash, and nothing more would be
        // drawn with it. The call is repeated on a copy without dashes; that copy skips this loop,
        // so the recursion is one level deep and the stroke comes out solid.
        if (dash[i] < 0) return setStroke(cr, [&] { PathStyle t = s; t.stroke.dashCount = 0; return t; }());
        sum += dash[i];
    }
    // SVG: a list of zeros draws solid; an odd list repeats (cairo does so too).
    cairo_set_dash(cr, dash, sum > 0 ? n : 0, s.stroke.dashOffset);
    return true;
}

// Adds one subpath to the context's current path without clearing what is there, which lets the
// members of a compound path gather in a single path.
void appendSegments(cairo_t* cr, const std::vector<PathSegment>& segs, bool closed) {
    if (segs.empty()) return;
    cairo_move_to(cr, segs[0].p.h, segs[0].p.v);
    // An edge is a straight line only when the out handle of its start and the in handle of its
    // end both lie on their points; one handle pulled away makes it a curve.
    auto edge = [&](const PathSegment& a, const PathSegment& b) {
        if (a.out.h == a.p.h && a.out.v == a.p.v && b.in.h == b.p.h && b.in.v == b.p.v)
            cairo_line_to(cr, b.p.h, b.p.v);
        else
            cairo_curve_to(cr, a.out.h, a.out.v, b.in.h, b.in.v, b.p.h, b.p.v);
    };
    for (size_t i = 1; i < segs.size(); ++i) edge(segs[i - 1], segs[i]);
    if (closed) {
        // The edge back to the start may be a curve, so it is added before closing. Closing then
        // joins the two ends instead of leaving two caps. A single point has no edge to itself.
        if (segs.size() > 1) edge(segs.back(), segs[0]);
        cairo_close_path(cr);
    }
}

// The outline of a path or compound path, and the style it paints with (a
// compound path: its first member's, as the file is written).
const PathStyle* appendArt(cairo_t* cr, const Art& art) {
    if (art.type() != kCompoundPathArt) {
        appendSegments(cr, art.segments(), art.closed());
        return &art.style();
    }
    // The members go into one path so that the fill rule sees them together and inner outlines can
    // cut holes. Null is returned when no member has segments, and callers must check for it.
    const PathStyle* style = nullptr;
    for (const Art* m = art.firstChild(); m; m = m->next()) {
        if (!m->hasSegments()) continue;
        if (!style) style = &m->style();
        appendSegments(cr, m->segments(), m->closed());
    }
    return style;
}

// A face of cairo's for each font file, FreeType through fontconfig (cairo
// locks the face itself while it is used from several threads).
struct FontFaces {
    std::mutex lock;
    std::unordered_map<std::string, cairo_font_face_t*> faces;
    std::unordered_map<std::string, std::unordered_map<uint32_t, unsigned long>> glyphs;

    static FontFaces& instance() {
        static FontFaces* f = new FontFaces;  // lives to the end of the process
        return *f;
    }
    cairo_font_face_t* face(const std::string& file) {
        // Held during the lookup and the creation, so two canvases drawing on different threads
        // cannot make two faces for one file.
        std::lock_guard<std::mutex> g(lock);
        auto it = faces.find(file);
        if (it != faces.end()) return it->second;
        FcPattern* p = FcPatternCreate();
        FcPatternAddString(p, FC_FILE, reinterpret_cast<const FcChar8*>(file.c_str()));
        FcPatternAddInteger(p, FC_INDEX, 0);
        cairo_font_face_t* f = cairo_ft_font_face_create_for_pattern(p);
        // The cairo face holds its own reference to the pattern, so ours can go. The face itself
        // stays in the map and is never destroyed, which is why callers get a plain pointer.
        FcPatternDestroy(p);
        faces.emplace(file, f);
        return f;
    }
};

// One glyph ready to draw. The paint pointer refers to the text's own style, so the document must
// not change between listing and the end of drawing.
struct PlacedGlyph {
    cairo_font_face_t* face;
    unsigned long index;
    float x, y;       // origin in the text's coordinates (y up)
    float sx, sy;     // em size times horizontal and vertical scale
    const PathStyle* paint;
};

}  // namespace

// An empty box is passed over instead of merged; its zero corner would otherwise stretch the
// result to the image's origin.
PixelRect unite(const PixelRect& a, const PixelRect& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.width, b.x + b.width), y1 = std::max(a.y + a.height, b.y + b.height);
    return {x0, y0, x1 - x0, y1 - y0};
}

PixelRect intersect(const PixelRect& a, const PixelRect& b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

// Centres the page in the image, as large as fits inside the margin, which is in pixels before
// devicePixelRatio. A 100 by 200 page in 400 by 400 pixels with ratio 1 and no margin gets scale
// min(4, 2) = 2, originX 50 - 100 = -50 and originY 100 + 100 = 200.
View fitPage(const Document& doc, int width, int height, double devicePixelRatio, double margin) {
    View v;
    v.width = width;
    v.height = height;
    v.devicePixelRatio = devicePixelRatio > 0 ? devicePixelRatio : 1;
    // The lower bounds here and below keep the divisions defined for a page without size or a
    // margin wider than the image.
    const double pw = std::max(1e-6, double(doc.setup().width)), ph = std::max(1e-6, double(doc.setup().height));
    const double aw = std::max(1.0, width / v.devicePixelRatio - 2 * margin);
    const double ah = std::max(1.0, height / v.devicePixelRatio - 2 * margin);
    v.scale = std::min(aw / pw, ah / ph);
    const double s = v.deviceScale();
    v.originX = pw / 2 - width / 2.0 / s;
    v.originY = ph / 2 + height / 2.0 / s;
    return v;
}

// The page fills the image exactly, and the height follows from the width: a 612 by 792 page at
// width 306 has scale 0.5 and height 396. The origin is the page's top left corner, where y equals
// the page height.
View pageView(const Document& doc, int width) {
    View v;
    const double pw = std::max(1e-6, double(doc.setup().width)), ph = std::max(1e-6, double(doc.setup().height));
    v.width = std::max(1, width);
    v.scale = v.width / pw;
    v.height = std::max(1, static_cast<int>(std::lround(v.width * ph / pw)));
    v.originX = 0;
    v.originY = ph;
    return v;
}

PixelRect pagePixels(const Document& doc, const View& view) {
    return deviceBox(0, doc.setup().height, doc.setup().width, 0, view, 0);
}

namespace {

// How far a style's paint reaches beyond the outline, in points.
double strokeReach(const PathStyle& s) {
    if (!painted(s.stroke.color, s.strokePaint) || !(s.stroke.width > 0)) return 0;
    // Half the width lies on each side of the outline. A mitred corner can reach the miter limit
    // times that, a square cap its diagonal. Width 2 with miter joins and limit 4 reaches 4
    // points; with round joins and butt caps it reaches 1.
    double k = 0.5;
    if (s.stroke.join == 0) k = std::max(k, 0.5 * std::max(1.0f, s.stroke.miterLimit));
    if (s.stroke.cap == 2) k = std::max(k, 0.5 * std::sqrt(2.0));
    return k * s.stroke.width;
}

// Text is measured from its layout and matrix, except text path art, which has a path's bounds.
// False means there is nothing to measure, and the caller then takes the art as covering no
// pixels.
bool geometryBox(const Art& art, RealRect& r) {
    if (art.isText() && art.type() != kTextPathArt)
        return art.text() && text::textBounds(*art.text(), art.matrix(), r);
    return artBounds(art, r);
}

}  // namespace

// Device pixels the art may touch, meant to be too large rather than too small: listing and bands
// skip whatever lies outside this box, so paint beyond it would be cut off.
PixelRect artPixels(const Art& art, const View& view) {
    if (art.hidden()) return {};
    if (art.type() == kGroupArt) {
        PixelRect u;
        for (const Art* m = art.firstChild(); m; m = m->next()) u = unite(u, artPixels(*m, view));
        return u;
    }
    RealRect r;
    if (!geometryBox(art, r)) return {};
    double reach = 0;
    if (art.type() == kCompoundPathArt) {
        for (const Art* m = art.firstChild(); m; m = m->next())
            if (m->hasSegments()) {
                // Taken from the first member with segments, the same one whose style appendArt
                // returns for drawing.
                reach = strokeReach(m->style());
                break;
            }
    } else if (!art.isText()) {
        reach = strokeReach(art.style());
    } else if (const TextStorage* t = art.text()) {
        // The widest stroke of any character counts for the whole text. It is in the text's
        // coordinates, so the next lines scale it by the square root of the matrix's area factor:
        // a matrix enlarging 3 times both ways has determinant 9 and scales the reach by 3.
        for (size_t i = 0; i < t->size(); ++i) reach = std::max(reach, strokeReach(t->paintStyleAt(i)));
        const RealMatrix& m = art.matrix();
        reach *= std::sqrt(std::fabs(double(m.a) * m.d - double(m.b) * m.c));
        reach += 0.25 * std::max(1.0f, t->empty() ? 1.0f : t->charStyleAt(0).size);  // overhanging glyphs
    }
    return deviceBox(r.left - reach, r.top + reach, r.right + reach, r.bottom - reach, view, 2);
}

// ------------------------------------------------------------------ the canvas

struct Canvas::Impl {
    // Not owned. Null means there is no kept content, and the art is drawn with cairo alone.
    const svg::SvgSource* source = nullptr;
    // The document the pieces were read for, compared by address only and never followed.
    const Document* pieceDoc = nullptr;
    std::vector<svg::KeptPiece> pieces;
    // Indices into pieces: byAnchor finds what is drawn right at a place in the tree, byContainer
    // what belongs to a layer, group or the root, wherever its anchor has gone.
    std::unordered_map<uint64_t, std::vector<uint32_t>> byAnchor, byContainer;

    // A picture librsvg drew, over a box of "global" pixels: a view's device
    // pixels shifted by the whole pixels of its origin, so that panning by
    // whole pixels finds it again.
    struct Cached {
        std::string svg;            // what was drawn (kept paint: the art as written)
        RsvgHandle* handle = nullptr;
        bool bad = false;           // librsvg refused it
        double inkL = 0, inkT = 0, inkR = 0, inkB = 0;  // document points
        bool inkKnown = false;
        // The scale and sub-pixel offset the surface was drawn at; it can be reused only at
        // exactly these.
        double scale = 0, fx = 0, fy = 0;
        Box region;                 // global pixels
        cairo_surface_t* surface = nullptr;
        // For kept paint: what the picture was made from.
        uint64_t version = 0;
        PathStyle style{};
        // Frees the pixels but keeps the parsed handle, so drawing at another scale needs no
        // second parse.
        void dropSurface() {
            if (surface) cairo_surface_destroy(surface);
            surface = nullptr;
        }
        // Cached has no destructor and copies share the pointers, so this must be called before an
        // entry is overwritten or erased. A handle exists only if the library was loaded, so unref
        // is not null here.
        void drop() {
            dropSurface();
            if (handle) rsvg().unref(handle);
            handle = nullptr;
        }
    };
    std::vector<Cached> keptCache;                       // by piece
    std::unordered_map<ArtHandle, Cached> paintCache;    // by art

    // One thing to paint, in painting order. It points into the document and the caches, so the
    // list is good only for the draw that made it.
    struct Item {
        enum Kind : uint8_t { Path, Text, Picture } kind;
        Box box;
        const Art* art = nullptr;
        uint32_t first = 0, count = 0;  // Text: glyphs; Picture: unused
        Cached* picture = nullptr;
    };
    std::vector<Item> items;
    std::vector<PlacedGlyph> glyphs;
    // By piece: nonzero once the piece is listed or is to stay hidden in this draw.
    std::vector<char> emitted;
    // Counts librsvg draws over the canvas's whole life; clear() leaves it alone.
    size_t renders = 0;
    bool rendererMissing = false;  // kept content was left out: librsvg could not be loaded

    ~Impl() { clear(); }
    void clear() {
        for (Cached& c : keptCache) c.drop();
        for (auto& [h, c] : paintCache) c.drop();
        keptCache.clear();
        paintCache.clear();
        pieces.clear();
        beyond.clear();
        byAnchor.clear();
        byContainer.clear();
        pieceDoc = nullptr;
    }

    // Anchor kind in the upper 32 bits and handle in the lower, so equal handles under different
    // kinds stay apart: kind 2 with handle 5 gives 0x200000005.
    static uint64_t key(svg::KeptAnchor a, uint32_t h) { return (uint64_t(a) << 32) | h; }

    void loadPieces(const Document& doc) {
        if (!source || pieceDoc == &doc) return;
        pieceDoc = &doc;
        pieces = svg::keptPieces(*source, doc);
        keptCache.assign(pieces.size(), Cached{});
        // The index k is shared by pieces, keptCache and emitted. Pieces without text enter
        // neither map and so are never drawn.
        for (uint32_t k = 0; k < pieces.size(); ++k) {
            if (pieces[k].svg.empty()) continue;
            byAnchor[key(pieces[k].anchor, pieces[k].handle)].push_back(k);
            byContainer[key(pieces[k].container, pieces[k].containerHandle)].push_back(k);
            keptCache[k].svg = pieces[k].svg;
        }
    }

    // ---- listing

    struct Pass {
        // References to the arguments of one draw; it must not outlive that call.
        const Document& doc;
        const View& view;
        Box clip;
    };

    bool ensureHandle(Cached& c, const Document& doc) {
        // A text is parsed at most once: success leaves a handle, failure sets bad, and either
        // answers later calls at once.
        if (c.handle || c.bad) return c.handle != nullptr;
        const Rsvg& lib = rsvg();
        if (!lib.newFromData) {
            c.bad = true;
            rendererMissing = true;
            return false;
        }
        GError* err = nullptr;
        c.handle = lib.newFromData(reinterpret_cast<const guint8*>(c.svg.data()), c.svg.size(), &err);
        if (err) lib.errorFree(err);
        if (!c.handle) {
            c.bad = true;
            return false;
        }
        // Set before measuring and drawing, so that physical units in the text come out the same
        // in both.
        lib.setDpi(c.handle, 96);
        if (!c.inkKnown) {
            RsvgRectangle vp{0, 0, double(doc.setup().width), double(doc.setup().height)}, ink, logical;
            // A null id measures the whole drawing, against a viewport of the page's size. If that
            // fails, the whole page is taken as its extent.
            if (lib.geometryForLayer(c.handle, nullptr, &vp, &ink, &logical, nullptr)) {
                const double h = doc.setup().height;  // pieces have y down from the page's top
                c.inkL = ink.x - 1, c.inkR = ink.x + ink.width + 1;
                // Turns y around and adds a point of margin. On a page 792 high, ink at y 100 with
                // height 50 gets inkB 792 - 150 - 1 = 641 and inkT 792 - 100 + 1 = 693.
                c.inkB = h - (ink.y + ink.height) - 1, c.inkT = h - ink.y + 1;
            } else {
                c.inkL = 0, c.inkR = doc.setup().width, c.inkB = 0, c.inkT = doc.setup().height;
            }
            // Clipped to the page, as the written file's viewport clips it.
            c.inkL = std::max(c.inkL, 0.0), c.inkB = std::max(c.inkB, 0.0);
            c.inkR = std::min(c.inkR, double(doc.setup().width)), c.inkT = std::min(c.inkT, double(doc.setup().height));
            c.inkKnown = true;
        }
        return true;
    }

    // Has librsvg draw the part of a picture the clip needs, unless the cache
    // holds it at this scale and sub-pixel offset already.
    void realize(Cached& c, const Pass& p, Box& deviceOut) {
        // Emptied first, so every early return tells addPicture that there is nothing to show.
        deviceOut = {};
        if (!ensureHandle(c, p.doc) || !(c.inkL < c.inkR) || !(c.inkB < c.inkT)) return;
        const View& v = p.view;
        const double s = v.deviceScale();
        const double ax = v.originX * s, ay = -v.originY * s;  // device px = x s - ax, -y s - ay
        // Splits the origin into whole pixels and a remainder. An originX of 10.25 at scale 2
        // gives ax 20.5, so wx 20 and fx 0.5; three pixels further ax is 23.5 and fx still 0.5, so
        // the same picture serves, placed elsewhere.
        const double wx = std::floor(ax), wy = std::floor(ay);
        const double fx = ax - wx, fy = ay - wy;
        // Global box of the ink, and the part the clip needs.
        auto toGlobal = [&](const Box& b) { return Box{b.x + int(wx), b.y + int(wy), b.width, b.height}; };
        const Box ink = deviceBox(c.inkL, c.inkT, c.inkR, c.inkB, v, 1);
        deviceOut = intersect(ink, p.clip);
        if (deviceOut.empty()) return;
        const Box need = toGlobal(deviceOut);
        // The picture serves if it was made at exactly this scale and offset and covers all that
        // is needed; an intersection as large as need itself means need lies inside the region.
        if (c.surface && c.scale == s && c.fx == fx && c.fy == fy && intersect(c.region, need).width == need.width &&
            intersect(c.region, need).height == need.height)
            return;
        c.dropSurface();
        // The whole ink when it is not too large, else the view and as much again around it.
        Box region = toGlobal(ink);
        // Multiplied as doubles because the product of two int sizes can overflow. 4096 by 4096
        // pixels of four bytes are 64 MiB.
        if (double(region.width) * region.height > 4096.0 * 4096.0) {
            // For a view 800 wide this starts 400 pixels to its left and is 1600 wide, so short
            // pans stay inside it. The unite below keeps the needed part covered in any case.
            const Box around{int(wx) - v.width / 2, int(wy) - v.height / 2, v.width * 2, v.height * 2};
            region = unite(intersect(region, around), need);
        }
        cairo_surface_t* surf = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, region.width, region.height);
        cairo_t* cr = cairo_create(surf);
        cairo_matrix_t m;
        // Piece point (x, h - y) -> global pixel (x s - fx, -y s - fy), less the region's corner.
        const double h = p.doc.setup().height;
        cairo_matrix_init(&m, s, 0, 0, s, -ax - (region.x - wx), -h * s - ay - (region.y - wy));
        cairo_set_matrix(cr, &m);
        RsvgRectangle vp{0, 0, double(p.doc.setup().width), double(p.doc.setup().height)};
        GError* err = nullptr;
        ++renders;
        if (!rsvg().renderDocument(c.handle, cr, &vp, &err)) c.bad = true;
        if (err) rsvg().errorFree(err);
        cairo_destroy(cr);
        cairo_surface_flush(surf);
        // Stored even after a failed draw, so the same view does not ask librsvg again each time.
        c.surface = surf;
        c.scale = s, c.fx = fx, c.fy = fy;
        c.region = region;
    }

    void addPicture(Cached& c, const Pass& p) {
        Box b;
        realize(c, p, b);
        if (b.empty() || !c.surface) return;
        // The box is the visible part only, already cut to the clip. The pointer to the entry
        // stays good while more are added: references into an unordered_map survive rehashing, and
        // keptCache does not grow during listing.
        Item it{Item::Picture, b};
        it.picture = &c;
        items.push_back(it);
    }

    void keptAt(svg::KeptAnchor a, uint32_t h, const Pass& p) {
        if (pieces.empty()) return;
        auto it = byAnchor.find(key(a, h));
        if (it == byAnchor.end()) return;
        for (uint32_t k : it->second) emitPiece(k, p);
    }
    // Lists what the container holds but the walk did not come across, for instance because the
    // art it was anchored to is gone. Called after the container's children, so these pieces paint
    // above them.
    void leftovers(svg::KeptAnchor a, uint32_t h, const Pass& p) {
        if (pieces.empty()) return;
        auto it = byContainer.find(key(a, h));
        if (it == byContainer.end()) return;
        for (uint32_t k : it->second) emitPiece(k, p);
    }
    void emitPiece(uint32_t k, const Pass& p) {
        // A piece can be reached through its anchor and through its container; the first to come
        // draws it, and only once in a draw.
        if (emitted[k]) return;
        emitted[k] = 1;
        addPicture(keptCache[k], p);
    }
    // Hidden containers: what they keep is hidden with them.
    void skipKept(svg::KeptAnchor a, uint32_t h) {
        // Marked as done without being listed. This matters when a piece's anchor now sits in a
        // visible place: keptAt finds the mark there and leaves the piece out.
        auto it = byContainer.find(key(a, h));
        if (it != byContainer.end())
            for (uint32_t k : it->second) emitted[k] = 1;
    }

    void keptPaint(const Art& a, const Pass& p) {
        Cached& c = paintCache[a.handle()];
        uint64_t version = a.geometryVersion();
        const PathStyle* style = &a.style();
        if (a.type() == kCompoundPathArt) {
            style = nullptr;
            for (const Art* m = a.firstChild(); m; m = m->next()) {
                // Mixes each member's version and handle into one number, so an edited, exchanged
                // or reordered member changes it. From 7, a member with version 2 and handle 5
                // gives 7 * 1000003 + 2 + 5 = 7000028. Unsigned overflow simply wraps.
                version = version * 1000003u + m->geometryVersion() + m->handle();
                if (m->hasSegments() && !style) style = &m->style();
            }
            if (!style) return;
        }
        // Writing the art as SVG is skipped while geometry and style are both unchanged. The style
        // is compared on its own, next to the version.
        if (c.svg.empty() || c.version != version || !sameBits(c.style, *style)) {
            std::string svgText = svg::keptPaintPiece(*source, p.doc, a);
            // A new version may still write the same text; the handle and picture then stay. When
            // the text differs, everything goes, including the measured ink and the bad mark.
            if (svgText != c.svg) {
                c.drop();
                c = Cached{};
                c.svg = std::move(svgText);
            }
            c.version = version;
            c.style = *style;
        }
        if (c.svg.empty()) return;
        addPicture(c, p);
    }

    std::vector<int8_t> beyond;  // by handle index: -1 not known yet
    // Remembers the answer for each art until clear(), since it is asked for on every draw. The
    // low bits of the handle, counted from 1, give the slot: 5 uses slot 4.
    bool beyondModel(const Art& a) {
        const size_t i = (a.handle() & 0x0FFFFFFFu) - 1;
        if (i >= beyond.size()) beyond.resize(i + 1, -1);
        if (beyond[i] < 0) beyond[i] = svg::paintsBeyondModel(*source, a) ? 1 : 0;
        return beyond[i] != 0;
    }

    void addText(const Art& a, const Box& box) {
        const TextStorage* t = a.text();
        if (!t || t->empty()) return;
        const std::vector<text::PlacedChar> placed = text::layoutText(*t);
        Item it{Item::Text, box};
        it.art = &a;
        it.first = static_cast<uint32_t>(glyphs.size());
        for (const text::PlacedChar& ch : placed) {
            // Spaces and control characters have no ink. The places of the others come from the
            // layout, so leaving these out moves nothing.
            if (ch.codePoint == ' ' || ch.codePoint < 0x20) continue;
            const CharStyle& cs = t->charStyleAt(ch.index);
            const std::string file = text::faceInfo(ch.face).file;
            if (file.empty()) continue;
            cairo_font_face_t* face = FontFaces::instance().face(file);
            // The scales are percentages: size 12 with horizontal scale 50 gives sx 6, with
            // vertical scale 100 sy 12.
            const float sx = cs.size * cs.horizontalScale / 100.0f, sy = cs.size * cs.verticalScale / 100.0f;
            if (ch.cluster == 0) continue;
            glyphs.push_back({face, ch.glyph, ch.x + ch.dx, ch.baseline + ch.dy, sx, sy, &t->paintStyleAt(ch.index)});
            // Further glyphs of the same cluster are offset from the character's origin, not from
            // one another, and share its size and paint.
            for (const text::ClusterGlyph& m : ch.more)
                glyphs.push_back({face, m.glyph, ch.x + m.dx, ch.baseline + m.dy, sx, sy, &t->paintStyleAt(ch.index)});
        }
        it.count = static_cast<uint32_t>(glyphs.size()) - it.first;
        if (it.count) items.push_back(it);
    }

    // Walks siblings from first to last, which is painting order, so later items cover earlier
    // ones. A group is not tested against the clip itself; its members are, one by one.
    void tree(const Art* first, const Pass& p) {
        for (const Art* a = first; a; a = a->next()) {
            if (a->hidden()) {
                if (a->type() == kGroupArt) skipKept(svg::KeptAnchor::StartOfArt, a->handle());
                // What is anchored after hidden art belongs to the surrounding container, not to
                // the art, and is still drawn.
                keptAt(svg::KeptAnchor::AfterArt, a->handle(), p);
                continue;
            }
            if (a->type() == kGroupArt) {
                keptAt(svg::KeptAnchor::StartOfArt, a->handle(), p);
                tree(a->firstChild(), p);
                leftovers(svg::KeptAnchor::StartOfArt, a->handle(), p);
            } else if (a->type() == kPathArt || a->type() == kMysteryPathArt || a->type() == kCompoundPathArt) {
                const Box box = artPixels(*a, p.view);
                if (meets(box, p.clip)) {
                    // The source test comes first because both questions follow the pointer. Art
                    // whose paint the model cannot hold becomes a picture by librsvg in the same
                    // place of the order.
                    if (source && (svg::usesKeptPaint(*source, *a) || beyondModel(*a))) {
                        keptPaint(*a, p);
                    } else {
                        Item it{Item::Path, box};
                        it.art = a;
                        items.push_back(it);
                    }
                }
            } else if (a->isText()) {
                const Box box = artPixels(*a, p.view);
                if (meets(box, p.clip)) addText(*a, box);
            }
            keptAt(svg::KeptAnchor::AfterArt, a->handle(), p);
        }
    }

    void list(const Pass& p) {
        items.clear();
        glyphs.clear();
        // Sized from pieces, so loadPieces must have run before this.
        emitted.assign(pieces.size(), 0);
        keptAt(svg::KeptAnchor::StartOfRoot, 0, p);
        for (const Layer* l : p.doc.layers()) {
            if (!l->inDocument()) continue;
            if (l->visible()) {
                keptAt(svg::KeptAnchor::StartOfLayer, l->handle(), p);
                tree(l->firstChild(), p);
                leftovers(svg::KeptAnchor::StartOfLayer, l->handle(), p);
            } else {
                skipKept(svg::KeptAnchor::StartOfLayer, l->handle());
            }
            keptAt(svg::KeptAnchor::AfterLayer, l->handle(), p);
        }
        // Last of all, so root pieces whose anchor was not met paint above every layer.
        leftovers(svg::KeptAnchor::StartOfRoot, 0, p);
    }

    // ---- drawing

    void drawItem(cairo_t* cr, const Item& it, const View& v, int top) const {
        switch (it.kind) {
            case Item::Path: {
                cairo_new_path(cr);
                const PathStyle* s = appendArt(cr, *it.art);
                if (!s) return;
                if (painted(s->fill.color, s->fillPaint)) {
                    cairo_set_fill_rule(cr, s->evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
                    setColor(cr, s->fill.color);
                    // Asked before filling, to know whether the path is still needed afterwards.
                    // It sets only line properties, so the fill colour chosen above holds. The
                    // stroke goes over the fill.
                    if (setStroke(cr, *s)) {
                        cairo_fill_preserve(cr);
                        setColor(cr, s->stroke.color);
                        cairo_stroke(cr);
                    } else {
                        cairo_fill(cr);
                    }
                } else if (setStroke(cr, *s)) {
                    setColor(cr, s->stroke.color);
                    cairo_stroke(cr);
                }
                cairo_new_path(cr);
                return;
            }
            case Item::Text: {
                cairo_save(cr);
                const RealMatrix& m = it.art->matrix();
                cairo_matrix_t tm;
                cairo_matrix_init(&tm, m.a, m.b, m.c, m.d, m.tx, m.ty);
                // Put in front of the view's matrix: glyph places go from text to document to
                // pixels. The save and restore around the loop bring the view back for the next
                // item.
                cairo_transform(cr, &tm);
                for (uint32_t i = it.first; i < it.first + it.count; ++i) {
                    const PlacedGlyph& g = glyphs[i];
                    cairo_set_font_face(cr, g.face);
                    cairo_matrix_t fm;
                    cairo_matrix_init(&fm, g.sx, 0, 0, -g.sy, 0, 0);  // glyphs y down, the text's y up
                    cairo_set_font_matrix(cr, &fm);
                    cairo_glyph_t glyph{g.index, g.x, g.y};
                    const PathStyle s = text::shownPaint(*g.paint);
                    const bool fill = painted(s.fill.color, s.fillPaint);
                    cairo_new_path(cr);
                    // Glyphs with a fill only go through cairo's glyph drawing, which can reuse
                    // rendered glyphs. The outline is built just for those with a stroke.
                    if (fill && !setStroke(cr, s)) {
                        setColor(cr, s.fill.color);
                        cairo_show_glyphs(cr, &glyph, 1);
                        continue;
                    }
                    cairo_glyph_path(cr, &glyph, 1);
                    if (fill) {
                        setColor(cr, s.fill.color);
                        cairo_fill_preserve(cr);
                    }
                    if (setStroke(cr, s)) {
                        setColor(cr, s.stroke.color);
                        cairo_stroke(cr);
                    }
                    // Drops the outline that remains when a glyph is neither stroked nor filled,
                    // or it would join the next glyph's path.
                    cairo_new_path(cr);
                }
                cairo_restore(cr);
                return;
            }
            case Item::Picture: {
                const Cached& c = *it.picture;
                const double s = v.deviceScale();
                const double wx = std::floor(v.originX * s), wy = std::floor(-v.originY * s);
                cairo_save(cr);
                // The picture is already in pixels, so the view's matrix is set aside. Coordinates
                // are then whole-image pixels, moved up by the band's first row.
                cairo_identity_matrix(cr);
                cairo_translate(cr, 0, -top);
                // Back from global to device pixels with the same wx and wy as in realize. The
                // shift is whole pixels, so the picture is copied without resampling: region.x 0
                // with wx 20 starts at -20.
                cairo_set_source_surface(cr, c.surface, c.region.x - wx, c.region.y - wy);
                cairo_rectangle(cr, it.box.x, it.box.y, it.box.width, it.box.height);
                cairo_fill(cr);
                cairo_restore(cr);
                return;
            }
        }
    }

    void drawBand(const Document& doc, const View& v, const ImageBuffer& img, const Box& band,
                  const DrawOptions& o) const {
        // A surface over the band's own rows of the shared image, with nothing copied. Bands do
        // not share rows, so threads write side by side without a lock.
        cairo_surface_t* surf = cairo_image_surface_create_for_data(img.data + size_t(band.y) * img.stride,
                                                                    CAIRO_FORMAT_ARGB32, img.width, band.height,
                                                                    img.stride);
        cairo_t* cr = cairo_create(surf);
        cairo_translate(cr, 0, -band.y);
        cairo_rectangle(cr, band.x, band.y, band.width, band.height);
        // Cairo keeps the clip in device space, so it still holds after setView replaces the
        // matrix below.
        cairo_clip(cr);
        // Replaces the old pixels, alpha included, instead of blending with them, so a repaint
        // leaves no trace of the last draw even under a translucent pasteboard.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        setArgb(cr, o.pasteboard);
        cairo_paint(cr);
        const Box page = intersect(pagePixels(doc, v), band);
        cairo_save(cr);
        setView(cr, v, band.y);
        // The path is not part of what cairo saves and restores, and its points are transformed as
        // they are added. The page's outline therefore survives the restore and is filled below.
        cairo_rectangle(cr, 0, 0, doc.setup().width, doc.setup().height);
        cairo_restore(cr);
        setArgb(cr, o.page);
        if (!page.empty()) cairo_fill(cr);
        cairo_new_path(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        // Art outside the page shows on the canvas (a file's render clips it).
        setView(cr, v, band.y);
        // Curves within a fifth of a pixel: no visible change, 10 % less work than cairo's 0.1.
        cairo_set_tolerance(cr, 0.2);
        if (o.draft) cairo_set_antialias(cr, CAIRO_ANTIALIAS_FAST);
        // Glyph outlines as the font draws them: no hinting moves them off the layout's places.
        cairo_font_options_t* fo = cairo_font_options_create();
        cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
        cairo_set_font_options(cr, fo);
        cairo_font_options_destroy(fo);
        for (const Item& it : items)
            if (meets(it.box, band)) drawItem(cr, it, v, band.y);
        cairo_destroy(cr);
        // Finishes pending writes to the image's memory before the surface is let go and the
        // caller reads the pixels.
        cairo_surface_flush(surf);
        cairo_surface_destroy(surf);
    }
};

Canvas::Canvas() : impl_(std::make_unique<Impl>()) {}
Canvas::~Canvas() = default;

// Cached pieces come from the previous source, so they go first. The canvas only borrows the new
// one, which must live until it is replaced.
void Canvas::setSource(const svg::SvgSource* source) {
    impl_->clear();
    impl_->source = source;
}

// The next draw reads the pieces again. It is needed when another document may sit at the same
// address, since loadPieces compares addresses only.
void Canvas::dropCaches() {
    const svg::SvgSource* s = impl_->source;
    impl_->clear();
    impl_->source = s;
}

size_t Canvas::keptRenders() const { return impl_->renders; }

// Empty unless a draw had to leave something out, so asking never loads the library by itself.
std::string Canvas::keptProblem() const { return impl_->rendererMissing ? rsvg().problem : std::string(); }

void Canvas::draw(const Document& doc, const View& view, const ImageBuffer& image, const DrawOptions& options) {
    draw(doc, view, image, PixelRect{0, 0, image.width, image.height}, options);
}

void Canvas::draw(const Document& doc, const View& view, const ImageBuffer& image, const PixelRect& clipIn,
                  const DrawOptions& options) {
    // Cut to the image, so bands cannot write outside its memory whatever clip is passed.
    const Box clip = intersect(clipIn, Box{0, 0, image.width, image.height});
    if (clip.empty() || !image.data) return;
    Impl& m = *impl_;
    // Loading and listing fill the caches on this thread. They must be complete before the bands
    // start, which only read the items, glyphs and pictures.
    m.loadPieces(doc);
    m.list(Impl::Pass{doc, view, clip});

    // The runtime may report 0 cores when it cannot tell; that counts as one.
    unsigned threads = options.threads ? options.threads : std::max(1u, std::thread::hardware_concurrency());
    // A small region (one object's box) costs less than starting threads.
    if (!options.threads && double(clip.width) * clip.height < 256.0 * 256.0) threads = 1;
    // Twice as many bands as threads, taken in turn, evens out bands of dense
    // art; more bands cost more (an object across a band edge is drawn in
    // both: 15 bands draw a full repaint 25 % slower than one).
    const int bands = std::clamp(int(threads) * 2, 1, std::max(1, clip.height / 8));
    threads = std::min<unsigned>(threads, unsigned(bands));
    auto bandBox = [&](int i) {
        // Each band ends where the next begins, so no row is missed or drawn twice: 100 rows in 3
        // bands split at 33 and 66. The 64-bit product cannot overflow.
        const int y0 = clip.y + int(int64_t(clip.height) * i / bands);
        const int y1 = clip.y + int(int64_t(clip.height) * (i + 1) / bands);
        return Box{clip.x, y0, clip.width, y1 - y0};
    };
    if (threads <= 1) {
        for (int i = 0; i < bands; ++i) m.drawBand(doc, view, image, bandBox(i), options);
        return;
    }
    std::atomic<int> next{0};
    auto work = [&] {
        // Each thread takes the next free band number until none is left, so a thread with light
        // bands simply does more of them.
        for (int i; (i = next.fetch_add(1)) < bands;) m.drawBand(doc, view, image, bandBox(i), options);
    };
    std::vector<std::thread> pool;
    pool.reserve(threads - 1);
    // Starts at 1 because the calling thread takes a share itself.
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    // The threads use this function's locals by reference and write the caller's image, so all
    // must end before it returns.
    for (std::thread& t : pool) t.join();
}

// ------------------------------------------------------------------ hit testing

namespace {

bool hitArt(cairo_t* cr, const Art& a, double x, double y, double tol) {
    if (a.hidden()) return false;
    if (a.type() == kGroupArt) {
        // From the last member back, so the topmost is tried first. Any member's hit counts for
        // the whole group.
        for (const Art* m = a.lastChild(); m; m = m->prev())
            if (hitArt(cr, *m, x, y, tol)) return true;
        return false;
    }
    if (a.isText()) {
        RealRect r;
        if (!a.text() || !text::textBounds(*a.text(), a.matrix(), r)) return false;
        // Text is hit anywhere in its bounds, not only on its glyphs, so the gaps between letters
        // count too.
        return x >= r.left - tol && x <= r.right + tol && y >= r.bottom - tol && y <= r.top + tol;
    }
    if (!a.hasSegments() && a.type() != kCompoundPathArt) return false;
    RealRect r;
    if (!artBounds(a, r)) return false;
    const PathStyle& s0 = a.type() == kCompoundPathArt && a.firstChild() ? a.firstChild()->style() : a.style();
    const double reach = strokeReach(s0) + tol;
    // A cheap test against the bounds, widened by stroke and tolerance, that spares most art the
    // building of a path.
    if (x < r.left - reach || x > r.right + reach || y < r.bottom - reach || y > r.top + reach) return false;
    cairo_new_path(cr);
    const PathStyle* s = appendArt(cr, a);
    if (!s) return false;
    bool hit = false;
    // The inside counts only when it is filled; an unfilled shape can be hit near its outline
    // alone.
    if (painted(s->fill.color, s->fillPaint)) {
        cairo_set_fill_rule(cr, s->evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        hit = cairo_in_fill(cr, x, y);
    }
    if (!hit) {
        // Widens the stroke by the tolerance on both sides: width 4 with tolerance 2 tests 8,
        // which is 4 points either way. Without a visible stroke the bare outline still counts
        // within the tolerance. Dashes are switched off, so gaps can be hit.
        const double w = setStroke(cr, *s) ? s->stroke.width : 0.0;
        cairo_set_dash(cr, nullptr, 0, 0);
        cairo_set_line_width(cr, w + 2 * tol);
        hit = cairo_in_stroke(cr, x, y);
    }
    cairo_new_path(cr);
    return hit;
}

}  // namespace

Art* hitTest(const Document& doc, const View& view, double px, double py, double tolerance, bool skipLocked) {
    // Nothing is drawn here. Cairo's fill and stroke tests need a context but ignore the surface's
    // size, and the matrix stays the identity, so paths and point are both in document points.
    cairo_surface_t* surf = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(surf);
    const double x = view.toPointX(px), y = view.toPointY(py);
    // Pixels to points by the scale without devicePixelRatio: 3 pixels at scale 1.5 are 2 points.
    const double tol = tolerance / std::max(1e-12, view.scale);
    Art* found = nullptr;
    std::vector<Layer*> layers = doc.layers();
    // Layers and their art are searched from the top down, and the first hit ends both loops.
    for (auto l = layers.rbegin(); l != layers.rend() && !found; ++l) {
        if (!(*l)->inDocument() || !(*l)->visible() || (skipLocked && (*l)->locked())) continue;
        for (Art* a = (*l)->lastChild(); a && !found; a = a->prev()) {
            // Locked art is passed over, so what lies beneath it can be found. Only the layer's
            // direct children are asked.
            if (skipLocked && a->locked()) continue;
            // The result is the layer's direct child: a hit on a member deep in a group returns
            // the outermost group.
            if (hitArt(cr, *a, x, y, tol)) found = a;
        }
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surf);
    return found;
}

}  // namespace amb::host::render
