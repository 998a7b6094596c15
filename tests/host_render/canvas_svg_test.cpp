// The canvas against librsvg's render of the written file: the examples, the
// SVG fixtures and small documents of each kind of paint, pixel by pixel with
// text left out, and text by where its glyphs land.
#include <cairo.h>
#include <gtest/gtest.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/core/document.h"
#include "host/render/canvas.h"
#include "host/svg/svg_io.h"

namespace amb::host::render {
namespace {

namespace fs = std::filesystem;

// Has no size until blank gives it one. buffer lends out px itself, so the picture must live, and
// px must not be resized, while something draws into it.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> px;  // premultiplied ARGB, rows packed
    uint32_t at(int x, int y) const { return px[size_t(y) * width + x]; }
    ImageBuffer buffer() { return {reinterpret_cast<uint8_t*>(px.data()), width, height, width * 4}; }
};

// Both renderers get their size from the same View here, which lets the comparisons below walk two
// pictures with one index.
Picture blank(const View& v) {
    Picture p;
    p.width = v.width;
    p.height = v.height;
    p.px.assign(size_t(v.width) * v.height, 0);
    return p;
}

// A new Canvas for each picture, so nothing kept from an earlier document or view can find its way
// into this one.
Picture mine(const Document& doc, const svg::SvgSource* src, const View& v, unsigned threads = 0) {
    Picture p = blank(v);
    Canvas c;
    c.setSource(src);
    DrawOptions o;
    o.threads = threads;
    c.draw(doc, v, p.buffer(), o);
    return p;
}

// librsvg's picture of the file the writer makes of the document.
Picture theirs(const Document& doc, const svg::SvgSource* src, const View& v) {
    // The picture is made from the written text, not from the source file, so a mistake of the
    // writer shows up as a difference just as one of the canvas does.
    const std::string text = svg::writeSvg(doc, src);
    Picture p = blank(v);
    // librsvg paints over what is already there and draws no page, so the white that the canvas
    // gives the page has to be laid down first.
    std::fill(p.px.begin(), p.px.end(), 0xFFFFFFFFu);
    GError* err = nullptr;
    RsvgHandle* h = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(text.data()), text.size(), &err);
    EXPECT_NE(h, nullptr) << (err ? err->message : "");
    // The EXPECT above does not stop the function, and ASSERT cannot be used in one that returns a
    // value. A file that fails to parse therefore yields a plain white picture along with the
    // recorded failure.
    if (!h) return p;
    // The surface draws straight into p.px and does not own it, so p has to outlive the surface.
    cairo_surface_t* s = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(p.px.data()),
                                                             CAIRO_FORMAT_ARGB32, p.width, p.height, p.width * 4);
    cairo_t* cr = cairo_create(s);
    // The viewport is the whole picture, so librsvg does the scaling: a document 200 units wide in
    // 480 pixels is drawn at 2.4.
    RsvgRectangle vp{0, 0, double(v.width), double(v.height)};
    EXPECT_TRUE(rsvg_handle_render_document(h, cr, &vp, &err));
    // The context holds a reference to the surface. Releasing it first makes the next call drop
    // the last one, which finishes the surface, so that the pixels are complete in p.px when it is
    // returned.
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    g_object_unref(h);
    return p;
}

// AMB_RENDER_DUMP=DIR keeps both pictures of each case, to look at.
void dump(const Picture& p, const std::string& name) {
    // Does nothing unless the variable is set. The directory must exist already, as nothing here
    // creates it.
    const char* dir = std::getenv("AMB_RENDER_DUMP");
    if (!dir) return;
    // cairo wants writable pixels and p is const, so the surface is given a copy.
    Picture copy = p;
    cairo_surface_t* s = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(copy.px.data()),
                                                             CAIRO_FORMAT_ARGB32, p.width, p.height, p.width * 4);
    // A case name may hold a path or a prefix, which would name a subdirectory:
    // "fixture:kept.canvas" becomes "fixture_kept.canvas.png".
    std::string file = name;
    for (char& c : file)
        if (c == '/' || c == ':') c = '_';
    cairo_surface_write_to_png(s, (fs::path(dir) / (file + ".png")).c_str());
    cairo_surface_destroy(s);
}

// The share of pixels whose channels all differ by at most `levels`.
double agreement(const Picture& a, const Picture& b, int levels = 32) {
    size_t ok = 0;
    // b is read at the same index, so both pictures must be of the same size.
    for (size_t i = 0; i < a.px.size(); ++i) {
        bool same = true;
        // Goes through the four channels, alpha included. At 32 levels 0xFF204080 and 0xFF2040A1
        // do not agree: their lowest channels are 0xA1 - 0x80 = 33 apart.
        for (int sh = 0; sh < 32; sh += 8)
            same = same && std::abs(int((a.px[i] >> sh) & 255) - int((b.px[i] >> sh) & 255)) <= levels;
        ok += same;
    }
    // An empty picture counts as no agreement at all, so it fails the tests instead of passing
    // with nothing compared.
    return a.px.empty() ? 0 : double(ok) / a.px.size();
}

