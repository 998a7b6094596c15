// Numbers the writer writes: the shortest decimal that reads back, through
// the file's units and transforms, to the stored float; and the text form of
// a decimal (as to_chars would write the same digits).
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "host/core/document.h"
#include "host/svg/svg_io.h"
#include "host/svg/svg_number.h"
#include "host/svg/svg_path.h"
#include "tests/svg/svg_loaded.h"

using namespace amb;
using namespace amb::host;
namespace svg = amb::host::svg;

namespace {

// The digits of v's shortest form as a Decimal.
svg::Decimal decimalOf(double v) {
    char buf[40];
    auto r = std::to_chars(buf, buf + sizeof buf - 1, v, std::chars_format::scientific);
    *r.ptr = 0;
    svg::Decimal d;
    d.neg = buf[0] == '-';
    const char* p = buf + (d.neg ? 1 : 0);
    int fraction = 0;
    bool after = false;
    for (; p != r.ptr && *p != 'e'; ++p) {
        if (*p == '.') {
            after = true;
            continue;
        }
        d.m = d.m * 10 + static_cast<uint64_t>(*p - '0');
        fraction += after ? 1 : 0;
    }
    d.exp10 = std::atoi(p + 1) - fraction;
    return d;
}

// Significant digits of a number's text.
int digitsOf(std::string_view t) {
    if (auto e = t.find('e'); e != std::string_view::npos) t = t.substr(0, e);
    std::string s;
    for (char c : t)
        if (c >= '0' && c <= '9') s += c;
    s.erase(0, s.find_first_not_of('0'));
    while (!s.empty() && s.back() == '0') s.pop_back();
    return static_cast<int>(s.size());
}

bool sameFloat(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

TEST(SvgNumber, DecimalsAreWrittenAsToCharsWritesTheSameDigits) {
    std::vector<double> values = {0.5, 1, 10, 100, 1e6, 1e7, 1234567, 12345678, 0.001, 0.0001, 1e-5, 123.456,
                                  -0.25, -1e-7, 1e21, 1e-21, 1e100, 1.5e-100, 9.999e15};
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> mantissa(1, 10);
    std::uniform_int_distribution<int> exponent(-12, 12);
    for (int i = 0; i < 20000; ++i) {
        const double v = mantissa(rng) * std::pow(10.0, exponent(rng)) * (i % 3 ? 1 : -1);
        values.push_back(i % 2 ? v : static_cast<float>(v));
    }
    for (double v : values) {
        char buf[40];
        auto r = std::to_chars(buf, buf + sizeof buf, v);
        std::string text;
        svg::appendDecimal(text, decimalOf(v));
        ASSERT_EQ(text, std::string(buf, r.ptr)) << v;
    }
    std::string zero;
    svg::appendDecimal(zero, {0, 3, true});
    EXPECT_EQ(zero, "0");
    std::string trailing;
    svg::appendDecimal(trailing, {12000, -2, false});  // trailing zeros of m count for nothing
    EXPECT_EQ(trailing, "120");
}

// Every coordinate reads back to the stored float, and no decimal of fewer
// digits would: the two decimals of one digit fewer beside the written
// value, which bound every shorter one, both miss it.
TEST(SvgNumber, PathDataHoldsTheShortestDecimalThatReadsBack) {
    const struct {
        const char* what;
        svg::Affine toDoc;  // user units -> points, y up
    } cases[] = {
        {"points", {1, 0, 0, -1, 0, 800}},
        {"pixels", {0.75, 0, 0, -0.75, 0, 1500}},
        {"millimetres", {72 / 25.4, 0, 0, -72 / 25.4, 0, 842}},
        {"far from the origin", {1, 0, 0, -1, -250000, 300000}},
        {"a small viewBox", {1000, 0, 0, -1000, 5, 7}},
        {"rotated", {0.8660254037844387, 0.5, 0.5, -0.8660254037844387, 10, 900}},
    };
    std::mt19937 rng(17);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::uniform_real_distribution<double> u(-900, 900);
        std::vector<svg::SubPath> paths(1);
        auto& segs = paths[0].segments;
        for (int i = 0; i < 3000; ++i) {
            // Some from short user values (as files hold them), some anywhere.
            svg::Point user(std::round(u(rng) * 1000) / 1000, std::round(u(rng) * 100) / 100);
            svg::Point q = user * c.toDoc;
            RealPoint p{static_cast<float>(i % 2 ? q.x : u(rng)), static_cast<float>(i % 2 ? q.y : u(rng))};
            segs.push_back({p, p, p, 0});
        }
        std::string d;
        bool finite = true;
        ASSERT_TRUE(svg::writePathData(d, paths, c.toDoc.inverse(), c.toDoc, &finite));
        std::vector<svg::SubPath> back;
        svg::PathDataError err;
        ASSERT_TRUE(svg::parsePathData(d, c.toDoc, back, err)) << err.what;
        ASSERT_EQ(back.size(), 1u);
        ASSERT_EQ(back[0].segments.size(), segs.size());
        for (size_t i = 0; i < segs.size(); ++i)
            ASSERT_TRUE(sameFloat(back[0].segments[i].p.h, segs[i].p.h) && sameFloat(back[0].segments[i].p.v, segs[i].p.v))
                << i;
        // The numbers in order: x, y of each point.
        std::vector<std::string> numbers;
        for (const char* p = d.data(); *p;) {
            if (*p == 'M' || *p == 'L' || *p == ' ') {
                ++p;
                continue;
            }
            const char* start = p;
            while (*p && *p != ' ') ++p;
            numbers.emplace_back(start, p);
        }
        ASSERT_EQ(numbers.size(), 2 * segs.size());
        for (size_t i = 0; i < numbers.size(); ++i) {
            const int n = digitsOf(numbers[i]);
            if (n <= 1) continue;
            const RealPoint want = segs[i / 2].p;
            double v = 0;
            std::from_chars(numbers[i].data(), numbers[i].data() + numbers[i].size(), v);
            // Where the axes mix, x is the shortest with y as the point maps
            // to user units, and y the shortest with x as written.
            const svg::Point user = svg::Point(want.h, want.v) * c.toDoc.inverse();
            double writtenX = 0;
            if (i % 2) std::from_chars(numbers[i - 1].data(), numbers[i - 1].data() + numbers[i - 1].size(), writtenX);
            auto fits = [&](double x) {
                const svg::Point q = (i % 2 ? svg::Point(writtenX, x) : svg::Point(x, user.y)) * c.toDoc;
                return sameFloat(static_cast<float>(q.x), want.h) && sameFloat(static_cast<float>(q.y), want.v);
            };
            // v rounded to n - 1 digits, and its neighbour on v's other side.
            char buf[40];
            auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, n - 2);
            double near = 0;
            std::from_chars(buf, r.ptr, near);
            const double step = std::pow(10.0, std::floor(std::log10(std::fabs(near))) - (n - 2));
            const double other = near + (near < v ? step : -step);
            std::snprintf(buf, sizeof buf, "%.*e", n - 2, other);
            double otherRead = 0;
            std::from_chars(buf, buf + std::strlen(buf), otherRead);
            EXPECT_FALSE(fits(near) || fits(otherRead)) << numbers[i] << " has a shorter form";
        }
    }
}

