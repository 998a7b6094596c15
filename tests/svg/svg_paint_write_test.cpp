// Paint the written file must carry beyond what SVG says plainly: gradients
// and patterns of moved, turned, scaled and flipped art, as renderers draw
// them (compared with the original drawn under the same placement as an SVG
// transform), and stroke widths SVG cannot hold.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/core/document.h"
#include "host/svg/affine.h"
#include "host/svg/svg_io.h"
#include "host/svg/svg_style.h"
#include "tests/svg/png_pixels.h"

using namespace amb;
using namespace amb::host;
namespace svg = amb::host::svg;

namespace {

constexpr int kPixels = 600;  // three pixels a point: fine tiles are drawn near enough alike

const char* kStops = "<stop offset=\"0\" stop-color=\"#ff0000\"/><stop offset=\"0.5\" stop-color=\"#ffff00\"/>"
                     "<stop offset=\"1\" stop-color=\"#0000ff\"/>";
const char* kRingStops = "<stop offset=\"0\" stop-color=\"#00ff00\"/><stop offset=\"1\" stop-color=\"#800080\"/>";
const char* kTile = "<rect width=\"6\" height=\"4\" fill=\"#ff8000\"/>"
                    "<rect x=\"5\" y=\"6\" width=\"3\" height=\"4\" fill=\"#0040ff\"/>";
const char* kCells = "<rect width=\"0.3\" height=\"0.15\" fill=\"#008000\"/>"
                     "<rect x=\"0.2\" y=\"0.3\" width=\"0.1\" height=\"0.2\" fill=\"#c00000\"/>";
const char* kUser =
    "<linearGradient id=\"user\" gradientUnits=\"userSpaceOnUse\" x1=\"50\" y1=\"60\" x2=\"90\" y2=\"75\">"
    "<stop offset=\"0\" stop-color=\"#00ffff\"/><stop offset=\"1\" stop-color=\"#ff00ff\"/></linearGradient>";

// The paints, most in bounding box units.
std::string boxDefs() {
    return std::string("<defs><linearGradient id=\"box\" x1=\"0.2\" y1=\"0.1\" x2=\"0.9\" y2=\"0.8\">") + kStops +
           "</linearGradient><radialGradient id=\"ring\" cx=\"0.3\" cy=\"0.4\" r=\"0.5\" "
           "gradientTransform=\"rotate(20 0.5 0.5)\">" + kRingStops + "</radialGradient>" + kUser +
           "<pattern id=\"tile\" x=\"0.1\" width=\"0.25\" height=\"0.5\">" + kTile +
           "</pattern><pattern id=\"cells\" x=\"0.05\" y=\"0.1\" width=\"0.5\" height=\"0.4\" "
           "patternContentUnits=\"objectBoundingBox\">" + kCells + "</pattern></defs>";
}

// The same paints in the user units of a shape whose box is (x, y, w, h):
// librsvg fits bounding box paint under a turned transform to another box.
std::string userDefs(double x, double y, double w, double h) {
    auto n = [](double v) { return svg::numberText(v); };
    const std::string box = "matrix(" + n(w) + " 0 0 " + n(h) + " " + n(x) + " " + n(y) + ")";
    const std::string units = " gradientUnits=\"userSpaceOnUse\" gradientTransform=\"" + box;
    auto rect = [&](double fx, double fy, double fw, double fh) {
        return " patternUnits=\"userSpaceOnUse\" x=\"" + n(x + fx * w) + "\" y=\"" + n(y + fy * h) + "\" width=\"" +
               n(fw * w) + "\" height=\"" + n(fh * h) + "\"";
    };
    return "<defs><linearGradient id=\"box\"" + units + "\" x1=\"0.2\" y1=\"0.1\" x2=\"0.9\" y2=\"0.8\">" + kStops +
           "</linearGradient><radialGradient id=\"ring\"" + units + " rotate(20 0.5 0.5)\" cx=\"0.3\" cy=\"0.4\" "
           "r=\"0.5\">" + kRingStops + "</radialGradient>" + kUser + "<pattern id=\"tile\"" + rect(0.1, 0, 0.25, 0.5) +
           ">" + kTile + "</pattern><pattern id=\"cells\"" + rect(0.05, 0.1, 0.5, 0.4) +
           " viewBox=\"0 0 0.5 0.4\" preserveAspectRatio=\"none\">" + kCells + "</pattern></defs>";
}

std::string page(const std::string& defs, const std::string& body) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200pt\" height=\"200pt\" viewBox=\"0 0 200 200\">" +
           defs + body + "</svg>";
}

struct Difference {
    int painted = 0;  // blocks where either picture is not the white page
    int off = 0;      // of them, those whose colours differ
};

