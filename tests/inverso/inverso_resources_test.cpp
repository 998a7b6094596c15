// Inverso's resources as the host reads them from the module file.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "host/res/res.h"

namespace amb {
namespace {

// Looks for the text as little-endian UTF-16, the ASCII bytes each followed by a zero byte, so
// this works for ASCII only. On a match it returns the text itself and otherwise a "<missing ...>"
// string, so that a failed EXPECT_EQ prints what was sought.
std::string utf16Contains(const std::vector<uint8_t>& data, const std::string& ascii) {
    std::string wide;
    for (char ch : ascii) {
        wide.push_back(ch);
        wide.push_back('\0');
    }
    const std::string bytes(data.begin(), data.end());
    return bytes.find(wide) != std::string::npos ? ascii : std::string("<missing " + ascii + ">");
}

TEST(InversoResources, DialogsStringsAndVersion) {
    std::string error;
    auto res = host::res::ModuleResources::fromModuleFile(std::string(AMB_PLUGIN_DIR) + "/amb_inverso.so", &error);
    ASSERT_TRUE(res) << error;
    ASSERT_NE(res->string(16002), nullptr);
    EXPECT_EQ(*res->string(16002), "Inverso...");

    struct Size { int32_t id; int cx, cy; const char* caption; };
    for (const Size& s : {Size{16050, 330, 106, "Ambrel Inverso Plug-in About"},
                          Size{16100, 187, 125, "Ambrel Inverso Plug-in"}}) {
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
        // The template is dereferenced without a null check here; the loop above has already
        // asserted that 16100 exists.
        std::set<int32_t> out;
        for (const auto& it : res->dialog(dialog)->items) out.insert(it.id);
        return out;
    };
    const auto main = ids(16100);
    for (int32_t id = 1; id <= 19; ++id) EXPECT_TRUE(main.count(id)) << "16100 item " << id;
    for (const auto& it : res->dialog(16100)->items) {
        if (it.id >= 15 && it.id <= 18) {
            // The first label has no space: item 15 reads "Text1", while 16 to 18 read "Text 2" to
            // "Text 4" (16 - 14 = 2). The dialog replaces these at run time with channel names.
            EXPECT_EQ(it.text, it.id == 15 ? "Text1" : "Text " + std::to_string(it.id - 14));
        }
        if (it.id == 6) {
            EXPECT_EQ(it.text, "&Active");
        }
    }

    // Version data is a binary block, so its strings are searched for in the raw bytes rather than
    // parsed.
    const auto* version = res->find(host::res::ResId::of(host::res::kVersionType), host::res::ResId::of(1));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(utf16Contains(version->data, "Plugin For Negative Colour Effects"), "Plugin For Negative Colour Effects");
    EXPECT_EQ(utf16Contains(version->data, "1.0.0.1"), "1.0.0.1");
}

}  // namespace
}  // namespace amb
