// The text model: characters and their styles through edits at a moving
// position, copies and comparison.
#include <gtest/gtest.h>

#include "host/text/text_storage.h"

namespace amb::host::text {
namespace {

TEST(TextStorage, EditsAtAMovingPositionKeepCharactersAndStyles) {
    TextStorage t;
    CharStyle a{}, b{};
    a.size = 10;
    b.size = 20;
    PathStyle p{};
    t.insert(0, "hello world", 11, a, p);
    // Replace every character by itself with style b, walking backward (the
    // way the character walk does), then a few edits in the middle.
    for (size_t i = t.size(); i-- > 0;) {
        char ch = t.charAt(i);
        t.erase(i, 1);
        t.insert(i, &ch, 1, b, p);
    }
    EXPECT_EQ(t.text(), "hello world");
    for (size_t i = 0; i < t.size(); ++i) EXPECT_EQ(t.charStyleAt(i).size, 20);
    t.erase(5, 6);
    t.insert(0, ">>", 2, a, p);
    EXPECT_EQ(t.text(), ">>hello");
    EXPECT_EQ(t.charStyleAt(0).size, 10);
    EXPECT_EQ(t.charStyleAt(2).size, 20);
    TextStorage copy = t;
    EXPECT_TRUE(copy == t);
    copy.setCharStyle(6, 1, a);
    EXPECT_FALSE(copy == t);
}

}  // namespace
}  // namespace amb::host::text
