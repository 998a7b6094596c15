// The numbers of --json output: the shortest text that reads back to the same
// float, laid out as the nine-digit form laid it out.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

#include "apps/ambrel/json.h"

namespace {

using amb::ambrel::jsonNumber;

std::string text(float v) {
    std::string s;
    jsonNumber(s, v);
    return s;
}

std::string text(double v) {
    std::string s;
    jsonNumber(s, v);
    return s;
}

// The form written before: nine significant digits, printf's %g layout.
std::string nineDigits(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.9g", v);
    return buf;
}

int significantDigits(const std::string& s) {
    std::string d;
    for (char c : s) {
        if (c == 'e') break;
        if (c >= '0' && c <= '9') d += c;
    }
    const auto first = d.find_first_not_of('0');
    if (first == std::string::npos) return 1;
    return static_cast<int>(d.find_last_not_of('0') - first + 1);
}

TEST(JsonNumber, WritesTheShortestFormInTheNineDigitLayout) {
    const struct {
        float v;
        const char* text;
    } cases[] = {
        {0.0f, "0"},
        {-0.0f, "-0"},
        {12.0f, "12"},
        {-612.5f, "-612.5"},
        {0.1f, "0.1"},          // was 0.100000001
        {1097.2963f, "1097.2963"},
        {0.3f, "0.3"},
        {1e6f, "1000000"},      // fixed below 1e9, as before
        {1.5e-5f, "1.5e-05"},   // scientific below 1e-4, as before
        {0.00015f, "0.00015"},
        {1e9f, "1e+09"},
        {123456792.0f, "123456790"},
        {3.4028235e38f, "3.4028235e+38"},
        {1e-45f, "1e-45"},
    };
    for (const auto& c : cases) EXPECT_EQ(text(c.v), c.text) << nineDigits(c.v);
}

TEST(JsonNumber, NoNumberIsNull) {
    EXPECT_EQ(text(std::numeric_limits<float>::infinity()), "null");
    EXPECT_EQ(text(-std::numeric_limits<double>::infinity()), "null");
    EXPECT_EQ(text(std::numeric_limits<float>::quiet_NaN()), "null");
}

// A double that holds a float is that float; any other double keeps every
// digit it needs.
TEST(JsonNumber, DoublesReadBackToThemselves) {
    EXPECT_EQ(text(static_cast<double>(0.1f)), "0.1");
    EXPECT_EQ(text(400.0), "400");
    EXPECT_EQ(text(0.1), "0.1");
    EXPECT_EQ(text(1.0 / 3.0), "0.3333333333333333");
    EXPECT_EQ(text(16777217.0), "16777217");
    EXPECT_EQ(text(1e300), "1e+300");
}

// Over floats of every magnitude and over coordinates of two decimals: each
// text reads back to its float, is never longer than the nine-digit text, and
// is that text wherever the nine digits were already the shortest.
TEST(JsonNumber, ReadsBackAndKeepsTheOldTextWhereItWasShortest) {
    std::mt19937 gen(23);
    int kept = 0;
    for (int i = 0; i < 200000; ++i) {
        float v = i % 2 ? std::bit_cast<float>(static_cast<uint32_t>(gen()))
                        : static_cast<float>(static_cast<int>(gen() % 2000000) - 1000000) / 100.0f;
        if (!std::isfinite(v)) continue;
        const std::string t = text(v);
        const std::string old = nineDigits(v);
        ASSERT_EQ(std::strtof(t.c_str(), nullptr), v) << t;
        ASSERT_LE(t.size(), old.size()) << t << " " << old;
        if (significantDigits(old) == significantDigits(t)) {
            ASSERT_EQ(t, old);
            ++kept;
        }
    }
    EXPECT_GT(kept, 0);
}

}  // namespace
