// The text streams over the host's text objects: origins, clamping, reading,
// deleting and writing with the styles set on the stream, checked handles,
// undo, and linear cost of the character-by-character rewrite.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "host/core/core.h"
#include "host/core/text_stream.h"

namespace amb::host {
namespace {

using namespace amb::host::text;

class TextStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        layer = core.document().addLayer("Layer 1");
        art = core.document().addArt(layer, kTextArt);
        core.document().setText(art, "abcde");
        ASSERT_EQ(newStream(art->handle(), kWholeTextKind, &stream), kNoErr);
    }
    void TearDown() override { disposeStream(stream); }

    int32_t tellFrom(int32_t origin) {
        int32_t pos = 99;
        EXPECT_EQ(tell(stream, &pos, origin), kNoErr);
        return pos;
    }
    std::string chars() const { return art->text()->text(); }

    Core core;
    Layer* layer = nullptr;
    Art* art = nullptr;
    StreamHandle stream = 0;
};

TEST_F(TextStreamTest, SeekAndTellFromBothOrigins) {
    struct Case {
        int32_t offset, origin;
        ErrorCode result;
        int32_t fromStart;  // position after the seek
    };
    const Case cases[] = {
        {0, kSeekFromStart, kNoErr, 0},   {4, kSeekFromStart, kNoErr, 4},
        {5, kSeekFromStart, kSeekFailedErr, 4},  // past the last: unchanged
        {-3, kSeekFromStart, kNoErr, 0},  // before the first: stays on it
        {0, kSeekFromEnd, kNoErr, 4},     {-1, kSeekFromEnd, kNoErr, 3},
        {-4, kSeekFromEnd, kNoErr, 0},    {-40, kSeekFromEnd, kNoErr, 0},
        {1, kSeekFromEnd, kSeekFailedErr, 0},
    };
    ASSERT_EQ(seek(stream, 4, kSeekFromStart), kNoErr);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.offset) + " from " + std::to_string(c.origin));
        EXPECT_EQ(seek(stream, c.offset, c.origin), c.result);
        EXPECT_EQ(tellFrom(kSeekFromStart), c.fromStart);
        EXPECT_EQ(tellFrom(kSeekFromEnd), c.fromStart - 4);
    }
    EXPECT_EQ(seek(stream, 0, 0), kBadParameterErr);
}

TEST_F(TextStreamTest, CountingWalkGivesLength) {
    // The walk's count: seek back from the end until tell stops moving.
    int32_t last = -1, pos = 0;
    for (int32_t j = 0; j < 100; ++j) {
        seek(stream, -j, kSeekFromEnd);
        tell(stream, &pos, kSeekFromEnd);
        if (pos == last) break;
        last = pos;
    }
    EXPECT_EQ(1 - last, 5);
}

TEST_F(TextStreamTest, ReadDeleteWriteKeepStylesPerCharacter) {
    char buf[8] = {};
    int32_t count = 3;
    ASSERT_EQ(seek(stream, 3, kSeekFromStart), kNoErr);
    EXPECT_EQ(readChars(stream, &count, buf), kNoErr);
    EXPECT_EQ(count, 2);  // only two left
    EXPECT_EQ(std::string(buf, 2), "de");
    EXPECT_EQ(tellFrom(kSeekFromStart), 5);  // reading moves past

    // Replace 'c' by 'X' with a new size; its neighbours keep theirs.
    CharStyle cs{};
    ASSERT_EQ(seek(stream, 2, kSeekFromStart), kNoErr);
    ASSERT_EQ(getCharStyle(stream, &cs), kNoErr);
    EXPECT_EQ(cs.size, 12.0f);
    cs.size = 30.0f;
    PathStyle ps{};
    ASSERT_EQ(getPaintStyle(stream, &ps), kNoErr);
    ps.fill.color.kind = kFourColor;
    ps.fill.color.c[0] = 0.5f;
    count = 1;
    EXPECT_EQ(deleteChars(stream, &count), kNoErr);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(tellFrom(kSeekFromStart), 2);  // deleting stays in place
    EXPECT_EQ(setCharStyle(stream, &cs), kNoErr);
    EXPECT_EQ(setPaintStyle(stream, &ps), kNoErr);
    EXPECT_EQ(art->text()->charStyleAt(2).size, 12.0f);  // setting styles alone changes no character
    count = 1;
    EXPECT_EQ(writeChars(stream, &count, "X"), kNoErr);
    EXPECT_EQ(chars(), "abXde");
    EXPECT_EQ(art->text()->charStyleAt(2).size, 30.0f);
    EXPECT_EQ(art->text()->paintStyleAt(2).fill.color.c[0], 0.5f);
    EXPECT_EQ(art->text()->charStyleAt(1).size, 12.0f);
    EXPECT_EQ(art->text()->charStyleAt(3).size, 12.0f);
    EXPECT_EQ(tellFrom(kSeekFromStart), 3);

    // Later writes keep taking the style last set.
    count = 2;
    EXPECT_EQ(writeChars(stream, &count, "YZ"), kNoErr);
    EXPECT_EQ(chars(), "abXYZde");
    EXPECT_EQ(art->text()->charStyleAt(4).size, 30.0f);
}

