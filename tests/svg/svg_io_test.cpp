// SVG reading and writing: path grammar, shapes, transforms, units, layers,
// node types, colour kinds, round trips and bad input (reading on several
// threads is in svg_threads_test.cpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "host/core/core.h"
#include "host/core/document.h"
#include "host/svg/svg_io.h"
#include "host/svg/svg_number.h"
#include "host/svg/svg_path.h"
#include "host/svg/svg_style.h"
#include "tests/svg/svg_loaded.h"

using namespace amb;
using namespace amb::host;
namespace svg = amb::host::svg;

namespace {

using test::Loaded;
using test::page;
using test::load;
using test::paths;

void expectNear(RealPoint p, double h, double v) {
    EXPECT_NEAR(p.h, h, 1e-4);
    EXPECT_NEAR(p.v, v, 1e-4);
}

// Writes, reads back and checks the document is the same; returns the text.
std::string roundTrip(const Loaded& l) {
    std::string out = svg::writeSvg(*l.doc, l.src.get());
    Loaded again = load(out);
    std::string why;
    EXPECT_TRUE(l.doc->equals(*again.doc, false, &why)) << why << "\n" << out;
    EXPECT_EQ(svg::writeSvg(*again.doc, again.src.get()), out);
    return out;
}

}  // namespace

TEST(SvgPath, EveryCommandAbsoluteAndRelative) {
    struct Case {
        const char* d;
        size_t segments;
        bool closed;
        double lastH, lastV;  // last anchor in user units (y down)
    };
    const Case cases[] = {
        {"M10 10 L20 10 H30 V20 Z", 4, true, 30, 20},
        {"m10 10 l10 0 h10 v10 z", 4, true, 30, 20},
        {"M10 10 20 10 30 10", 3, false, 30, 10},           // implicit lineto after moveto
        {"m10 10 10 0 10 0", 3, false, 30, 10},
        {"M0 0C10 0 20 10 20 20S30 40 40 40", 3, false, 40, 40},
        {"M0 0c10 0 20 10 20 20s10 20 20 20", 3, false, 40, 40},
        {"M0 0Q10 0 10 10T20 20", 3, false, 20, 20},
        {"M0 0q10 0 10 10t10 10", 3, false, 20, 20},
        {"M0,0 L1e1,0 l-.5-.5", 3, false, 9.5, -0.5},     // exponents, packed signs
        {"M10 50A40 40 0 0 1 90 50", 3, false, 90, 50},    // half circle: two quarters
        {"M10 50a40 40 0 1110 0", 5, false, 20, 50},       // packed arc flags, large arc: 4 pieces
        {"M0 0H10M20 20H30", 4, false, 30, 20},            // two subpaths: a compound of two
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.d);
        Loaded l = load(page(std::string("<path d=\"") + c.d + "\"/>"));
        auto ps = paths(*l.doc);
        ASSERT_FALSE(ps.empty());
        size_t n = 0;
        for (Art* p : ps) n += p->segments().size();
        EXPECT_EQ(n, c.segments);
        EXPECT_EQ(ps.back()->closed(), c.closed);
        expectNear(ps.back()->segments().back().p, c.lastH, 100 - c.lastV);
        roundTrip(l);
    }
}

TEST(SvgPath, ClosingCurveFoldsIntoFirstSegment) {
    Loaded l = load(page("<path d=\"M0 50 C0 0 100 0 100 50 C100 100 0 100 0 50 Z\"/>"));
    auto ps = paths(*l.doc);
    ASSERT_EQ(ps.size(), 1u);
    ASSERT_EQ(ps[0]->segments().size(), 2u);
    expectNear(ps[0]->segments()[0].in, 0, 0);  // the closing curve's second handle
    roundTrip(l);
}

TEST(SvgPath, QuarterArcUsesCircleHandles) {
    Loaded l = load(page("<path d=\"M100 50 A50 50 0 0 1 50 100\"/>"));
    auto s = paths(*l.doc)[0]->segments();
    ASSERT_EQ(s.size(), 2u);
    const double k = 0.5522847498 * 50;
    expectNear(s[0].out, 100, 100 - (50 + k));
    expectNear(s[1].in, 50 + k, 0);
}

TEST(SvgRead, YFlipUnitsAndViewBox) {
    // 210 mm wide page, viewBox in mm: 1 user unit = 1 mm = 72/25.4 pt.
    Loaded l = load("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"210mm\" height=\"297mm\" "
                    "viewBox=\"0 0 210 297\"><path d=\"M10 20 L30 20\"/></svg>");
    const double mm = 72 / 25.4;
    EXPECT_NEAR(l.doc->setup().width, 210 * mm, 1e-3);
    EXPECT_NEAR(l.doc->setup().height, 297 * mm, 1e-3);
    auto s = paths(*l.doc)[0]->segments();
    expectNear(s[0].p, 10 * mm, (297 - 20) * mm);
    // No viewBox: px at 96 dpi.
    Loaded px = load("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400\" height=\"200\">"
                     "<path d=\"M40 20 H80\"/></svg>");
    expectNear(paths(*px.doc)[0]->segments()[0].p, 30, 150 - 15);
}

TEST(SvgRead, NestedTransformsAppliedToGeometryAndKeptOnWrite) {
    Loaded l = load(page("<g transform=\"translate(10,10)\"><g transform=\"scale(2) rotate(90)\">"
                         "<path id=\"p\" transform=\"matrix(1 0 0 1 5 0)\" d=\"M0 0 L10 0\" "
                         "style=\"stroke:#000;stroke-width:1.5\"/></g></g>"));
    auto p = paths(*l.doc);
    ASSERT_EQ(p.size(), 1u);
    // (0,0) -> (5,0) -> rotate 90 -> (0,5) -> scale 2 -> (0,10) -> (10,20)
    expectNear(p[0]->segments()[0].p, 10, 80);
    expectNear(p[0]->segments()[1].p, 10, 100 - 40);
    EXPECT_FLOAT_EQ(p[0]->style().stroke.width, 3.0f);
    // A changed path is written in its own coordinates under the same transforms.
    auto segs = p[0]->segments();
    segs[1].p = segs[1].in = segs[1].out = RealPoint{30, 60};
    l.doc->setSegments(p[0], segs);
    std::string out = roundTrip(l);
    EXPECT_NE(out.find("transform=\"scale(2) rotate(90)\""), std::string::npos);
}

TEST(SvgRead, ShapesBecomePaths) {
    Loaded l = load(page("<rect x=\"10\" y=\"10\" width=\"20\" height=\"10\"/>"
                         "<rect x=\"10\" y=\"10\" width=\"20\" height=\"10\" rx=\"2\"/>"
                         "<circle cx=\"50\" cy=\"50\" r=\"10\"/><ellipse cx=\"50\" cy=\"50\" rx=\"10\" ry=\"5\"/>"
                         "<line x1=\"0\" y1=\"0\" x2=\"10\" y2=\"10\"/>"
                         "<polyline points=\"0,0 10,0 10,10\"/><polygon points=\"0 0 10 0 10 10\"/>"));
    auto ps = paths(*l.doc);
    ASSERT_EQ(ps.size(), 7u);
    const size_t counts[] = {4, 8, 4, 4, 2, 3, 3};
    const bool closed[] = {true, true, true, true, false, false, true};
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(ps[i]->segments().size(), counts[i]) << i;
        EXPECT_EQ(ps[i]->closed(), closed[i]) << i;
    }
    EXPECT_FALSE(ps[2]->segments()[0].corner);  // a circle's points are smooth
    // Unchanged shapes stay shapes; a changed one becomes a path.
    std::string out = svg::writeSvg(*l.doc, l.src.get());
    EXPECT_NE(out.find("<circle cx=\"50\""), std::string::npos);
    auto segs = ps[0]->segments();
    segs[0].p.h += 1;
    l.doc->setSegments(ps[0], segs);
    out = roundTrip(l);
    EXPECT_EQ(out.find("width=\"20\" height=\"10\"/>"), out.rfind("width=\"20\" height=\"10\"/>"));
}

