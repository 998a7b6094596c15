// What each module's resources hold, as the host reads them from the module
// file: one row per module with its filter title, its dialogs (size, caption,
// font, style and the item ids its code addresses), a few item texts, and the
// version resource of the three modules that carry one. The Error Dialog, the
// icon and the cursor are the same in all nine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/loader/module.h"
#include "host/res/res.h"

namespace amb {
namespace {

namespace res = host::res;

// No Windows header is included here, so the style bits are spelled out as numbers and the checks
// build on every platform.
constexpr uint32_t kVisible = 0x10000000;     // WS_VISIBLE
constexpr uint32_t kCaption = 0x00C00000;     // WS_CAPTION
constexpr uint32_t kSystemMenu = 0x00080000;  // WS_SYSMENU
constexpr uint32_t kModalFrame = 0x00000080;  // DS_MODALFRAME

// What a row expects of the template's WS_VISIBLE bit: AtOnce wants it set, Later wants it clear,
// and Either leaves the bit unchecked.
enum class Shown { AtOnce, Later, Either };

// Both ends are inclusive: {1, 1} is the single id 1 and {102, 134} stands for 33 ids.
struct IdRange {
    int32_t first, last;
};

struct DialogRow {
    int32_t id;
    int cx, cy;
    const char* caption;             // null: not checked
    std::vector<IdRange> addressed;  // ids the code looks up: each in the template once
    Shown shown = Shown::AtOnce;
};

// One expected item text. The dialog and the item must both exist in the module, since the test
// stops at the first one it can't find.
struct ItemText {
    int32_t dialog, id;
    const char* text;
};

struct ModuleRow {
    const char* module;
    const char* title;  // list 16000 entry 2
    std::vector<DialogRow> dialogs;
    std::vector<ItemText> texts;
    // Null is an expectation too: the version test then requires that the module has no version
    // resource at all.
    const char* version = nullptr;  // the version resource's description; none without
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ModuleRow. Without it a failing case would print the row as raw bytes.
void PrintTo(const ModuleRow& row, std::ostream* os) { *os << row.module; }

// The parameters dialog's buttons every module has: OK, Cancel, Preview and Reset.
std::vector<ItemText> buttons(int32_t reset, std::vector<ItemText> more = {}) {
    // The Reset button's id is a parameter because it differs between modules, for example 30 in
    // Glyphscatter and 23 in Swellix; the other three ids are fixed.
    std::vector<ItemText> out{{16100, 1, "&OK"}, {16100, 2, "&Cancel"}, {16100, 3, "&Preview"},
                              {16100, reset, "R&eset"}};
    // Glyphscatter passes four more texts and so ends up with eight. Their order affects only
    // which failure shows first.
    out.insert(out.end(), more.begin(), more.end());
    return out;
}

// These rows drive every parameterized test below, and the last test compares their names with the
// build's list, so a new module needs a row here. Names must be unique and keep a four-character
// prefix, because the test names are made by cutting it off. A row that ends after its texts has a
// null version.
const ModuleRow kModules[] = {
    {"amb_glyphscatter", "Glyphscatter...",
     {{16050, 326, 108, "Ambrel Glyphscatter Plug-in About", {{1, 1}}},
      {16100, 304, 135, "Ambrel Glyphscatter Plug-in", {{1, 30}}},
      {16200, 127, 302, "Fill/Stroke Options", {{1, 1}, {102, 134}}, Shown::Later},
      {16300, 198, 177, "Min/Max + Additions", {{1, 1}, {202, 226}}, Shown::Later}},
     buttons(30, {{16100, 28, "&Fill/Stroke..."}, {16100, 29, "&Limits..."}, {16200, 1, "&OK"}, {16300, 1, "&OK"}})},
    {"amb_swellix", "Swellix...",
     {{16050, 326, 108, "Ambrel Swellix Plug-in About", {{1, 1}}},
      {16100, 191, 193, "Ambrel Swellix Plug-in", {{1, 23}}}},
     buttons(23)},
    {"amb_hexburrow", "Hexburrow...",
     {{16050, 337, 117, "Ambrel Hexburrow Plug-in About", {{1, 1}}},
      {16100, 191, 153, "Ambrel Hexburrow Plug-in", {{1, 20}}},
      {16200, 189, 242, "Post Process/Others Settings", {{1, 1}, {39, 60}}, Shown::Either}},
     buttons(20, {{16100, 19, "P&ost..."}, {16200, 1, "&OK"}}), "Plugin to create polygons"},
    {"amb_orbitel", "Orbitel...",
     {{16050, 326, 108, "Ambrel Orbitel Plug-in About", {{1, 1}}},
      {16100, 198, 225, "Ambrel Orbitel Plug-in", {{1, 28}}}},
     buttons(28)},
    {"amb_strewfield", "Strewfield...",
     {{16050, 326, 117, "Ambrel Strewfield Plug-in About", {{1, 1}}},
      {16100, 192, 183, "Ambrel Strewfield Plug-in", {{1, 29}}}},
     buttons(29)},
    {"amb_inverso", "Inverso...",
     {{16050, 330, 106, "Ambrel Inverso Plug-in About", {{1, 1}}},
      {16100, 187, 125, "Ambrel Inverso Plug-in", {{1, 19}}}},
     buttons(19, {{16100, 6, "&Active"},
                  {16100, 15, "Text1"},
                  {16100, 16, "Text 2"},
                  {16100, 17, "Text 3"},
                  {16100, 18, "Text 4"}}),
     "Plugin For Negative Colour Effects"},
    // Tilecast's About caption reads "Plugin About" where the other eight read
    // "Plug-in About"; which of the two is meant is not settled, so it is left out.
    {"amb_tilecast", "Tilecast...",
     {{16050, 326, 108, nullptr, {{1, 1}}},
      {16100, 198, 236, "Ambrel Tilecast Plug-in", {{1, 26}}}},
     buttons(26)},
    {"amb_stackmount", "Stackmount...",
     {{16050, 326, 106, "Ambrel Stackmount Plug-in About", {{1, 1}}},
      {16100, 204, 117, "Ambrel Stackmount Plug-in", {{1, 15}}}},
     buttons(15)},
    {"amb_kinkwell", "Kinkwell...",
     {{16050, 313, 110, "Ambrel Kinkwell Plug-in About", {{1, 1}}},
      {16100, 201, 119, "Ambrel Kinkwell Plug-in", {{1, 25}}}},
     buttons(25), "Plugin to corner points"},
};

// Looks for an ASCII text stored as UTF-16LE anywhere in the data. Each character is followed by a
// zero byte, so "1.0" is searched for as 31 00 2E 00 30 00. Characters beyond ASCII would not be
// converted properly.
bool containsUtf16(const std::vector<uint8_t>& data, const std::string& ascii) {
    std::string wide;
    for (char ch : ascii) {
        wide.push_back(ch);
        wide.push_back('\0');
    }
    // The string is built from a range, not from a C string, so the zero bytes in the data do not
    // cut it short.
    return std::string(data.begin(), data.end()).find(wide) != std::string::npos;
}

// Reads a little-endian value: the bytes 00 00 01 00 give 0x00010000. There is no bounds check, so
// the caller must make sure that p + 4 does not pass the end.
uint32_t u32At(const std::vector<uint8_t>& d, size_t p) {
    return uint32_t(d[p]) | uint32_t(d[p + 1]) << 8 | uint32_t(d[p + 2]) << 16 | uint32_t(d[p + 3]) << 24;
}

// Gives the first item with the id, or null. The pointer leads into d.items and is good only as
// long as the template lives unchanged.
const res::DialogItemTemplate* itemOf(const res::DialogTemplate& d, int32_t id) {
    for (const auto& it : d.items)
        if (it.id == id) return &it;
    return nullptr;
}

class ModuleResources : public ::testing::TestWithParam<ModuleRow> {
protected:
    // A fatal failure here makes GoogleTest skip the test body, which is why the tests use res_
    // without checking it for null.
    void SetUp() override {
        std::string error;
        res_ = res::ModuleResources::fromModuleFile(
            std::string(AMB_PLUGIN_DIR) + "/" + GetParam().module + host::kModuleSuffix, &error);
        ASSERT_TRUE(res_) << error;
    }
    std::shared_ptr<res::ModuleResources> res_;
};

TEST_P(ModuleResources, TitleDialogsAndTheirItems) {
    const ModuleRow& row = GetParam();
    // Entry 2 of list 16000 is addressed as 16000 + 2. The assertion must come first because the
    // next line dereferences the pointer.
    ASSERT_NE(res_->string(16002), nullptr);
    EXPECT_EQ(*res_->string(16002), row.title);

    // Collects the row's dialog ids for the check further down that no unlisted dialog exists.
    std::set<int32_t> listed;
    for (const DialogRow& want : row.dialogs) {
        SCOPED_TRACE("dialog " + std::to_string(want.id));
        listed.insert(want.id);
        const res::DialogTemplate* d = res_->dialog(want.id);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->cx, want.cx);
        EXPECT_EQ(d->cy, want.cy);
        if (want.caption) {
            EXPECT_EQ(d->caption, want.caption);
        }
        EXPECT_EQ(d->font, "MS Sans Serif");
        EXPECT_EQ(d->pointSize, 8);
        // All three bits must be set; masking leaves the template's other style bits out of the
        // comparison.
        EXPECT_EQ(d->style & (kCaption | kSystemMenu | kModalFrame), kCaption | kSystemMenu | kModalFrame);
        if (want.shown != Shown::Either) {
            EXPECT_EQ((d->style & kVisible) != 0, want.shown == Shown::AtOnce);
        }
        for (const IdRange& r : want.addressed) {
            for (int32_t id = r.first; id <= r.last; ++id) {
                // Counting instead of finding catches a doubled id as well as a missing one. Ids
                // outside the listed ranges are not looked at.
                EXPECT_EQ(std::count_if(d->items.begin(), d->items.end(), [&](const auto& it) { return it.id == id; }),
                          1)
                    << "item " << id;
            }
        }
    }
    // A module has no dialog beyond its row's (and the Error Dialog).
    for (int32_t id : {16200, 16300}) {
        // Hexburrow lists 16200 but not 16300, so only 16300 must be absent there; Swellix must
        // have neither.
        if (!listed.count(id)) {
            EXPECT_EQ(res_->dialog(id), nullptr) << "dialog " << id;
        }
    }

