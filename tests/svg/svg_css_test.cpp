// Styles as other programs write them: <style> sheets with every kind of
// selector the cascade reads, the order of presentation attributes, sheets
// and style attributes, currentColor, comments, and colours with an alpha.
// Each fixture is checked against librsvg's picture of the file (another
// CSS implementation), drawn again after a filter run that changes nothing
// (Kinkwell at 100 %) and read back to the same document; a filter that
// writes colours (Inverso) writes what renders as their negatives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "host/core/core.h"
#include "host/host.h"
#include "host/render/render.h"
#include "host/svg/style_sheet.h"
#include "host/svg/svg_io.h"
#include "host/svg/svg_style.h"
#include "tests/svg/png_pixels.h"

namespace amb::host {
namespace {

constexpr int kPixels = 100;  // a pixel a user unit: the rects' edges fall on pixels

std::string page(const std::string& body) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\" viewBox=\"0 0 100 100\">" + body +
           "</svg>";
}

std::string hexOf(const Color& c) {
    int rgb[3];
    svg::fallbackRgb(c, rgb);
    return svg::hexColor(rgb);
}

// Pixels whose channels differ by more than a few levels.
int differing(const std::string& pngA, const std::string& pngB) {
    const test::PngPixels a = test::decodePng(pngA), b = test::decodePng(pngB);
    EXPECT_TRUE(a.data && b.data);
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    int off = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            auto p = a.rgb(x, y), q = b.rgb(x, y);
            bool d = false;
            for (int i = 0; i < 3; ++i) d = d || std::abs(p[i] - q[i]) > 3;
            off += d;
        }
    return off;
}

struct Filtered {
    std::string drawnBefore, drawnAfter;  // the canvas's pictures of the file and of what was written
    std::string written;
};

// Reads the file, selects every path (or the one given), runs the filter
// with the script, writes the document and reads the result back, which
// must be the same document.
Filtered runFilter(const std::string& file, const char* name, std::vector<ScriptDriver::Action> script,
                   const char* only = nullptr) {
    Filtered f;
    Host host;
    host.loadPluginFolder(AMB_PLUGIN_DIR);
    FilterEntry* filter = host.findFilter(name);
    EXPECT_NE(filter, nullptr);
    if (!filter) return f;
    auto doc = std::make_unique<Document>();
    svg::SvgSourcePtr src = svg::readSvgText(file, "in.svg", *doc);
    host.core().setDocument(std::move(doc));
    Document& d = host.core().document();
    f.drawnBefore = render::renderPng(d, src.get(), kPixels);
    d.forEachArt([&](Art& a) {
        if (a.hasSegments() && (!only || a.id() == only)) d.setSelected(&a, true);
        return true;
    });
    ScriptDriver driver(std::move(script));
    host.setDriver(&driver);
    EXPECT_EQ(host.runFilter(*filter), kNoErr);
    EXPECT_EQ(driver.error(), "");
    d.forEachArt([&](Art& a) {
        d.setSelected(&a, false);
        return true;
    });
    f.written = svg::writeSvg(d, src.get());
    Document back;
    svg::SvgSourcePtr backSrc = svg::readSvgText(f.written, "out.svg", back);
    // Tags (Inverso marks the art it processed) are no part of a file.
    d.forEachArt([&](Art& a) {
        if (Art* b = back.findById(a.id()))
            for (const auto& [tag, value] : a.tags()) back.setTag(b, tag, value.type, value.value);
        return true;
    });
    std::string why;
    EXPECT_TRUE(d.equals(back, false, &why)) << why;
    f.drawnAfter = render::renderPng(back, backSrc.get(), kPixels);
    return f;
}

std::vector<ScriptDriver::Action> kinkwellNoOp() {
    return {ScriptDriver::set(8, "100"), ScriptDriver::set(10, "100"), ScriptDriver::set(12, "100"),
            ScriptDriver::set(14, "100")};
}

struct CascadeCase {
    const char* name;
    std::string body;  // the fixture's content; the art checked is #r
    const char* fill;  // its fill as the cascade gives it
    bool librsvgAgrees = true;  // librsvg applies a sheet of any type
};