TEST(SvgRead, LayersAndContentOutsideLayers) {
    Loaded l = load(page("<defs id=\"d\"/><path id=\"loose\" d=\"M0 0H1\"/>"
                         "<g inkscape:groupmode=\"layer\" inkscape:label=\"Back\" id=\"l1\"><path d=\"M0 0H2\"/></g>"
                         "<g inkscape:groupmode=\"layer\" inkscape:label=\"Front\" style=\"display:none\" "
                         "sodipodi:insensitive=\"true\"><g id=\"grp\"><path d=\"M0 0H3\"/></g></g>"));
    auto layers = l.doc->layers();
    ASSERT_EQ(layers.size(), 3u);
    EXPECT_EQ(layers[1]->title(), "Back");
    EXPECT_EQ(layers[2]->title(), "Front");
    EXPECT_FALSE(layers[2]->visible());
    EXPECT_TRUE(layers[2]->locked());
    ASSERT_NE(l.doc->findById("grp"), nullptr);
    EXPECT_EQ(l.doc->findById("grp")->type(), kGroupArt);
    std::string out = roundTrip(l);
    EXPECT_NE(out.find("<defs id=\"d\"/>"), std::string::npos);
    EXPECT_LT(out.find("id=\"loose\""), out.find("inkscape:label=\"Back\""));
}

// An object's own display hides it (a hidden group's members are not hidden
// themselves), and Inkscape's sodipodi:insensitive locks it. Both states
// travel with every kind of art, changed or not, copied or made afresh.
TEST(SvgRead, HiddenAndLockedObjects) {
    Loaded l = load(page("<path id=\"p\" d=\"M0 0H10\" display=\"none\"/>"
                         "<rect id=\"r\" width=\"4\" height=\"2\" style=\"display:none\" sodipodi:insensitive=\"true\"/>"
                         "<g id=\"g\" display=\"none\" style=\"display:inline\"><path id=\"q\" d=\"M0 0H5\"/></g>"
                         "<g id=\"h\" style=\"display:none\"><path id=\"m\" d=\"M0 0H5\"/></g>"
                         "<path id=\"c\" d=\"M0 0H1M2 2H3\" sodipodi:insensitive=\"true\"/>"
                         "<text id=\"t\" x=\"1\" y=\"2\" display=\"none\">a</text>"
                         "<text id=\"u\" x=\"1\" y=\"2\" sodipodi:insensitive=\"true\">b</text>"));
    auto state = [&](const Document& doc, const char* id) {
        const Art* a = doc.findById(id);
        return a ? a->userAttr() & (kArtHidden | kArtLocked) : -1;
    };
    const struct {
        const char* id;
        int read;
    } cases[] = {{"p", kArtHidden}, {"r", kArtHidden | kArtLocked}, {"g", 0}, {"q", 0},
                 {"h", kArtHidden}, {"m", 0}, {"c", kArtLocked}, {"t", kArtHidden},
                 {"u", kArtLocked}};
    for (const auto& c : cases) EXPECT_EQ(state(*l.doc, c.id), c.read) << c.id;
    roundTrip(l);

    // Every state turned: unchanged art, art with new geometry or style, a
    // group, text, the copies of a hidden path and of a group.
    for (const auto& c : cases) {
        Art* a = l.doc->findById(c.id);
        l.doc->setUserAttr(a, kArtHidden | kArtLocked, c.read ^ (kArtHidden | kArtLocked));
    }
    Art* r = l.doc->findById("r");
    PathSegment s = r->segments()[0];
    s.p.h += 1;
    l.doc->setSegment(r, 0, s);
    Art* q = l.doc->findById("q");
    PathStyle style = q->style();
    style.evenOdd = 1;
    l.doc->setStyle(q, style);
    for (const char* id : {"p", "m", "h"}) {
        Art* from = l.doc->findById(id);
        Art* copy = l.doc->duplicateArt(from, {kPlaceAboveAll, nullptr});
        ASSERT_NE(copy, nullptr);
        l.doc->transform(copy, RealMatrix{1, 0, 0, 1, 3, 4}, 1, kTransformObjects);
    }
    Art* fresh = l.doc->addArt(l.doc->layers()[0], kPathArt, "fresh");
    l.doc->setSegments(fresh, {{{0, 0}, {0, 0}, {0, 0}, 1}, {{10, 0}, {10, 0}, {10, 0}, 1}});
    l.doc->setUserAttr(fresh, kArtHidden | kArtLocked, kArtHidden | kArtLocked);
    const std::string out = roundTrip(l);  // compares the user attributes of every object
    Loaded back = load(out);
    EXPECT_EQ(state(*back.doc, "p"), kArtLocked);
    EXPECT_EQ(state(*back.doc, "g"), kArtHidden | kArtLocked);
    EXPECT_EQ(state(*back.doc, "t"), kArtLocked);
    EXPECT_EQ(state(*back.doc, "u"), kArtHidden);
    EXPECT_EQ(state(*back.doc, "fresh"), kArtHidden | kArtLocked);
    EXPECT_EQ(out.find("display=\"none\""), std::string::npos) << out;  // replaced by the style's display
}

// Root content outside layer groups keeps its place among the root's kept
// elements, shapes that draw nothing among them, before and after a layer.
TEST(SvgWrite, KeptRootElementsKeepTheirOrder) {
    const char* order[] = {"k1", "e1", "k2", "L", "k3", "e2", "k4", "p", "k5"};
    Loaded l = load(page("<desc id=\"k1\"/><rect id=\"e1\"/><desc id=\"k2\"/>"
                         "<g inkscape:groupmode=\"layer\" id=\"L\"><path d=\"M0 0H1\"/></g>"
                         "<desc id=\"k3\"/><circle id=\"e2\" r=\"0\"/><desc id=\"k4\"/><path id=\"p\" d=\"M0 0H1\"/>"
                         "<desc id=\"k5\"/>"));
    const std::string out = roundTrip(l);
    for (size_t i = 1; i < std::size(order); ++i) {
        const size_t before = out.find(std::string("id=\"") + order[i - 1] + '"');
        const size_t after = out.find(std::string("id=\"") + order[i] + '"');
        ASSERT_NE(after, std::string::npos) << order[i];
        EXPECT_LT(before, after) << order[i - 1] << " before " << order[i] << "\n" << out;
    }
}

TEST(SvgRead, NodeTypesCarryCornerFlags) {
    Loaded l = load(page("<path sodipodi:nodetypes=\"cszc\" d=\"M0 0 C10 0 10 0 20 0 C30 0 30 0 40 0 Z\"/>"));
    auto s = paths(*l.doc)[0]->segments();
    ASSERT_EQ(s.size(), 3u);
    EXPECT_TRUE(s[0].corner);
    EXPECT_FALSE(s[1].corner);
    EXPECT_FALSE(s[2].corner);
    s[1].corner = 1;
    l.doc->setSegments(paths(*l.doc)[0], s);
    std::string out = roundTrip(l);
    EXPECT_NE(out.find("sodipodi:nodetypes=\"ccsc\""), std::string::npos);
}

// One letter per anchor, and for a closed subpath one more for its closing
// point; an open subpath has none. The open one comes first, so that a
// closing letter counted for it would shift the closed one's.
TEST(SvgRead, NodeTypesOfSeveralSubpathsOneOpen) {
    const char* d = "M0 0 C5 5 5 5 10 0 C15 5 15 5 20 0 M30 0 C35 5 35 5 40 0 C45 5 45 5 50 0 C45 -5 35 -5 30 0 Z";
    for (const char* types : {"scccscc", "scccsc"}) {  // with the closing letter, and without
        SCOPED_TRACE(types);
        Loaded l = load(page(std::string("<path id=\"p\" sodipodi:nodetypes=\"") + types + "\" d=\"" + d + "\"/>"));
        Art* p = l.doc->findById("p");
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(p->type(), kCompoundPathArt);
        Art* open = p->firstChild();
        Art* closed = open->next();
        ASSERT_FALSE(open->closed());
        ASSERT_TRUE(closed->closed());
        std::vector<int> corners;
        for (const Art* m : {open, closed})
            for (const PathSegment& s : m->segments()) corners.push_back(s.corner);
        EXPECT_EQ(corners, (std::vector<int>{0, 1, 1, 1, 0, 1}));
        // Written again: the closing letter for the closed subpath only.
        PathSegment s = closed->segments()[1];
        s.corner = 1;
        l.doc->setSegment(closed, 1, s);
        const std::string out = roundTrip(l);
        EXPECT_NE(out.find("sodipodi:nodetypes=\"scccccc\""), std::string::npos) << out;
    }
}

