// The sequence formulas on their own, with scripted draws: values, and how
// many draws each formula takes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "glyphscatter/sequences.h"

namespace amb::glyphscatter {
namespace {

// Checks each sequence formula as a plain function, with no host or dialog. Scripted draws replace
// the random source: each call hands out the next value and counts it, and at() throws when a
// formula asks for more than its case supplies, while the count reveals one that asks for fewer.
// The formulas return their result through the last argument and report by their return value
// whether they know the mode. The pulse counter and the accumulator belong to the caller, so they
// carry state from one character to the next.
struct Draws {
    std::vector<float> values;
    size_t used = 0;
    float operator()() { return values.at(used++); }
};

TEST(GlyphscatterSequences, CharacterModes) {
    // Some cases traced: mode 2 gives k x E = 5 x 4 = 20, and mode 3 scales that by the draw, 0.25
    // x 20 = 5. Mode 5 gives the full 4 without a draw at k = 6, a multiple of the pulse 3, but
    // 0.25 x 4 = 1 at k = 7.
    struct Case {
        int32_t mode;
        int32_t k;
        std::vector<float> draws;
        float expected;
        size_t drawsUsed;
    };
    // E = 4, p = 3, P starts at 1.
    const Case cases[] = {
        {0, 5, {0.5f}, 2.0f, 1},   {1, 5, {}, 4.0f, 0},          {2, 5, {}, 20.0f, 0},
        {3, 5, {0.25f}, 5.0f, 1},  {4, 5, {0.75f}, 4.0f, 1},     {4, 5, {0.5f}, 2.0f, 1},
        {5, 6, {}, 4.0f, 0},       {5, 7, {0.25f}, 1.0f, 1},     {6, 0, {}, 8.0f, 0},
        {7, 0, {}, 4.0f, 0},       {8, 0, {0.5f}, 2.0f, 1},      {9, 2, {0.5f}, 3.0f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " k " + std::to_string(c.k));
        Draws d{c.draws};
        float P = 1.0f, v = -1.0f;
        ASSERT_TRUE(charSequence(c.mode, 4.0f, c.k, 3, P, d, v));
        EXPECT_FLOAT_EQ(v, c.expected);
        EXPECT_EQ(d.used, c.drawsUsed);
    }
    Draws none;
    float P = 0.0f, v = 7.0f;
    // An unknown mode must return false and leave the output alone, which the starting value 7
    // shows.
    EXPECT_FALSE(charSequence(10, 4.0f, 0, 3, P, none, v));
    EXPECT_EQ(v, 7.0f);
}

TEST(GlyphscatterSequences, PulseCountersWrapAtThePulse) {
    Draws none;
    float P = 0.0f;
    std::vector<float> down, up;
    for (int i = 0; i < 7; ++i) {
        float v = 0;
        charSequence(6, 2.0f, 0, 3, P, none, v);
        down.push_back(v);
    }
    // The counter is shared state and stands partway through a cycle after seven calls, so it is
    // reset to let the second sequence start from its beginning.
    P = 0.0f;
    for (int i = 0; i < 4; ++i) {
        float v = 0;
        charSequence(7, 2.0f, 0, 3, P, none, v);
        up.push_back(v);
    }
    EXPECT_EQ(down, (std::vector<float>{2, 4, 6, 2, 4, 6, 2}));
    EXPECT_EQ(up, (std::vector<float>{4, 2, 0, 4}));
}

TEST(GlyphscatterSequences, ScaleModes) {
    // Mode 2 switches sides by the accumulator: from 0 it gives +10, from 10 it gives -10, and R =
    // 1 makes it start at -10. In mode 3 the draw picks the side. Mode 7 gives the full amount
    // without a draw at k = 3, where k + 1 reaches the pulse 4.
    struct Case {
        int32_t mode;
        int32_t k;
        int32_t R;
        float A;
        std::vector<float> draws;
        float expected;
        float accumulator;
        size_t drawsUsed;
    };
    // E = 10, p = 4.
    const Case cases[] = {
        {0, 3, 0, 0, {0.5f}, 5.0f, 0, 1},      {1, 3, 0, 0, {}, 10.0f, 0, 0},
        {2, 3, 0, 0, {}, 10.0f, 10, 0},        {2, 3, 0, 10, {}, -10.0f, -10, 0},
        {2, 3, 1, 0, {}, -10.0f, -10, 0},      {3, 3, 1, 0, {0.0f}, 10.0f, 10, 1},
        {3, 3, 1, 0, {0.5f}, -10.0f, -10, 1},  {4, 3, 0, 0, {}, 30.0f, 0, 0},
        {5, 3, 0, 0, {0.5f}, 15.0f, 0, 1},     {6, 2, 0, 0, {0.5f}, 5.0f, 0, 1},
        {6, 3, 0, 0, {0.5f}, 2.5f, 0, 1},      {7, 2, 0, 0, {0.5f}, 5.0f, 0, 1},
        {7, 3, 0, 0, {}, 10.0f, 0, 0},         {8, 6, 0, 0, {0.5f}, 10.0f, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " k " + std::to_string(c.k));
        Draws d{c.draws};
        float A = c.A, v = -1.0f;
        ASSERT_TRUE(scaleSequence(c.mode, 10.0f, c.k, 4, c.R, A, d, v));
        EXPECT_FLOAT_EQ(v, c.expected);
        EXPECT_FLOAT_EQ(A, c.accumulator);
        EXPECT_EQ(d.used, c.drawsUsed);
    }
}

TEST(GlyphscatterSequences, PaintModes) {
    // Modes 5, 8 and 9 hand the Black channel the separate black value 0.7 and take no draw for
    // it. Mode 12 moves 3/4 of the way from 0.2 to 0.1, giving 0.125. Mode 10 returns the draw
    // itself for Cmy and Grey, but 1.275 for Rgb, so results may exceed 1.
    struct Case {
        int32_t mode;
        Channel ch;
        std::vector<float> draws;
        float expected;
        size_t drawsUsed;
    };
    // c = 0.2, E = 0.1, black 0.7, k = 2 (j = 3), n = 4.
    const Case cases[] = {
        {0, Channel::Cmy, {}, 0.3f, 0},         {1, Channel::Rgb, {}, 0.5f, 0},
        {2, Channel::Grey, {}, 0.5f, 0},        {3, Channel::Cmy, {}, 0.2f, 0},
        {4, Channel::Cmy, {}, 0.4f, 0},         {5, Channel::Black, {}, 0.7f, 0},
        {5, Channel::Cmy, {}, 0.5f, 0},         {5, Channel::Rgb, {}, 0.5f, 0},
        {6, Channel::Cmy, {0.5f}, 0.25f, 1},    {7, Channel::Cmy, {0.5f}, 0.35f, 1},
        {8, Channel::Black, {}, 0.7f, 0},       {8, Channel::Cmy, {0.5f}, 0.25f, 1},
        {9, Channel::Black, {}, 0.7f, 0},       {9, Channel::Grey, {0.5f}, 0.35f, 1},
        {10, Channel::Rgb, {0.5f}, 1.275f, 1},  {10, Channel::Cmy, {0.5f}, 0.5f, 1},
        {10, Channel::Grey, {0.5f}, 0.5f, 1},   {11, Channel::Cmy, {0.5f}, 0.05f, 1},
        {12, Channel::Cmy, {}, 0.125f, 0},      {13, Channel::Cmy, {}, 0.175f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " channel " + std::to_string(static_cast<int>(c.ch)));
        Draws d{c.draws};
        float out = -1.0f;
        ASSERT_TRUE(paintChannel(c.mode, c.ch, 0.2f, 0.1f, 0.7f, 2, 4, d, out));
        EXPECT_FLOAT_EQ(out, c.expected);
        EXPECT_EQ(d.used, c.drawsUsed);
    }
    Draws none;
    float out = 0.0f;
    EXPECT_FALSE(paintChannel(14, Channel::Cmy, 0.2f, 0.1f, 0.7f, 2, 4, none, out));
}

TEST(GlyphscatterSequences, WeightModes) {
    // Mode 1 gives 2 + 12 x 3 = 38, and mode 9 moves 12/20 of the way from 2 to 3, giving 2.6.
    // Mode 11 adds or subtracts W depending on the draw, so 2 - 3 = -1 is a valid result: the
    // formula does not hold widths at 0.
    struct Case {
        int32_t mode;
        std::vector<float> draws;
        float expected;
    };
    // w = 2, W = 3, k = 11 (j = 12), n = 20.
    const Case cases[] = {
        {0, {}, 5.0f},      {1, {}, 38.0f},     {2, {}, 8.0f},       {3, {}, 2.0f},
        {4, {}, 29.0f},     {5, {0.5f}, 3.5f},  {6, {0.5f}, 20.0f},  {7, {0.99f}, 9.9f},
        {8, {0.5f}, 1.5f},  {9, {}, 2.6f},      {10, {}, 6.0f},      {11, {0.75f}, 5.0f},
        {11, {0.5f}, -1.0f}, {12, {0.25f}, -34.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        Draws d{c.draws};
        float out = -1.0f;
        ASSERT_TRUE(weightSequence(c.mode, 2.0f, 3.0f, 11, 20, d, out));
        EXPECT_FLOAT_EQ(out, c.expected);
        // Each case lists exactly the draws its mode needs, so the list's length is also the
        // expected count.
        EXPECT_EQ(d.used, c.draws.size());
    }
    Draws none;
    float out = 0.0f;
    EXPECT_TRUE(weightSequence(10, 4.0f, 0.0f, 0, 1, none, out));
    EXPECT_EQ(out, 0.0f);  // multiplied by 0 removes the width
}

}  // namespace
}  // namespace amb::glyphscatter
