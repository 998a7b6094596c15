// Text as people write it, drawn from the layout and from the file the host
// writes of it: each character in a colour of its own, so that its pixels can
// be found in both pictures; librsvg's render of the written file must put
// every glyph where the layout (and so the canvas) put it, within a pixel at
// 4x zoom.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/core/document.h"
#include "host/render/canvas.h"
#include "host/svg/svg_io.h"
#include "host/text/text_layout.h"
#include "tests/svg/png_pixels.h"

namespace amb::host::render {
namespace {

struct Fixture {
    const char* name;
    const char* body;  // the content of the <svg>, one text with id "t"
    std::function<void(TextStorage&)> change;  // what a filter would do to it, if anything
    size_t group = 1;  // characters that share a colour (and so a box)
};

// A colour of its own for character i, its 8-bit components exact.
Color colourOf(size_t i, Color c = Color{}) {
    c.kind = kThreeColor;
    c.c[0] = static_cast<float>(20 + (i * 37) % 200) / 255.0f;
    c.c[1] = static_cast<float>(10 + (i * 71) % 180) / 255.0f;
    c.c[2] = static_cast<float>(30 + (i * 53) % 190) / 255.0f;
    return c;
}

uint32_t rgbOf(const Color& c) {
    const auto v = [](float f) { return static_cast<uint32_t>(std::lround(f * 255.0f)); };
    return v(c.c[0]) << 16 | v(c.c[1]) << 8 | v(c.c[2]);
}

struct Box {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    bool empty() const { return x1 < 0; }
};

// The boxes of the pixels of each colour (exact: inside a glyph, not its
// anti-aliased edge).
std::map<uint32_t, Box> boxes(const test::PngPixels& im) {
    std::map<uint32_t, Box> out;
    for (int y = 0; y < im.height; ++y)
        for (int x = 0; x < im.width; ++x) {
            const auto p = im.rgb(x, y);
            const uint32_t key = static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 |
                                 static_cast<uint32_t>(p[2]);
            Box& b = out[key];
            b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y), b.x1 = std::max(b.x1, x), b.y1 = std::max(b.y1, y);
        }
    return out;
}

std::string canvasPng(const Document& doc, int width) {
    const View v = pageView(doc, width);
    std::vector<uint32_t> px(static_cast<size_t>(v.width) * v.height, 0xFFFFFFFFu);
    Canvas c;
    c.draw(doc, v, ImageBuffer{reinterpret_cast<uint8_t*>(px.data()), v.width, v.height, v.width * 4}, DrawOptions{});
    cairo_surface_t* s = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(px.data()),
                                                             CAIRO_FORMAT_ARGB32, v.width, v.height, v.width * 4);
    std::string png;
    cairo_surface_write_to_png_stream(
        s,
        [](void* closure, const unsigned char* data, unsigned int length) {
            static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
            return CAIRO_STATUS_SUCCESS;
        },
        &png);
    cairo_surface_destroy(s);
    return png;
}

void scaleAndTrack(TextStorage& t, float hs, float tracking) {
    for (size_t i = 0; i < t.size(); ++i) {
        CharStyle cs = t.charStyleAt(i);
        cs.horizontalScale = hs;
        cs.tracking = tracking;
        t.setCharStyle(i, 1, cs);
    }
}

