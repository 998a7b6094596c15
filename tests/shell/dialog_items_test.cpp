// The parameters dialogs of real modules as the user sees them: every item of
// the template, the static texts and separator lines that share the id -1
// included, in template order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/shell/module_fixture.h"

namespace amb {
namespace {

using host::ItemKind;
using testing::ModuleHost;

// The items of the module's parameters dialog after its init (a square path
// selected), and the template it was built from.
struct Opened {
    std::vector<host::ItemModel> items;
    std::vector<int32_t> templateIds;
};

Opened openParameters(const std::string& module) {
    Opened out;
    ModuleHost mh(module);
    if (!mh.filter) return out;
    testing::addPath(mh.doc(),
                     {testing::seg(0, 0, 0, 0, 0, 0), testing::seg(0, 10, 0, 10, 0, 10),
                      testing::seg(10, 10, 10, 10, 10, 10), testing::seg(10, 0, 10, 0, 10, 0)},
                     true, true);
    mh.driver.onParameters = [&](host::DialogModel& d) {
        out.items = d.items();
        d.press(2);
    };
    EXPECT_EQ(mh.host.runFilter(*mh.filter), kCanceledErr);
    const host::res::DialogTemplate* tpl = mh.host.resources(mh.plugin)->dialog(16100);
    EXPECT_NE(tpl, nullptr);
    if (tpl)
        for (const auto& t : tpl->items) out.templateIds.push_back(t.id);
    return out;
}

struct Unnamed {
    ItemKind kind;
    const char* text;
    int32_t x, y;
};

TEST(ParametersDialog, ShowsEveryLabelAndSeparatorOfItsTemplate) {
    struct Case {
        const char* module;
        std::vector<Unnamed> unnamed;  // the items of id -1, in template order
    } cases[] = {
        {"amb_tilecast",
         {{ItemKind::Text, "Switch", 3, 20},        {ItemKind::EtchedLine, "", 5, 36},
          {ItemKind::Text, "Vertical", 3, 59},      {ItemKind::Text, "Interval", 3, 78},
          {ItemKind::Text, "Pts", 94, 77},          {ItemKind::EtchedLine, "", 5, 95},
          {ItemKind::Text, "Horizontal", 3, 120},   {ItemKind::Text, "Interval", 3, 139},
          {ItemKind::Text, "Pts", 94, 139},         {ItemKind::EtchedLine, "", 5, 159},
          {ItemKind::Text, "Start Angle", 3, 167},  {ItemKind::Text, "o", 93, 164}}},
        // The separator line under the Skip/Process row.
        {"amb_kinkwell", {{ItemKind::Text, "Skip/Process", 4, 6}, {ItemKind::EtchedLine, "", 4, 28}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.module);
        const Opened o = openParameters(c.module);
        std::vector<int32_t> ids;
        std::vector<const host::ItemModel*> unnamed;
        for (const auto& i : o.items) {
            ids.push_back(i.id);
            if (i.id == -1) unnamed.push_back(&i);
        }
        EXPECT_EQ(ids, o.templateIds) << "every template item, in template order";
        ASSERT_EQ(unnamed.size(), c.unnamed.size());
        for (size_t k = 0; k < unnamed.size(); ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(unnamed[k]->kind, c.unnamed[k].kind);
            EXPECT_EQ(unnamed[k]->text, c.unnamed[k].text);
            EXPECT_EQ(unnamed[k]->rect.left, c.unnamed[k].x);
            EXPECT_EQ(unnamed[k]->rect.top, c.unnamed[k].y);
            EXPECT_TRUE(unnamed[k]->visible);
        }
    }
}

}  // namespace
}  // namespace amb