    for (const ItemText& want : row.texts) {
        const res::DialogTemplate* d = res_->dialog(want.dialog);
        ASSERT_NE(d, nullptr) << want.dialog;
        const res::DialogItemTemplate* it = itemOf(*d, want.id);
        ASSERT_NE(it, nullptr) << want.dialog << " item " << want.id;
        EXPECT_EQ(it->text, want.text) << want.dialog << " item " << want.id;
    }
}

TEST_P(ModuleResources, ErrorDialogIconAndCursor) {
    const res::DialogTemplate* d = res_->dialog(16051);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->caption, "Plug-in Error");
    EXPECT_EQ(d->cx, 185);
    EXPECT_EQ(d->cy, 92);
    EXPECT_EQ(d->font, "MS Sans Serif");
    EXPECT_EQ(d->pointSize, 8);
    EXPECT_NE(d->style & kVisible, 0u);
    const char* texts[] = {"OK", "Message", "Code"};
    for (int32_t id = 1; id <= 3; ++id) {
        const res::DialogItemTemplate* it = itemOf(*d, id);
        ASSERT_NE(it, nullptr) << "item " << id;
        // Ids start at 1 and the array at 0, so item 3 is compared with texts[2], "Code".
        EXPECT_EQ(it->text, texts[id - 1]) << "item " << id;
    }
    EXPECT_NE(itemOf(*d, 4), nullptr) << "the icon's frame";