const char* kRect = "<rect id=\"r\" class=\"a b\" x=\"10\" y=\"10\" width=\"60\" height=\"60\"";

std::string rect(const std::string& extra = "") { return std::string(kRect) + extra + "/>"; }
std::string sheet(const std::string& css, const std::string& attrs = "") {
    return "<style" + attrs + ">" + css + "</style>";
}

const std::vector<CascadeCase>& cascadeCases() {
    static const std::vector<CascadeCase> cases = {
        {"class, as drawing programs export it", sheet(".st0{fill:#FF0000;}") + "<rect id=\"r\" class=\"st0\" x=\"10\" y=\"10\" width=\"60\" height=\"60\"/>", "#ff0000"},
        {"type", sheet("rect{fill:#00ff00}") + rect(), "#00ff00"},
        {"universal", sheet("*{fill:#0000ff}") + rect(), "#0000ff"},
        {"id", sheet("#r{fill:#00ffff}") + rect(), "#00ffff"},
        {"two classes of one element", sheet(".a.b{fill:#ff00ff}") + rect(), "#ff00ff"},
        {"attribute present, equal, word, prefix, suffix, part, dash",
         sheet("[data-k]{fill:#110000} [data-k=v1]{fill:#220000} [class~=b]{fill:#330000} [id^=r]{fill:#440000}"
               " [data-k$='1']{fill:#550000} [data-k*=\"v\"]{fill:#660000} [lang|=en]{fill:#770000}") +
             rect(" data-k=\"v1\" lang=\"en-GB\""),
         "#770000"},
        {"attribute value not matched", sheet("[data-k=v2]{fill:#ff0000}") + rect(" data-k=\"v1\""), "#000000"},
        {"descendant", sheet("g .a{fill:#123456}") + "<g><g>" + rect() + "</g></g>", "#123456"},
        {"child matches only the parent", sheet("svg > rect{fill:#ff0000} g > rect{fill:#00aa00}") + "<g>" + rect() + "</g>",
         "#00aa00"},
        {"child of another parent", sheet("svg > rect{fill:#ff0000}") + "<g>" + rect() + "</g>", "#000000"},
        {"next and later siblings", sheet("path + rect{fill:#ff0000} desc ~ path{fill:#00aa00}") +
             "<desc>d</desc><path d=\"M80 80h10v10h-10z\"/>" + rect(),
         "#ff0000"},
        {":first-child", sheet("rect:first-child{fill:#aa5500}") + "<g>" + rect() + "<rect x=\"80\" y=\"80\" width=\"5\" height=\"5\"/></g>", "#aa5500"},
        {"selector list", sheet(".x, .b{fill:#00aa00}") + rect(), "#00aa00"},
        {"specificity over source order", sheet("#r{fill:#00aa00} .a.b{fill:#ff0000} rect{fill:#0000ff}") + rect(),
         "#00aa00"},
        {"later rule of equal specificity", sheet(".a{fill:#ff0000} .b{fill:#00aa00}") + rect(), "#00aa00"},
        {"!important over specificity", sheet("#r{fill:#ff0000} .a{fill:#00aa00 !important}") + rect(), "#00aa00"},
        {"sheet over a presentation attribute", sheet(".a{fill:#00aa00}") + rect(" fill=\"#ff0000\""), "#00aa00"},
        {"style attribute over the sheet", sheet("#r{fill:#ff0000}") + rect(" style=\"fill:#00aa00\""), "#00aa00"},
        {"!important sheet over the style attribute", sheet(".a{fill:#00aa00 ! IMPORTANT}") + rect(" style=\"fill:#ff0000\""),
         "#00aa00"},
        {"!important style attribute over !important sheet",
         sheet(".a{fill:#ff0000 !important}") + rect(" style=\"fill:#00aa00 !important\""), "#00aa00"},
        {"in CDATA, after the elements it styles, in defs",
         rect() + "<defs><style type=\"text/css\"><![CDATA[ .a > x, .a{fill:#ff0000} rect.a{fill:#00aa00} ]]></style></defs>",
         "#00aa00"},
        {"another type of sheet is not CSS", sheet(".a{fill:#ff0000}", " type=\"text/x-other\"") + rect(), "#000000", false},
        {"rules not understood are passed over, not the sheet",
         sheet("@import url(x.css); .a:hover{fill:#ff0000} @media print{.a{fill:#ff0000}} .a::before{fill:#ff0000}"
               " .a, a:visited{fill:#ff0000} svg|rect{fill:#ff0000} .b{fill:#00aa00} /* } */ .c{fill:#ff0000}") +
             rect(),
         "#00aa00"},
        {"inherited from a styled group", sheet(".g{fill:#0000aa}") + "<g class=\"g\">" + rect() + "</g>", "#0000aa"},
        {"inherit from the sheet takes the parent's", sheet(".a{fill:inherit}") + "<g fill=\"#00aa00\">" + rect(" fill=\"#ff0000\"") + "</g>",
         "#00aa00"},
        {"currentColor takes the element's own color", "<g color=\"#ff0000\">" + rect(" fill=\"currentColor\" style=\"color:#00aa00\"") + "</g>",
         "#00aa00"},
        {"currentColor with color from the sheet", sheet(".a{color:#0000aa}") + rect(" fill=\"currentColor\""), "#0000aa"},
        {"comments in a style attribute", rect(" style=\"/*a*/fill:#00aa00/*b;fill:red*/;/*c*/\""), "#00aa00"},
        {"#rgba", rect(" fill=\"#0a08\""), "#00aa00"},
        {"#rrggbbaa", rect(" fill=\"#00aa0080\""), "#00aa00"},
        {"rgba() with percentages", rect(" fill=\"rgba(0%, 66.667%, 0%, 50%)\""), "#00aa00"},
        {"rgb() with blanks and a slash", rect(" fill=\"rgb(0 170 0 / 0.5)\""), "#00aa00"},
        {"hsl()", rect(" fill=\"hsl(120, 100%, 33.333%)\""), "#00aa00"},
        {"hsla() with a hue in turns", rect(" fill=\"hsla(0.5turn 100% 50% / 1)\""), "#00ffff"},
        {"out of range, clamped", rect(" fill=\"rgb(-20, 300, 128.4)\""), "#00ff80"},
        {"transparent", rect(" fill=\"transparent\" stroke=\"#00aa00\" stroke-width=\"4\""), "#000000"},
        {"stroke alpha", rect(" fill=\"none\" stroke=\"#00aa0080\" stroke-width=\"6\" stroke-opacity=\"0.5\""), "#000000"},
        // A declaration CSS cannot read is dropped: the one before it wins.
        {"invalid style attribute over a sheet", sheet(".a{fill:#00aa0080}") + rect(" style=\"fill:bogus\""), "#00aa00"},
        {"invalid sheet rule over a presentation attribute", sheet(".l >rect{fill:url(#x+ red}") + "<g class=\"l\">" +
             rect(" fill=\"#00aa00\"") + "</g>", "#00aa00"},
        {"invalid !important over a valid one", sheet(".a{fill:#00aa00 !important} .b{fill:#zz0000 !important}") +
             rect(" style=\"fill:#ff0000\""), "#00aa00"},
        {"two invalid, then the attribute", sheet(".a{fill:rgb(1,2)} #r{fill:url(:';)}") + rect(" fill=\"#00aa00\""),
         "#00aa00"},
        {"a url CSS cannot read, written back", rect(" fill=\"url(:';)\""), "#000000"},
        {"invalid color leaves currentColor the parent's", "<g color=\"#00aa00\">" +
             rect(" fill=\"currentColor\" color=\"notacolour\"") + "</g>", "#00aa00"},
    };
    return cases;
}