// Every transform function with its matrix worked out by hand (matrix(a b c
// d e f) maps (x, y) to (a x + c y + e, b x + d y + f)), and lists, whose
// last function applies first.
TEST(SvgTransform, EveryFunctionAndTheOrderOfAList) {
    const double h = std::sqrt(3.0) / 2;
    const struct {
        const char* text;
        svg::Affine want;
    } cases[] = {
        {"matrix(1 2 3 4 5 6)", {1, 2, 3, 4, 5, 6}},
        {"translate(10 20)", {1, 0, 0, 1, 10, 20}},
        {"translate(7)", {1, 0, 0, 1, 7, 0}},
        {"scale(2 3)", {2, 0, 0, 3, 0, 0}},
        {"scale(4)", {4, 0, 0, 4, 0, 0}},
        {"rotate(90)", {0, 1, -1, 0, 0, 0}},       // (1, 0) -> (0, 1): clockwise on a screen, y down
        {"rotate(30)", {h, 0.5, -0.5, h, 0, 0}},
        {"rotate(90 10 20)", {0, 1, -1, 0, 30, 10}},  // (x, y) -> (30 - y, x + 10): (10, 20) stays
        {"skewX(45)", {1, 0, 1, 1, 0, 0}},            // x + y, y
        {"skewY(45)", {1, 1, 0, 1, 0, 0}},            // x, x + y
        {"translate(10 0) rotate(90)", {0, 1, -1, 0, 10, 0}},  // (1, 0) -> (0, 1) -> (10, 1)
        {"rotate(90) translate(10 0)", {0, 1, -1, 0, 0, 10}},  // (1, 0) -> (11, 0) -> (0, 11)
        {"translate(1,2),scale(2)  skewX(45)", {2, 0, 2, 2, 1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        svg::Affine m;
        ASSERT_TRUE(svg::parseTransform(c.text, m));
        const double got[] = {m.a, m.b, m.c, m.d, m.e, m.f};
        const double want[] = {c.want.a, c.want.b, c.want.c, c.want.d, c.want.e, c.want.f};
        for (int i = 0; i < 6; ++i) EXPECT_NEAR(got[i], want[i], 1e-12) << "coefficient " << i;
    }
    // And in a file, from user units to the page (100 user units high, y up).
    Loaded l = load(page("<path id=\"p\" transform=\"translate(10 0) rotate(90)\" d=\"M1 0H2\"/>"));
    expectNear(l.doc->findById("p")->segments()[0].p, 10, 99);
}

TEST(SvgColor, KindsAndExactComponentsSurvive) {
    Loaded l = load(page("<path id=\"a\" d=\"M0 0H1\" fill=\"#336699\" stroke=\"url(#g)\"/>"
                         "<path id=\"b\" d=\"M0 0H1\" style=\"fill:device-cmyk(0.1, 0.2, 0.3, 0.4);stroke:none\"/>",
                         ""));
    Art* a = l.doc->findById("a");
    Art* b = l.doc->findById("b");
    EXPECT_EQ(a->style().fill.color.kind, kThreeColor);
    EXPECT_FLOAT_EQ(a->style().fill.color.c[0], 0x33 / 255.0f);
    EXPECT_EQ(a->style().stroke.color.kind, kGradientColor);
    EXPECT_EQ(b->style().fill.color.kind, kFourColor);
    EXPECT_FLOAT_EQ(b->style().fill.color.c[3], 0.4f);
    EXPECT_FALSE(b->style().strokePaint);
    // Components outside 0 to 1, every kind: exact beside a clamped fallback,
    // worked out by hand.
    const struct {
        Color color;
        const char* exact;
        const char* fallback;
    } cases[] = {
        {{kGrayColor, {1.25f, 0, 0, 0}, 0, 0, {1, 0, 0, 1, 0, 0}}, "gray 1.25", "#000000"},
        // (1.1 x 2/3, 0.8 x 2/3, -0.7 x 2/3) x 255 = (187, 136, below 0)
        {{kFourColor, {-0.1f, 0.2f, 1.7f, 0.33333334f}, 0, 0, {1, 0, 0, 1, 0, 0}}, "cmyk -0.1 0.2 1.7 0.33333334",
         "#bb8800"},
        // (25.5, below 0, 31.48): 26, 0, 31
        {{kThreeColor, {0.1f, -2.0f, 0.123456789f, 0}, 0, 0, {1, 0, 0, 1, 0, 0}}, "rgb 0.1 -2 0.12345679", "#1a001f"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.exact);
        PathStyle s = b->style();
        s.fill.color = c.color;
        s.strokePaint = 1;
        s.stroke.color = c.color;
        l.doc->setStyle(b, s);
        const std::string out = roundTrip(l);
        const size_t at = out.rfind('<', out.find("id=\"b\""));
        const std::string element = out.substr(at, out.find('>', at) - at);
        for (const char* which : {"fill", "stroke"}) {
            EXPECT_NE(element.find(std::string("ambrel:") + which + "-color=\"" + c.exact + "\""), std::string::npos)
                << element;
            EXPECT_NE(element.find(std::string(which) + ":" + c.fallback), std::string::npos) << element;
        }
    }
}

// The sRGB fallback written for a grey, against values worked out by hand
// (grey is ink: 0 is white).
TEST(SvgColor, GreyFallbackIsTheInkItLeaves) {
    const struct {
        float grey;
        const char* rgb;
    } cases[] = {{0, "#ffffff"}, {1, "#000000"}, {0.4f, "#999999"}, {0.25f, "#bfbfbf"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.grey);
        Loaded l = load(page("<path id=\"p\" d=\"M0 0H10V10Z\"/>"));
        Art* p = l.doc->findById("p");
        PathStyle s = p->style();
        s.fill.color = {kGrayColor, {c.grey, 0, 0, 0}, 0, 0, {1, 0, 0, 1, 0, 0}};
        s.strokePaint = 1;
        s.stroke.color = s.fill.color;
        l.doc->setStyle(p, s);
        const std::string read = roundTrip(l);
        EXPECT_NE(read.find(std::string("fill:") + c.rgb), std::string::npos) << read;
        EXPECT_NE(read.find(std::string("stroke:") + c.rgb), std::string::npos) << read;
        // New art writes its whole style.
        Document doc;
        doc.setPageSize(100, 100);
        Art* q = doc.addArt(doc.addLayer("L"), kPathArt, "q", s);
        doc.setSegments(q, {{{0, 0}, {0, 0}, {0, 0}, 1}, {{10, 0}, {10, 0}, {10, 0}, 1}});
        const std::string made = svg::writeSvg(doc, nullptr);
        EXPECT_NE(made.find(std::string("fill:") + c.rgb), std::string::npos) << made;
    }
}

TEST(SvgWrite, UntouchedContentIsWrittenAsRead) {
    const std::string body =
        "<metadata id=\"m\"><x>y</x></metadata>"
        "<g id=\"g1\" opacity=\"0.5\"><path id=\"p\" d=\"m 1,2 3,4\" fill-opacity=\"0.3\"/>"
        "<text id=\"t\" x=\"1\" y=\"2\"><tspan>a</tspan> <tspan>b</tspan></text></g>";
    Loaded l = load(page(body));
    std::string out = roundTrip(l);
    for (const char* piece : {"<metadata id=\"m\"><x>y</x></metadata>", "<path id=\"p\" d=\"m 1,2 3,4\" fill-opacity=\"0.3\"/>",
                              "<text id=\"t\" x=\"1\" y=\"2\"><tspan>a</tspan> <tspan>b</tspan></text>"})
        EXPECT_NE(out.find(piece), std::string::npos) << piece;
    // The text is in the document now; untouched, it is written as it was read.
    int texts = 0;
    l.doc->forEachArt([&](Art& a) {
        texts += a.isText() ? 1 : 0;
        return true;
    });
    EXPECT_EQ(texts, 1);
}

// The text is not kept beside the parsed tree: unchanged art is copied from
// what the parse left of it. Every spelling XML allows comes back byte for
// byte, line ends as they were, and places in warnings still name the line
// and column of the file.
TEST(SvgWrite, UnchangedArtOfAnySpellingIsCopiedAsRead) {
    const std::vector<std::string> spellings = {
        "<path id='a' d='M1,2 3,4'/>",
        "<path\tid = \"b\"\r\n  d=\"M1,2 3,4\" />",
        "<path id=\"c\" d=\"M1,2 3,4\" data-x=\"&amp;&lt;&#65;&quot;\"/>",
        "<path id=\"d\"\nd=\"M1,2\r\n3,4\"\n/>",
        "<path id=\"e\" d=\"M1,2 3,4\" data-y=''/>",
        "<path id=\"f\" d=\"M1,2 3,4\" data-z=\"a\tb\nc\"/>",
        "<path\nid=\"h\" d=\"M1,2 3,4\"/>",
    };
    std::string body = "\r\n<g id=\"g\">text<path id=\"t\" d=\"M5,5 6,6\"/></g>\r\n";
    for (const std::string& e : spellings) body += e + "\r\n";
    body += "<path id=\"bad\" d=\"M1,2 L\"/>";
    Loaded l = load(page(body));
    const std::string out = svg::writeSvg(*l.doc, l.src.get());
    for (const std::string& e : spellings) EXPECT_NE(out.find(e), std::string::npos) << e << "\n" << out;
    EXPECT_NE(out.find("<path id=\"t\" d=\"M5,5 6,6\"/>"), std::string::npos) << out;
    const std::vector<std::string> warnings = svg::readWarnings(*l.src);
    ASSERT_FALSE(warnings.empty());
    EXPECT_EQ(warnings.front().rfind("test.svg:16:1: <path id=\"bad\">", 0), 0u) << warnings.front();

    // Changed, the others' attributes are written as read: a tab and a line
    // end in the file stay so, references stay references.
    Art* f = paths(*l.doc)[6];  // after t, a to e
    ASSERT_EQ(f->id(), "f");
    PathSegment s = f->segments()[0];
    s.p.h += 1;
    l.doc->setSegment(f, 0, s);
    Art* c = paths(*l.doc)[3];
    ASSERT_EQ(c->id(), "c");
    s = c->segments()[0];
    s.p.h += 1;
    l.doc->setSegment(c, 0, s);
    const std::string changed = svg::writeSvg(*l.doc, l.src.get());
    EXPECT_NE(changed.find("data-z=\"a\tb\nc\""), std::string::npos) << changed;
    EXPECT_NE(changed.find("data-x=\"&amp;&lt;A&quot;\""), std::string::npos) << changed;
}

// Art whose geometry was set again to the same values is still written as
// read (found by reading the element again); changed art gets new data.
TEST(SvgWrite, GeometrySetBackToTheSameIsWrittenAsRead) {
    const std::string rect = "<rect id=\"r\" x=\"10\" y=\"10\" width=\"20\" height=\"5\"/>";
    const std::string compound = "<path id=\"c\" d=\"M 0,0 L 5,0 5,5 Z M 1,1 L 2,1 2,2 Z\"/>";
    const std::string plain = "<path id=\"p\" d=\"M 50 50 C 60 50 70 60 70 70\"/>";
    Loaded l = load(page(rect + compound + plain));
    std::vector<Art*> ps = paths(*l.doc);
    ASSERT_EQ(ps.size(), 4u);  // the rectangle, two members, the plain path
    for (Art* a : ps) {
        const uint64_t before = a->geometryVersion();
        l.doc->setSegments(a, std::vector<PathSegment>(a->segments()));
        l.doc->setClosed(a, a->closed());
        EXPECT_GT(a->geometryVersion(), before);
    }
    std::string out = roundTrip(l);
    for (const std::string& piece : {rect, compound, plain}) EXPECT_NE(out.find(piece), std::string::npos) << out;

    PathSegment s = ps[1]->segments()[1];  // a member of the compound path
    s.p.h += 1;
    l.doc->setSegment(ps[1], 1, s);
    out = roundTrip(l);
    EXPECT_EQ(out.find(compound), std::string::npos) << out;
    EXPECT_NE(out.find(rect), std::string::npos);
    EXPECT_NE(out.find(plain), std::string::npos);
}

// Path data has no place for an open path's first in-handle and last
// out-handle; they travel in ambrel:open-ends, and only while the path's ends
// are where they were written.
TEST(SvgWrite, OpenPathEndHandlesSurvive) {
    Loaded l = load(page("<g transform=\"rotate(10)\"><path id=\"o\" d=\"M 10 10 L 20 10 20 20\"/>"
                         "<path id=\"c\" d=\"M 0 0 L 5 0 5 5 Z\"/></g>"));
    Art* open = l.doc->findById("o");
    Art* closed = l.doc->findById("c");
    ASSERT_TRUE(open && closed);
    PathSegment first = open->segments().front(), last = open->segments().back();
    first.in = {first.p.h - 3.25f, first.p.v + 1.5f};
    last.out = {last.p.h + 0.1f, last.p.v};
    l.doc->setSegment(open, 0, first);
    l.doc->setSegment(open, open->segments().size() - 1, last);
    PathSegment c0 = closed->segments().front();  // a closed path's handles are all in its data
    c0.in = {c0.p.h - 1, c0.p.v};
    l.doc->setSegment(closed, 0, c0);
    std::string out = roundTrip(l);  // the same document, handles included
    EXPECT_EQ(out.find("ambrel:open-ends", out.find("id=\"c\"")), std::string::npos) << out;

    // Edited elsewhere: an entry whose end anchors no longer match is ignored.
    Loaded stale = load(page("<path id=\"o\" d=\"M 1 1 L 2 2\" ambrel:open-ends=\"0 1 50 0 0 2 98 3 3\"/>",
                             " xmlns:ambrel=\"urn:ambrel\""));
    const auto& segs = stale.doc->findById("o")->segments();
    EXPECT_EQ(segs.front().in.h, segs.front().p.h);
    EXPECT_EQ(segs.back().out.h, segs.back().p.h);
    // One that cannot be read counts as not given, with a warning.
    Loaded bad = load(page("<path id=\"o\" d=\"M 1 1 L 2 2\" ambrel:open-ends=\"0 1 x\"/>",
                           " xmlns:ambrel=\"urn:ambrel\""));
    ASSERT_EQ(svg::warningCount(*bad.src), 1u);
    EXPECT_NE(svg::readWarnings(*bad.src)[0].find("<path id=\"o\">: ambrel:open-ends \"0 1 x\" is not understood"),
              std::string::npos);
}

// An id names the first element that has it: gradients repeating an id (as a
// copied group's definitions do) are one gradient of the document.
TEST(SvgRead, GradientsAreCountedOncePerId) {
    Loaded l = load(page("<defs><linearGradient id=\"a\"/><linearGradient id=\"b\"/><linearGradient id=\"a\"/></defs>"
                         "<g id=\"grp\"><defs><radialGradient id=\"b\"/></defs><linearGradient id=\"c\"/>"
                         "<path id=\"p\" d=\"M0 0H10V10Z\"/></g>"));
    std::vector<std::string> ids = l.doc->gradients();
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::string>{"a", "b", "c"}));
    Art* copy = l.doc->duplicateArt(l.doc->findById("grp"), {kPlaceAboveAll, nullptr});
    ASSERT_NE(copy, nullptr);
    l.doc->transform(copy, RealMatrix{1, 0, 0, 1, 3, 4}, 1, kTransformObjects);
    roundTrip(l);  // the copy's definitions come along and change nothing
}

