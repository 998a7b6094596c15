// SVG as other programs write it: internal entities, the CSS length units,
// errors the reader recovers from (with their warnings), and what writing
// back keeps as it was read.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "host/core/document.h"
#include "host/svg/svg_io.h"
#include "tests/svg/svg_loaded.h"

using namespace amb;
using namespace amb::host;
namespace svg = amb::host::svg;

namespace {

// A 100 x 100 px page without a viewBox, so a user unit is one px, or 0.75 points. The string
// leaves the root open and holds no line break: callers append the content and "</svg>", and the
// line numbers in expected messages count on it.
const char* kSvgOpen = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\">";

// The fixed name "t.svg" is what the expected messages and warnings below start with.
test::Loaded load(const std::string& text) { return test::load(text, "t.svg"); }
using test::paths;

// Gives the reader's message, or "" when the text was read, so an empty result means accepted.
// Only SvgError is caught; an exception of another type escapes and fails the test that called.
std::string refusal(const std::string& text) {
    Document doc;
    try {
        svg::readSvgText(text, "t.svg", doc);
    } catch (const svg::SvgError& e) {
        return e.what();
    }
    return "";
}

// Nested entities: `levels` of ten references each over `leaf`.
std::string laughs(int levels, const std::string& leaf) {
    // Each level multiplies by ten: with the leaf "lol", five levels come to 100,000 copies or
    // 300,000 characters, and nine levels to 3,000,000,000.
    std::string t = "<!DOCTYPE svg [<!ENTITY l0 \"" + leaf + "\">";
    for (int i = 1; i <= levels; ++i) {
        t += "<!ENTITY l" + std::to_string(i) + " \"";
        for (int k = 0; k < 10; ++k) t += "&l" + std::to_string(i - 1) + ";";
        t += "\">";
    }
    return t + "]>\n" + kSvgOpen + "<desc>&l" + std::to_string(levels) + ";</desc><rect width=\"5\" height=\"5\"/></svg>";
}

}  // namespace

TEST(SvgEntities, InternalEntitiesExpandInContentAndAttributes) {
    // Even the default namespace comes from an entity here, so expansion has to happen before
    // elements are recognised. Rect holds a further reference to c inside an attribute. In q,
    // &#38;#60; becomes &#60; when declared and < when referenced, which has to end up as text and
    // not open a tag.
    const std::string text =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" \"x.dtd\" [\n"
        "  <!ENTITY ns_svg \"http://www.w3.org/2000/svg\">\n"
        "  <!ENTITY c \"#00ff00\">\n"
        "  <!ENTITY Rect \"<rect id='r' x='10' y='10' width='30' height='20' fill='&c;'/>\">\n"
        "  <!ENTITY q '\"quoted\" &#38;#60;'>\n"  // a character reference read twice
        "  <!ENTITY c \"#ff0000\">\n"  // a second declaration does not count
        "]>\n<svg xmlns=\"&ns_svg;\" width=\"100\" height=\"100\">&Rect;"
        "<circle id=\"c\" cx=\"60\" cy=\"60\" r=\"10\" fill=\"&c;\"/><title>&q;</title><desc id=\"&q;\"/>"
        "<!-- &unknown; --><desc><![CDATA[&unknown;]]></desc></svg>";
    test::Loaded l = load(text);
    // One path is the rect that exists only inside the entity Rect, the other is the circle
    // written in the file itself.
    ASSERT_EQ(paths(*l.doc).size(), 2u);
    for (const char* id : {"r", "c"}) {
        Art* a = l.doc->findById(id);
        ASSERT_TRUE(a) << id;
        // Green full and red zero show that the first declaration of c was used, both directly on
        // the circle and through Rect.
        EXPECT_EQ(a->style().fill.color.kind, kThreeColor);
        EXPECT_FLOAT_EQ(a->style().fill.color.c[1], 1);
        EXPECT_FLOAT_EQ(a->style().fill.color.c[0], 0);
    }
    const std::string out = svg::writeSvg(*l.doc, l.src.get());
    // An &amp; would mean that a reference had been kept as text and escaped, or that the CDATA
    // section had been rewritten as ordinary text.
    EXPECT_EQ(out.find("&amp;"), std::string::npos) << out;
    EXPECT_NE(out.find("xmlns=\"http://www.w3.org/2000/svg\""), std::string::npos) << out;
    EXPECT_NE(out.find("<title>\"quoted\" &lt;</title>"), std::string::npos) << out;
    EXPECT_NE(out.find("id=\"&quot;quoted&quot; &lt;\""), std::string::npos) << out;
    EXPECT_NE(out.find("<!-- &unknown; -->"), std::string::npos) << out;
    // Inside a comment or a CDATA section &unknown; is plain text, so it causes neither a warning
    // nor the refusal an undeclared entity gets in content.
    EXPECT_EQ(svg::warningCount(*l.src), 0u);
    Document again;
    auto src2 = svg::readSvgText(out, "t2.svg", again);
    std::string why;
    EXPECT_TRUE(l.doc->equals(again, false, &why)) << why;
}

