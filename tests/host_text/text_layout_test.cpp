// Text layout with the fonts' own metrics. The text layer alone: this program
// links nothing of the document core (the bounds of text art are tested with
// the core, in tests/host_core/text_bounds_test.cpp).
#include <gtest/gtest.h>

#include <string>

#include "host/text/text_layout.h"
#include "host/text/text_storage.h"

namespace amb::host {
namespace {

using namespace amb::host::text;

class TextLayoutTest : public ::testing::Test {
protected:
    static TextStorage text(const std::string& chars) {
        TextStorage t;
        t.assign(chars, defaultCharStyle(), PathStyle{});
        return t;
    }
};

TEST_F(TextLayoutTest, FontsResolveToFilesWithRealAdvances) {
#ifdef _WIN32
    EXPECT_EQ(fontFile(fontToken("DejaVu Sans")), "DejaVu Sans");  // the family GDI gave
#else
    EXPECT_NE(fontFile(fontToken("DejaVu Sans")).find("DejaVuSans"), std::string::npos);
#endif
    EXPECT_FALSE(fontFile(fontToken("No Such Family 123")).empty());  // a fallback face
    // A family has a token of its own, kept while others are added; the
    // default family (or none named) is token 0.
    const uint32_t sans = fontToken("DejaVu Sans");
    const uint32_t serif = fontToken("DejaVu Serif");
    EXPECT_NE(serif, sans);
    EXPECT_EQ(sans, 0u);
    EXPECT_EQ(fontToken(""), 0u);
    EXPECT_NE(fontToken("Another Family 456"), serif);
    EXPECT_EQ(fontToken("DejaVu Serif"), serif);
    EXPECT_EQ(fontFamily(serif), "DejaVu Serif");
#ifndef _WIN32
    EXPECT_NE(fontFile(serif).find("DejaVuSerif"), std::string::npos);
#endif
    EXPECT_GT(glyphMetrics(sans, 'W').advance, 2.0f * glyphMetrics(sans, 'i').advance);
    const uint32_t mono = fontToken("DejaVu Sans Mono");
    EXPECT_FLOAT_EQ(glyphMetrics(mono, 'W').advance, glyphMetrics(mono, 'i').advance);
    const FontExtent e = fontExtent(sans);
    EXPECT_GT(e.ascent, 0.5f);
    EXPECT_GT(e.descent, 0.1f);
}

TEST_F(TextLayoutTest, StyledNamesPickTheBoldAndItalicFaces) {
    const uint32_t regular = fontToken("DejaVu Sans");
    const uint32_t bold = fontToken("DejaVu Sans:bold");
    EXPECT_GT(glyphMetrics(bold, 'W').advance, glyphMetrics(regular, 'W').advance);
    EXPECT_NE(fontFile(bold), fontFile(regular));
}

TEST_F(TextLayoutTest, MultiByteCharactersAreOneGlyph) {
    const TextStorage chars = text("a\xC3\xA9z");  // a, e acute, z
    const auto line = layoutText(chars);
    ASSERT_EQ(line.size(), 3u);
    EXPECT_EQ(line[1].codePoint, 0xE9u);
    EXPECT_EQ(line[1].index, 1u);
    EXPECT_FLOAT_EQ(line[2].x, line[0].advance + line[1].advance);
}

// Lines below one another by their largest leading, each moved by the
// text's anchor; the line break is a character of the text, placed at its
// line's end and drawing nothing.
TEST_F(TextLayoutTest, LinesAndAnchors) {
    TextStorage t = text("ab\nwide line\n\nz");
    CharStyle big = t.charStyleAt(3);
    big.size = 30.0f;  // automatic leading: 36
    t.setCharStyle(3, 1, big);
    CharStyle fixed = t.charStyleAt(14);
    fixed.autoLeading = 0;
    fixed.leading = 50.0f;
    t.setCharStyle(14, 1, fixed);
    struct Case {
        Anchor anchor;
        float shift;  // of a line, in its width
    };
    for (const Case& c : {Case{Anchor::Start, 0.0f}, Case{Anchor::Middle, 0.5f}, Case{Anchor::End, 1.0f}}) {
        SCOPED_TRACE(static_cast<int>(c.anchor));
        t.setAnchor(c.anchor);
        const auto placed = layoutText(t);
        ASSERT_EQ(placed.size(), t.size());
        // An empty line: its break's automatic leading (14.4).
        const std::vector<std::pair<size_t, float>> lineStarts = {{0, 0.0f}, {3, -36.0f}, {13, -50.4f}, {14, -100.4f}};
        for (size_t l = 0; l < lineStarts.size(); ++l) {
            const auto [first, y] = lineStarts[l];
            const size_t end = l + 1 < lineStarts.size() ? lineStarts[l + 1].first - 1 : t.size();
            float width = 0;
            for (size_t i = first; i < end; ++i) width += placed[i].advance;
            EXPECT_EQ(placed[first].line, l);
            EXPECT_NEAR(placed[first].y, y, 1e-4) << "line " << l;
            EXPECT_NEAR(placed[first].x, -c.shift * width, 1e-3) << "line " << l;
        }
        EXPECT_TRUE(placed[2].breaks());
        EXPECT_EQ(placed[2].advance, 0.0f);
        EXPECT_EQ(placed[2].line, 0u);
    }
}

// A character with a place of its own starts a chunk there; the ones after
// it follow, and the anchor moves each chunk by its own width.
TEST_F(TextLayoutTest, PlacesOfTheirOwn) {
    TextStorage t = text("abcd");
    CharStyle cs = t.charStyleAt(2);
    cs.placed = kPlacedX | kPlacedY;
    cs.placeX = 50.0f;
    cs.placeY = -10.0f;
    t.setCharStyle(2, 1, cs);
    for (Anchor a : {Anchor::Start, Anchor::End}) {
        t.setAnchor(a);
        const auto placed = layoutText(t);
        const float first = placed[0].advance + placed[1].width, second = placed[2].advance + placed[3].width;
        const float shift = a == Anchor::End ? 1.0f : 0.0f;
        EXPECT_NEAR(placed[0].x, -shift * first, 1e-4);
        EXPECT_NEAR(placed[2].x, 50.0f - shift * second, 1e-4);
        EXPECT_NEAR(placed[3].x, placed[2].x + placed[2].advance, 1e-4);
        EXPECT_EQ(placed[1].y, 0.0f);
        EXPECT_EQ(placed[3].y, -10.0f);
    }
}

#ifndef _WIN32
// Shaped with the font's kerning: a kerning pair stands closer than the two
// advances, across a change of colour too; one the font does not kern does
// not.
TEST_F(TextLayoutTest, KerningPairsAndFallbackFaces) {
    TextStorage t = text("AVAo");
    PathStyle red{};
    red.fill.color.kind = kThreeColor;
    red.fill.color.c[0] = 1;
    t.setPaintStyle(1, 1, red);
    const auto placed = layoutText(t);
    const uint32_t font = t.charStyleAt(0).font;
    const float a = glyphMetrics(font, 'A').advance * 12.0f, v = glyphMetrics(font, 'V').advance * 12.0f;
    EXPECT_LT(placed[1].x, a - 0.3f);
    EXPECT_LT(placed[2].x, placed[1].x + v - 0.3f);
    // A character the family lacks comes from an installed face that has it,
    // never the family's missing glyph.
    const TextStorage other = text("a\xE0\xA4\xA8\xE1\x83\x90");  // a, DEVANAGARI NA, GEORGIAN AN
    const auto mixed = layoutText(other);
    ASSERT_EQ(mixed.size(), 3u);
    for (const PlacedChar& c : mixed) EXPECT_NE(c.glyph, 0u) << std::hex << c.codePoint;
    EXPECT_NE(faceInfo(mixed[1].face).file, faceInfo(mixed[0].face).file);
    EXPECT_NE(faceInfo(mixed[1].face).family.find("Devanagari"), std::string::npos);
    // A half form is one cluster: its first character holds the glyph.
    const TextStorage conjunct = text("\xE0\xA4\xB8\xE0\xA5\x8D\xE0\xA4\xA4");  // SA, VIRAMA, TA
    const auto cluster = layoutText(conjunct);
    ASSERT_EQ(cluster.size(), 3u);
    EXPECT_EQ(cluster[0].cluster, 2u);
    EXPECT_EQ(cluster[1].cluster, 0u);
    EXPECT_EQ(cluster[1].advance, 0.0f);
    EXPECT_GT(cluster[0].advance, 0.0f);
    EXPECT_FLOAT_EQ(cluster[2].x, cluster[0].advance);
}

// A word of right-to-left script reads from its right end; the space between
// two such words goes with them, the Latin around them reads on.
TEST_F(TextLayoutTest, RightToLeftWordsReadFromTheRight) {
    const TextStorage t = text("ab \xD7\xA9\xD7\x9C \xD7\x9D\xD7\xA2 cd");  // ab SHIN LAMED space FINAL-MEM AYIN cd
    const auto placed = layoutText(t);
    ASSERT_EQ(placed.size(), 11u);
    for (size_t i : {3u, 4u, 5u, 6u, 7u}) EXPECT_TRUE(placed[i].rightToLeft) << i;
    for (size_t i : {0u, 2u, 8u, 9u, 10u}) EXPECT_FALSE(placed[i].rightToLeft) << i;
    EXPECT_EQ(placed[3].piece, 5u);
    // From the left: ayin, final mem, space, lamed, shin.
    EXPECT_NEAR(placed[7].x, placed[2].x + placed[2].advance, 1e-4);
    EXPECT_NEAR(placed[6].x, placed[7].x + placed[7].advance, 1e-4);
    EXPECT_NEAR(placed[5].x, placed[6].x + placed[6].advance, 1e-4);
    EXPECT_NEAR(placed[3].x, placed[4].x + placed[4].advance, 1e-4);
    EXPECT_NEAR(placed[8].x, placed[3].x + placed[3].advance, 1e-4);
}

// A right-to-left run shaped in pieces (each character a size of its own, as
// Glyphscatter leaves it): the last piece leftmost, the words in their order
// from the right.
TEST_F(TextLayoutTest, RightToLeftRunOfManyPiecesReadsFromTheRight) {
    TextStorage t = text("ab \xD7\xA9\xD7\x9C \xD7\x9D\xD7\xA2 cd");
    for (size_t i = 0; i < t.size(); ++i) {
        CharStyle cs = t.charStyleAt(i);
        cs.size = 10.0f + static_cast<float>(i);
        t.setCharStyle(i, 1, cs);
    }
    const auto placed = layoutText(t);
    ASSERT_EQ(placed.size(), 11u);
    // From the left: ayin, final mem, space, lamed, shin, then " cd".
    const size_t fromLeft[] = {2, 7, 6, 5, 4, 3, 8};
    for (size_t k = 1; k < std::size(fromLeft); ++k)
        EXPECT_NEAR(placed[fromLeft[k]].x, placed[fromLeft[k - 1]].x + placed[fromLeft[k - 1]].advance, 1e-3)
            << fromLeft[k];
}
#endif

}  // namespace
}  // namespace amb::host
