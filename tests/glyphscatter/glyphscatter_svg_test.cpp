// Glyphscatter on text read from an SVG file: the filtered text is written
// with every per-character attribute, reads back as the same document, and
// renders.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/core/core.h"
#include "host/host.h"
#include "host/render/render.h"
#include "host/svg/svg_io.h"

namespace amb::host {
namespace {

// Runs the glyphscatter filter on text read from a small SVG string, then checks that the result
// survives writing and rereading. A horizontal caption, a text of two lines and a vertical text
// give the reader its cases. Each pass builds its own host, selects what the reader produced,
// plays a dialog script and follows the filtered document through writeSvg, readSvgText and
// writeSvg again before rendering it. The source object returned by the reader travels beside the
// document, because the writer and the renderer both take it.
const char* kFile = R"(<?xml version="1.0" encoding="UTF-8"?>
<svg width="210mm" height="148mm" viewBox="0 0 210 148" version="1.1" xmlns="http://www.w3.org/2000/svg"
   xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape">
  <g inkscape:label="Type" inkscape:groupmode="layer" id="layer1">
    <text xml:space="preserve" style="font-size:12px;font-family:'DejaVu Sans';fill:#222222" x="20" y="60" id="caption"><tspan id="tspan1" x="20" y="60">Ambrel Pack 2</tspan></text>
    <text x="20" y="100" style="font-size:8px" id="lines"><tspan x="20" y="100">two</tspan><tspan x="20" y="110">lines</tspan></text>
    <text x="20" y="130" style="font-size:8px;writing-mode:tb" id="down">down</text>
  </g>
</svg>
)";

TEST(GlyphscatterSvg, FilteredTextSurvivesARoundTripAndRenders) {
    for (bool scaled : {false, true}) {
        SCOPED_TRACE(scaled ? "scaled" : "unscaled");
        Host host;
        host.loadPluginFolder(AMB_PLUGIN_DIR);
        FilterEntry* filter = host.findFilter("glyphscatter");
        ASSERT_NE(filter, nullptr);
        auto doc = std::make_unique<Document>();
        svg::SvgSourcePtr src = svg::readSvgText(kFile, "type.svg", *doc);
        host.core().setDocument(std::move(doc));
        Document& d = host.core().document();
        Art* caption = d.findById("caption");
        ASSERT_NE(caption, nullptr);
        ASSERT_TRUE(caption->isText());
        EXPECT_EQ(caption->text()->text(), "Ambrel Pack 2");
        ASSERT_NE(d.findById("lines"), nullptr);
        EXPECT_EQ(d.findById("lines")->text()->text(), "two\nlines");
        EXPECT_EQ(d.findById("down"), nullptr);  // vertical: kept as it is, out of the filter's reach
        d.forEachArt([&](Art& a) {
            d.setSelected(&a, true);
            return true;
        });

        // Order matters: press(28) opens the colour dialog, the 1xx items belong to it, and
        // press(1) accepts it, so that later actions reach the main dialog again. Item 102 picks
        // RGB and 104 picks paint mode 7.
        std::vector<ScriptDriver::Action> script{ScriptDriver::set(9, "6"), ScriptDriver::set(13, "80"),
                                                 ScriptDriver::press(28), ScriptDriver::set(102, "1"),
                                                 ScriptDriver::set(103, "1"), ScriptDriver::set(104, "7"),
                                                 ScriptDriver::set(105, "200"), ScriptDriver::press(1)};
        if (scaled) {
            // Switches on horizontal and vertical scale in the main dialog, which takes them only
            // once the press(1) above has closed the colour dialog. No final OK is scripted: the
            // main dialog is accepted when the script runs out.
            for (auto a : {ScriptDriver::set(16, "1"), ScriptDriver::set(17, "80"), ScriptDriver::set(20, "1"),
                           ScriptDriver::set(21, "60")})
                script.push_back(a);
        }
        ScriptDriver driver(script);
        host.setDriver(&driver);
        ASSERT_EQ(host.runFilter(*filter), kNoErr);
        EXPECT_EQ(driver.error(), "");

        d.forEachArt([&](Art& a) {  // the selection is not part of a file
            d.setSelected(&a, false);
            return true;
        });
        // The vertical text is not in the document, so its markup can only come from the source
        // object passed here.
        const std::string out = svg::writeSvg(d, src.get());
        EXPECT_NE(out.find("id=\"down\">down</text>"), std::string::npos);  // kept text unchanged
        Document back;
        svg::SvgSourcePtr backSrc = svg::readSvgText(out, "out.svg", back);
        std::string why;
        EXPECT_TRUE(d.equals(back, false, &why)) << why;
        EXPECT_EQ(svg::writeSvg(back, backSrc.get()), out);  // and unchanged, written as read
        const std::string png = render::renderPng(back, backSrc.get(), 200);
        EXPECT_GT(png.size(), 100u);
    }
}

}  // namespace
}  // namespace amb::host
