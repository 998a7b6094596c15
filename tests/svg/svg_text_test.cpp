// Text in SVG: which elements are modelled, what is read from them, and a
// written text read back giving the same characters and styles.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <string>

#include "host/core/core.h"
#include "host/svg/svg_io.h"
#include "host/svg/svg_style.h"
#include "host/svg/svg_text.h"
#include "host/text/text_layout.h"

namespace amb::host {
namespace {

using namespace amb::host::text;

// A small paint cascade standing in for the SVG reader's.
PathStyle ownPaint(pugi::xml_node node, const PathStyle& parent) {
    // Starting from the parent's style is what makes inheritance work: whatever this element does
    // not declare stays as it came in.
    PathStyle s = parent;
    // The style attribute wins over the presentation attribute, and within it the last declaration
    // wins, because the loop keeps overwriting v. With neither given, the inherited paint stands.
    auto apply = [&](const char* name, const char* exact, Boolean32& painted, Color& c) {
        std::string v;
        for (const auto& [k, val] : svg::parseStyleAttr(node.attribute("style").value()))
            if (k == name) v = val;
        if (v.empty()) v = node.attribute(name).value();
        if (v.empty()) return;
        svg::Paint p;
        // A paint that cannot be parsed leaves the inherited one untouched; it does not switch
        // painting off.
        if (!svg::parsePaint(v, p)) return;
        // A paint that is no plain colour turns painting off but leaves the old colour in c. The
        // exact colour comes last, so that it replaces the one parsed from CSS, which cannot tell
        // a gray or four-component colour from RGB.
        painted = p.type == svg::Paint::Type::Color;
        if (painted) c = p.color;
        if (const char* e = node.attribute(exact).value(); *e) svg::parseExactColor(e, c);
    };
    apply("fill", "ambrel:fill-color", s.fillPaint, s.fill.color);
    apply("stroke", "ambrel:stroke-color", s.strokePaint, s.stroke.color);
    // The width is read from the style attribute alone. std::stof takes the leading number,
    // ignores a unit after it and throws when there is no number.
    for (const auto& [k, val] : svg::parseStyleAttr(node.attribute("style").value()))
        if (k == "stroke-width") s.stroke.width = std::stof(val);
    return s;
}

// Plays the part of SVG's initial paint, which every chain of elements starts from: filled, in a
// three-component colour, with the stroke as value initialisation leaves it.
PathStyle basePaint() {
    PathStyle base{};
    base.fillPaint = 1;
    base.fill.color.kind = kThreeColor;
    return base;
}

// From the outermost element down to the node.
PathStyle paintOf(pugi::xml_node node) {
    // The walk ends below the document node, which is a parent too but not of type node_element.
    std::vector<pugi::xml_node> chain;
    for (pugi::xml_node n = node; n && n.type() == pugi::node_element; n = n.parent()) chain.push_back(n);
    PathStyle s = basePaint();
    // Outermost first, so that the nearest declaration is applied last: with <g fill=red><text
    // fill=blue> the text ends up blue.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) s = ownPaint(*it, s);
    return s;
}

// Holds the document that texts are read into and the XML they are read from. The xml member has
// to outlive the nodes handed out, since a pugi::xml_node is only a handle into it. Loading again
// with parse() makes earlier nodes invalid, so a test has to be done with one node before it
// parses the next.
class SvgTextTest : public ::testing::Test {
protected:
    // Gives the first element inside the root, or an empty node if there is none. parse_ws_pcdata
    // keeps text made only of white space, which counts between spans; the loop therefore has to
    // step over such nodes in front of the element.
    pugi::xml_node parse(const std::string& svg) {
        // EXPECT and not ASSERT, because gtest's fatal checks return without a value and so cannot
        // stand in a function that returns one.
        EXPECT_TRUE(xml.load_string(svg.c_str(), pugi::parse_default | pugi::parse_ws_pcdata));
        for (pugi::xml_node n = xml.first_child().first_child(); n; n = n.next_sibling())
            if (n.type() == pugi::node_element) return n;
        return {};
    }
    // Each call adds a text object of its own, so texts read earlier stay available for
    // comparison. paintOf() is used twice: its result for the node itself, and the function as a
    // callback for the elements inside.
    Art* read(pugi::xml_node node, const svg::Affine& userToDoc) {
        Art* art = core.document().addArt(layer, kTextArt);
        readSvgText(node, SvgTextProps{}, paintOf(node), userToDoc, paintOf, core.document(), art);
        return art;
    }

