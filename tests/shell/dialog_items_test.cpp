// The parameters dialogs of real modules as the user sees them: every item of
// the template, the static texts and separator lines that share the id -1
// included, in template order.
#include <gtest/gtest.h>

#include <map>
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

// Opens the module's dialog once and cancels it. The items come from the running dialog and the
// ids from the module's resources, so the caller can compare two separate sources.
Opened openParameters(const std::string& module) {
    Opened out;
    ModuleHost mh(module);
    // Without a filter both lists stay empty; the ModuleHost constructor has already reported a
    // load that went wrong.
    if (!mh.filter) return out;
    testing::addPath(mh.doc(),
                     {testing::seg(0, 0, 0, 0, 0, 0), testing::seg(0, 10, 0, 10, 0, 10),
                      testing::seg(10, 10, 10, 10, 10, 10), testing::seg(10, 0, 10, 0, 10, 0)},
                     true, true);
    mh.driver.onParameters = [&](host::DialogModel& d) {
        // Copied, because the dialog model is only at hand while the driver's function runs.
        out.items = d.items();
        // Cancel, so the run ends without accepting values; this is why kCanceledErr is expected
        // below.
        d.press(2);
    };
    EXPECT_EQ(mh.host.runFilter(*mh.filter), kCanceledErr);
    const host::res::DialogTemplate* tpl = mh.host.resources(mh.plugin)->dialog(16100);
    EXPECT_NE(tpl, nullptr);
    if (tpl)
        for (const auto& t : tpl->items) out.templateIds.push_back(t.id);
    return out;
}

// What is expected of an item that its id cannot single out; x and y are the left and top of its
// rectangle.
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
        // Points into o.items, which is const and lives until the end of the pass, so the pointers
        // stay good.
        std::vector<const host::ItemModel*> unnamed;
        for (const auto& i : o.items) {
            ids.push_back(i.id);
            // Items of id -1 can only be told apart by their position, so they are gathered in
            // dialog order and compared by index.
            if (i.id == -1) unnamed.push_back(&i);
        }
        EXPECT_EQ(ids, o.templateIds) << "every template item, in template order";
        // Must stop the test on a mismatch, since the loop below indexes both lists with the same
        // k.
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

