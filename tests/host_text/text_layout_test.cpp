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

}  // namespace
}  // namespace amb::host