TEST(SvgEntities, ExternalNeverReadUndeclaredAndRunawayRefused) {
    // An external entity is left out, with a warning at its reference.
    test::Loaded l = load("<!DOCTYPE svg [<!ENTITY ext SYSTEM \"/etc/passwd\">]>\n" + std::string(kSvgOpen) +
                    "\n  <desc>&ext;</desc><rect width=\"5\" height=\"5\"/>\n   <path d=\"M0 0 L1 1 X\"/></svg>");
    // Places after an expansion are those of the file as read.
    ASSERT_EQ(svg::warningCount(*l.src), 2u);
    EXPECT_EQ(svg::readWarnings(*l.src)[0], "t.svg:3:9: external entity &ext; is not read (left out)");
    EXPECT_EQ(svg::readWarnings(*l.src)[1].substr(0, 17), "t.svg:4:4: <path>");
    // A Unix password file has "root:" in it, so its absence shows that none of that file's
    // content reached the output.
    EXPECT_EQ(svg::writeSvg(*l.doc, l.src.get()).find("root:"), std::string::npos);

    // expect need only occur somewhere in the message. That lets one input appear twice, checked
    // once for its place and once for its reason.
    struct Case {
        std::string text;
        std::string expect;
    };
    // Columns count from 1: "<!DOCTYPE svg [" is 15 characters long, so a first declaration starts
    // at 1:16, and after the 15 characters of the entity a and a space the stray text stands at
    // 1:32.
    const Case cases[] = {
        {std::string(kSvgOpen) + "\n<desc>&Rect;</desc></svg>", "t.svg:2:7: malformed XML: entity &Rect; is not declared"},
        {"<!DOCTYPE svg [<!ENTITY a \"x&b;\"><!ENTITY b \"&a;\">]>" + std::string(kSvgOpen) + "<desc>&a;</desc></svg>",
         "entity &a; refers to itself"},
        {"<!DOCTYPE svg [<!ENTITY a \"<g/>\">]>" + std::string(kSvgOpen) + "<desc id=\"&a;\"/></svg>",
         "entity &a; puts '<' in an attribute value"},
        {laughs(9, "lol"), "t.svg:2:"},
        {laughs(9, "lol"), "entity &l9; expands past 32 MB (entities within entities): the file is refused"},
        {laughs(12, ""), "entity &l12; expands past 32 MB"},  // expands to nothing, still work without end
        // A subset another parser would end elsewhere, or read as other declarations.
        {"<!DOCTYPE svg [<!ENTITY a \"x\"> stray]>" + std::string(kSvgOpen) + "</svg>",
         "t.svg:1:32: malformed XML: the document type declaration holds text outside its declarations"},
        {"<!DOCTYPE svg [<!ENTITY ext SY/>EM \"x.ent\">]>" + std::string(kSvgOpen) + "</svg>",
         "t.svg:1:16: malformed XML: the declaration of entity ext is not understood"},
        {"<!DOCTYPE svg [<!-- <!ENTITY a \"x\"> -->]>" + std::string(kSvgOpen) + "<desc>&a;</desc></svg>",
         "entity &a; is not declared"},
        {"<!DOCTYPE svg [<!ENTITY b \"<!ENTITY a 'x'>\">]>" + std::string(kSvgOpen) + "<desc>&a;</desc></svg>",
         "entity &a; is not declared"},
        {"<!DOCTYPE svg [<!ENTITY a \"x\">]x>" + std::string(kSvgOpen) + "</svg>",
         "malformed XML: the document type declaration is not closed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expect);
        // The clock is part of the test: nested entities have to be stopped while they expand,
        // since finishing first and measuring afterwards would take far too long.
        const auto start = std::chrono::steady_clock::now();
        const std::string msg = refusal(c.text);
        // A text that was read after all gives "", in which no expected message can be found, so a
        // missing refusal fails here as well.
        EXPECT_NE(msg.find(c.expect), std::string::npos) << msg;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    }
    // Just under the limit: read.
    EXPECT_EQ(refusal(laughs(5, "lol")), "");
}

TEST(SvgUnits, CssLengthUnitsAndDashPercentages) {
    // A page 200 x 100 px, no viewBox: user units are px; the normalised
    // diagonal is sqrt((200² + 100²) / 2).
    const double diag = std::sqrt((200.0 * 200 + 100.0 * 100) / 2);
    struct Case {
        const char* width;  // a rect's width
        double px;
    };
    // The rect has no font size of its own, so em and rem both stand on 16 px, and ch counts as
    // half of that: 3ch is 24 px. 40Q are 10 mm, or 96 / 2.54 px. 50% is taken of the page width
    // of 200, while vmin and vmax take the smaller and the larger side.
    const Case cases[] = {{"2rem", 32}, {"10vw", 20}, {"10vh", 10}, {"10vmin", 10}, {"10vmax", 20},
                          {"3ch", 24},  {"40Q", 96.0 / 2.54}, {"50%", 100}, {"1.5em", 24}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        test::Loaded l = load(std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\">"
                                    "<rect width=\"") + c.width + "\" height=\"10\" stroke=\"#000\" stroke-width=\"4%\" "
                                    "stroke-dasharray=\"10% 1rem,2vw\" stroke-dashoffset=\"5%\"/></svg>");
        ASSERT_EQ(paths(*l.doc).size(), 1u);
        const Art* a = paths(*l.doc)[0];
        // The rect is held as a path, so its width is measured from the anchor points; with
        // straight sides these bound the shape.
        float minH = 1e9f, maxH = -1e9f;
        for (const PathSegment& s : a->segments()) {
            minH = std::min(minH, s.p.h);
            maxH = std::max(maxH, s.p.h);
        }
        EXPECT_NEAR(maxH - minH, c.px * 0.75, 1e-3);  // in points
        const StrokeStyle& st = a->style().stroke;
        // Spaces and commas both separate the values. The odd count stays at three: the list is
        // not doubled, although a renderer repeats it to get an even one.
        ASSERT_EQ(st.dashCount, 3);
        EXPECT_NEAR(st.dash[0], diag * 0.1 * 0.75, 1e-3);
        // 1rem is 16 px or 12 points; 2vw is 4 px or 3 points. The percentages around these take
        // the diagonal as their base, not the page width.
        EXPECT_NEAR(st.dash[1], 16 * 0.75, 1e-4);
        EXPECT_NEAR(st.dash[2], 4 * 0.75, 1e-4);
        EXPECT_NEAR(st.dashOffset, diag * 0.05 * 0.75, 1e-3);
        EXPECT_NEAR(st.width, diag * 0.04 * 0.75, 1e-3);
    }
}