// Compared in blocks of 6 x 6 pixels, by their mean colour: renderers draw a
// pattern tile through a bitmap of whole pixels, which moves the edges of
// its content by a pixel one way or the other.
Difference compare(const std::string& pngA, const std::string& pngB) {
    constexpr int kBlock = 6;
    const test::PngPixels a = test::decodePng(pngA), b = test::decodePng(pngB);
    Difference d;
    if (!a.data || !b.data || a.width != b.width || a.height != b.height) {
        d.off = -1;
        return d;
    }
    for (int by = 0; by + kBlock <= a.height; by += kBlock)
        for (int bx = 0; bx + kBlock <= a.width; bx += kBlock) {
            int sum[2][3] = {};
            bool white = true;
            for (int y = by; y < by + kBlock; ++y)
                for (int x = bx; x < bx + kBlock; ++x) {
                    const std::array<int, 3> p = a.rgb(x, y), q = b.rgb(x, y);
                    for (int c = 0; c < 3; ++c) {
                        white = white && p[c] == 255 && q[c] == 255;
                        sum[0][c] += p[c];
                        sum[1][c] += q[c];
                    }
                }
            if (white) continue;
            ++d.painted;
            for (int c = 0; c < 3; ++c)
                if (std::abs(sum[0][c] - sum[1][c]) > 24 * kBlock * kBlock) {
                    ++d.off;
                    break;
                }
        }
    return d;
}

// Document points (y up) of this page from its user units (y down), and back.
const svg::Affine kToDoc{1, 0, 0, -1, 0, 200};

}  // namespace

TEST(SvgPlacedPaint, CopiesShowTheirPaintPlacedWithThem) {
    struct Case {
        const char* name;
        RealMatrix m;  // in document points
    };
    const double c30 = std::cos(M_PI / 6), s30 = std::sin(M_PI / 6);
    // Turns and flips about (70, 130), the middle of the shapes in document points.
    auto about = [](double a, double b, double c, double d, double tx, double ty) {
        const double px = 70, py = 130;
        return RealMatrix{float(a), float(b), float(c), float(d), float(px - (px * a + py * c) + tx),
                          float(py - (px * b + py * d) + ty)};
    };
    const Case placements[] = {
        {"move", {1, 0, 0, 1, 73.5f, -41.25f}},
        {"quarter turn", about(0, 1, -1, 0, 20, -30)},
        {"turn by 30 degrees", about(c30, s30, -s30, c30, 10, 15)},
        {"scale", about(1.6, 0, 0, 0.7, 30, -50)},
        {"flip left to right", about(-1, 0, 0, 1, 40, 0)},
        {"flip and turn", about(0, -1, -1, 0, 50, 20)},
    };
    struct Shape {
        const char* text;
        double x, y, w, h;  // its box
    };
    const Shape shapes[] = {
        {"<rect id=\"a\" x=\"50\" y=\"60\" width=\"40\" height=\"20\" fill=\"url(#%)\"/>", 50, 60, 40, 20},
        {"<ellipse id=\"a\" cx=\"70\" cy=\"70\" rx=\"25\" ry=\"12\" fill=\"url(#%)\"/>", 45, 58, 50, 24},
    };
    const int32_t all = kTransformObjects | kTransformFillGradients | kTransformFillPatterns | kTransformStrokePatterns;
    for (const char* paint : {"box", "ring", "user", "tile", "cells"})
        for (const Shape& sh : shapes)
            for (const Case& pl : placements)
                for (bool copy : {true, false}) {
                    std::string shape = sh.text;
                    shape.replace(shape.find('%'), 1, paint);
                    SCOPED_TRACE(std::string(paint) + ", " + shape.substr(1, shape.find(' ') - 1) + ", " + pl.name +
                                 (copy ? ", copy" : ", the original"));
                    Document doc;
                    svg::SvgSourcePtr src = svg::readSvgText(page(boxDefs(), shape), "paint.svg", doc);
                    Art* art = doc.findById("a");
                    ASSERT_NE(art, nullptr);
                    if (copy) {
                        Art* original = art;
                        art = doc.duplicateArt(original, host::Placement{kPlaceAboveAll, original});
                        ASSERT_NE(art, nullptr);
                        doc.disposeArt(original);
                    }
                    doc.transform(art, pl.m, 1, all);
                    const std::string written = svg::writeSvg(doc, src.get());
                    // The placement in user units, drawn by the renderer itself.
                    const svg::Affine m{pl.m.a, pl.m.b, pl.m.c, pl.m.d, pl.m.tx, pl.m.ty};
                    const std::string expected =
                        page(userDefs(sh.x, sh.y, sh.w, sh.h),
                             "<g transform=\"" + svg::transformText(kToDoc * m * kToDoc) + "\">" + shape + "</g>");
                    const Difference d =
                        compare(test::librsvgPng(written, kPixels), test::librsvgPng(expected, kPixels));
                    EXPECT_GT(d.painted, 50) << written;
                    EXPECT_GE(d.off, 0);
                    EXPECT_LE(d.off, d.painted / 100) << d.off << " of " << d.painted << " pixels differ\n" << written;
                }
}

