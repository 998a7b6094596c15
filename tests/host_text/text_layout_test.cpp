// Text layout with the fonts' own metrics, and the bounds of text art.
#include <gtest/gtest.h>

#include <string>

#include "host/core/core.h"
#include "host/text/text_layout.h"
#include "host/text/text_stream.h"

namespace amb::host {
namespace {

using namespace amb::host::text;

class TextLayoutTest : public ::testing::Test {
protected:
    Art* text(const std::string& chars) {
        Art* art = core.document().addArt(layer, kTextArt);
        core.document().setText(art, chars);
        return art;
    }
    void style(Art* art, void (*change)(CharStyle&)) {
        TextStorage* t = core.document().editText(art);
        for (size_t i = 0; i < t->size(); ++i) {
            CharStyle cs = t->charStyleAt(i);
            change(cs);
            t->setCharStyle(i, 1, cs);
        }
    }
    static float width(const RealRect& r) { return r.right - r.left; }
    RealRect bounds(const Art* art) {
        RealRect r{};
        EXPECT_TRUE(artBounds(*art, r));
        return r;
    }

    Core core;
    Layer* layer = core.document().addLayer("Layer 1");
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

TEST_F(TextLayoutTest, BoundsFollowSizeScaleTrackingShiftAndPlacement) {
    Art* plain = text("Wave");
    const RealRect base = bounds(plain);
    EXPECT_GT(width(base), 0.0f);
    EXPECT_LT(base.bottom, 0.0f);  // descent below the baseline
    EXPECT_GT(base.top, 0.0f);

    Art* big = text("Wave");
    style(big, [](CharStyle& cs) { cs.size = 24.0f; });
    EXPECT_FLOAT_EQ(width(bounds(big)), 2.0f * width(base));

    Art* wide = text("Wave");
    style(wide, [](CharStyle& cs) { cs.horizontalScale = 200.0f; });
    EXPECT_FLOAT_EQ(width(bounds(wide)), 2.0f * width(base));
    EXPECT_FLOAT_EQ(bounds(wide).top, base.top);

    Art* tall = text("Wave");
    style(tall, [](CharStyle& cs) { cs.verticalScale = 300.0f; });
    EXPECT_FLOAT_EQ(bounds(tall).top, 3.0f * base.top);

    Art* tracked = text("Wave");
    style(tracked, [](CharStyle& cs) { cs.tracking = 1000.0f; });  // one em after each of the first three
    EXPECT_NEAR(width(bounds(tracked)), width(base) + 3 * 12.0f, 1e-3);

    Art* raised = text("Wave");
    style(raised, [](CharStyle& cs) { cs.baselineShift = 5.0f; });
    EXPECT_FLOAT_EQ(bounds(raised).top, base.top + 5.0f);

    Art* moved = text("Wave");
    core.document().setMatrix(moved, RealMatrix{1, 0, 0, 1, 100, 50});
    EXPECT_FLOAT_EQ(bounds(moved).left, base.left + 100.0f);
    EXPECT_FLOAT_EQ(bounds(moved).bottom, base.bottom + 50.0f);

    RealRect none{1, 1, 1, 1};
    EXPECT_FALSE(artBounds(*text(""), none));
}

TEST_F(TextLayoutTest, MultiByteCharactersAreOneGlyph) {
    Art* art = text("a\xC3\xA9z");  // a, e acute, z
    const auto line = layoutLine(*art->text());
    ASSERT_EQ(line.size(), 3u);
    EXPECT_EQ(line[1].codePoint, 0xE9u);
    EXPECT_EQ(line[1].first, 1u);
    EXPECT_EQ(line[1].length, 2u);
    EXPECT_FLOAT_EQ(line[2].x, line[0].advance + line[1].advance);
}

}  // namespace
}  // namespace amb::host
