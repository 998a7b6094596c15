// The names tables of the nine modules against their dialog templates: every
// item a person can set has a name, each name is of an item that can be set,
// and each label is a text the dialog itself shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "host/adm/adm.h"
#include "host/res/res.h"

namespace fs = std::filesystem;
using namespace amb::host;

namespace {

std::string withoutMnemonics(const std::string& s) {
    std::string t;
    for (char c : s)
        if (c != '&') t += c;
    return t;
}

bool settable(ItemKind k) {
    return k == ItemKind::EditField || k == ItemKind::Popup || k == ItemKind::CheckBox ||
           k == ItemKind::PushButton || k == ItemKind::DefaultButton;
}

TEST(NamesTable, EverySettableItemOfEveryDialogHasANameAndItsLabelIsTheDialogsText) {
    int modules = 0;
    for (const auto& entry : fs::directory_iterator(AMB_PLUGIN_DIR)) {
        if (entry.path().extension() != ".so") continue;
        SCOPED_TRACE(entry.path().filename().string());
        std::string error;
        auto r = res::ModuleResources::fromModuleFile(entry.path().string(), &error);
        ASSERT_TRUE(r) << error;
        ++modules;
        ASSERT_FALSE(r->paramNames().empty());
        for (const res::ParamNames& table : r->paramNames()) {
            SCOPED_TRACE("dialog " + std::to_string(table.dialog));
            const res::DialogTemplate* tpl = r->dialog(table.dialog);
            ASSERT_NE(tpl, nullptr);
            if (table.dialog != 16100) {
                // A nested dialog is opened by a button of a dialog that has a table.
                ASSERT_NE(r->paramNames(table.openerDialog), nullptr);
                bool found = false;
                for (const auto& i : r->dialog(table.openerDialog)->items)
                    found = found || (i.id == table.openerItem && itemKindOf(i) == ItemKind::PushButton);
                EXPECT_TRUE(found) << "opener " << table.openerItem;
            }
            std::set<std::string> texts;
            for (const auto& i : tpl->items) texts.insert(withoutMnemonics(i.text));
            std::set<int32_t> named;
            for (const res::ParamName& p : table.items) {
                SCOPED_TRACE(p.name);
                named.insert(p.item);
                const res::DialogItemTemplate* item = nullptr;
                for (const auto& i : tpl->items)
                    if (i.id == p.item && !item) item = &i;
                ASSERT_NE(item, nullptr);
                EXPECT_TRUE(settable(itemKindOf(*item))) << itemKindName(itemKindOf(*item));
                if (itemKindOf(*item) == ItemKind::CheckBox || itemKindOf(*item) == ItemKind::PushButton) {
                    EXPECT_EQ(p.label, withoutMnemonics(item->text)) << "named by its own text";
                }
                if (!p.label.empty()) {
                    EXPECT_TRUE(texts.count(p.label)) << "label \"" << p.label << "\"";
                }
            }
            // OK and Cancel are the command line's own (--cancel); every other settable item is named.
            for (const auto& i : tpl->items)
                if (settable(itemKindOf(i)) && i.id != 1 && i.id != 2) {
                    EXPECT_TRUE(named.count(i.id)) << "item " << i.id << " \"" << i.text << "\" has no name";
                }
        }
    }
    EXPECT_EQ(modules, 9);
}

}  // namespace