const Fixture kFixtures[] = {
    {"accented", "<text id='t' x='10' y='40' font-size='24'>Café–Ωx àçîõü</text>", nullptr},
    {"nonLatin", "<text id='t' x='10' y='40' font-size='24'>Ελληνικά Кирилл ქართ</text>", nullptr},
    // Words of right-to-left script read from the right, each word in a
    // colour of its own.
    {"rightToLeft", "<text id='t' x='10' y='40' font-size='24'>abc \u05E9\u05DC\u05DD \u05E2\u05DC\u05DD def</text>",
     nullptr, 4},
    {"kerning", "<text id='t' x='10' y='40' font-size='30'>AVATAR WAVY Te</text>", nullptr},
    {"twoLines", "<text id='t' x='10' y='30' font-size='18'><tspan x='10' y='30'>First line</tspan>"
                 "<tspan x='10' y='56'>and a second</tspan></text>", nullptr},
    {"centredTitle", "<text id='t' x='150' y='30' font-size='20' text-anchor='middle'><tspan x='150' "
                     "y='30'>A Centred Title</tspan><tspan x='150' y='55'>below it</tspan></text>", nullptr},
    {"endAnchored", "<text id='t' x='290' y='40' font-size='20' style='text-anchor:end'>To the right</text>",
     nullptr},
    // Two runs of four, the second drawn in a colour of its own.
    {"trackedAndScaled", "<text id='t' x='10' y='40' font-size='20'>IIIIIIII</text>",
     [](TextStorage& t) { scaleAndTrack(t, 80.0f, 750.0f); }, 4},
    {"kernedAndScaled", "<text id='t' x='10' y='40' font-size='30'>AVAVAV</text>",
     [](TextStorage& t) { scaleAndTrack(t, 60.0f, 0.0f); }, 3},
    // Places of their own, from x and y lists and from a part placed apart;
    // a new size moves none of them.
    {"glyphPlaces", "<text id='t' x='10 40 70 100' y='40 45 50' font-size='20'>IIIIxy<tspan x='200' "
                    "y='30'>apart</tspan> on</text>",
     [](TextStorage& t) {
         for (size_t i = 0; i < t.size(); ++i) {
             CharStyle cs = t.charStyleAt(i);
             cs.size = 14.0f + static_cast<float>(i % 3) * 6.0f;
             t.setCharStyle(i, 1, cs);
         }
     }},
    {"glyphscatterSizes", "<text id='t' x='10' y='50' font-size='20'>Café–Ωx WAVE</text>",
     [](TextStorage& t) {
         for (size_t i = 0; i < t.size(); ++i) {
             CharStyle cs = t.charStyleAt(i);
             cs.size = 14.0f + static_cast<float>(i % 4) * 5.0f;
             cs.baselineShift = static_cast<float>(i % 3) * 2.0f;
             cs.horizontalScale = 70.0f + static_cast<float>(i % 5) * 15.0f;
             cs.tracking = static_cast<float>(i % 3) * 100.0f;
             t.setCharStyle(i, 1, cs);
         }
     }},
};

class TextPlaces : public ::testing::TestWithParam<Fixture> {};

TEST_P(TextPlaces, RenderOfTheWrittenFilePutsEachGlyphWhereTheLayoutDid) {
    const Fixture& f = GetParam();
    const std::string file = std::string("<svg xmlns='http://www.w3.org/2000/svg' width='300' height='80' "
                                         "viewBox='0 0 300 80'>") + f.body + "</svg>";
    auto doc = std::make_unique<Document>();
    svg::SvgSourcePtr src = svg::readSvgText(file, "fixture.svg", *doc);
    Art* art = doc->findById("t");
    ASSERT_NE(art, nullptr) << "not modelled";
    TextStorage* t = doc->editText(art);
    if (f.change) f.change(*t);
    for (size_t i = 0; i < t->size(); ++i) {
        PathStyle ps = t->paintStyleAt(i);
        ps.fillPaint = 1;
        ps.fill.color = colourOf(i / f.group, ps.fill.color);
        ps.strokePaint = 0;
        ps.stroke.color = text::blackLike(ps.fill.color);  // what a stroke that is off reads back as
        t->setPaintStyle(i, 1, ps);
    }
    const std::string written = svg::writeSvg(*doc, src.get());
    Document back;
    svg::SvgSourcePtr backSrc = svg::readSvgText(written, "written.svg", back);
    std::string why;
    EXPECT_TRUE(doc->equals(back, false, &why)) << why;

    constexpr int kWidth = 1200;  // 4 pixels a point
    const test::PngPixels ours = test::decodePng(canvasPng(*doc, kWidth));
    const test::PngPixels theirs = test::decodePng(test::librsvgPng(written, kWidth));
    ASSERT_TRUE(ours.data && theirs.data);
    const auto a = boxes(ours), b = boxes(theirs);
    size_t compared = 0, inked = 0;
    for (size_t i = 0; i < t->size(); i += f.group) {
        const uint32_t c = t->charAt(i);
        if (c == ' ' || c == '\n') continue;
        ++inked;
        const auto ia = a.find(rgbOf(colourOf(i / f.group))), ib = b.find(rgbOf(colourOf(i / f.group)));
        SCOPED_TRACE("character " + std::to_string(i) + " of " + f.name);
        if (ia == a.end() || ib == b.end()) {
            EXPECT_EQ(ia == a.end(), ib == b.end()) << "drawn in one picture only\n" << written;
            continue;
        }
        ++compared;
        EXPECT_NEAR(ia->second.x0, ib->second.x0, 1) << written;
        EXPECT_NEAR(ia->second.x1, ib->second.x1, 1);
        EXPECT_NEAR(ia->second.y0, ib->second.y0, 1);
        EXPECT_NEAR(ia->second.y1, ib->second.y1, 1);
    }
    EXPECT_GE(compared * 10, inked * 9) << "too few glyphs found to compare";
}

INSTANTIATE_TEST_SUITE_P(Fixtures, TextPlaces, ::testing::ValuesIn(kFixtures),
                         [](const ::testing::TestParamInfo<Fixture>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace amb::host::render
