// Hexburrow's resources as the host reads them from the module file.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "host/res/res.h"

namespace amb {
namespace {

// Checks the menu string, dialog templates and version block read from the built module against
// fixed values. Version text is searched for as raw bytes, so the helper here first widens the
// ASCII text into pairs of character and zero byte. It returns the text itself when found and a
// marked form otherwise, so a failed EXPECT_EQ names what is missing.
std::string utf16Contains(const std::vector<uint8_t>& data, const std::string& ascii) {
    std::string wide;
    for (char ch : ascii) {
        wide.push_back(ch);
        wide.push_back('\0');
    }
    const std::string bytes(data.begin(), data.end());
    return bytes.find(wide) != std::string::npos ? ascii : std::string("<missing " + ascii + ">");
}

TEST(HexburrowResources, DialogsStringsAndVersion) {
    std::string error;
    auto res = host::res::ModuleResources::fromModuleFile(std::string(AMB_PLUGIN_DIR) + "/amb_hexburrow.so", &error);
    ASSERT_TRUE(res) << error;
    ASSERT_NE(res->string(16002), nullptr);
    EXPECT_EQ(*res->string(16002), "Hexburrow...");

    struct Size { int32_t id; int cx, cy; const char* caption; };
    for (const Size& s : {Size{16050, 337, 117, "Ambrel Hexburrow Plug-in About"},
                          Size{16100, 191, 153, "Ambrel Hexburrow Plug-in"},
                          Size{16200, 189, 242, "Post Process/Others Settings"}}) {
        const auto* d = res->dialog(s.id);
        ASSERT_NE(d, nullptr) << s.id;
        EXPECT_EQ(d->cx, s.cx) << s.id;
        EXPECT_EQ(d->cy, s.cy) << s.id;
        EXPECT_EQ(d->caption, s.caption);
        EXPECT_EQ(d->font, "MS Sans Serif");
        EXPECT_EQ(d->pointSize, 8);
    }
    // Every item id the code addresses is in its template.
    auto ids = [&](int32_t dialog) {
        // Dereferences dialog() without a check: the ASSERT_NE in the loop above has already ended
        // the test if 16100 or 16200 is absent.
        std::set<int32_t> out;
        for (const auto& it : res->dialog(dialog)->items) out.insert(it.id);
        return out;
    };
    const auto main = ids(16100);
    for (int32_t id = 1; id <= 20; ++id) EXPECT_TRUE(main.count(id)) << "16100 item " << id;
    const auto post = ids(16200);
    EXPECT_TRUE(post.count(1));
    // Only item 1 and items 39 to 60 are required of this template; ids 2 to 38 are not asked for.
    for (int32_t id = 39; id <= 60; ++id) EXPECT_TRUE(post.count(id)) << "16200 item " << id;

    const auto* version = res->find(host::res::ResId::of(host::res::kVersionType), host::res::ResId::of(1));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(utf16Contains(version->data, "Plugin to create polygons"), "Plugin to create polygons");
    EXPECT_EQ(utf16Contains(version->data, "1.0.0.1"), "1.0.0.1");
}

}  // namespace
}  // namespace amb