// Declarations split at semicolons outside quotes and parentheses, as CSS
// reads them; an unclosed quote or parenthesis falls back to the next one.
TEST(SvgStyle, DeclarationsSplitOutsideQuotesAndParentheses) {
    using Decls = std::vector<std::pair<std::string, std::string>>;
    const struct {
        const char* style;
        Decls want;
    } cases[] = {
        {"fill:url(a;b#g) red;stroke:none", {{"fill", "url(a;b#g) red"}, {"stroke", "none"}}},
        {"font-family:'A;B', \"C;D\";opacity:1", {{"font-family", "'A;B', \"C;D\""}, {"opacity", "1"}}},
        {"fill:url(a;stroke:red", {{"fill", "url(a"}, {"stroke", "red"}}},
        {"font-family:'A;stroke:red", {{"font-family", "'A"}, {"stroke", "red"}}},
        {" fill : red ; ;stroke:blue;", {{"fill", "red"}, {"stroke", "blue"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(svg::parseStyleAttr(c.style), c.want) << c.style;
}

// A point far smaller than the translation of its user space has no decimal
// text that maps back to it exactly; ambrel:exact-points carries it, for the
// path data it was written with only.
TEST(SvgWrite, PointsPathDataCannotHoldExactlySurvive) {
    Loaded l = load(page("<g transform=\"translate(1000000 0)\"><path id=\"p\" d=\"M -1000000 50 L -999990 50\"/></g>"));
    Art* a = l.doc->findById("p");
    ASSERT_NE(a, nullptr);
    PathSegment s = a->segments()[0];
    s.p.h = s.in.h = s.out.h = 1.2345e-7f;
    l.doc->setSegment(a, 0, s);
    std::string out = roundTrip(l);
    const size_t at = out.find("ambrel:exact-points=\"");
    ASSERT_NE(at, std::string::npos) << out;

    // The same entries under other path data are dropped, not applied.
    const size_t d = out.find(" d=\"", out.rfind("<path", at)) + 4;
    std::string edited = out;
    edited.replace(d, out.find('"', d) - d, "M -1000000 50 L -999990 50");
    Loaded again = load(edited);
    EXPECT_EQ(again.doc->findById("p")->segments()[0].p.h, 0.0f);
    std::string bad = out;
    bad.insert(out.find('"', at + 21), ";0 0 q 1 2");
    Loaded unread = load(bad);
    ASSERT_EQ(svg::warningCount(*unread.src), 1u);
    EXPECT_NE(svg::readWarnings(*unread.src)[0].find("ambrel:exact-points"), std::string::npos);
    EXPECT_NE(unread.doc->findById("p")->segments()[0].p.h, 1.2345e-7f);  // as the path data gives it
}

// Art made after reading never takes an id of content the file keeps.
TEST(SvgRead, FreshIdsAvoidIdsOfKeptContent) {
    // The root element's id is the file's too.
    Loaded l = load(page("<image id=\"art3\" href=\"a.png\" width=\"1\" height=\"1\"/>"
                         "<g id=\"g\"><desc id=\"art4\">x</desc><path id=\"p\" d=\"M0 0H10V10Z\"/></g>"
                         "<path d=\"M0 0H5\"/>",
                         " id=\"art5\""));
    Art* copy = l.doc->duplicateArt(l.doc->findById("g"), {kPlaceAboveAll, nullptr});
    ASSERT_NE(copy, nullptr);
    for (const Art* a : {copy, copy->firstChild()}) {
        EXPECT_NE(a->id(), "art3");
        EXPECT_NE(a->id(), "art4");
        EXPECT_NE(a->id(), "art5");
    }
    for (const Art* a : paths(*l.doc)) EXPECT_NE(a->id(), "art5");
    const std::string out = roundTrip(l);  // ids as the document has them
    EXPECT_EQ(out.find("id=\"art5\""), out.rfind("id=\"art5\""));
}

// Exact values keep the sign of zero: colour components and open ends.
TEST(SvgWrite, ExactValuesKeepNegativeZero) {
    Loaded l = load(page("<path id=\"p\" d=\"M 0 0 L 10 0\"/>"));
    Art* a = l.doc->findById("p");
    ASSERT_NE(a, nullptr);
    PathStyle st = a->style();
    st.fill.color.kind = kFourColor;
    st.fill.color.c[0] = 0.5f;
    st.fill.color.c[1] = -0.0f;
    l.doc->setStyle(a, st);
    PathSegment s = a->segments()[0];
    s.in = {-0.0f, 3};
    l.doc->setSegment(a, 0, s);
    roundTrip(l);  // compares styles and segments bit for bit
}

// A closed path whose last curve ends on its start anchor keeps that curve:
// read back, it must not be taken for the closing edge.
TEST(SvgWrite, LastCurveEndingOnTheStartIsKept) {
    Loaded l = load(page("<path id=\"p\" d=\"M 0 0 L 10 0 20 0 Z\"/>"));
    Art* a = l.doc->findById("p");
    ASSERT_NE(a, nullptr);
    std::vector<PathSegment> segs = a->segments();
    ASSERT_EQ(segs.size(), 3u);
    segs[2].p = segs[2].out = segs[0].p;  // the last anchor on the first
    segs[2].in = {segs[0].p.h + 5, segs[0].p.v + 5};
    l.doc->setSegments(a, segs);
    roundTrip(l);  // three segments again
}

// What the reader would refuse is not written: a clear error instead.
TEST(SvgWrite, CoordinatesOutOfRangeAreNotWritten) {
    Loaded l = load(page("<path id=\"p\" d=\"M 0 0 L 10 0\"/>"));
    Art* a = l.doc->findById("p");
    ASSERT_NE(a, nullptr);
    PathSegment s = a->segments()[1];
    s.p.h = s.in.h = s.out.h = 2e12f;
    l.doc->setSegment(a, 1, s);
    try {
        svg::writeSvg(*l.doc, l.src.get());
        ADD_FAILURE() << "written";
    } catch (const svg::SvgError& e) {
        EXPECT_NE(std::string(e.what()).find("art 'p': coordinates out of range"), std::string::npos) << e.what();
    }
    // In range in the document, but beyond doubles in the user units of a
    // group that shrinks its content.
    Loaded tiny = load(page("<g transform=\"scale(1e-300)\"><path id=\"q\" d=\"M 0 0 L 1e300 0\"/></g>"));
    Art* q = tiny.doc->findById("q");
    ASSERT_NE(q, nullptr);
    s = q->segments()[1];
    s.p.h = s.in.h = s.out.h = 1e10f;
    tiny.doc->setSegment(q, 1, s);
    EXPECT_THROW(svg::writeSvg(*tiny.doc, tiny.src.get()), svg::SvgError);
    Loaded squeezed = load(page("<g transform=\"scale(1e-300 1e300)\"><path id=\"q\" d=\"M 0 0 L 1e300 0\"/></g>"));
    q = squeezed.doc->findById("q");
    ASSERT_NE(q, nullptr);
    s = q->segments()[1];
    s.p.h = s.in.h = s.out.h = 1e10f;
    squeezed.doc->setSegment(q, 1, s);
    EXPECT_THROW(svg::writeSvg(*squeezed.doc, squeezed.src.get()), svg::SvgError);

    // User units beyond float range (a view box 1e112 high) are written as the
    // doubles they are, never as "inf".
    Loaded tall = load("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"210mm\" height=\"148mm\" "
                       "viewBox=\"0 0 210 1.4e112\"><rect id=\"t\" width=\"200\" height=\"138\" x=\"5\" y=\"5\"/></svg>");
    Art* t = tall.doc->findById("t");
    ASSERT_NE(t, nullptr);
    s = t->segments()[0];
    s.p.h += 1;
    tall.doc->setSegment(t, 0, s);
    EXPECT_EQ(roundTrip(tall).find("inf"), std::string::npos);
}

// A paint server reference may name a fallback paint; it is kept with it.
TEST(SvgRead, UrlPaintsTakeAFallbackPaint) {
    Loaded l = load(page("<defs><linearGradient id=\"g\"/></defs>"
                         "<path id=\"p\" d=\"M0 0H1V1Z\" fill=\"url(#g) #ccbbaa\"/>"
                         "<path id=\"q\" d=\"M0 0H1V1Z\" style=\"fill:url(#g) none\"/>"));
    for (const char* id : {"p", "q"}) EXPECT_EQ(l.doc->findById(id)->style().fill.color.kind, kGradientColor) << id;
    roundTrip(l);
}

TEST(SvgWrite, DocumentMadeInMemory) {
    Document doc;
    doc.setPageSize(200, 100);
    Layer* layer = doc.addLayer("Art");
    Art* p = doc.addArt(layer, kPathArt);
    doc.setSegments(p, {{{10, 10}, {10, 10}, {20, 30}, 1}, {{50, 90}, {40, 90}, {50, 90}, 0}});
    doc.setClosed(p, true);
    PathStyle s = p->style();
    s.fillPaint = 1;
    s.fill.color = {kFourColor, {0.5f, 0, 1, 0}, 0, 0, {1, 0, 0, 1, 0, 0}};
    doc.setStyle(p, s);
    std::string out = svg::writeSvg(doc, nullptr);
    Loaded back = load(out);
    std::string why;
    EXPECT_TRUE(doc.equals(*back.doc, false, &why)) << why << "\n" << out;
}

TEST(SvgRead, BadInputNamesTheFileAndPlace) {
    struct Case {
        std::string text;
        std::string expect;
    };
    // Refused: unreadable XML, not SVG, geometry beyond what the document
    // holds, and errors that leave nothing to edit.
    const Case refused[] = {
        {"<svg xmlns=\"http://www.w3.org/2000/svg\"><path d=\"M0 0\"></svg>", "test.svg:1:"},
        {"<html/>", "not an SVG file"},
        {page("<path d=\"M0 0 L1e39 0\"/>"), "out of range"},
        {page("<g transform=\"translate(0 3e12)\"><path d=\"M0 0 L1 0\"/></g>"), "coordinates out of range"},
        {page("<g><text id=\"a\" x=\"1\" id=\"b\">t</text></g>"), "<text id=\"a\">: malformed XML: attribute id appears twice"},
        {page("\n<path id=\"p\" d=\"X 1\"/>"),
         "test.svg:2:1: <path id=\"p\">: d offset 0: unknown path command 'X'; the path is drawn up to there; "
         "nothing is left to edit"},
        {page("<polygon points=\"x\"/>"), "points offset 0: expected a number, found 'x'"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.text);
        Document doc;
        try {
            svg::readSvgText(c.text, "test.svg", doc);
            ADD_FAILURE() << "no error";
        } catch (const svg::SvgError& e) {
            std::string msg = e.what();
            EXPECT_NE(msg.find(c.expect), std::string::npos) << msg;
            EXPECT_EQ(msg.find('\n'), std::string::npos);
            EXPECT_EQ(msg.rfind("test.svg", 0), 0u) << msg;
        }
    }
    // Read as SVG's error rules say, with one warning each.
    const Case recovered[] = {
        {page("\n<path id=\"p\" d=\"M0 0 X 1\"/>"), "test.svg:2:1: <path id=\"p\">: d offset 5: unknown path command 'X'"},
        {page("<path d=\"M0 0 L1e999 0\"/>"), "d offset 6: number is not finite"},
        {page("<path d=\"M0 0 L1\"/>"), "missing number"},
        {page("<path d=\"M0 0 L1 1\"/><path d=\"L0 0\"/>"), "must start with a moveto"},
        {page("<path d=\"M0 0 A1 1 0 2 1 5 5\"/>"), "arc flag"},
        {page("<g transform=\"spin(3)\"/>"), "transform \"spin(3)\" is not understood; it counts as not given"},
        {page("<polygon points=\"0,0 1,x\"/>"), "points offset 6: expected a number, found 'x'; the points before it are used"},
        {page("<polyline points=\"0,0 1,1 2\"/>"), "points: an odd number of coordinates; the last is left out"},
        {page("<path d=\"M0 0\" fill=\"#12\"/>"), "paint \"#12\" is not understood; it counts as not given"},
        {page("<path d=\"M0 0\" fill=\"url(#g) 10,10;stroke:red\"/>"), "paint \"url(#g) 10,10;stroke:red\""},
        {page("<rect width=\"ten\" height=\"5\"/><rect width=\"5\" height=\"5\"/>"),
         "<rect>: width \"ten\" is not a length; it counts as not given"},
        {"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"-4\" viewBox=\"0 0 1\"><path d=\"M0 0 L1 1\"/></svg>",
         "test.svg:1:1: <svg>: viewBox \"0 0 1\" is not four numbers with a positive size; it counts as not given"},
    };
    for (const Case& c : recovered) {
        SCOPED_TRACE(c.text);
        Document doc;
        auto src = svg::readSvgText(c.text, "test.svg", doc);
        ASSERT_GE(svg::warningCount(*src), 1u);
        const std::string first = svg::readWarnings(*src)[0];
        EXPECT_NE(first.find(c.expect), std::string::npos) << first;
        EXPECT_EQ(first.rfind("test.svg:", 0), 0u) << first;
        bool art = false;
        doc.forEachArt([&](Art&) { return !(art = true); });
        EXPECT_TRUE(art);
    }
    Document doc;
    EXPECT_THROW(svg::readSvgFile("/nonexistent/x.svg", doc), svg::SvgError);
}

TEST(SvgRead, DeepNestingIsRefusedNotCrashing) {
    auto nested = [](int depth) {
        std::string s;
        for (int i = 0; i < depth; ++i) s += "<g>";
        s += "<path d=\"M0 0H1\"/>";
        for (int i = 0; i < depth; ++i) s += "</g>";
        return page(s);
    };
    Document ok;
    EXPECT_NO_THROW(svg::readSvgText(nested(svg::kMaxNesting - 1), "deep.svg", ok));
    Document deep;
    try {
        svg::readSvgText(nested(200000), "deep.svg", deep);
        ADD_FAILURE() << "no error";
    } catch (const svg::SvgError& e) {
        EXPECT_NE(std::string(e.what()).find("nested deeper than"), std::string::npos);
    }
    // Deep unmodelled content is kept, not walked.
    std::string meta;
    for (int i = 0; i < 100000; ++i) meta += "<m>";
    meta += "x";
    for (int i = 0; i < 100000; ++i) meta += "</m>";
    Document keep;
    auto src = svg::readSvgText(page("<metadata>" + meta + "</metadata>"), "deep.svg", keep);
    EXPECT_NE(svg::writeSvg(keep, src.get()).find(meta), std::string::npos);
}

TEST(SvgWrite, AtomicWriteLeavesNoPartialFile) {
    namespace fs = std::filesystem;
    fs::path dir = fs::path(AMB_BINARY_DIR) / "svg-atomic";
    fs::create_directories(dir);
    fs::path target = dir / "out.svg";
    svg::writeFileAtomically(target.string(), "old");
    svg::writeFileAtomically(target.string(), "new contents");
    std::ifstream in(target);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, "new contents");
    EXPECT_THROW(svg::writeFileAtomically((dir / "missing" / "x.svg").string(), "x"), svg::SvgError);
    size_t files = 0;
    for ([[maybe_unused]] auto& e : fs::directory_iterator(dir)) ++files;
    EXPECT_EQ(files, 1u);  // no temporary left behind
}

TEST(SvgWrite, PlacedGradientsAndPatternsTravel) {
    // Gradients in user units and in bounding box units, a pattern; moved with the art.
    const std::string defs =
        "<defs><linearGradient id=\"g\" gradientUnits=\"userSpaceOnUse\" x1=\"0\" y1=\"0\" x2=\"10\" y2=\"0\" "
        "gradientTransform=\"translate(1 0)\"><stop offset=\"0\"/></linearGradient>"
        "<radialGradient id=\"r\"><stop offset=\"1\"/></radialGradient>"
        "<pattern id=\"pt\" width=\"4\" height=\"4\" patternUnits=\"userSpaceOnUse\"><path d=\"M0 0H2\"/></pattern></defs>";
    Loaded l = load(page(defs + "<g transform=\"scale(2)\"><path id=\"a\" d=\"M0 0H10V10Z\" style=\"fill:url(#g);stroke:url(#pt)\"/></g>"
                                "<path id=\"b\" d=\"M20 20H30V30Z\" fill=\"url(#r)\"/>"
                                "<path id=\"c\" d=\"M40 40H50V50Z\" fill=\"url(#g)\"/>"));
    Art* a = l.doc->findById("a");
    Art* b = l.doc->findById("b");
    const RealMatrix m{0, 1, -1, 0, 5, 7};  // a quarter turn and a move
    const int32_t all = kTransformObjects | kTransformFillGradients | kTransformFillPatterns | kTransformStrokePatterns;
    l.doc->transform(a, m, 1, all);
    l.doc->transform(b, m, 1, all);
    ASSERT_FALSE(svg::writeSvg(*l.doc, l.src.get()).empty());
    std::string out = roundTrip(l);  // the same document back, and the same text again
    // Renderers see placed copies; the untouched path keeps the original.
    EXPECT_NE(out.find("ambrel:copy-of=\"g\""), std::string::npos) << out;
    EXPECT_NE(out.find("ambrel:copy-of=\"pt\""), std::string::npos);
    EXPECT_NE(out.find("ambrel:copy-of=\"r\""), std::string::npos);
    EXPECT_NE(out.find("url(#g-placed)"), std::string::npos);
    EXPECT_NE(out.find("<path id=\"c\" d=\"M40 40H50V50Z\" fill=\"url(#g)\"/>"), std::string::npos);
    // The copy of g: the placement in a's user units (scale 2 and the y flip) after its own transform.
    size_t copy = out.find("<linearGradient");
    copy = out.find("<linearGradient", copy + 1);
    ASSERT_NE(copy, std::string::npos);
    std::string tag = out.substr(copy, out.find('>', copy) - copy);
    EXPECT_NE(tag.find("gradientTransform=\"matrix(0 -1 1 0 "), std::string::npos) << tag;
    Loaded back = load(out);
    const Color& fill = back.doc->findById("a")->style().fill.color;
    EXPECT_EQ(fill.kind, kGradientColor);
    EXPECT_TRUE(sameBits(fill.matrix, m));
    EXPECT_EQ(back.doc->findById("a")->style().stroke.color.kind, kPatternColor);
    EXPECT_EQ(back.doc->gradients(), l.doc->gradients());
}

TEST(SvgWrite, ResizedPageKeepsTheArtInPlace) {
    for (const char* root : {"width=\"210mm\" height=\"297mm\" viewBox=\"0 0 210 297\"",
                             "width=\"400\" height=\"300\"",
                             "width=\"100\" height=\"100\" viewBox=\"0 0 50 20\""}) {
        SCOPED_TRACE(root);
        Loaded l = load(std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" ") + root +
                        "><path id=\"p\" d=\"M10 20 C 11 21 30 5 40 7\"/><rect id=\"q\" x=\"1\" y=\"2\" "
                        "width=\"3\" height=\"4\"/></svg>");
        auto before = l.doc->findById("p")->segments();
        l.doc->setPageSize(612.5f, 1000);
        std::string out = roundTrip(l);
        EXPECT_NE(out.find("width=\"612.5pt\""), std::string::npos) << out;
        Loaded back = load(out);
        EXPECT_EQ(back.doc->setup().width, 612.5f);
        EXPECT_EQ(back.doc->setup().height, 1000.0f);
        auto after = back.doc->findById("p")->segments();
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 0; i < after.size(); ++i) EXPECT_TRUE(sameBits(after[i], before[i])) << i;
    }
}

TEST(SvgWrite, CopiesWhoseKeptContentHasNoPlaceAreNotWritten) {
    // User units 1e90 away from the page: the copy's kept content would need
    // a transform no float holds.
    Loaded l = load("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\" "
                    "viewBox=\"0 1e90 100 100\"><g id=\"g\"><path id=\"kept\"/></g></svg>");
    Art* copy = l.doc->duplicateArt(l.doc->findById("g"), {kPlaceAboveAll, nullptr});
    ASSERT_NE(copy, nullptr);
    try {
        svg::writeSvg(*l.doc, l.src.get());
        ADD_FAILURE() << "written";
    } catch (const svg::SvgError& e) {
        EXPECT_NE(std::string(e.what()).find("kept content cannot be placed"), std::string::npos) << e.what();
    }
}

TEST(SvgWrite, CopiedGroupsCarryTheirKeptContent) {
    Loaded l = load(page("<g id=\"grp\" opacity=\"0.5\" transform=\"translate(5 5)\"><desc>note</desc>"
                         "<path id=\"p\" d=\"M0 0H10V10Z\"/><image id=\"im\" x=\"1\" y=\"2\" width=\"3\" height=\"4\" "
                         "href=\"a.png\"/><path id=\"q\" d=\"M20 0H30V5Z\"/></g>"));
    Art* grp = l.doc->findById("grp");
    ASSERT_NE(grp, nullptr);
    Art* still = l.doc->duplicateArt(grp, {kPlaceAboveAll, nullptr});
    Art* moved = l.doc->duplicateArt(still, {kPlaceAboveAll, nullptr});  // a copy of a copy
    ASSERT_TRUE(still && moved);
    l.doc->transform(moved, RealMatrix{1, 0, 0, 1, 10, 20}, 1, kTransformObjects);
    std::string out = roundTrip(l);
    // Three groups with the original's attributes, each with the description and the image.
    size_t groups = 0, images = 0, notes = 0;
    for (size_t at = 0; (at = out.find("opacity=\"0.5\"", at)) != std::string::npos; ++at) ++groups;
    for (size_t at = 0; (at = out.find("<image", at)) != std::string::npos; ++at) ++images;
    for (size_t at = 0; (at = out.find("<desc>note</desc>", at)) != std::string::npos; ++at) ++notes;
    EXPECT_EQ(groups, 3u) << out;
    EXPECT_EQ(images, 3u);
    EXPECT_EQ(notes, 3u);
    // The unmoved copy keeps the image where it was; the moved one moves it with
    // the paths (10 pt right, 20 pt up: -20 user units). Copies take ids of their own.
    EXPECT_NE(out.find("<image x=\"1\" y=\"2\" width=\"3\" height=\"4\" href=\"a.png\" id=\"im-1\"/>"),
              std::string::npos) << out;
    // (The offset is solved in doubles from float anchors: exact up to rounding.)
    const size_t moved2 = out.find("href=\"a.png\" id=\"im-2\" transform=\"matrix(");
    ASSERT_NE(moved2, std::string::npos) << out;
    double m[6];
    std::istringstream(out.substr(out.find("matrix(", moved2) + 7)) >> m[0] >> m[1] >> m[2] >> m[3] >> m[4] >> m[5];
    const double want[6] = {1, 0, 0, 1, 10, -20};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(m[i], want[i], 1e-9) << i;
    EXPECT_NE(out.find("<desc>note</desc>", out.rfind("opacity")), std::string::npos);  // no transform on desc
    std::set<std::string> ids;
    for (size_t at = 0; (at = out.find(" id=\"", at)) != std::string::npos; ++at) {
        std::string id = out.substr(at + 5, out.find('"', at + 5) - at - 5);
        EXPECT_TRUE(ids.insert(id).second) << id;
    }
    // The element order inside each copy follows the original's.
    size_t last = out.rfind("opacity=\"0.5\"");
    EXPECT_LT(out.find("<desc>", last), out.find("<path", last));
    EXPECT_LT(out.find("<image", last), out.rfind("<path"));
}

TEST(SvgNumber, ShortDecimalsReadAsFromCharsReadsThem) {
    // The fast path must give from_chars' value to the last bit, or decline.
    std::vector<std::string> texts = {"0", "-0", "0.0", "12", "-12.5", ".5", "5.", "1e3", "1E-3", "2.5e+10",
                                      "123456789012345678", "1234567890123456789", "12345678901234567890",
                                      "9007199254740993", "0.1", "0.3", "1e22", "1e23", "1e-22", "1e-23",
                                      "000123.4500", "0.000000000000000000000000001", "4.9e-324", "1e",
                                      "3.14159e", "1.7976931348623157e308"};
    std::mt19937 rng(11);
    for (int i = 0; i < 20000; ++i) {
        char buf[64];
        std::uniform_real_distribution<double> u(-5000, 5000);
        std::snprintf(buf, sizeof buf, i % 2 ? "%.*f" : "%.*e", static_cast<int>(rng() % 12), u(rng));
        texts.push_back(buf);
    }
    // Each also as it sits in path data, with more text after it: digits are
    // read eight bytes at a time where eight can be read.
    for (size_t i = 0, n = texts.size(); i < n; ++i) {
        texts.push_back(texts[i] + ",12 345678");
        texts.push_back(texts[i] + "C-0.5");
        texts.push_back("0000000" + texts[i] + "        ");
    }
    for (const std::string& t : texts) {
        const char* p = t.data();
        const char* e = p + t.size();
        double fast = 0;
        if (!svg::scanShortDecimal(p, e, fast)) continue;
        double slow = 0;
        auto r = std::from_chars(t.data(), e, slow);
        ASSERT_EQ(r.ec, std::errc()) << t;
        EXPECT_EQ(p, r.ptr) << t;
        EXPECT_EQ(std::memcmp(&fast, &slow, sizeof fast), 0) << t << ": " << fast << " vs " << slow;
    }
}

// A file written as it is made holds the text writeSvg gives, also where the
// root's declarations are known only after the start went out: a late path
// that needs a namespace the root lacks (the start grows), many moved paths
// that turn out to need no node types (the declaration made early goes).
TEST(SvgWrite, StreamedFileIsTheText) {
    auto file = [](int count, const char* d) {
        std::string t = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100pt\" height=\"100pt\" viewBox=\"0 0 100 100\">";
        for (int i = 0; i < count; ++i) t += "\n<path id=\"p" + std::to_string(i) + "\" d=\"" + d + "\"/>";
        return t + "\n</svg>\n";
    };
    struct Case {
        const char* what;
        const char* d;
        bool moveAll, thinLast;
        const char* declared;  // in the output's root, or null
        const char* absent;
    };
    const Case cases[] = {
        {"unchanged", "M1.5 2.25L30 40.125L7 8Z", false, false, nullptr, "xmlns:ambrel"},
        {"last path's width negative", "M1.5 2.25L30 40.125L7 8Z", false, true, "xmlns:ambrel", "xmlns:sodipodi"},
        {"all lines moved and back", "M1.5 2.25L30 40.125L7 8Z", true, false, nullptr, "xmlns:sodipodi"},
        {"all curves moved", "M1.5 2.25C3 4 5 6 7 8S11 12 13 14", true, true, "xmlns:sodipodi", nullptr},
    };
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(AMB_BINARY_DIR) / "svg-streamed";
    fs::create_directories(dir);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Loaded l = load(file(60000, c.d));
        const std::vector<Art*> all = paths(*l.doc);
        if (c.moveAll)
            for (Art* a : all) l.doc->transform(a, RealMatrix{1, 0, 0, 1, 0.5f, 0}, 1, kTransformObjects);
        if (c.moveAll && !c.declared)  // back where they were read: no node types to write
            for (Art* a : all) l.doc->transform(a, RealMatrix{1, 0, 0, 1, -0.5f, 0}, 1, kTransformObjects);
        if (c.thinLast) {
            PathStyle s = all.back()->style();
            s.stroke.width = -2;
            l.doc->setStyle(all.back(), s);
        }
        const std::string text = svg::writeSvg(*l.doc, l.src.get());
        ASSERT_GT(text.size(), size_t{2} << 20);  // several pieces
        if (c.declared) {
            EXPECT_NE(text.substr(0, 400).find(c.declared), std::string::npos);
        }
        if (c.absent) {
            EXPECT_EQ(text.find(c.absent), std::string::npos);
        }
        const fs::path out = dir / "out.svg";
        svg::writeSvgFile(*l.doc, l.src.get(), out.string());
        std::ifstream in(out, std::ios::binary);
        const std::string written((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(written.size(), text.size());
        EXPECT_TRUE(written == text);
    }
}

// Paths the document holds as read are given back by the file when undone:
// every kind of element, in the user spaces a file gives them, bit for bit;
// after an undo they are as read again and the file writes as it was read.
TEST(SvgRead, PathsAsReadComeBackFromTheFileExactly) {
    std::string body;
    for (int i = 0; i < 700; ++i) {
        const std::string n = std::to_string(i % 50);
        body += "<path d=\"M " + n + ".5,2.25 l 3e-1 -0 c 1,2 3,4 5,6 z\"/>"
                "<path transform=\"matrix(1 0 -0 1 -0 0)\" d=\"M -0 0 L 0 -0 L 10 " + n + "\"/>"
                "<rect x=\"1\" y=\"" + n + "\" width=\"30\" height=\"20\" rx=\"4\"/>"
                "<circle cx=\"50\" cy=\"50\" r=\"7." + n + "\"/>"
                "<g transform=\"rotate(33.3 10 10) scale(1.7)\"><path d=\"M0 0 A 20 10 30 1 1 40 " + n + "\"/>"
                "<path d=\"M0 0 C 10 0 20 10 30 10 C 40 25 50 20 60 " + n + "\" sodipodi:nodetypes=\"csc\"/></g>"
                "<polygon points=\"1,1 20," + n + " 7,9\"/>"
                "<path d=\"M 0 0 L 10 10 L 20 x 30\"/>"                  // used up to the error
                "<path d=\"M0 0 L5 5 M 10 " + n + " L 20 20\"/>";  // a compound: its members are not marked
    }
    std::string text = page(body);
    const std::string width = "width=\"100pt\"";
    text.replace(text.find(width), width.size(), "width=\"150pt\"");  // a user unit is 1.5 pt
    Loaded l = load(text);
    const std::string written = svg::writeSvg(*l.doc, l.src.get());
    const host::GeometrySource* source = l.doc->geometrySource();
    ASSERT_NE(source, nullptr);
    std::vector<Art*> marked;
    for (Art* a : paths(*l.doc)) {
        if (!a->geometryAsRead()) {
            EXPECT_EQ(a->parent() ? a->parent()->type() : kGroupArt, kCompoundPathArt) << a->id();
            continue;
        }
        marked.push_back(a);
        std::vector<PathSegment> segs;
        bool closed = !a->closed();
        source->restore(*a, segs, closed);
        ASSERT_EQ(segs.size(), a->segments().size()) << a->id();
        EXPECT_EQ(closed, a->closed()) << a->id();
        for (size_t k = 0; k < segs.size(); ++k) ASSERT_TRUE(host::sameBits(segs[k], a->segments()[k])) << a->id();
    }
    EXPECT_EQ(marked.size(), size_t{700 * 8});

    host::Core core;
    const auto before = l.doc->clone();
    core.setDocument(std::move(l.doc));
    Document& doc = core.document();
    core.beginInvocation();
    for (Art* a : marked) doc.transform(a, RealMatrix{1, 0.5f, 0, 1, 3, -4}, 1, kTransformObjects);
    EXPECT_NE(svg::writeSvg(doc, l.src.get()), written);
    ASSERT_EQ(core.undoChanges(), kNoErr);
    core.endInvocation();
    std::string why;
    EXPECT_TRUE(doc.equals(*before, true, &why)) << why;
    EXPECT_TRUE(std::all_of(marked.begin(), marked.end(), [](Art* a) { return a->geometryAsRead(); }));
    EXPECT_TRUE(svg::writeSvg(doc, l.src.get()) == written);
}