// The copy of a turned element is written in the element's own user units,
// where its bounding box paint was fitted: a move then leaves the paint's
// transform as it was, equal moves share one placed copy, and the file
// reads back as the same document.
TEST(SvgPlacedPaint, CopiesOfATurnedElementKeepItsUserUnits) {
    Document doc;
    svg::SvgSourcePtr src = svg::readSvgText(
        page(boxDefs(), "<rect id=\"a\" x=\"50\" y=\"60\" width=\"40\" height=\"20\" fill=\"url(#ring)\" "
                        "transform=\"rotate(30 70 70)\"/>"),
        "turned.svg", doc);
    Art* original = doc.findById("a");
    ASSERT_NE(original, nullptr);
    const int32_t all = kTransformObjects | kTransformFillGradients;
    for (float dx : {20.0f, 20.0f, 45.5f}) {
        Art* copy = doc.duplicateArt(original, host::Placement{kPlaceAboveAll, original});
        ASSERT_NE(copy, nullptr);
        doc.transform(copy, RealMatrix{1, 0, 0, 1, dx, -12.25f}, 1, all);
    }
    const std::string written = svg::writeSvg(doc, src.get());
    size_t copies = 0, turned = 0;
    for (size_t at = written.find("ambrel:copy-of=\"ring\""); at != std::string::npos;
         at = written.find("ambrel:copy-of=\"ring\"", at + 1))
        ++copies;
    for (size_t at = written.find("transform=\"rotate(30 70 70)\""); at != std::string::npos;
         at = written.find("transform=\"rotate(30 70 70)\"", at + 1))
        ++turned;
    EXPECT_EQ(copies, 1u) << written;  // the three moves: one placed copy, as the ring was
    EXPECT_EQ(turned, 4u) << written;  // the original and its three copies
    svg::Affine own;
    ASSERT_TRUE(svg::parseTransform("rotate(20 0.5 0.5)", own));
    EXPECT_NE(written.find("id=\"ring-placed\" gradientTransform=\"" + svg::transformText(own) + "\""),
              std::string::npos)
        << written;
    Document back;
    svg::SvgSourcePtr backSrc = svg::readSvgText(written, "out.svg", back);
    std::string why;
    EXPECT_TRUE(doc.equals(back, false, &why)) << why;
}

// A negative stroke width is drawn by renderers as no stroke: the file says
// 0, which the reader takes, and keeps the width in the host's own attribute,
// for paths written afresh, changed paths read from the file and text runs.
TEST(SvgStrokeWidth, NegativeWidthsAreWrittenAsZeroAndReadBackExactly) {
    Document doc;
    svg::SvgSourcePtr src = svg::readSvgText(
        page("", "<g transform=\"scale(2)\"><path id=\"read\" d=\"M10 10H40V30Z\" style=\"stroke:#000;stroke-width:3\"/></g>"),
        "widths.svg", doc);
    Art* read = doc.findById("read");
    ASSERT_NE(read, nullptr);
    PathStyle style = read->style();
    style.stroke.width = -2.25f;
    doc.setStyle(read, style);
    // Copies written alike but for the width they keep; enough of them for
    // the reader to take the file on several threads.
    constexpr int kCopies = 300;
    for (int k = 0; k < kCopies; ++k) {
        Art* fresh = doc.duplicateArt(read, host::Placement{kPlaceAboveAll, read});
        ASSERT_NE(fresh, nullptr);
        style.stroke.width = k % 2 ? -4.0f : -1e-3f;
        doc.setStyle(fresh, style);
    }
    Art* text = doc.addArt(doc.layers().front(), kTextArt, "words");
    ASSERT_NE(text, nullptr);
    doc.setText(text, "ab");
    for (float width : {-0.5f, -7.5f}) {
        style.stroke.width = width;
        doc.editText(text)->setPaintStyle(width == -0.5f ? 0 : 1, 1, style);
    }

    const std::string written = svg::writeSvg(doc, src.get());
    EXPECT_EQ(written.find("stroke-width:-"), std::string::npos);
    EXPECT_EQ(written.find(" stroke-width=\"-"), std::string::npos);
    size_t kept = 0;
    for (size_t at = written.find("ambrel:stroke-width=\"-"); at != std::string::npos;
         at = written.find("ambrel:stroke-width=\"-", at + 1))
        ++kept;
    EXPECT_EQ(kept, kCopies + 3u);  // the paths and the two runs
    EXPECT_GT(written.size(), 64u * 1024);
    for (unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        Document back;
        svg::SvgSourcePtr backSrc = svg::readSvgText(written, "out.svg", back, svg::ReadOptions{threads});
        std::string why;
        EXPECT_TRUE(doc.equals(back, false, &why)) << why;
        EXPECT_EQ(svg::writeSvg(back, backSrc.get()), written);
    }

    // A width set since by an editor counts, not the kept one.
    std::string edited = written;
    const size_t at = edited.find("stroke-width:0");
    ASSERT_NE(at, std::string::npos);
    edited.replace(at, std::strlen("stroke-width:0"), "stroke-width:4");
    Document again;
    svg::SvgSourcePtr againSrc = svg::readSvgText(edited, "edited.svg", again);
    ASSERT_NE(again.findById("read"), nullptr);
    EXPECT_FLOAT_EQ(again.findById("read")->style().stroke.width, 8.0f);
}