// The file's own short numbers come back as they were; a run that changes
// nothing writes no more than it read.
TEST(SvgNumber, UnchangedNumbersAndFilesKeepTheirLength) {
    const std::string file =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"2000\" height=\"2000\" viewBox=\"0 0 2000 2000\">\n"
        "<path id=\"a\" style=\"fill:#3366cc;stroke:#000000;stroke-width:1.3\" d=\"M1097.2963,2.5 L3,4 L10.125,20\"/>\n"
        "<path id=\"b\" d=\"M1,2 L3,5\"/>\n"
        "</svg>\n";
    test::Loaded l = test::load(file);
    EXPECT_LE(svg::writeSvg(*l.doc, l.src.get()).size(), file.size());
    // Geometry set anew (a filter's move and back) is written afresh.
    Art* a = l.doc->findById("a");
    ASSERT_NE(a, nullptr);
    std::vector<PathSegment> segs = a->segments();
    segs.push_back(segs.back());
    l.doc->setSegments(a, segs);
    const std::string out = svg::writeSvg(*l.doc, l.src.get());
    EXPECT_NE(out.find("d=\"M1097.2963 2.5 L3 4 L10.125 20 L10.125 20\""), std::string::npos) << out;
}

// Lengths the reader scales into points are written as short as they read
// back: a width of 2.6 user units stored as its float in points is "2.6".
TEST(SvgNumber, ScaledLengthsAreShortest) {
    test::Loaded l = test::load(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"2000\" height=\"2000\" viewBox=\"0 0 2000 2000\">"
        "<path id=\"a\" style=\"stroke:#000000;stroke-width:1\" d=\"M1,2 L3,4\"/></svg>");
    Art* a = l.doc->findById("a");
    ASSERT_NE(a, nullptr);
    PathStyle s = a->style();
    s.stroke.width = static_cast<float>(2.6 * 0.75);
    s.stroke.dashCount = 2;
    s.stroke.dash[0] = static_cast<float>(0.3 * 0.75);
    s.stroke.dash[1] = static_cast<float>(1097.2963 * 0.75);
    s.stroke.dashOffset = static_cast<float>(-7.1 * 0.75);
    l.doc->setStyle(a, s);
    const std::string out = svg::writeSvg(*l.doc, l.src.get());
    for (const char* piece : {"stroke-width:2.6", "stroke-dasharray:0.3,1097.2963", "stroke-dashoffset:-7.1"})
        EXPECT_NE(out.find(piece), std::string::npos) << piece << "\n" << out;
    test::Loaded again = test::load(out);
    std::string why;
    EXPECT_TRUE(l.doc->equals(*again.doc, false, &why)) << why;
}

// A value a file wrote (its user units, read into float points) is written
// back as the file wrote it, in every unit: its shortest text.
TEST(SvgNumber, FileValuesComeBackAsTheyWereWritten) {
    const svg::Affine units[] = {
        {1, 0, 0, -1, 0, 800},                      // points
        {0.75, 0, 0, -0.75, 0, 1500},               // pixels
        {72 / 25.4, 0, 0, -72 / 25.4, 0, 842},      // millimetres
        {0.01, 0, 0, -0.01, 3, 9},                  // a large viewBox
    };
    const char* values[] = {"100", "12.5", "0.1", "1097.2963", "-3.75", "2000", "1e-4", "64.001"};
    for (const svg::Affine& toDoc : units) {
        for (const char* x : values) {
            double v = 0;
            std::from_chars(x, x + std::strlen(x), v);
            const svg::Point q = svg::Point(v, 7) * toDoc;
            const RealPoint p{static_cast<float>(q.x), static_cast<float>(q.y)};
            std::vector<svg::SubPath> paths(1);
            paths[0].segments.push_back({p, p, p, 0});
            std::string d;
            ASSERT_TRUE(svg::writePathData(d, paths, toDoc.inverse(), toDoc, nullptr));
            std::string want = std::string("M") + x + " 7";
            if (want == "M1e-4 7") want = "M1e-04 7";  // the form to_chars takes
            EXPECT_EQ(d, want) << "scale " << toDoc.a;
        }
    }
}
