// Counted strings and the error-code conversions, the latter through the real
// host's number formatting.
#include <gtest/gtest.h>

#include <string>

#include "host/host.h"
#include "shell/amb_text.h"

namespace amb {
namespace {

// Releases the suite at once so that the host's count is level again, yet the callers go on using
// the pointer. It therefore has to stay valid as long as h lives, and h must outlive its last use.
const UserSuite* hostUser(host::Host& h) {
    const void* p = nullptr;
    EXPECT_EQ(h.suites().acquire(UserSuite::kName, UserSuite::kVersion, &p), kNoErr);
    h.suites().release(UserSuite::kName, UserSuite::kVersion);
    return static_cast<const UserSuite*>(p);
}

// The length has to fit in one byte, so 255 characters is the limit. Checking index 1 and index
// 255 shows that the text starts right after the length byte and that its last character survives.
TEST(CountedText, LongestTextFitsAndOneMoreIsRefused) {
    std::string text(255, 'x');
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back(0);
    buffer.push_back(0);
    unsigned char* counted = toCounted(buffer.data());
    ASSERT_NE(counted, nullptr);
    EXPECT_EQ(counted[0], 255);
    EXPECT_EQ(counted[1], 'x');
    EXPECT_EQ(counted[255], 'x');

    std::string tooLong(256, 'y');
    std::vector<char> second(tooLong.begin(), tooLong.end());
    second.push_back(0);
    second.push_back(0);
    EXPECT_EQ(toCounted(second.data()), nullptr);
    // A refused text must not be left half converted, since the caller still holds the plain form.
    EXPECT_EQ(std::string(second.data()), tooLong);  // left unchanged
}

TEST(CountedText, RoundTripAndEmpty) {
    char buffer[16] = "Kinkwell...";
    unsigned char* counted = toCounted(buffer);
    ASSERT_NE(counted, nullptr);
    EXPECT_EQ(counted[0], 11);
    EXPECT_EQ(std::string(fromCounted(counted)), "Kinkwell...");

    // The bytes after the zero count are not zero, so an empty result proves that the count is
    // obeyed and not the bytes behind it.
    unsigned char empty[4] = {0, 'a', 'b', 'c'};
    EXPECT_EQ(std::string(fromCounted(empty)), "");
    EXPECT_EQ(textLength(""), 0);
}

TEST(ErrorKeys, NumberAndCodeKeys) {
    host::Host h;
    const UserSuite* user = hostUser(h);
    // Numbers are cut to a signed 16-bit value: 70000 - 65536 = 4464, and 40000 - 65536 = -25536.
    // Keys that are not numbers become the code packed from their first four characters.
    struct Case {
        const char* key;
        ErrorCode code;
    } cases[] = {
        {"-108", -108},
        {"271", 271},
        {"70000", 4464},      // cut to 16 bits
        {"-108.7", -108},     // toward zero
        {"108.7", 108},
        {"40000", -25536},    // the 16-bit value widened with its sign
        {"!sel", fourCC("!sel")},
        {"SEGM", fourCC("SEGM")},
        {"NESS", fourCC("NESS")},
        {"<Others>", fourCC("<Oth")},  // only the first four characters count
    };
    for (const auto& c : cases) {
        // A fresh zeroed, writable buffer for each case, so nothing of a longer key is left behind
        // a shorter one.
        char key[256] = {};
        std::strcpy(key, c.key);
        EXPECT_EQ(keyToCode(user, key), c.code) << c.key;
    }
}

TEST(ErrorKeys, CodesAsText) {
    host::Host h;
    const UserSuite* user = hostUser(h);
    // Unlike the reading direction, 65535 is written in full and does not turn negative. Codes
    // packed from four characters come back as those characters, not as a large number.
    struct Case {
        ErrorCode code;
        const char* text;
    } cases[] = {
        {271, "271"},
        {2, "2"},
        {65535, "65535"},
        {fourCC("!sel"), "!sel"},
        {fourCC("!MEM"), "!MEM"},
        {fourCC("STOP"), "STOP"},
    };
    for (const auto& c : cases) {
        char text[kCodeTextSize] = {};
        codeToText(user, c.code, text);
        EXPECT_STREQ(text, c.text) << c.code;
    }
}

}  // namespace
}  // namespace amb