TEST(SvgCss, CascadeAsCssOrdersIt) {
    for (const CascadeCase& c : cascadeCases()) {
        SCOPED_TRACE(c.name);
        Document doc;
        svg::SvgSourcePtr src = svg::readSvgText(page(c.body), "css.svg", doc);
        Art* r = doc.findById("r");
        ASSERT_NE(r, nullptr);
        if (r->style().fillPaint) {
            EXPECT_EQ(hexOf(r->style().fill.color), c.fill);
        }
        // The canvas draws what librsvg, another reading of the same CSS, draws.
        const std::string text = page(c.body);
        if (c.librsvgAgrees) {
            EXPECT_EQ(differing(render::renderPng(doc, src.get(), kPixels), test::librsvgPng(text, kPixels)), 0);
        }
    }
}

TEST(SvgCss, NoOpFilterKeepsEveryFixtureAsItDraws) {
    for (const CascadeCase& c : cascadeCases()) {
        SCOPED_TRACE(c.name);
        const Filtered f = runFilter(page(c.body), "kinkwell", kinkwellNoOp());
        EXPECT_EQ(differing(f.drawnBefore, f.drawnAfter), 0);
        if (c.librsvgAgrees) {
            EXPECT_EQ(differing(test::librsvgPng(page(c.body), kPixels), test::librsvgPng(f.written, kPixels)), 0);
        }
    }
}

