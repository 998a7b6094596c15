// The bounds of text art: the text layout's boxes of its characters, through
// the placement matrix.
#include <gtest/gtest.h>

#include <string>

#include "host/core/core.h"

namespace amb::host {
namespace {

// Measures text art through artBounds and compares each changed text with a plain one holding the
// same characters. Tests build art with text(), alter its characters with style() and read the box
// with bounds(), so the expected values are ratios or offsets from the plain box and do not depend
// on the font's own measures.
class TextLayoutTest : public ::testing::Test {
protected:
    Art* text(const std::string& chars) {
        Art* art = core.document().addArt(layer, kTextArt);
        core.document().setText(art, chars);
        return art;
    }
    // Applies one change to every character in turn. It takes a plain function pointer, so the
    // lambdas passed in cannot capture anything.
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
    // Must stay below `core`: members are initialised in the order declared, and this one already
    // uses the document.
    Layer* layer = core.document().addLayer("Layer 1");
};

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
    // Tracking is in thousandths of the size: 1000 at size 12 adds 12 per gap. Four letters have
    // three gaps, so the box grows by 36; the space after the last letter is not counted.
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

}  // namespace
}  // namespace amb::host