// A url() CSS reads as no url at all is dropped with a warning; written back
// after a change to the art, it reads as the same paint.
TEST(SvgSyntax, UrlsCssCannotReadAreDroppedAndWrittenBackAsRead) {
    struct Case {
        const char* fill;
        bool understood;
    };
    // The refused ones have a quote, a space or a bracket inside an unquoted url, or text after
    // the closing quote. A semicolon is allowed in an unquoted url, so it must not be taken for
    // the end of a declaration.
    const Case cases[] = {{"url(:';)", false}, {"url(a b)", false}, {"url('a'b')", false}, {"url(x(y)", false},
                          {"url('#g')", true}, {"url(#g) #00ff00", true}, {"url(a;b)", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fill);
        test::Loaded l = load(std::string(kSvgOpen) + "<rect width=\"5\" height=\"5\" stroke=\"#f00\" fill=\"" + c.fill +
                              "\"/></svg>");
        ASSERT_EQ(paths(*l.doc).size(), 1u);
        EXPECT_EQ(svg::warningCount(*l.src), c.understood ? 0u : 1u);
        Art* a = paths(*l.doc)[0];
        // No gradient "g" is declared in the file, yet an understood url gives a gradient paint
        // without a warning, even where a fallback colour follows it.
        EXPECT_EQ(a->style().fill.color.kind == kGradientColor, c.understood);
        PathStyle s = a->style();
        // Only the stroke changes, so the fill has to come through the rewriting of a style it was
        // not the reason for.
        s.stroke.width += 1;
        l.doc->setStyle(a, s);
        test::Loaded back = load(svg::writeSvg(*l.doc, l.src.get()));
        ASSERT_EQ(paths(*back.doc).size(), 1u);
        EXPECT_EQ(paths(*back.doc)[0]->style().fill.color.kind, a->style().fill.color.kind);
        // The dropped url has to warn again on the second read. Had the writer left it out or put
        // another paint in its place, the count would fall to 0.
        EXPECT_EQ(svg::warningCount(*back.src), svg::warningCount(*l.src));
    }
}