// The box of the pixels where two pictures differ by more than a few levels.
PixelRect difference(const Picture& a, const Picture& b) {
    // Starts empty and grows by one pixel at a time; pictures that do not differ give back an
    // empty box, which the text test relies on.
    PixelRect box;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            uint32_t p = a.at(x, y), q = b.at(x, y);
            bool differs = false;
            // A channel has to differ by more than 8, so small rounding differences do not stretch
            // the box.
            for (int sh = 0; sh < 32; sh += 8) differs = differs || std::abs(int((p >> sh) & 255) - int((q >> sh) & 255)) > 8;
            if (differs) box = unite(box, PixelRect{x, y, 1, 1});
        }
    return box;
}

struct Loaded {
    std::unique_ptr<Document> doc = std::make_unique<Document>();
    svg::SvgSourcePtr src;
};

Loaded load(const std::string& text, const std::string& name) {
    Loaded l;
    l.src = svg::readSvgText(text, name, *l.doc);
    return l;
}

// Read in binary, so the bytes reach the reader unchanged. A file that cannot be opened gives an
// empty string.
std::string fileText(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// Gathers the objects before anybody changes the document, so dropTexts can dispose of them
// without disturbing the walk. The order is that of the walk, and the text test uses it as an
// index.
std::vector<Art*> texts(const Document& doc) {
    std::vector<Art*> out;
    doc.forEachArt([&](Art& a) {
        if (a.type() == kTextArt) out.push_back(&a);
        // Returned for objects of other types too, so that the walk goes on.
        return true;
    });
    return out;
}

// Every text object but `keep` taken out (all of them for null).
void dropTexts(Document& doc, const Art* keep) {
    // Objects are told apart by handle, not by address.
    for (Art* t : texts(doc))
        if (!keep || t->handle() != keep->handle()) doc.disposeArt(t);
}

// Small documents, one for each kind of paint and structure the canvas draws.
const char* const kFixtures[][2] = {
    {"strokes",
     R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="120" viewBox="0 0 200 120">
  <path d="M 10,20 L 60,60 L 110,20" style="fill:none;stroke:#204080;stroke-width:8;stroke-linejoin:miter;stroke-miterlimit:10"/>
  <path d="M 10,60 L 60,100 L 110,60" style="fill:none;stroke:#802040;stroke-width:8;stroke-linejoin:round;stroke-linecap:round"/>
  <path d="M 130,20 L 190,20 L 160,100" style="fill:none;stroke:#208040;stroke-width:6;stroke-linejoin:bevel;stroke-linecap:square"/>
  <path d="M 10,110 L 190,110" style="fill:none;stroke:#000;stroke-width:4;stroke-dasharray:12,6,2,6;stroke-dashoffset:3"/>
  <path d="M 125,40 L 126,40 M 140,40 L 141,40 M 155,40 L 156,40 M 170,40 L 171,40 M 185,40 L 186,40" style="fill:none;stroke:#600060;stroke-width:10;stroke-linecap:round"/>
  <path d="M 125,60 L 126,60 M 140,60 L 141,60 M 155,60 L 156,60 M 170,60 L 171,60 M 185,60 L 186,60" style="fill:none;stroke:#006060;stroke-width:10;stroke-linecap:square"/>
</svg>)svg"},
    {"fills",
     R"svg(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="200" height="120" viewBox="0 0 100 60">
  <defs><path id="dot" d="M -6,-6 L 6,-6 L 6,6 L -6,6 Z" fill="#ff8800"/></defs>
  <path d="M 10,5 L 40,55 L 5,20 L 45,20 L 10,55 Z" style="fill:#cc6600;fill-rule:evenodd;stroke:none"/>
  <path d="M 55,5 L 85,55 L 50,20 L 90,20 L 55,55 Z" style="fill:#0066cc;fill-rule:nonzero;stroke:#000;stroke-width:0.5"/>
  <g transform="rotate(10 50 30) translate(-10 0)" style="fill:#336633"><rect x="70" y="40" width="30" height="15"/><use xlink:href="#dot" x="84" y="10"/></g>
  <circle cx="20" cy="45" r="10" style="fill:none;stroke:#aa00aa;stroke-width:2"/>
  <text x="8" y="12" style="font-size:8px;font-family:'DejaVu Serif';fill:#203040">Ambrel, 12</text>
</svg>)svg"},
    {"kept",
     R"svg(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" width="240" height="160" viewBox="0 0 240 160">
  <defs><rect id="sq" width="40" height="40" fill="#ff00ff"/><linearGradient id="g" x1="0" y1="0" x2="1" y2="0"><stop offset="0" stop-color="#ff0000"/><stop offset="1" stop-color="#0000ff"/></linearGradient>
  <radialGradient id="r" gradientUnits="userSpaceOnUse" cx="180" cy="40" r="40"><stop offset="0" stop-color="#ffff00"/><stop offset="1" stop-color="#008800"/></radialGradient>
  <pattern id="checks" width="10" height="10" patternUnits="userSpaceOnUse"><rect width="5" height="5" fill="#444"/><rect x="5" y="5" width="5" height="5" fill="#444"/></pattern></defs>
  <g inkscape:groupmode="layer" inkscape:label="Back">
    <rect x="10" y="10" width="100" height="60" fill="url(#g)" stroke="#000" stroke-width="2"/>
    <circle cx="180" cy="40" r="35" fill="url(#r)"/>
    <rect x="10" y="90" width="80" height="60" fill="url(#checks)"/>
  </g>
  <g inkscape:groupmode="layer" inkscape:label="Front">
    <rect x="60" y="40" width="120" height="80" fill="#00aa00"/>
    <use xlink:href="#sq" x="150" y="100"/>
    <rect x="170" y="120" width="40" height="30" fill="#0000aa"/>
    <circle cx="120" cy="80" r="30" fill="#ffffff" opacity="0.5"/>
    <rect x="100" y="60" width="40" height="40" fill="#aa0000"/>
    <text x="120" y="150" style="font-size:16px;font-family:'DejaVu Sans';font-weight:bold;fill:#ffffff;stroke:#000000;stroke-width:0.5">Kept &amp; drawn</text>
  </g>
  <g inkscape:groupmode="layer" inkscape:label="Hidden" style="display:none"><rect x="0" y="0" width="240" height="160" fill="#000"/></g>
</svg>)svg"},
};

// Two classes because the suites run over different lists: this one takes each case, TextAgreement
// only those that contain text.
class Agreement : public ::testing::TestWithParam<std::string> {};
class TextAgreement : public ::testing::TestWithParam<std::string> {};

// Gives names, not contents; caseText turns a name back into its SVG.
std::vector<std::string> cases() {
    std::vector<std::string> out;
    for (const char* dir : {"examples"})
        for (const auto& e : fs::directory_iterator(fs::path(AMB_SOURCE_DIR) / dir))
            if (e.path().extension() == ".svg") out.push_back(fs::relative(e.path(), AMB_SOURCE_DIR).string());
    // A directory is listed in no fixed order, so the files are sorted to keep the order of tests
    // stable. The fixtures come after the sort and stay in table order.
    std::sort(out.begin(), out.end());
    for (const auto& f : kFixtures) out.push_back(std::string("fixture:") + f[0]);
    return out;
}

std::string caseText(const std::string& name) {
    // A starts-with test. The prefix is 8 characters long, so "fixture:kept" leaves "kept" to look
    // up in the table; a name not found there gives an empty string.
    if (name.rfind("fixture:", 0) == 0) {
        for (const auto& f : kFixtures)
            if (name.substr(8) == f[0]) return f[1];
        return {};
    }
    return fileText(fs::path(AMB_SOURCE_DIR) / name);
}

TEST_P(Agreement, PixelsAgreeWithLibrsvgWithoutText) {
    Loaded l = load(caseText(GetParam()), GetParam());
    // Glyph edges depend on the text rasteriser, so text is taken out of the document itself, and
    // thus out of both pictures.
    dropTexts(*l.doc, nullptr);
    const View v = pageView(*l.doc, 480);
    const Picture a = mine(*l.doc, l.src.get(), v), b = theirs(*l.doc, l.src.get(), v);
    dump(a, GetParam() + ".canvas");
    dump(b, GetParam() + ".librsvg");
    // Of a 480 by 288 picture, 138240 pixels, about 4147 may be off by more than 32 levels, which
    // leaves room for edges smoothed differently. The next line allows about 691 to be off by more
    // than 96.
    EXPECT_GE(agreement(a, b), 0.97);
    EXPECT_GE(agreement(a, b, 96), 0.995);  // no object missing or misplaced outright
}

// As a filter leaves a document: every object moved, turned and restyled (the
// paint servers placed along with it), so the writer writes it anew.
TEST_P(Agreement, ChangedDocumentsAgreeWithLibrsvg) {
    Loaded l = load(caseText(GetParam()), GetParam());
    dropTexts(*l.doc, nullptr);
    const float c = 0.9961947f, s = 0.0871557f;  // 5 degrees
    // A turn by 5 degrees followed by a shift of 12 and -7.
    const RealMatrix m{c, s, -s, c, 12, -7};
    // The objects are listed before the first one is changed. Only direct children of the layers
    // are taken, so an object within a group is not listed beside its group.
    std::vector<Art*> top;
    for (Layer* layer : l.doc->layers())
        for (Art* a = layer->firstChild(); a; a = a->next()) top.push_back(a);
    for (Art* a : top) l.doc->transform(a, m, 1.5f, kTransformObjects | kTransformFillGradients | kTransformFillPatterns | kTransformStrokePatterns);
    l.doc->forEachArt([&](Art& a) {
        // Objects without segments have no path style to change, but the walk must still go on
        // past them.
        if (!a.hasSegments()) return true;
        // A copy; the changes take effect through setStyle below.
        PathStyle st = a.style();
        if (st.strokePaint) st.stroke.width *= 1.5f;
        // Swaps the first and last components, so #cc6600 becomes #0066cc. Fills of another kind,
        // such as gradients, are left as they are.
        if (st.fill.color.kind == kThreeColor) std::swap(st.fill.color.c[0], st.fill.color.c[2]);
        l.doc->setStyle(&a, st);
        return true;
    });
    const View v = pageView(*l.doc, 480);
    const Picture a = mine(*l.doc, l.src.get(), v), b = theirs(*l.doc, l.src.get(), v);
    dump(a, GetParam() + ".changed.canvas");
    dump(b, GetParam() + ".changed.librsvg");
    EXPECT_GE(agreement(a, b), 0.97);
    EXPECT_GE(agreement(a, b, 96), 0.995);
}

// Each text object alone over the rest: the box of its glyphs in our picture
// and in librsvg's, within anti-aliasing.
TEST_P(TextAgreement, GlyphsStandWhereLibrsvgPutsThem) {
    Loaded base = load(caseText(GetParam()), GetParam());
    // Counted before the texts are dropped from base, as this is the number of rounds below.
    const size_t n = texts(*base.doc).size();
    ASSERT_GT(n, 0u);
    dropTexts(*base.doc, nullptr);
    // One view serves every picture in this test, so all of them have the same size and can be
    // compared pixel by pixel.
    const View v = pageView(*base.doc, 480);
    // Each renderer gets a background of its own. A text's box is then found against the same
    // renderer's picture, and places where the two disagree on other art cancel out.
    const Picture a0 = mine(*base.doc, base.src.get(), v), b0 = theirs(*base.doc, base.src.get(), v);
    for (size_t i = 0; i < n; ++i) {
        // Loaded anew each round, since dropping the other texts destroys them. The same source
        // gives the same order, so index i names the same text as in the count.
        Loaded l = load(caseText(GetParam()), GetParam());
        Art* t = texts(*l.doc)[i];
        const std::string id = t->id();
        dropTexts(*l.doc, t);
        const PixelRect ours = difference(mine(*l.doc, l.src.get(), v), a0);
        const PixelRect rsvg = difference(theirs(*l.doc, l.src.get(), v), b0);
        // Text in a hidden layer leaves no trace in librsvg's picture; ours must then show none
        // either, and there are no edges to compare.
        if (rsvg.empty()) {
            EXPECT_TRUE(ours.empty()) << id << " drawn where librsvg draws nothing";
            continue;
        }
        ASSERT_FALSE(ours.empty()) << id;
        // Compares edges, not sizes: if librsvg's box runs from x 50 to 80, ours may start at 49
        // to 51 and end at 79 to 81. Top and bottom get one pixel more.
        EXPECT_NEAR(ours.x, rsvg.x, 1) << id;
        EXPECT_NEAR(ours.x + ours.width, rsvg.x + rsvg.width, 1) << id;
        EXPECT_NEAR(ours.y, rsvg.y, 2) << id;
        EXPECT_NEAR(ours.y + ours.height, rsvg.y + rsvg.height, 2) << id;
    }
}

// Looks for the tag in the source text, without parsing it; the test itself then asserts that the
// document really holds a text object.
std::vector<std::string> casesWithText() {
    std::vector<std::string> out;
    for (const std::string& c : cases())
        if (caseText(c).find("<text") != std::string::npos) out.push_back(c);
    return out;
}

// GoogleTest accepts only letters, digits and underscores here, and no two names may be equal.
// Cases that differ in punctuation alone would therefore clash.
std::string caseName(const ::testing::TestParamInfo<std::string>& param) {
    std::string s = param.param;
    for (char& c : s)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return s;
}

INSTANTIATE_TEST_SUITE_P(Files, Agreement, ::testing::ValuesIn(cases()), caseName);
INSTANTIATE_TEST_SUITE_P(Files, TextAgreement, ::testing::ValuesIn(casesWithText()), caseName);

}  // namespace
}  // namespace amb::host::render