// Every value pair of the dialogs opened on top of the parameters dialog, and
// of the parameters dialogs whose own tests look at behaviour only: the bounds,
// precision and units of the edit field, the bounds and step of its slider.
TEST(ParametersDialog, PairsTakeTheirBoundsPrecisionAndStep) {
    // The edit field and its slider are expected to share min and max; the precision is checked on
    // the edit field only.
    struct Pair {
        int32_t dialog, edit, slider;
        double min, max;
        int32_t precision;
    };
    // The precision a new ItemModel starts with, read from the type so that the table does not
    // repeat its number. Pairs marked with it are expected to show that starting value, the others
    // 5.
    const int32_t toolkit = host::ItemModel{}.precision;
    struct Case {
        const char* module;
        std::vector<int32_t> openers;  // buttons of 16100 that open the dialogs on top
        std::vector<Pair> pairs;
    } cases[] = {
        {"amb_glyphscatter",
         {28, 29},
         {{16100, 5, 6, -100, 100, 5},     {16100, 9, 10, -100, 100, 5},    {16100, 13, 14, -100, 100, 5},
          {16100, 17, 18, -200, 200, 5},   {16100, 21, 22, -200, 200, 5},   {16100, 25, 26, 1, 40, 5},
          {16200, 105, 106, -100, 100, 5}, {16200, 111, 112, -100, 100, 5}, {16200, 115, 116, -100, 100, 5},
          {16200, 125, 126, -50, 50, 5},   {16300, 202, 204, 3, 300, 5},    {16300, 203, 205, 3, 300, 5},
          {16300, 206, 208, -100, 100, 5}, {16300, 211, 213, -100, 100, 5}, {16300, 214, 216, 1, 1000, 5},
          {16300, 219, 221, 1, 1000, 5}}},
        {"amb_hexburrow",
         {19},
         {{16100, 4, 5, 2, 40, toolkit},     {16100, 6, 7, 0, 300, 5},         {16100, 9, 10, 0, 30, toolkit},
          {16100, 11, 12, -100, 100, 5},     {16100, 13, 14, 15, 360, 5},      {16200, 40, 41, -1000, 1000, 5},
          {16200, 42, 43, -300, 300, toolkit}, {16200, 44, 45, -30, 30, 5},    {16200, 47, 48, -90, 90, 5},
          {16200, 50, 52, -2000, 2000, 5},   {16200, 51, 53, -2000, 2000, 5},  {16200, 55, 56, -100, 100, 5},
          {16200, 57, 58, 2, 40, toolkit},   {16200, 59, 60, 1, 40, toolkit}}},
        {"amb_kinkwell",
         {},
         {{16100, 4, 6, 0, 20, toolkit},
          {16100, 5, 7, 1, 20, toolkit},
          {16100, 8, 9, -200, 200, 5},
          {16100, 14, 15, -200, 200, 5}}},
        {"amb_inverso", {}, {{16100, 7, 8, 0, 100, 5}, {16100, 13, 14, 0, 100, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.module);
        testing::ModuleHost mh(c.module);
        ASSERT_NE(mh.filter, nullptr);
        // This module is given a selected text object to work on, the others a selected path of
        // two points.
        if (std::string(c.module) == "amb_glyphscatter") {
            host::Art* text = mh.doc().addArt(mh.doc().addLayer("Layer 1"), kTextArt);
            mh.doc().setText(text, "abc");
            mh.doc().setSelected(text, true);
        } else {
            testing::addPath(mh.doc(), {testing::seg(0, 0, 0, 0, 0, 0), testing::seg(10, 10, 10, 10, 10, 10)});
        }
        // Takes the place of the fixture's FunctionDriver, which tells a test only about dialog
        // 16100. Pressing an opener brings up another dialog, for which run is entered again
        // before the press returns, so the items are kept by resource id.
        struct Driver : host::DialogDriver {
            std::vector<int32_t> openers;
            std::map<int32_t, std::vector<host::ItemModel>> seen;
            void run(host::DialogModel& d) override {
                // Copied before any button is pressed, so the bounds are those the dialog had
                // after its init.
                seen[d.resourceId()] = d.items();
                // Openers belong to 16100 alone; the same ids in a dialog on top must not be
                // pressed.
                if (d.resourceId() == 16100)
                    for (int32_t id : openers) d.press(id);
                // A dialog that one of the presses has already closed gets no second OK.
                if (d.isOpen()) d.press(1);
            }
        } driver;
        driver.openers = c.openers;
        // Replaces the driver that the ModuleHost constructor installed, so it has to come before
        // runFilter.
        mh.host.setDriver(&driver);
        // Every dialog is left with OK here, so the run is expected to succeed and not to be
        // cancelled.
        EXPECT_EQ(mh.host.runFilter(*mh.filter), kNoErr);
        for (const Pair& p : c.pairs) {
            SCOPED_TRACE(::testing::Message() << p.dialog << ": " << p.edit << "/" << p.slider);
            // For a dialog that never opened, operator[] makes an empty list; find then gives null
            // and the ASSERT below reports it.
            const auto& items = driver.seen[p.dialog];
            // Gives the first item with the id, or null. The address stays valid because the list
            // is not changed while the pairs are checked.
            auto find = [&](int32_t id) {
                for (const auto& i : items)
                    if (i.id == id) return &i;
                // The cast is needed: all returns of a lambda without a stated return type must
                // have the same type, and a bare nullptr would not match &i.
                return static_cast<const host::ItemModel*>(nullptr);
            };
            const host::ItemModel* edit = find(p.edit);
            const host::ItemModel* slider = find(p.slider);
            // Ends the test here, as the checks that follow read through both pointers.
            ASSERT_NE(edit, nullptr);
            ASSERT_NE(slider, nullptr);
            EXPECT_EQ(edit->minValue, p.min);
            EXPECT_EQ(edit->maxValue, p.max);
            EXPECT_EQ(edit->precision, p.precision);
            EXPECT_EQ(edit->units, 0);
            EXPECT_EQ(slider->minValue, p.min);
            EXPECT_EQ(slider->maxValue, p.max);
            EXPECT_EQ(slider->largeIncrement, 1.0f);
            // Both halves need a handler, since the user can change the value through either one.
            EXPECT_NE(edit->notify, nullptr);
            EXPECT_NE(slider->notify, nullptr);
        }
    }
}

}  // namespace
}  // namespace amb