TEST_F(TextStreamTest, WriteWithoutSetStyleTakesNeighbours) {
    TextStorage* t = core.document().editText(art);
    CharStyle big = t->charStyleAt(0);
    big.size = 40.0f;
    t->setCharStyle(0, 1, big);
    StreamHandle other = 0;
    ASSERT_EQ(newStream(art->handle(), kWholeTextKind, &other), kNoErr);
    int32_t count = 1;
    ASSERT_EQ(seek(other, 0, kSeekFromStart), kNoErr);
    EXPECT_EQ(writeChars(other, &count, "<"), kNoErr);  // at the start: the character it precedes
    ASSERT_EQ(seek(other, 2, kSeekFromStart), kNoErr);
    EXPECT_EQ(writeChars(other, &count, "+"), kNoErr);  // inside: the character it follows
    EXPECT_EQ(chars(), "<a+bcde");
    EXPECT_EQ(art->text()->charStyleAt(0).size, 40.0f);
    EXPECT_EQ(art->text()->charStyleAt(2).size, 40.0f);
    EXPECT_EQ(disposeStream(other), kNoErr);
}

TEST_F(TextStreamTest, EmptyTextHasOnePlaceToWrite) {
    Art* empty = core.document().addArt(layer, kTextArt);
    Boolean32 flag = 0;
    ASSERT_EQ(isEmpty(empty->handle(), kWholeTextKind, &flag), kNoErr);
    EXPECT_EQ(flag, 1);
    ASSERT_EQ(isEmpty(art->handle(), kWholeTextKind, &flag), kNoErr);
    EXPECT_EQ(flag, 0);
    StreamHandle s = 0;
    ASSERT_EQ(newStream(empty->handle(), kWholeTextKind, &s), kNoErr);
    EXPECT_EQ(seek(s, 0, kSeekFromEnd), kNoErr);
    EXPECT_EQ(seek(s, 1, kSeekFromStart), kSeekFailedErr);
    char buf[4];
    int32_t count = 1;
    EXPECT_EQ(readChars(s, &count, buf), kNoErr);
    EXPECT_EQ(count, 0);
    CharStyle cs{};
    EXPECT_EQ(getCharStyle(s, &cs), kNoErr);
    EXPECT_EQ(cs.horizontalScale, 100.0f);
    count = 2;
    EXPECT_EQ(writeChars(s, &count, "hi"), kNoErr);
    EXPECT_EQ(empty->text()->text(), "hi");
    EXPECT_EQ(disposeStream(s), kNoErr);
}