// Inverso on class-styled art: the negative of the colour the sheet gives,
// written so that it wins over the sheet, while what it did not change
// renders as before (the sheet is kept).
TEST(SvgCss, NegativesOfSheetColoursAreWrittenOverTheSheet) {
    struct Case {
        const char* name;
        std::string body;
        int x, y;  // a pixel of the changed rect
        std::array<int, 3> negative;
    };
    const std::string other = "<rect id=\"o\" class=\"st0\" x=\"80\" y=\"80\" width=\"15\" height=\"15\"/>";
    const Case cases[] = {
        {"class rule", sheet(".st0{fill:#FF0000;}") + "<rect id=\"r\" class=\"st0\" x=\"10\" y=\"10\" width=\"60\" height=\"60\"/>" + other,
         30, 30, {0, 255, 255}},
        {"!important rule", sheet(".st0{fill:#FF0000 !important} rect{stroke:#0000ff !important;stroke-width:4}") +
             "<rect id=\"r\" class=\"st0\" x=\"10\" y=\"10\" width=\"60\" height=\"60\"/>" + other,
         30, 30, {0, 255, 255}},
        {"alpha of the colour", "<rect id=\"r\" x=\"10\" y=\"10\" width=\"60\" height=\"60\" fill=\"#ff000080\" fill-opacity=\"0.5\"/>" +
             sheet(".st0{fill:#FF0000}") + other,
         30, 30, {191, 255, 255}},
        {"alpha from the sheet, inherited", sheet(".g{fill:rgba(255,0,0,0.5)} .st0{fill:#FF0000}") +
             "<g class=\"g\"><rect id=\"r\" x=\"10\" y=\"10\" width=\"60\" height=\"60\"/></g>" + other,
         30, 30, {127, 255, 255}},
        {"alpha of a sheet colour under a style value CSS drops", sheet(".a{fill:rgba(255,0,0,0.5)} .st0{fill:#FF0000}") +
             "<rect id=\"r\" class=\"a\" style=\"fill:bogus\" x=\"10\" y=\"10\" width=\"60\" height=\"60\"/>" + other,
         30, 30, {127, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = page(c.body);
        const Filtered f = runFilter(file, "inverso", {ScriptDriver::press(19)}, "r");
        EXPECT_NE(f.written.find("<style>"), std::string::npos);  // the sheet is kept
        const test::PngPixels before = test::decodePng(test::librsvgPng(file, kPixels));
        const test::PngPixels after = test::decodePng(test::librsvgPng(f.written, kPixels));
        const auto got = after.rgb(c.x, c.y);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], c.negative[i], 2) << "channel " << i;
        EXPECT_EQ(after.rgb(87, 87), before.rgb(87, 87));  // the unselected rect, from the sheet
        EXPECT_EQ(after.rgb(5, 5), before.rgb(5, 5));
        // The canvas agrees with librsvg on the written file.
        EXPECT_EQ(differing(f.drawnAfter, test::librsvgPng(f.written, kPixels)), 0);
    }
}

