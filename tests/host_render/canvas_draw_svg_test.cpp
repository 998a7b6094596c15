// The canvas's own promises: bands and clips change no pixel, kept content is
// drawn by librsvg once and reused, the pixel box of an object holds all it
// paints, hidden art is left out, a click finds the topmost object.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/core/document.h"
#include "host/render/canvas.h"
#include "host/svg/svg_io.h"

namespace amb::host::render {
namespace {

// The members stand in this order because the constructor sizes px from width and height, which
// must be set first. Each pixel starts as the fill value, so a test can tell a pixel the canvas
// wrote from one it left alone.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> px;
    explicit Picture(const View& v, uint32_t fill = 0) : width(v.width), height(v.height), px(size_t(width) * height, fill) {}
    ImageBuffer buffer() { return {reinterpret_cast<uint8_t*>(px.data()), width, height, width * 4}; }
    // Row-major with no range check: callers keep x and y inside the picture.
    uint32_t at(int x, int y) const { return px[size_t(y) * width + x]; }
};

// The tests hand src to the canvas as a bare pointer, so a Loaded has to outlive the drawing. Each
// test declares it before its Canvas, which destroys it after.
struct Loaded {
    std::unique_ptr<Document> doc = std::make_unique<Document>();
    svg::SvgSourcePtr src;
};

// Wraps the body in a page of 200 by 100 user units, the numbers that the expected pixels below
// are worked out from.
Loaded load(const std::string& body) {
    Loaded l;
    l.src = svg::readSvgText(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" "
        "width=\"200\" height=\"100\" viewBox=\"0 0 200 100\">" + body + "</svg>",
        "t.svg", *l.doc);
    return l;
}

// The second layer is hidden and its black rectangle covers the whole page, so if it were drawn by
// mistake it would show at any page pixel that is not already black.
const char* const kScene =
    "<defs><linearGradient id=\"g\"><stop offset=\"0\" stop-color=\"#f00\"/><stop offset=\"1\" stop-color=\"#00f\"/>"
    "</linearGradient></defs>"
    "<g inkscape:groupmode=\"layer\" inkscape:label=\"A\">"
    "<rect id=\"back\" x=\"10\" y=\"10\" width=\"120\" height=\"60\" fill=\"#3060c0\" stroke=\"#000\" stroke-width=\"4\"/>"
    "<circle id=\"front\" cx=\"100\" cy=\"50\" r=\"30\" fill=\"#c06030\"/>"
    "<rect id=\"grad\" x=\"140\" y=\"10\" width=\"50\" height=\"80\" fill=\"url(#g)\"/>"
    "<ellipse id=\"kept\" cx=\"40\" cy=\"80\" rx=\"20\" ry=\"10\" fill=\"#0a0\" opacity=\"0.5\"/>"
    "<path id=\"line\" d=\"M 10,95 L 130,95\" fill=\"none\" stroke=\"#000\" stroke-width=\"2\" stroke-dasharray=\"5 5\"/>"
    "</g>"
    "<g inkscape:groupmode=\"layer\" inkscape:label=\"Off\" style=\"display:none\">"
    "<rect id=\"off\" x=\"0\" y=\"0\" width=\"200\" height=\"100\" fill=\"#000\"/></g>";

// An empty clip, the default, selects the overload without one, so a call through this helper
// never passes an empty clip to the canvas.
Picture draw(Canvas& c, const Document& doc, const View& v, unsigned threads, PixelRect clip = {}) {
    // This fill differs from both the pasteboard grey and the page white, so it marks pixels that
    // were never written.
    Picture p(v, 0x12345678u);
    DrawOptions o;
    o.threads = threads;
    o.pasteboard = 0xFF808080u;
    if (clip.empty()) c.draw(doc, v, p.buffer(), o);
    else c.draw(doc, v, p.buffer(), clip, o);
    return p;
}

TEST(Canvas, BandsAndClipsDrawTheSamePixels) {
    Loaded l = load(kScene);
    View v = fitPage(*l.doc, 317, 211, 1.5, 7);  // odd sizes, a HiDPI ratio, pasteboard around the page
    Canvas c;
    c.setSource(l.src.get());
    const Picture one = draw(c, *l.doc, v, 1);
    EXPECT_EQ(draw(c, *l.doc, v, 7).px, one.px);
    // Covers x 40 to 140 and y 33 to 109, well inside the picture, so there are pixels to check on
    // all four sides of it.
    const PixelRect clip{40, 33, 101, 77};
    const Picture part = draw(c, *l.doc, v, 5, clip);
    for (int y = 0; y < v.height; ++y)
        for (int x = 0; x < v.width; ++x) {
            // The far edges are exclusive: x 140 is inside, x 141 is not.
            const bool inside = x >= clip.x && x < clip.x + clip.width && y >= clip.y && y < clip.y + clip.height;
            // Outside the clip the buffer must keep its fill; not even the pasteboard may be
            // painted there.
            ASSERT_EQ(part.at(x, y), inside ? one.at(x, y) : 0x12345678u) << x << "," << y;
        }
}

TEST(Canvas, KeptContentIsDrawnOnceAndReused) {
    Loaded l = load(kScene);
    View v = fitPage(*l.doc, 400, 200);
    Canvas c;
    c.setSource(l.src.get());
    draw(c, *l.doc, v, 4);
    const size_t first = c.keptRenders();
    EXPECT_EQ(first, 2u);  // the gradient rectangle and the translucent ellipse
    draw(c, *l.doc, v, 4);
    v.originX -= 10 / v.deviceScale();  // a pan by whole pixels
    draw(c, *l.doc, v, 4);
    EXPECT_EQ(c.keptRenders(), first);
    v.scale *= 2;  // a zoom draws them again, once (the picture grows with it: all still shows)
    v.width *= 2;
    v.height *= 2;
    draw(c, *l.doc, v, 4);
    draw(c, *l.doc, v, 4);
    // Two pieces for each of the two zooms, 4 in all; the second draw at the new zoom adds none.
    EXPECT_EQ(c.keptRenders(), 2 * first);
    // A change of the art itself: that piece only.
    Art* grad = l.doc->findById("grad");
    std::vector<PathSegment> segs = grad->segments();
    // p, in and out move by the same amount, so the outline keeps its shape and only its place
    // changes. The edit is made on a copy and reaches the document through setSegments.
    for (PathSegment& s : segs) s.p.h += 1, s.in.h += 1, s.out.h += 1;
    l.doc->setSegments(grad, segs);
    draw(c, *l.doc, v, 4);
    // 2 * 2 + 1 = 5: the ellipse, which was not touched, must not be drawn again.
    EXPECT_EQ(c.keptRenders(), 2 * first + 1);
}

TEST(Canvas, ArtPixelsHoldEverythingTheObjectPaints) {
    Loaded l = load(kScene);
    const View v = fitPage(*l.doc, 400, 200, 1, 5);
    Canvas c;
    c.setSource(l.src.get());
    // The reference with everything showing; each later picture lacks exactly one object, so a
    // differing pixel is one that this object affects.
    const Picture all = draw(c, *l.doc, v, 2);
    for (const char* id : {"back", "front", "grad", "kept", "line"}) {
        Art* a = l.doc->findById(id);
        ASSERT_NE(a, nullptr) << id;
        const PixelRect box = artPixels(*a, v);
        ASSERT_FALSE(box.empty()) << id;
        l.doc->setUserAttr(a, kArtHidden, kArtHidden);
        const Picture without = draw(c, *l.doc, v, 2);
        // Shown again before the next id, or the next comparison would count this object's pixels
        // as well.
        l.doc->setUserAttr(a, kArtHidden, 0);
        int changed = 0;
        for (int y = 0; y < v.height; ++y)
            for (int x = 0; x < v.width; ++x)
                if (all.at(x, y) != without.at(x, y)) {
                    ++changed;
                    EXPECT_TRUE(x >= box.x && x < box.x + box.width && y >= box.y && y < box.y + box.height)
                        << id << " paints " << x << "," << y << " outside its box";
                }
        // Without this an object that is never drawn would pass, since no pixel could then fall
        // outside its box.
        EXPECT_GT(changed, 0) << id << ": hiding it changed nothing";
    }
    // With its stroke the rectangle is 120 + 4 = 124 units wide, the circle 2 * 30 = 60.
    EXPECT_TRUE(artPixels(*l.doc->findById("back"), v).width > artPixels(*l.doc->findById("front"), v).width);
}

TEST(Canvas, HiddenLayersAndTheirKeptContentAreNotDrawn) {
    Loaded l = load(kScene);
    // The page is 200 units wide, so one pixel is one unit: pixel 195,5 lies right of the gradient
    // rectangle, which ends at x 190.
    const View v = pageView(*l.doc, 200);
    Canvas c;
    c.setSource(l.src.get());
    const Picture p = draw(c, *l.doc, v, 2);
    EXPECT_EQ(p.at(195, 5), 0xFFFFFFFFu);  // page white where only the hidden layer paints
    l.doc->setLayerVisible(l.doc->layerAt(1), true);
    EXPECT_EQ(draw(c, *l.doc, v, 2).at(195, 5), 0xFF000000u);
    l.doc->setLayerVisible(l.doc->layerAt(0), false);
    l.doc->setLayerVisible(l.doc->layerAt(1), false);
    // The same canvas has already drawn the gradient and the ellipse, so this also catches kept
    // pictures being painted for a layer that is now off.
    const Picture none = draw(c, *l.doc, v, 2);
    for (uint32_t px : none.px) ASSERT_EQ(px, 0xFFFFFFFFu);
}

TEST(Canvas, HitTestFindsTheTopmostObjectUnderThePoint) {
    // The added layer comes last and so lies on top. Its group holds a single rectangle, to tell a
    // hit on the group from a hit on the member.
    Loaded l = load(kScene + std::string("<g inkscape:groupmode=\"layer\" inkscape:label=\"G\"><g id=\"grp\">"
                                         "<rect id=\"member\" x=\"150\" y=\"5\" width=\"10\" height=\"10\" fill=\"#fff\"/>"
                                         "</g></g>"));
    const View v = pageView(*l.doc, 400);  // 2 px per user unit
    // Takes user units and doubles them, since hitTest wants pixels; a miss reads as "-".
    auto at = [&](double ux, double uy) {
        Art* a = hitTest(*l.doc, v, ux * 2, uy * 2);
        return a ? a->id() : std::string("-");
    };
    EXPECT_EQ(at(100, 50), "front");   // over the back rectangle too
    EXPECT_EQ(at(20, 20), "back");
    EXPECT_EQ(at(10.5, 40), "back");   // on the stroke
    EXPECT_EQ(at(155, 10), "grp");     // a member: its group
    EXPECT_EQ(at(60, 95), "line");     // a stroke-only path, in a gap of its dashes
    EXPECT_EQ(at(5, 5), "-");          // page, nothing there; the hidden layer's rectangle is not hit
    // With the circle hidden, the same point must fall through to the rectangle beneath it.
    l.doc->setUserAttr(l.doc->findById("front"), kArtHidden, kArtHidden);
    EXPECT_EQ(at(100, 50), "back");
    l.doc->setUserAttr(l.doc->findById("back"), kArtLocked, kArtLocked);
    EXPECT_EQ(at(20, 20), "-");
    // Pixel 40,40 is user point 20,20, where the locked rectangle was just passed over; with these
    // arguments it is found again.
    Art* a = hitTest(*l.doc, v, 40, 40, 3, false);
    EXPECT_EQ(a ? a->id() : "-", "back");
}

TEST(Canvas, FitPageCentresThePage) {
    Loaded l = load("");
    const View v = fitPage(*l.doc, 500, 500, 2, 10);
    // The margin of 10 at ratio 2 is 20 device pixels a side, which leaves 500 - 40 = 460 for the
    // width. The page is half as high as wide, 230, and is centred on y 250.
    const PixelRect page = pagePixels(*l.doc, v);
    EXPECT_NEAR(page.x, 20, 1);       // the margin, in device pixels
    EXPECT_NEAR(page.width, 460, 2);
    EXPECT_NEAR(page.y + page.height / 2.0, 250, 1);
    // The page's left edge, at pixel 20, must map back to user x 0, and the next check takes a y
    // there and back.
    EXPECT_NEAR(v.toPointX(20), 0, 1e-9);
    EXPECT_NEAR(v.toPointY(v.toPixelY(31.5)), 31.5, 1e-9);
}

}  // namespace
}  // namespace amb::host::render