TEST_F(TextStreamTest, CheckedHandles) {
    Boolean32 flag = 0;
    StreamHandle s = 0;
    Art* path = core.document().addArt(layer, kPathArt);
    EXPECT_EQ(isEmpty(path->handle(), kWholeTextKind, &flag), kBadParameterErr);
    EXPECT_EQ(newStream(path->handle(), kWholeTextKind, &s), kBadParameterErr);
    EXPECT_EQ(isEmpty(0xBEEF, kWholeTextKind, &flag), kBadHandleErr);
    EXPECT_EQ(isEmpty(art->handle(), 1, &flag), kBadParameterErr);
    EXPECT_EQ(isEmpty(art->handle(), kWholeTextKind, nullptr), kBadParameterErr);

    ASSERT_EQ(newStream(art->handle(), kWholeTextKind, &s), kNoErr);
    EXPECT_EQ(disposeStream(s), kNoErr);
    EXPECT_EQ(disposeStream(s), kBadHandleErr);
    EXPECT_EQ(seek(s, 0, kSeekFromStart), kBadHandleErr);
    int32_t count = 1;
    EXPECT_EQ(deleteChars(s, &count), kBadHandleErr);
    EXPECT_EQ(seek(0, 0, kSeekFromStart), kBadHandleErr);

    // A stream over disposed art fails until undo brings the art back.
    core.beginInvocation();
    core.document().disposeArt(art);
    EXPECT_EQ(seek(stream, 0, kSeekFromStart), kBadHandleErr);
    EXPECT_EQ(core.undoChanges(), kNoErr);
    EXPECT_EQ(seek(stream, 0, kSeekFromStart), kNoErr);
    core.endInvocation();
}

TEST_F(TextStreamTest, ChangesAreUndone) {
    core.beginInvocation();
    ASSERT_EQ(seek(stream, 1, kSeekFromStart), kNoErr);
    int32_t count = 2;
    ASSERT_EQ(deleteChars(stream, &count), kNoErr);
    CharStyle cs = defaultCharStyle();
    cs.size = 99.0f;
    setCharStyle(stream, &cs);
    count = 1;
    ASSERT_EQ(writeChars(stream, &count, "#"), kNoErr);
    EXPECT_EQ(chars(), "a#de");
    EXPECT_EQ(core.undoChanges(), kNoErr);
    EXPECT_EQ(chars(), "abcde");
    EXPECT_EQ(art->text()->charStyleAt(1).size, 12.0f);
    // The stream stays usable on the restored text, its position kept inside it.
    EXPECT_EQ(seek(stream, -1, kSeekFromEnd), kNoErr);
    char c = 0;
    count = 1;
    EXPECT_EQ(readChars(stream, &count, &c), kNoErr);
    EXPECT_EQ(c, 'd');
    core.endInvocation();
}

TEST_F(TextStreamTest, RewritingEveryCharacterIsLinear) {
    // 200,000 characters deleted and written back one by one from the end, as
    // the filters walk a text: quadratic storage would take minutes.
    core.document().setText(art, std::string(200000, 'x'));
    core.beginInvocation();
    const auto start = std::chrono::steady_clock::now();
    const int32_t n = 200000;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t offset = n - 1 - i;
        seek(stream, offset, kSeekFromStart);
        char c = 0;
        int32_t count = 1;
        readChars(stream, &count, &c);
        seek(stream, offset, kSeekFromStart);
        CharStyle cs{};
        getCharStyle(stream, &cs);
        cs.size = static_cast<float>(i % 50);
        deleteChars(stream, &count);
        setCharStyle(stream, &cs);
        writeChars(stream, &count, "y");
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    core.endInvocation();
    EXPECT_EQ(art->text()->size(), 200000u);
    EXPECT_EQ(art->text()->charAt(0), 'y');
    EXPECT_EQ(art->text()->charStyleAt(0).size, static_cast<float>((n - 1) % 50));
    // About 0.1 s natively; quadratic storage takes minutes. Sanitizers slow
    // every allocation down, so their bound is wider.
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_LT(seconds, 120.0);
#else
    EXPECT_LT(seconds, 10.0);
#endif
}

TEST_F(TextStreamTest, OpenStreamsAreCounted) {
    EXPECT_EQ(openStreamCount(), 1u);
    StreamHandle s = 0;
    ASSERT_EQ(newStream(art->handle(), kWholeTextKind, &s), kNoErr);
    EXPECT_EQ(openStreamCount(), 2u);
    disposeStream(s);
    EXPECT_EQ(openStreamCount(), 1u);
}