// A copy is written afresh: an ICC colour keeps the file's own sRGB
// fallback, and a colour's alpha its opacity.
TEST(SvgCss, CopiesKeepIccFallbackAndAlpha) {
    const std::string file = page(
        "<rect id=\"r\" x=\"10\" y=\"10\" width=\"30\" height=\"30\" "
        "fill=\"#cc3333 icc-color(press, 0.1, 0.8, 0.7, 0.05)\" stroke=\"#00aa0080\" stroke-width=\"2\"/>");
    Document doc;
    svg::SvgSourcePtr src = svg::readSvgText(file, "icc.svg", doc);
    Art* r = doc.findById("r");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->style().fill.color.kind, kFourColor);
    Art* copy = doc.duplicateArt(r, Placement{kPlaceAbove, r});
    ASSERT_NE(copy, nullptr);
    const std::string out = svg::writeSvg(doc, src.get());
    const size_t at = out.find("id=\"" + copy->id() + "\"");
    ASSERT_NE(at, std::string::npos) << out;
    const std::string element = out.substr(out.rfind('<', at), out.find("/>", at) - out.rfind('<', at));
    EXPECT_NE(element.find("fill:#cc3333 icc-color(press, 0.1, 0.8, 0.7, 0.05)"), std::string::npos) << element;
    EXPECT_NE(element.find("stroke-opacity:0.50196"), std::string::npos) << element;
    Document back;
    svg::SvgSourcePtr backSrc = svg::readSvgText(out, "out.svg", back);
    std::string why;
    EXPECT_TRUE(doc.equals(back, false, &why)) << why;
}

// Rules select elements by where they stand and what they are: art written
// again (a rect changed into a path) or copied elsewhere (after another
// sibling) keeps what the rules gave it.
TEST(SvgCss, ChangedAndCopiedArtKeepsWhatTheSheetGaveIt) {
    const std::string file =
        page(sheet("rect{fill:#00aa00} .b + g{display:none} g > rect{stroke:#0000ff}") +
             "<rect id=\"r\" class=\"b\" x=\"10\" y=\"10\" width=\"30\" height=\"30\"/>"
             "<g id=\"g\"><rect id=\"h\" x=\"50\" y=\"50\" width=\"30\" height=\"30\"/></g>");
    Document doc;
    svg::SvgSourcePtr src = svg::readSvgText(file, "sheet.svg", doc);
    Art* r = doc.findById("r");
    Art* g = doc.findById("g");
    ASSERT_TRUE(r && g);
    EXPECT_TRUE(g->hidden());
    PathSegment moved = r->segments()[0];
    moved.p.h += 1;
    doc.setSegment(r, 0, moved);
    ASSERT_NE(doc.duplicateArt(g, Placement{kPlaceAbove, g}), nullptr);
    const std::string out = svg::writeSvg(doc, src.get());
    EXPECT_EQ(out.find("<rect id=\"r\""), std::string::npos);  // written as a path
    Document back;
    svg::SvgSourcePtr backSrc = svg::readSvgText(out, "out.svg", back);
    std::string why;
    EXPECT_TRUE(doc.equals(back, false, &why)) << why;
}