    // On Windows a group resource only lists its images, which are resources of their own. Both
    // the group and the image are therefore looked up, for the icon here and for the cursor below.
    EXPECT_NE(res_->find(res::ResId::of(res::kGroupIconType), res::ResId::of(16051)), nullptr);
    EXPECT_NE(res_->find(res::ResId::of(res::kIconType), res::ResId::of(1)), nullptr);
    EXPECT_NE(res_->find(res::ResId::of(res::kGroupCursorType), res::ResId::of(16000)), nullptr);
    EXPECT_NE(res_->find(res::ResId::of(res::kCursorType), res::ResId::of(2)), nullptr);
}

TEST_P(ModuleResources, VersionResourceOnlyWhereItsRowNamesOne) {
    const ModuleRow& row = GetParam();
    const res::Resource* version = res_->find(res::ResId::of(res::kVersionType), res::ResId::of(1));
    if (!row.version) {
        EXPECT_EQ(version, nullptr);
        return;
    }
    ASSERT_NE(version, nullptr);
    const std::vector<uint8_t>& d = version->data;
    EXPECT_TRUE(containsUtf16(d, row.version)) << row.version;
    EXPECT_TRUE(containsUtf16(d, "1.0.0.1"));
    // VS_FIXEDFILEINFO follows the "VS_VERSION_INFO" key: file and product version 1.0.0.1.
    const uint8_t signature[] = {0xBD, 0x04, 0xEF, 0xFE};
    // The search takes the first place where the signature 0xFEEF04BD appears in little-endian
    // order.
    auto at = std::search(d.begin(), d.end(), std::begin(signature), std::end(signature));
    ASSERT_NE(at, d.end());
    const size_t o = static_cast<size_t>(at - d.begin());
    // The last read below covers the bytes o + 20 to o + 23, so this keeps every u32At call within
    // the data.
    ASSERT_LE(o + 24, d.size());
    // Each version is two 32-bit values with two 16-bit parts: 1.0 gives 0x00010000 and 0.1 gives
    // 0x00000001. The file version is at offsets 8 and 12, the product version at 16 and 20.
    EXPECT_EQ(u32At(d, o + 8), 0x00010000u);
    EXPECT_EQ(u32At(d, o + 12), 0x00000001u);
    EXPECT_EQ(u32At(d, o + 16), 0x00010000u);
    EXPECT_EQ(u32At(d, o + 20), 0x00000001u);
}

INSTANTIATE_TEST_SUITE_P(Modules, ModuleResources, ::testing::ValuesIn(kModules),
                         [](const ::testing::TestParamInfo<ModuleRow>& p) {
                             // Drops the first four characters, so "amb_swellix" runs as
                             // "swellix".
                             return std::string(p.param.module).substr(4);
                         });

// The table has one row for every module the build makes.
TEST(ModuleResourcesTable, NamesEveryModule) {
    std::set<std::string> built;
    std::stringstream list(AMB_MODULE_LIST);
    for (std::string name; std::getline(list, name, ',');)
        if (!name.empty()) built.insert(name);
    std::set<std::string> rows;
    for (const ModuleRow& row : kModules) rows.insert(row.module);
    // Comparing sets ignores order and fails both for a module without a row and for a row without
    // a module.
    EXPECT_EQ(rows, built);
}

}  // namespace
}  // namespace amb