    Core core;
    // Has to stay declared after core: members are initialised in order of declaration, and this
    // one is made by core's document.
    Layer* layer = core.document().addLayer("Layer 1");
    pugi::xml_document xml;
};

TEST_F(SvgTextTest, WhichElementsAreModelled) {
    struct Case {
        const char* svg;
        bool modelled;
    };
    // Pairs that differ in one point show where the limits lie. A list in x is modelled unless an
    // entry is no number; one anchor for the whole text is modelled, two different ones are not.
    // U+0092 properly encoded as C2 92 passes, a lone 92 byte does not. A colon in a family is
    // refused since font names such as "DejaVu Serif:bold:italic" use it to separate their parts.
    const Case cases[] = {
        {"<text x='90' y='135'><tspan x='90' y='135'>Ambrel Pack 2</tspan></text>", true},
        {"<text x='1' y='2'>plain <tspan style='font-size:20px'>bigger</tspan> again</text>", true},
        // Lines as editors write them: each at the text's x, below the one before.
        {"<text x='1' y='2'><tspan x='1' y='2'>one</tspan><tspan x='1' y='14'>two</tspan></text>", true},
        {"<text><tspan x='0' y='0'>one</tspan><tspan x='0' y='14'>two</tspan></text>", true},
        // Parts at places of their own: each character keeps its place.
        {"<text x='1' y='2'><tspan x='1' y='2'>one</tspan><tspan x='5' y='14'>two</tspan></text>", true},
        {"<text x='1' y='20'><tspan x='1' y='20'>one</tspan><tspan x='1' y='8'>up</tspan></text>", true},
        {"<text x='1' y='2'>one<tspan><tspan x='1' y='14'>nested</tspan></tspan></text>", true},
        {"<text x='1 5 a' y='2'>abc</text>", false},
        {"<text x='1 5 9' y='2'>abc</text>", true},
        {"<text x='1' y='2' dx='3'>abc</text>", false},
        {"<text x='1' y='2'><tspan rotate='30'>abc</tspan></text>", false},
        {"<text><textPath href='#p'>on a path</textPath></text>", false},
        {"<text x='1' y='2'><a href='#x'>link</a></text>", false},
        {"<g>not text</g>", false},
        // Inkscape's full style at its neutral values.
        {"<text xml:space='preserve' style=\"font-style:normal;font-weight:bold;font-size:9px;line-height:1.25;"
         "font-family:'DejaVu Sans';-inkscape-font-specification:'DejaVu Sans';text-align:start;"
         "writing-mode:lr-tb;text-anchor:start;letter-spacing:0px;word-spacing:0px;fill:#222222;"
         "fill-opacity:1;stroke:none;stroke-width:0.26\" x='9' y='13.5'><tspan sodipodi:role='line' x='9' "
         "y='13.5' style='stroke-width:0.26'>Ambrel</tspan></text>", true},
        // What a text object cannot hold stays in the file as it is.
        {"<text x='1' y='2' style='text-anchor:middle'>centred</text>", true},
        {"<text x='1' y='2' text-anchor='end'><tspan x='1' y='2' text-anchor='end'>one</tspan></text>", true},
        {"<text x='1' y='2' style='text-anchor:middle'><tspan text-anchor='end'>mixed</tspan></text>", false},
        {"<text x='1' y='2' style='writing-mode:tb'>down</text>", false},
        {"<text x='1' y='2' opacity='0.5'>faint</text>", false},
        {"<text x='1' y='2'><tspan style='text-decoration:underline'>under</tspan></text>", false},
        {"<text x='1' y='2' class='c'>styled elsewhere</text>", false},
        {"<text x='1' y='2' style='font-weight:300'>light</text>", false},
        {"<text x='1' y='2' filter='url(#f)'>blurred</text>", false},
        // Characters XML 1.0 cannot carry and bytes that are no UTF-8 would not
        // survive writing; the characters it allows do.
        {"<text>a\x01" "b</text>", false},
        {"<text>a&#1;b</text>", false},
        {"<text>\x92</text>", false},
        {"<text>\xC0\xAF</text>", false},      // overlong
        {"<text>\xED\xA0\x80</text>", false},  // a surrogate
        {"<text>\xEF\xBF\xBE</text>", false},  // U+FFFE
        {"<text>ok <tspan>\x1F</tspan></text>", false},
        {"<text style='font-family:a\x02'>x</text>", false},
        {"<g ambrel:text='runs'><text ambrel:char='1 1 0 0 100 100 1 0'>\xFF</text></g>", false},
        {"<text>caf\xC3\xA9 \xC2\x92 \xF0\x9F\x98\x80 \xEF\xBF\xBD</text>", true},
        // A family the host's font names cannot hold.
        {"<text style='font-family::'>A</text>", false},
        {"<text font-family='a;b'>A</text>", false},
        {"<text><tspan style=\"font-family:'a:bold'\">A</tspan></text>", false},
        {"<text style=\"font-family:'a b', serif\">A</text>", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.svg);
        // The prefixes sodipodi: and ambrel: need no declaration here, because pugixml does not
        // resolve namespaces and takes them as part of the name.
        EXPECT_EQ(isModelledText(parse(std::string("<svg>") + c.svg + "</svg>")), c.modelled);
    }
    // parse() returns the <g>, so its first child is the text under test. The family stands on the
    // parent alone and still decides.
    EXPECT_FALSE(isModelledText(parse("<svg><g font-family='a:b'><text>A</text></g></svg>").first_child()));
    // Inherited families are written on the text's own elements: what a quoted
    // family there cannot carry keeps the text out of the model too.
    for (const char* family : {"\xFFx", "a(b", "a\\b", "a\"b"}) {
        SCOPED_TRACE(family);
        // The family stands unquoted in a style attribute that is itself in single quotes, so even
        // the one holding a double quote leaves the XML well formed.
        const std::string svg = std::string("<svg><g style='font-family:") + family + "'><text>A</text></g></svg>";
        EXPECT_FALSE(isModelledText(parse(svg).first_child()));
    }
    // Spans nested without end are refused, not followed down the stack.
    std::string deep = "<svg><text x='1' y='2'>";
    for (int i = 0; i < 100000; ++i) deep += "<tspan>";
    deep += "x";
    for (int i = 0; i < 100000; ++i) deep += "</tspan>";
    EXPECT_FALSE(isModelledText(parse(deep + "</text></svg>")));
}

TEST_F(SvgTextTest, ReadsCharactersAndTheirAttributes) {
    // The text comes out as "abc d": c at index 2 carries the span's style, while the space at 3
    // and d at 4 follow the closing tag and go back to the outer style.
    pugi::xml_node node = parse(
        "<svg><text x='10' y='20' style=\"font-size:10px;font-family:'DejaVu Serif', serif;fill:#ff0000\">"
        "ab<tspan style='font-size:20px;letter-spacing:2px;baseline-shift:3px;fill:none;stroke:#0000ff;"
        "stroke-width:0.5'>c</tspan>\n   d</text></svg>");
    ASSERT_TRUE(isModelledText(node));
    // User units of 2 points, y flipped on a page 500 points high.
    Art* art = read(node, svg::Affine{2, 0, 0, -2, 0, 500});
    const TextStorage& t = *art->text();
    ASSERT_EQ(t.text(), "abc d");  // the newline and the run of spaces collapse to one space
    // Lengths are multiplied by the 2 points of a user unit: 10px gives 20, the span's 20px gives
    // 40 and its shift of 3px gives 6.
    EXPECT_EQ(t.charStyleAt(0).size, 20.0f);
    EXPECT_EQ(fontFamily(t.charStyleAt(0).font), "DejaVu Serif");
    EXPECT_EQ(t.charStyleAt(2).size, 40.0f);
    EXPECT_EQ(t.charStyleAt(2).baselineShift, 6.0f);
    EXPECT_EQ(t.charStyleAt(2).tracking, 100.0f);  // 2 of 20 units: a tenth of an em
    // Nothing of the span may leak past its end: size and shift are those of the outer element
    // again.
    EXPECT_EQ(t.charStyleAt(4).size, 20.0f);
    EXPECT_EQ(t.charStyleAt(4).baselineShift, 0.0f);
    EXPECT_EQ(t.paintStyleAt(0).fill.color.c[0], 1.0f);
    // The span's fill:none has to override the red it would inherit, while its stroke is turned
    // on.
    EXPECT_EQ(t.paintStyleAt(2).fillPaint, 0);
    EXPECT_EQ(t.paintStyleAt(2).strokePaint, 1);
    EXPECT_EQ(t.paintStyleAt(2).stroke.color.c[2], 1.0f);
    // The scale of 2 goes into the character sizes and the flip of y into the position, so the
    // matrix keeps 1 on its diagonal. The origin is 2 * 10 = 20 across and 500 - 2 * 20 = 460 up.
    const RealMatrix& m = art->matrix();
    EXPECT_FLOAT_EQ(m.tx, 20.0f);   // x 10 units
    EXPECT_FLOAT_EQ(m.ty, 460.0f);  // y 20 units down from the top
    EXPECT_FLOAT_EQ(m.a, 1.0f);
    EXPECT_FLOAT_EQ(m.d, 1.0f);
}

TEST_F(SvgTextTest, WrittenTextReadsBackTheSame) {
    // The two rounds cover the two written forms: characters with horizontal and vertical scales
    // are written as a <g>, those without as a <text>.
    for (bool scaled : {false, true}) {
        SCOPED_TRACE(scaled ? "scaled" : "unscaled");
        Art* art = core.document().addArt(layer, kTextArt);
        core.document().setText(art, "Gly & <ph> \xC3\xA9!");
        core.document().setMatrix(art, RealMatrix{1, 0, 0, 1, 72.25f, 300.5f});
        TextStorage* t = core.document().editText(art);
        // One style per character; the two bytes of the e acute share theirs.
        for (size_t i = 0; i < t->size(); ++i) {
            // Indexes count bytes. The e acute takes bytes 11 and 12, so its style is set over two
            // of them, and the step at the end of the loop passes over the second.
            const size_t n = i == 11 ? 2 : 1;
            CharStyle cs = t->charStyleAt(i);
            // Values such as 10.1 have no exact binary form, so a writer that printed too few
            // digits would be caught by the bitwise comparison below.
            cs.size = 10.1f + static_cast<float>(i);
            cs.baselineShift = static_cast<float>(i % 3) - 1.3f;
            cs.tracking = 37.5f * static_cast<float>(i % 4);
            cs.font = fontToken(i % 3 == 0 ? "DejaVu Serif:bold:italic" : i % 3 == 1 ? "DejaVu Sans" : "sans-serif");
            if (scaled) {
                cs.horizontalScale = 50.0f + static_cast<float>(i) * 7.0f;
                cs.verticalScale = 133.3f;
            }
            t->setCharStyle(i, n, cs);
            PathStyle ps = t->paintStyleAt(i);
            ps.fillPaint = 1;
            // Resetting the colour clears the components its kind does not use; all four are
            // compared afterwards.
            ps.fill.color = Color{};
            ps.fill.color.kind = i % 3 == 0 ? kFourColor : i % 3 == 1 ? kThreeColor : kGrayColor;
            ps.fill.color.c[0] = 0.1f * static_cast<float>(i % 7);
            if (ps.fill.color.kind == kFourColor) ps.fill.color.c[3] = 0.3f;
            // Every second character has no stroke but still gets a width, which has to come back
            // although nothing is drawn with it.
            ps.strokePaint = i % 2;
            ps.stroke.color = ps.fill.color;
            ps.stroke.width = 0.25f * static_cast<float>(i);
            t->setPaintStyle(i, n, ps);
            i += n - 1;
        }
        // Half size with y flipped: the text's origin at 72.25, 300.5 becomes 36.125, 249.75 in
        // user units.
        const svg::Affine docToUser{0.5, 0, 0, -0.5, 0, 400};
        const std::string written = writeSvgText(*art, docToUser, "t1", defaultPaintDecls, 1);
        EXPECT_NE(written.find(scaled ? "<g id=\"t1\"" : "<text id=\"t1\""), std::string::npos) << written;
        pugi::xml_node node = parse("<svg xmlns:ambrel='x'>" + written + "</svg>");
        ASSERT_TRUE(isModelledText(node)) << written;
        svg::Affine own;
        ASSERT_TRUE(svg::parseTransform(node.attribute("transform").value(), own));
        // read() needs the way from the element's own units to the document, so the transform
        // written on the element is joined with the inverse of the one the text was written
        // through.
        Art* back = read(node, own * docToUser.inverse());
        ASSERT_EQ(back->text()->text(), art->text()->text());
        for (size_t i = 0; i < t->size(); ++i) {
            SCOPED_TRACE("character " + std::to_string(i));
            const CharStyle &a = art->text()->charStyleAt(i), &b = back->text()->charStyleAt(i);
            // Bitwise, not within a tolerance: a file saved and opened again and again must not
            // let sizes and shifts drift.
            EXPECT_TRUE(sameBits(a, b)) << a.size << " " << b.size << " " << a.baselineShift << " " << b.baselineShift;
            const PathStyle &pa = art->text()->paintStyleAt(i), &pb = back->text()->paintStyleAt(i);
            EXPECT_EQ(pa.fillPaint, pb.fillPaint);
            EXPECT_EQ(pa.fill.color.kind, pb.fill.color.kind);
            for (int c = 0; c < 4; ++c) EXPECT_EQ(pa.fill.color.c[c], pb.fill.color.c[c]);
            EXPECT_EQ(pa.strokePaint, pb.strokePaint);
            EXPECT_FLOAT_EQ(pa.stroke.width, pb.stroke.width);
        }
        const RealMatrix &ma = art->matrix(), &mb = back->matrix();
        EXPECT_FLOAT_EQ(ma.tx, mb.tx);
        EXPECT_FLOAT_EQ(ma.ty, mb.ty);
        EXPECT_FLOAT_EQ(ma.d, mb.d);
    }
}

// Held text with characters a file cannot show as they are: written as U+FFFD
// (tabs and carriage returns as spaces), the bytes kept beside, read back
// exactly; each character stands in an element of its own.
TEST_F(SvgTextTest, CharactersXmlCannotCarryReadBackExactly) {
    // The literal is split after \x01, \x92 and \xBE because a hex escape takes in every hex digit
    // that follows, and b, c and f are such digits. The last byte, C3, starts a two-byte sequence
    // that is never completed.
    const std::string held = "a\x01" "b\x92" "c\td\re\xEF\xBF\xBE" "f\xC3";
    // One entry for each character that needs its bytes kept, in text order: 01, 92, tab, carriage
    // return, U+FFFE and the lone C3. The three bytes of U+FFFE count as one character and show as
    // one U+FFFD.
    const std::vector<std::string> shown = {"\xEF\xBF\xBD", "\xEF\xBF\xBD", " ", " ", "\xEF\xBF\xBD", "\xEF\xBF\xBD"};
    for (bool scaled : {false, true}) {
        SCOPED_TRACE(scaled ? "scaled" : "unscaled");
        Art* art = core.document().addArt(layer, kTextArt);
        core.document().setText(art, held + "<&>");
        TextStorage* t = core.document().editText(art);
        CharStyle cs = t->charStyleAt(0);
        cs.size = 20.0f;
        if (scaled) cs.horizontalScale = 80.0f;
        t->setCharStyle(t->size() - 3, 3, cs);  // a run of its own, nothing to keep
        const std::string written = writeSvgText(*art, svg::Affine{}, "", defaultPaintDecls, 0);
        // The brackets around each reference show that the character stands alone in its element,
        // even though all three share one style.
        for (const char* c : {">&lt;<", ">&amp;<", ">&gt;<"}) EXPECT_NE(written.find(c), std::string::npos) << written;
        EXPECT_EQ(written.find('\x01'), std::string::npos);
        EXPECT_EQ(written.find('\t'), std::string::npos);
        EXPECT_EQ(written.find('\x92'), std::string::npos);
        pugi::xml_node node = parse("<svg xmlns:ambrel='x'>" + written + "</svg>");
        ASSERT_TRUE(isModelledText(node)) << written;
        EXPECT_EQ(read(node, svg::Affine{})->text()->text(), held + "<&>");
        // Edited in the file, what it shows stands.
        std::vector<pugi::xml_node> kept;
        // Only runs whose characters could not be shown as they are carry ambrel:bytes; the plain
        // ones are passed over.
        for (pugi::xml_node run : node.children())
            if (run.attribute("ambrel:bytes")) kept.push_back(run);
        ASSERT_EQ(kept.size(), shown.size()) << written;
        for (size_t k = 0; k < kept.size(); ++k) EXPECT_EQ(kept[k].child_value(), shown[k]);
        kept[0].first_child().set_value("edited");
        // The kept bytes count only while the run still shows what was written for them. The
        // edited run gives its new text, and the other five still give back their bytes.
        EXPECT_EQ(read(node, svg::Affine{})->text()->text(), "aeditedb\x92" "c\td\re\xEF\xBF\xBE" "f\xC3<&>");
    }
}

// A character read with no stroke has black to stroke with: turned on (as
// the weight sequence does), the file strokes it and reads back stroked.
TEST(SvgTextFile, APaintTurnedOnIsWritten) {
    // The second case has no fill either, so the fill turned on below has no colour from the file
    // behind it.
    for (const char* paint : {"fill:#ff0000;stroke:none", "fill:none;stroke:none"}) {
        SCOPED_TRACE(paint);
        Document doc;
        svg::SvgSourcePtr src = svg::readSvgText(
            std::string("<svg xmlns='http://www.w3.org/2000/svg' width='100' height='50'><text id='t' x='5' y='30' "
                        "style='") + paint + "'>Ab</text></svg>",
            "in.svg", doc);
        Art* art = doc.findById("t");
        ASSERT_NE(art, nullptr);
        TextStorage* t = doc.editText(art);
        ASSERT_EQ(t->size(), 2u);
        PathStyle ps = t->paintStyleAt(0);
        EXPECT_EQ(ps.strokePaint, 0);
        ps.strokePaint = 1;
        ps.fillPaint = 1;
        ps.stroke.width = 2.5f;
        // Only the first of two characters changes, which forces the writer to split the text into
        // two spans with different paints.
        t->setPaintStyle(0, 1, ps);
        const std::string written = svg::writeSvg(doc, src.get());
        // If there is no span at all, first is npos and first + 1 wraps to 0, so second is npos
        // too and the one check below covers both.
        const size_t first = written.find("<tspan"), second = written.find("<tspan", first + 1);
        ASSERT_NE(second, std::string::npos) << written;
        // Cut from the first span to the start of the second, so that a stroke or fill:none of the
        // second character cannot be mistaken for the first one's.
        const std::string run = written.substr(first, second - first);
        EXPECT_NE(run.find("stroke:#000000"), std::string::npos) << written;
        EXPECT_EQ(run.find("fill:none"), std::string::npos) << written;
        // The character that was not touched still has to say that it has no stroke.
        EXPECT_NE(written.find("stroke:none", second), std::string::npos) << written;
        Document back;
        svg::SvgSourcePtr backSrc = svg::readSvgText(written, "out.svg", back);
        std::string why;
        EXPECT_TRUE(doc.equals(back, false, &why)) << why;
    }
}

// What keeps a text out of the model, said as a user reads it.
TEST_F(SvgTextTest, WhyATextIsNotModelled) {
    // An empty reason means that the text is modelled, so the plain cases guard against a reason
    // given where there is none.
    const std::pair<const char*, const char*> cases[] = {
        {"<text x='1' y='2'>plain</text>", ""},
        {"<text><textPath href='#p'>on a path</textPath></text>", "it runs along a path"},
        {"<text style='writing-mode:tb-rl'>down</text>", "it is written vertically"},
        {"<text x='1 5 9' y='2'>abc</text>", ""},
        {"<text x='1 5 a' y='2'>abc</text>", "its list in x holds what is no length"},
        {"<text><tspan dy='3'>abc</tspan></text>", "its characters are moved one by one (dy)"},
        {"<text textLength='40'>abc</text>", "it is stretched to a length (textLength)"},
        {"<text style='opacity:0.5'>faint</text>", "it has opacity: 0.5, which a text object cannot hold"},
        {"<text x='1' y='2'><a href='#x'>link</a></text>", "it holds a <a>"},
        {"<text>a&#1;b</text>", "it holds characters a file cannot carry"},
        {"<text x='1' y='2'>one <tspan x='40' y='2'>two</tspan></text>", ""},
    };
    for (const auto& [svg, why] : cases) {
        SCOPED_TRACE(svg);
        EXPECT_EQ(unmodelledReason(parse(std::string("<svg>") + svg + "</svg>")), why);
    }
}

// Places read from x and y lists and from parts placed apart stand where the
// file puts them; the characters after a list's end follow on.
TEST_F(SvgTextTest, PlacesFromListsAndPartsPlacedApart) {
    // The text starts at 10, 20, its first entries. b stands at 40, 25 and c at 70, 25; d is
    // beyond both lists. The span starts afresh at 200, 5, and f has no place of its own.
    pugi::xml_node node = parse("<svg><text x='10 40 70' y='20 25'>abcd<tspan x='200' y='5'>ef</tspan></text></svg>");
    ASSERT_TRUE(isModelledText(node));
    // The reference stays good after the call because the text belongs to the art in the fixture's
    // document.
    const TextStorage& t = *read(node, svg::Affine{})->text();
    ASSERT_EQ(t.text(), "abcdef");
    const auto placed = layoutText(t);
    // Measured from the text's origin, so 40 becomes 30 and 200 becomes 190. d follows c by the
    // advance of c, and f follows e in the same way.
    const float xs[] = {0, 30, 60, 60 + placed[2].advance, 190, 190 + placed[4].advance};
    // SVG counts y downwards: 25 is 5 below the origin at 20 and gives -5, while the span's 5 is
    // 15 above it.
    const float ys[] = {0, -5, -5, -5, 15, 15};  // y up from the text's origin
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_NEAR(placed[i].x, xs[i], 1e-4) << i;
        EXPECT_NEAR(placed[i].y, ys[i], 1e-4) << i;
    }
}

TEST_F(SvgTextTest, RunsArePlacedWithTheFontsAdvances) {
    Art* art = core.document().addArt(layer, kTextArt);
    core.document().setText(art, "Wi");
    TextStorage* t = core.document().editText(art);
    // Another size for the second character makes the writer start a new run, which then carries
    // an x of its own to check.
    CharStyle cs = t->charStyleAt(1);
    cs.size = 20.0f;
    t->setCharStyle(1, 1, cs);
    const std::string written = writeSvgText(*art, svg::Affine{}, "", defaultPaintDecls, 0);
    pugi::xml_node node = parse("<svg>" + written + "</svg>");
    pugi::xml_node second = node.first_child().next_sibling();
    ASSERT_TRUE(second);
    // The second character starts where the first one's advance ends, so its x is the measured
    // width of the W.
    const float w = layoutText(*t)[1].x;
    EXPECT_NEAR(second.attribute("x").as_double(), w, 1e-4);
    // The advance is per em and the W keeps the size of 12, hence the factor; the tolerance of one
    // point leaves room for kerning.
    EXPECT_NEAR(w, glyphMetrics(fontToken(kDefaultFontFamily), 'W').advance * 12.0f, 1.0f);  // kerning aside
    EXPECT_GT(w, 6.0f);  // not a guessed half em
}

TEST(SvgTextFile, TextOfADocumentMadeInMemoryReadsBackTheSame) {
    Document doc;
    // Fractions of a point in the page size matter, since the flip of y is taken from the page
    // height and a rounded height would move every text.
    doc.setPageSize(595.5f, 842.25f);
    Layer* layer = doc.addLayer("Type");
    for (bool scaled : {false, true}) {
        Art* art = doc.addArt(layer, kTextArt);
        doc.setText(art, "Placed exactly, every character its own");
        // A rotation without scale, as 0.8² + 0.6² = 1, so that sizes and rotation have to be told
        // apart again when the file is read.
        doc.setMatrix(art, RealMatrix{0.8f, 0.6f, -0.6f, 0.8f, 123.456f, 700.1f});
        TextStorage* t = doc.editText(art);
        for (size_t i = 0; i < t->size(); ++i) {
            CharStyle cs = t->charStyleAt(i);
            cs.size = 7.3f + static_cast<float>(i % 11);
            cs.baselineShift = static_cast<float>(i % 5) * 0.7f;
            if (scaled) cs.horizontalScale = 77.7f;
            t->setCharStyle(i, 1, cs);
        }
    }
    // An object without a single character must not vanish from the file, nor lose its hidden
    // state.
    doc.setUserAttr(doc.addArt(layer, kTextArt), kArtHidden, kArtHidden);  // empty and hidden
    // There is no source to copy from, so everything in the file has to come out of the document.
    const std::string out = svg::writeSvg(doc, nullptr);
    Document back;
    svg::SvgSourcePtr src = svg::readSvgText(out, "type.svg", back);
    std::string why;
    EXPECT_TRUE(doc.equals(back, false, &why)) << why;
    // Writing what was read gives the same file, character for character, so saving twice changes
    // nothing.
    EXPECT_EQ(svg::writeSvg(back, src.get()), out);
}

// Text the reader does not model stays in the file as it is, and the file
// written reads back as the same document.
TEST(SvgTextFile, TextXmlCannotCarryIsKeptAsItIs) {
    // Joined from two parts because the b would otherwise be read as a further digit of the hex
    // escape.
    const std::string controlChar = std::string("<svg><text>a\x01") + "b</text></svg>";
    const std::string notUtf8 = "<svg><text>\x92</text></svg>";
    for (const std::string& in : {controlChar, notUtf8}) {
        SCOPED_TRACE(in);
        Document doc;
        svg::SvgSourcePtr src = svg::readSvgText(in, "in.svg", doc);
        bool anyText = false;
        doc.forEachArt([&](Art& a) {
            anyText = anyText || a.type() == kTextArt;
            return true;
        });
        // No text object is made, so the text can only come back out through the source handed to
        // writeSvg().
        EXPECT_FALSE(anyText);
        const std::string out = svg::writeSvg(doc, src.get());
        pugi::xml_document xml;
        ASSERT_TRUE(xml.load_string(out.c_str()));
        const pugi::xml_node text = xml.select_node("//text").node();
        ASSERT_TRUE(text) << out;
        // "<svg><text>" takes 11 characters and "</text></svg>" 13, so taking 24 off the length
        // leaves just the content, which has to match byte for byte.
        EXPECT_EQ(std::string(text.child_value()), in.substr(11, in.size() - 24));
        Document back;
        svg::readSvgText(out, "out.svg", back);
        std::string why;
        EXPECT_TRUE(doc.equals(back, false, &why)) << why;
    }
}

// Like coordinates, a text placed or sized beyond floats refuses the file
// rather than writing inf and NaN.
TEST(SvgTextFile, TextOutOfRangeIsRefused) {
    // The size of 1e-300 is refused for being too small: tracking is the letter-spacing relative
    // to the size, and 1 divided by 1e-300 is far beyond the range of a float.
    for (const char* in : {"<svg viewBox='888888888888888888888888888888888888888 0 6 4'><text>A</text></svg>",
                           "<svg><text style='font-size:1e300px'>A</text></svg>",
                           "<svg><text style='font-size:1e-300px;letter-spacing:1px'>A</text></svg>",
                           "<svg><text style='baseline-shift:1e300px'>A</text></svg>"}) {
        SCOPED_TRACE(in);
        Document doc;
        EXPECT_THROW(svg::readSvgText(in, "in.svg", doc), svg::SvgError);
    }
}

TEST(SvgTextFile, FontFamiliesReadBackTheSame) {
    // A family with a colon keeps its text out of the model, whether set on the text or inherited,
    // so the first two have to survive as they stand. In the third the tab, carriage return and
    // line feed are given as character references, since XML turns such characters into spaces
    // when they stand bare in an attribute.
    for (const char* in : {"<svg><text style=\"font-family::\">A</text></svg>",
                           "<svg><g style='font-family:x:y'><text>A</text></g></svg>",
                           "<svg><text font-family='a&#9;b&#13;&#10;c'>A</text></svg>"}) {
        SCOPED_TRACE(in);
        Document doc;
        svg::SvgSourcePtr src = svg::readSvgText(in, "in.svg", doc);
        const std::string out = svg::writeSvg(doc, src.get());
        Document back;
        svg::readSvgText(out, "out.svg", back);
        std::string why;
        // The written file is added to the message because a changed family is easiest to see
        // there.
        EXPECT_TRUE(doc.equals(back, false, &why)) << why << "\n" << out;
    }
}

}  // namespace
}  // namespace amb::host