// Siblings with one style attribute but other classes: the cascade of one
// is not taken for the other, in a small file (read by the walk alone) and
// in a large one (read ahead on several threads).
TEST(SvgCss, SiblingsWithOneStyleAttributeKeepTheirOwnRules) {
    std::string many;
    for (int i = 0; i < 2000; ++i)
        many += "<path id=\"q" + std::to_string(i) + "\" class=\"" + (i % 2 ? "a" : "b") +
                "\" style=\"stroke:#000000\" d=\"M0 0h5v5z\"/>";
    for (const std::string& body : {std::string(), many}) {
        const std::string file = page(sheet(".a{fill:#00aa00} .b{fill:#0000aa}") + "<g>" + body +
                                      "<path id=\"p\" class=\"a\" style=\"stroke:#000000\" d=\"M0 0h5v5z\"/>"
                                      "<path id=\"q\" class=\"b\" style=\"stroke:#000000\" d=\"M0 0h5v5z\"/></g>");
        for (unsigned threads : {1u, 4u}) {
            SCOPED_TRACE(testing::Message() << body.size() << " bytes more, threads " << threads);
            Document doc;
            svg::SvgSourcePtr src = svg::readSvgText(file, "siblings.svg", doc, {threads});
            EXPECT_EQ(hexOf(doc.findById("p")->style().fill.color), "#00aa00");
            EXPECT_EQ(hexOf(doc.findById("q")->style().fill.color), "#0000aa");
            if (!body.empty()) {
                EXPECT_EQ(hexOf(doc.findById("q1")->style().fill.color), "#00aa00");
                EXPECT_EQ(hexOf(doc.findById("q1998")->style().fill.color), "#0000aa");
            }
        }
    }
}

// Text a rule selects is kept as it is (the text model reads its
// properties from the element alone); other text is still modelled.
TEST(SvgCss, TextSelectedByASheetIsKept) {
    const std::string text = "<text id=\"t\" x=\"10\" y=\"50\" style=\"font-size:12px\">Ambrel</text>";
    for (const auto& [css, modelled] : {std::pair{"text{font-size:30px}", false}, {"tspan{fill:red}", true},
                                        {".big{font-size:30px}", true}}) {
        SCOPED_TRACE(css);
        const std::string file = page(sheet(css) + text);
        Document doc;
        svg::SvgSourcePtr src = svg::readSvgText(file, "text.svg", doc);
        Art* t = doc.findById("t");
        EXPECT_EQ(t != nullptr && t->isText(), modelled);
        if (!modelled) {
            EXPECT_NE(svg::writeSvg(doc, src.get()).find(text), std::string::npos);
        }
    }
}

// The host's exact colour stands beside the sRGB value it falls back to,
// wherever that value comes from: while a sheet's rule gives that value, the
// exact colour counts; a rule giving another colour wins over it.
TEST(SvgCss, ExactColourBesideASheetValue) {
    for (const auto& [css, exact] : {std::pair{".a{fill:#4080bf}", true}, {".a{fill:#ff0000}", false}}) {
        SCOPED_TRACE(css);
        Document doc;
        svg::SvgSourcePtr src = svg::readSvgText(page(sheet(css) + rect(" ambrel:fill-color=\"rgb 0.25 0.5 0.75\"")),
                                                 "exact.svg", doc);
        const Color& c = doc.findById("r")->style().fill.color;
        EXPECT_EQ(c.c[0] == 0.25f && c.c[1] == 0.5f && c.c[2] == 0.75f, exact) << hexOf(c);
    }
}

// The sheet reader alone: rules filed by their rightmost compound, and
// selectors it does not read leave the rest.
TEST(SvgCss, SheetKeepsWhatItUnderstands) {
    svg::StyleSheet s;
    s.parse("<!-- a{fill:red} --> @font-face{font-family:x} .k{fill:red;;stroke : blue ! important;bad} "
            "p::x{fill:red} .unclosed{fill:red");
    ASSERT_EQ(s.rules().size(), 3u);
    ASSERT_EQ(s.rules()[1].decls.size(), 2u);
    EXPECT_EQ(s.rules()[1].decls[1].name, "stroke");
    EXPECT_EQ(s.rules()[1].decls[1].value, "blue");
    EXPECT_TRUE(s.rules()[1].decls[1].important);
    EXPECT_TRUE(s.anyImportant("stroke"));
    EXPECT_FALSE(s.anyImportant("fill"));
    EXPECT_EQ(s.rules()[2].decls[0].value, "red");  // a block left open ends with the sheet
    EXPECT_EQ(svg::withoutComments("a/*x*/b'/*k*/'"), "a b'/*k*/'");
}

}  // namespace
}  // namespace amb::host