// A text value that cannot be read counts as not given, with a warning; the
// text stays in the filters' reach.
TEST(SvgSyntax, TextValuesThatCannotBeReadCountAsNotGiven) {
    struct Case {
        const char* attrs;  // on <text>, inside a <g font-size="20"> at x=5 y=30
        const char* warning;
        float x, size, tracking;  // what the text object holds: points, thousandths of an em
    };
    // 20 px are 15 points and x=5 is 3.75 points. An unreadable size falls back to the group's 20
    // px and an unreadable x to 0. A letter-spacing of 2 in a size of 20 is a tenth of an em, so
    // 100 thousandths.
    const Case cases[] = {
        {"x=\"abc\" y=\"30\"", "x \"abc\" is not a length", 0, 15, 0},
        {"x=\"5\" y=\"30\" font-size=\"big\"", "font-size \"big\" is not a length", 3.75f, 15, 0},
        {"x=\"5\" y=\"30\" style=\"font-size:-3px\"", "font-size \"-3px\" is not a length", 3.75f, 15, 0},
        {"x=\"5\" y=\"30\" letter-spacing=\"wide\"", "letter-spacing \"wide\" is not a length", 3.75f, 15, 0},
        {"x=\"5\" y=\"30\" letter-spacing=\"2\"", nullptr, 3.75f, 15, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attrs);
        test::Loaded l = load(std::string(kSvgOpen) + "<g font-size=\"20\"><text " + c.attrs + ">Hi</text></g></svg>");
        std::vector<const Art*> texts;
        l.doc->forEachArt([&](Art& a) {
            if (a.isText()) texts.push_back(&a);
            return true;
        });
        ASSERT_EQ(texts.size(), 1u);
        ASSERT_EQ(texts[0]->text()->size(), 2u);
        EXPECT_NEAR(texts[0]->matrix().tx, c.x, 1e-4);
        const CharStyle& cs = texts[0]->text()->charStyleAt(1);
        EXPECT_NEAR(cs.size, c.size, 1e-4);
        EXPECT_NEAR(cs.tracking, c.tracking, 1e-3);
        ASSERT_EQ(svg::warningCount(*l.src), c.warning ? 1u : 0u);
        // The guard is needed twice over: without a warning there is no entry 0 to read, and a
        // null pointer must not be joined to a std::string.
        if (c.warning) {
            EXPECT_NE(svg::readWarnings(*l.src)[0].find(std::string("<text>: ") + c.warning + "; it counts as not given"),
                      std::string::npos)
                << svg::readWarnings(*l.src)[0];
        }
    }
}