// Positions, counts and styles are per character, whatever its UTF-8 length;
// a byte that is no UTF-8 is a character of its own and comes back as it was.
TEST_F(TextStreamTest, CharactersNotBytes) {
    core.document().setText(art, "a\xC3\xA9\xE2\x80\x93\xF0\x9F\x98\x80z");  // a, e acute, en dash, emoji, z
    EXPECT_EQ(seek(stream, 0, kSeekFromStart), kNoErr);
    EXPECT_EQ(tellFrom(kSeekFromEnd), -4);
    EXPECT_EQ(seek(stream, 4, kSeekFromStart), kNoErr);
    EXPECT_EQ(seek(stream, 5, kSeekFromStart), kSeekFailedErr);
    struct Read {
        int32_t at, count;
        std::string bytes;
    };
    for (const Read& r : {Read{1, 1, "\xC3\xA9"}, Read{1, 2, "\xC3\xA9\xE2\x80\x93"}, Read{3, 9, "\xF0\x9F\x98\x80z"}}) {
        SCOPED_TRACE(r.at);
        char buf[40] = {};
        int32_t count = r.count;
        ASSERT_EQ(seek(stream, r.at, kSeekFromStart), kNoErr);
        EXPECT_EQ(readChars(stream, &count, buf), kNoErr);
        EXPECT_EQ(count, std::min(r.count, 5 - r.at));
        EXPECT_EQ(std::string(buf), r.bytes);
        EXPECT_EQ(tellFrom(kSeekFromStart), r.at + count);
    }
    // Two characters written after the first: the styles set reach both.
    CharStyle cs{};
    ASSERT_EQ(getCharStyle(stream, &cs), kNoErr);
    cs.size = 30.0f;
    ASSERT_EQ(setCharStyle(stream, &cs), kNoErr);
    ASSERT_EQ(seek(stream, 1, kSeekFromStart), kNoErr);
    int32_t count = 2;
    EXPECT_EQ(writeChars(stream, &count, "\xCE\xA9x"), kNoErr);  // Omega, x
    EXPECT_EQ(tellFrom(kSeekFromStart), 3);
    count = 1;
    EXPECT_EQ(writeChars(stream, &count, "\x92"), kNoErr);
    EXPECT_EQ(chars(), "a\xCE\xA9x\x92\xC3\xA9\xE2\x80\x93\xF0\x9F\x98\x80z");
    const TextStorage& t = *art->text();
    ASSERT_EQ(t.size(), 8u);
    const std::vector<float> sizes = {12, 30, 30, 30, 12, 12, 12, 12};
    for (size_t i = 0; i < t.size(); ++i) EXPECT_EQ(t.charStyleAt(i).size, sizes[i]) << i;
    count = 2;
    ASSERT_EQ(seek(stream, 4, kSeekFromStart), kNoErr);
    EXPECT_EQ(deleteChars(stream, &count), kNoErr);
    EXPECT_EQ(chars(), "a\xCE\xA9x\x92\xF0\x9F\x98\x80z");
}

// A character written beside one with a place of its own takes its styles
// but not the place: both would stand on one spot.
TEST_F(TextStreamTest, ANeighboursPlaceStaysItsOwn) {
    TextStorage* t = core.document().editText(art);
    CharStyle placed = t->charStyleAt(1);
    placed.placed = kPlacedX;
    placed.placeX = 40.0f;
    placed.size = 20.0f;
    t->setCharStyle(1, 1, placed);
    ASSERT_EQ(seek(stream, 2, kSeekFromStart), kNoErr);
    int32_t count = 1;
    ASSERT_EQ(writeChars(stream, &count, "+"), kNoErr);
    EXPECT_EQ(chars(), "ab+cde");
    EXPECT_EQ(art->text()->charStyleAt(2).size, 20.0f);
    EXPECT_EQ(art->text()->charStyleAt(2).placed, 0);
    EXPECT_EQ(art->text()->charStyleAt(1).placed, kPlacedX);
}

}  // namespace
}  // namespace amb::host
