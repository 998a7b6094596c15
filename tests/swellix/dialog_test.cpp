// The parameters dialog through the toolkit's drivers: items, twins, popups,
// Reset, Randomise, Preview, OK and Cancel, and the get-parameters step.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tests/swellix/swellix_fixture.h"

namespace swellix_test {
namespace {

using amb::host::ItemModel;

// The checks run inside the driver's callback, while the dialog is open. When the callback returns
// the driver closes the dialog with OK, so run gives 0. A failed ASSERT in the callback leaves
// only the callback, not the test.
TEST_F(SwellixTest, DialogItemsHaveTheirRangesPrecisionsAndEntries) {
    addPath({seg({50, 0})});
    CallbackDriver driver([](DialogModel& d) {
        EXPECT_EQ(d.title(), "Ambrel Swellix Plug-in");
        EXPECT_EQ(d.name(), "Ambrel swellix Plugin");
        struct Range {
            int id;
            double min, max;
            int precision;
        };
        // Taken from a fresh ItemModel, so the rows that use it expect the precision an item has
        // when nothing sets one, whatever number the toolkit picks.
        const int hostDefault = ItemModel{}.precision;
        // Each value has two items with the same range: 7/8, 9/10, 11/12, 13/15, 14/16, 17/18 and
        // 19/20. A precision of -1 marks the second of a pair, which is checked for its increment
        // instead.
        const Range ranges[] = {
            {7, -400, 400, 5},   {8, -400, 400, -1},   {9, -200, 200, hostDefault}, {10, -200, 200, -1},
            {11, -30, 30, 5},    {12, -30, 30, -1},    {13, -2000, 2000, 5},        {15, -2000, 2000, -1},
            {14, -2000, 2000, 5}, {16, -2000, 2000, -1}, {17, 0, 20, hostDefault},   {18, 0, 20, -1},
            {19, 1, 150, 5},     {20, 1, 150, -1},
        };
        for (const Range& r : ranges) {
            const ItemModel* it = d.item(r.id);
            ASSERT_NE(it, nullptr) << r.id;
            EXPECT_EQ(it->minValue, r.min) << r.id;
            EXPECT_EQ(it->maxValue, r.max) << r.id;
            EXPECT_EQ(it->units, 0) << r.id;
            if (r.precision >= 0)
                EXPECT_EQ(it->precision, r.precision) << r.id;
            else
                EXPECT_EQ(it->largeIncrement, 1.0f) << r.id;
            EXPECT_NE(it->notify, nullptr) << r.id;
        }
        // The order matters as much as the texts: an entry's position is its id and also the
        // number kept in the record, so moving an entry would change what stored records mean. The
        // leading space belongs to the text.
        const std::vector<std::string> modes = {" Default Bloat",     " Bloat In Reverse",   " Alternate Bloat",
                                                " Random Outer Bloat", " Stuck In Reverse",   " Bloat Point Increase",
                                                " Alternate Radius",  " Pulled Out",         " Inner View"};
        const std::vector<std::string> shapes = {" Default Bloat Radius", " Line", " Angled",
                                                 " Warp", " Distort", " Circular"};
        const std::vector<std::string> centres = {" Default Centre - Path's Centre", " Document Centre Bloat",
                                                  " User Defined Centre Centre (x,y)", " Group Selected Centre",
                                                  " Document Top", " 0,0", " Random Path Art Bound",
                                                  " Random Document Centre"};
        // The two ASSERTs guard what follows them: a missing item would be a null dereference, and
        // a short list would be indexed past its end. They leave only this lambda, so the other
        // popups are still checked.
        auto checkPopup = [&](int id, const std::vector<std::string>& texts) {
            const ItemModel* it = d.item(id);
            ASSERT_NE(it, nullptr);
            ASSERT_EQ(it->entries.size(), texts.size()) << id;
            for (size_t i = 0; i < texts.size(); ++i) {
                EXPECT_EQ(it->entries[i].text, texts[i]);
                EXPECT_EQ(it->entries[i].id, int32_t(i));
            }
            EXPECT_EQ(it->activeEntry, 0);
            EXPECT_NE(it->notify, nullptr);
        };
        checkPopup(4, modes);
        checkPopup(5, shapes);
        checkPopup(6, centres);
        // Defaults; the centre is the middle of the 600 x 800 page.
        EXPECT_EQ(d.item(3)->value, 1);
        EXPECT_EQ(d.item(7)->value, 100);
        EXPECT_EQ(d.item(9)->value, 30);
        EXPECT_EQ(d.item(11)->value, 0);
        EXPECT_EQ(d.item(13)->value, 300);
        EXPECT_EQ(d.item(14)->value, 400);
        EXPECT_EQ(d.item(17)->value, 0);
        EXPECT_EQ(d.item(19)->value, 100);
        EXPECT_EQ(d.item(21)->value, 0);
        for (int id : {3, 21, 22, 23, 1}) EXPECT_NE(d.item(id)->notify, nullptr) << id;
        EXPECT_TRUE(d.item(7)->active);
        EXPECT_TRUE(d.item(7)->selected);
    });
    ASSERT_EQ(run(driver), 0);
    // Without this the test could pass with no check made, since all the others sit in a callback
    // that runs only if the dialog opens.
    EXPECT_EQ(driver.opened, 1);
}

// Each step sets one item of a pair, then reads the other item and the record with nothing pressed
// in between, so both must be brought up to date by the item's own notification.
TEST_F(SwellixTest, TwinsFollowEachOtherAndTheRecordFollowsAtOnce) {
    addPath({seg({50, 0})});
    CallbackDriver driver([&](DialogModel& d) {
        // This has to refer to the live record: the same p is read again after every edit below,
        // and a copy would go on showing the opening values.
        const Params& p = dialogParams(d);
        d.setValue(8, "150");
        EXPECT_EQ(d.item(7)->value, 150);
        EXPECT_EQ(p.virtualRadius, 150.0f);
        d.setValue(17, "5");
        EXPECT_EQ(d.item(18)->value, 5);
        EXPECT_EQ(p.repeats, 5);
        // The centre pairs are not neighbours: 13 and 15 hold the horizontal place, 14 and 16 the
        // vertical one.
        d.setValue(16, "-25");
        EXPECT_EQ(d.item(14)->value, -25);
        EXPECT_EQ(p.centreY, -25.0f);
        d.setValue(19, "500");  // clamped by the toolkit
        EXPECT_EQ(d.item(20)->value, 150);
        EXPECT_EQ(p.repeatScale, 150.0f);
        d.setValue(10, "-60");
        EXPECT_EQ(d.item(9)->value, -60);
        EXPECT_EQ(p.bloatFactor, -60.0f);
        d.setValue(12, "3.5");
        EXPECT_EQ(d.item(11)->value, 3.5);
        EXPECT_EQ(p.randomBloat, 3.5f);
        d.setValue(21, "1");
        EXPECT_EQ(p.fixedDirectionPoints, 1);
        // With the dialog still open the change has already been previewed, but no go run has
        // taken place.
        EXPECT_EQ(p.goMode, 0);
        EXPECT_EQ(p.previewApplied, 1);
    });
    ASSERT_EQ(run(driver), 0);
}

TEST_F(SwellixTest, OpeningPreviewsAtOnceAndEveryChangeReRunsIt) {
    Art* path = addPath({seg({50, 0})});
    CallbackDriver driver([&](DialogModel& d) {
        // Default: path centre on a one-point path, the point is on it.
        expectPoint(path->segments()[0].p, {50, 0}, "opening preview");
        // The tag tells a preview from a go run: preview runs leave it on the art, and the end of
        // this test expects none after a go run.
        ASSERT_NE(path->tag("test01"), nullptr);
        EXPECT_EQ(path->tag("test01")->type, "string");
        EXPECT_EQ(path->tag("test01")->value, "test");
        EXPECT_TRUE(path->selected());
        // A popup can be set by the text of an entry, leading space included, or by its number as
        // further down; this text is entry 5.
        d.setValue(6, " 0,0");
        // With radius 100 and factor 50 %, the point at distance 50 goes to (100 - 50) · 0.5 + 50
        // = 75.
        d.setValue(9, "50");
        expectPoint(path->segments()[0].p, {75, 0}, "after centre and factor");
        d.setValue(4, "1");  // " Bloat In Reverse": 150/50 -> k = 3
        expectPoint(path->segments()[0].p, {150, 0}, "after popup change");
        // A run that started from the previewed point at 150 would give (100 - 150) / 0.5 + 150 =
        // 50, so an unchanged 150 shows that the earlier preview was undone first.
        d.setValue(15, "100");  // not the chosen centre: same result, from the original again
        expectPoint(path->segments()[0].p, {150, 0}, "runs start from the original");
        // From here the record and the page disagree: the next edit puts mode 0 in the record
        // while the path still shows the result of mode 1.
        d.setValue(3, "0");  // preview off: the last preview stays
        d.setValue(4, "0");
        expectPoint(path->segments()[0].p, {150, 0}, "preview off keeps the last preview");
    });
    ASSERT_EQ(run(driver), 0);
    // OK with Preview off: the go step undoes the stale preview and runs the
    // record once, as a go run (no tag).
    expectPoint(path->segments()[0].p, {75, 0}, "go result");
    // The tag came with the preview, so undoing the preview takes it away, and the go run sets
    // none. Going on from the stale 150 would have given 125 above, not 75.
    EXPECT_EQ(path->tag("test01"), nullptr);
}

TEST_F(SwellixTest, OkWithPreviewOnKeepsThePreviewWithoutAnotherRun) {
    Art* path = addPath({seg({50, 0})});
    // Kept outside the callback so that the last previewed point can be compared after the dialog
    // has closed.
    RealPoint atClose{};
    CallbackDriver driver([&](DialogModel& d) {
        d.setValue(6, "7");  // random document centre: another run would move the point elsewhere
        d.setValue(9, "50");
        atClose = path->segments()[0].p;
    });
    ASSERT_EQ(run(driver), 0);
    // Compared exactly, with no tolerance: the kept preview is the same stored point, not one
    // worked out again.
    EXPECT_EQ(path->segments()[0].p.h, atClose.h);
    EXPECT_EQ(path->segments()[0].p.v, atClose.v);
    // Makes sure the preview moved the point at all; otherwise the two equalities above would also
    // hold for a filter that did nothing.
    EXPECT_FALSE(atClose.h == 50 && atClose.v == 0);
    ASSERT_NE(path->tag("test01"), nullptr);  // the kept preview keeps its tag
    // The flag is 1 while a preview stands in the open dialog and must be back at 0 once the run
    // ends, after OK as after Cancel.
    EXPECT_EQ(record().previewApplied, 0);
}

TEST_F(SwellixTest, ResetRestoresTheDefaultsWithThePageCentreAndPreviews) {
    Art* path = addPath({seg({50, 0})});
    // A page of another size than the usual 600 x 800 moves the expected centre to (500, 250), so
    // Reset has to work it out from the current page and cannot use fixed numbers.
    doc().setPageSize(1000, 500);
    CallbackDriver driver([&](DialogModel& d) {
        // Every setting is first moved off its default, or the checks after Reset would hold even
        // if Reset left that item alone.
        d.setValue(4, "3");
        d.setValue(5, "2");
        d.setValue(6, "5");
        d.setValue(7, "-20");
        d.setValue(9, "100");
        d.setValue(11, "5");
        d.setValue(13, "10");
        d.setValue(14, "20");
        d.setValue(17, "4");
        d.setValue(19, "60");
        d.setValue(21, "1");
        // Preview goes off last, so the preview expected after Reset can only come about if Reset
        // turns this item on again before it runs the filter.
        d.setValue(3, "0");
        // Set straight on the model, without a notification, so that Reset has a disabled item to
        // enable again.
        d.item(7)->active = false;
        d.press(23);
        // Popups keep their choice in activeEntry, the other items in value, hence the separate
        // loop.
        for (int id : {4, 5, 6}) EXPECT_EQ(d.item(id)->activeEntry, 0) << id;
        EXPECT_EQ(d.item(3)->value, 1);
        EXPECT_EQ(d.item(7)->value, 100);
        EXPECT_EQ(d.item(8)->value, 100);
        EXPECT_EQ(d.item(9)->value, 30);
        EXPECT_EQ(d.item(10)->value, 30);
        EXPECT_EQ(d.item(11)->value, 0);
        EXPECT_EQ(d.item(13)->value, 500);
        EXPECT_EQ(d.item(15)->value, 500);
        EXPECT_EQ(d.item(14)->value, 250);
        EXPECT_EQ(d.item(16)->value, 250);
        EXPECT_EQ(d.item(17)->value, 0);
        EXPECT_EQ(d.item(18)->value, 0);
        EXPECT_EQ(d.item(19)->value, 100);
        EXPECT_EQ(d.item(21)->value, 0);
        EXPECT_TRUE(d.item(7)->active);
        const Params& p = dialogParams(d);
        EXPECT_EQ(p.preview, 1);
        EXPECT_EQ(p.bloatMode, 0);
        EXPECT_EQ(p.radiusShape, 0);
        EXPECT_EQ(p.bloatCentre, 0);
        EXPECT_EQ(p.virtualRadius, 100.0f);
        EXPECT_EQ(p.bloatFactor, 30.0f);
        EXPECT_EQ(p.randomBloat, 0.0f);
        EXPECT_EQ(p.centreX, 500.0f);
        EXPECT_EQ(p.centreY, 250.0f);
        EXPECT_EQ(p.repeats, 0);
        EXPECT_EQ(p.repeatScale, 100.0f);
        EXPECT_EQ(p.fixedDirectionPoints, 0);
        EXPECT_EQ(p.previewApplied, 1);  // the reset's notification previewed again
        // The defaults' preview is on screen: a one-point path does not move.
        expectPoint(path->segments()[0].p, {50, 0}, "default preview");
        d.setValue(6, "2");  // user centre (500, 250), d = 502.49: pulled toward 100
        EXPECT_LT(std::hypot(path->segments()[0].p.h - 500, path->segments()[0].p.v - 250), 502.0f);
    });
    ASSERT_EQ(run(driver), 0);
}

TEST_F(SwellixTest, CancelRestoresTheDocumentAndTheRecord) {
    Art* path = addPath({seg({50, 0}, {40, 0}, {60, 10}), seg({0, 70})});
    // The script is a list of item=value pairs: centre entry 5 and factor 50, with the rest at
    // their defaults.
    ASSERT_EQ(run("6=5;9=50"), 0);  // a first use leaves a record with these values
    // A copy, because the dialog writes its edits into the record itself and a reference would
    // change along with them.
    const Params before = record();
    const std::unique_ptr<Document> docBefore = doc().clone();
    const std::vector<PathSegment> segsBefore = path->segments();
    CallbackDriver driver(
        [&](DialogModel& d) {
            d.setValue(4, "8");
            d.setValue(11, "20");
            d.press(22);
            d.setValue(17, "3");
            // Proves that the previews changed the document, so that the equality after Cancel
            // means it was put back and not that nothing happened.
            EXPECT_FALSE(doc().equals(*docBefore));
        },
        2);
    // The driver's second argument, 2, is the item it closes the dialog with: Cancel. The filter
    // answers with this code instead of 0.
    EXPECT_EQ(run(driver), amb::fourCC("STOP"));
    std::string why;
    EXPECT_TRUE(doc().equals(*docBefore, true, &why)) << why;
    // The last 8 bytes of the record are left out of the comparison, so a field added at the end
    // of Params changes which ones are compared.
    EXPECT_EQ(std::memcmp(&record(), &before, sizeof(Params) - 8), 0);
    EXPECT_EQ(record().previewApplied, 0);
    // Nothing was shown for the cancel.
    for (const auto& shown : host.shownDialogs()) EXPECT_NE(shown.resourceId, 16051);
}

TEST_F(SwellixTest, EmptySelectionGivesSelErrorBeforeTheDialog) {
    // The false leaves the path unselected: the document has a path, but the filter has nothing to
    // work on.
    addPath({seg({50, 0})}, false);
    CallbackDriver driver([](DialogModel&) {});
    EXPECT_EQ(run(driver), amb::fourCC("!sel"));
    EXPECT_EQ(driver.opened, 0);
    // The selection is refused before any record is made, so a failed first use leaves no settings
    // behind.
    EXPECT_EQ(filter->record, nullptr);
    bool errorShown = false;
    for (const auto& shown : host.shownDialogs()) {
        // 16100 is the parameters dialog itself, which must not have been shown even for a moment.
        EXPECT_NE(shown.resourceId, 16100);
        if (shown.resourceId == 16051) {
            errorShown = true;
            const std::string* text = shown.text(2);
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(*text, "The selection is not valid for this filter.");
        }
    }
    // The checks in the loop run only for dialogs that were shown, so this one fails the test when
    // there was no alert at all.
    EXPECT_TRUE(errorShown);
}

TEST_F(SwellixTest, RandomiseDrawsAgainOnlyWhenASettingIsRandom) {
    Art* path = addPath({seg({50, 0})});
    CallbackDriver driver([&](DialogModel& d) {
        d.setValue(6, "5");
        d.setValue(9, "50");
        const RealPoint fixed = path->segments()[0].p;
        // Centre entry 5 and the default mode use no random number, so a new run from the original
        // point gives exactly the same result.
        d.press(22);
        EXPECT_EQ(path->segments()[0].p.h, fixed.h);
        EXPECT_EQ(path->segments()[0].p.v, fixed.v);
        // Entry 7 draws a new centre on the page for each run, which moves the point somewhere
        // else each time.
        d.setValue(6, "7");
        std::vector<RealPoint> shown;
        for (int i = 0; i < 3; ++i) {
            d.press(22);
            shown.push_back(path->segments()[0].p);
        }
        // Two showings count as the same only if both coordinates agree, since one coordinate
        // alone may happen to repeat.
        EXPECT_FALSE(shown[0].h == shown[1].h && shown[0].v == shown[1].v);
        EXPECT_FALSE(shown[1].h == shown[2].h && shown[1].v == shown[2].v);
        EXPECT_TRUE(d.isOpen());  // Randomise does not close the dialog
    });
    ASSERT_EQ(run(driver), 0);
}

TEST_F(SwellixTest, OkDoesNotRememberWhereTheDialogStood) {
    addPath({seg({50, 0})});
    amb::IntRect first{}, second{};
    CallbackDriver moveAway([&](DialogModel& d) {
        first = d.bounds();
        // The dialog is moved before OK; if its place were remembered, the second use would open
        // 40 to the right and 30 down.
        d.moveTo(first.left + 40, first.top + 30);
    });
    ASSERT_EQ(run(moveAway), 0);
    CallbackDriver look([&](DialogModel& d) { second = d.bounds(); });
    ASSERT_EQ(run(look), 0);
    EXPECT_EQ(second.left, first.left);
    EXPECT_EQ(second.top, first.top);
    // Comparing the far edges as well shows that the size is unchanged, not just the corner.
    EXPECT_EQ(second.right, first.right);
    EXPECT_EQ(second.bottom, first.bottom);
}

TEST_F(SwellixTest, LaterUsesOpenWithTheValuesLastAccepted) {
    addPath({seg({50, 0})});
    // One item of each pair is set here; the dialog below must fill in the twins, such as 8 and
    // 18, from the record. The fractions 12.5 and 2.25 are exact in binary, so they come back
    // equal.
    ASSERT_EQ(run("4=2;5=1;6=3;7=12.5;9=-40;11=2.25;13=-100;14=7;17=3;19=25;21=1"), 0);
    CallbackDriver driver([](DialogModel& d) {
        EXPECT_EQ(d.item(4)->activeEntry, 2);
        EXPECT_EQ(d.item(5)->activeEntry, 1);
        EXPECT_EQ(d.item(6)->activeEntry, 3);
        EXPECT_EQ(d.item(7)->value, 12.5);
        EXPECT_EQ(d.item(8)->value, 12.5);
        EXPECT_EQ(d.item(9)->value, -40);
        EXPECT_EQ(d.item(11)->value, 2.25);
        EXPECT_EQ(d.item(13)->value, -100);
        EXPECT_EQ(d.item(14)->value, 7);
        EXPECT_EQ(d.item(17)->value, 3);
        EXPECT_EQ(d.item(18)->value, 3);
        EXPECT_EQ(d.item(19)->value, 25);
        EXPECT_EQ(d.item(21)->value, 1);
    });
    // This second use is accepted with no edits, so the record checks after it show that opening
    // and closing the dialog does not alter the stored values.
    ASSERT_EQ(run(driver), 0);
    const Params& p = record();
    EXPECT_EQ(p.bloatMode, 2);
    EXPECT_EQ(p.repeats, 3);
    EXPECT_EQ(p.repeatScale, 25.0f);
}

TEST_F(SwellixTest, RepeatLastFilterRunsTheStoredValuesAgain) {
    Art* path = addPath({seg({50, 0})});
    ASSERT_EQ(run("6=5;9=50"), 0);
    expectPoint(path->segments()[0].p, {75, 0}, "first use");
    // No dialog and no undo here: the repeat starts from the path as the first use left it, at 75,
    // and not from the original point.
    ASSERT_EQ(host.repeatLastFilter(), 0);
    // d = 75: r' = 12.5 + 75 = 87.5.
    expectPoint(path->segments()[0].p, {87.5f, 0}, "repeat", 1e-4f);
}

}  // namespace
}  // namespace swellix_test

namespace swellix_test {
namespace {

TEST_F(SwellixTest, ResourcesCarryTheTitlesTextsAndSizes) {
    const amb::host::res::ModuleResources* res = host.resources(filter->plugin);
    ASSERT_NE(res, nullptr);
    EXPECT_EQ(filter->title, "Swellix...");
    EXPECT_EQ(filter->category, "Ambrel Pack 2");
    EXPECT_EQ(filter->filterName, "Swellix Filter");
    const int32_t conditions[7] = {1, 0, 0, 2, 0, 0, 0};  // enabled when a path is selected
    for (int i = 0; i < 7; ++i) EXPECT_EQ(filter->conditions[i], conditions[i]) << i;
    const amb::host::res::DialogTemplate* about = res->dialog(16050);
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->cx, 326);
    EXPECT_EQ(about->cy, 108);
    const amb::host::res::DialogTemplate* tpl = res->dialog(16100);
    ASSERT_NE(tpl, nullptr);
    EXPECT_EQ(tpl->caption, "Ambrel Swellix Plug-in");
    EXPECT_EQ(tpl->cx, 191);
    EXPECT_EQ(tpl->cy, 193);
    EXPECT_EQ(tpl->font, "MS Sans Serif");
    EXPECT_EQ(tpl->pointSize, 8);
    // A missing id is reported with ADD_FAILURE because GoogleTest's ASSERT macros work only in
    // functions that return void; the empty text then fails the caller's comparison too.
    auto textOf = [&](int id) -> std::string {
        for (const auto& it : tpl->items)
            if (it.id == id) return it.text;
        ADD_FAILURE() << "no item " << id;
        return {};
    };
    // The ampersand marks the letter that works as the item's keyboard shortcut. The six letters,
    // F, P, R, E, O and C, are all different and have to stay so.
    EXPECT_EQ(textOf(21), "&Fixed Direction Points");
    EXPECT_EQ(textOf(3), "&Preview");
    EXPECT_EQ(textOf(22), "&Randomise");
    EXPECT_EQ(textOf(23), "R&eset");
    EXPECT_EQ(textOf(1), "&OK");
    EXPECT_EQ(textOf(2), "&Cancel");
    std::vector<std::string> labels;
    // Ids from 100 up belong to the fixed labels; the items the filter's code works with are
    // numbered 1 to 23.
    for (const auto& it : tpl->items)
        if (it.id >= 100) labels.push_back(it.text);
    // Only the presence of each label is checked, so their order, their ids and further labels are
    // free to change.
    for (const char* label : {"'Virtual' Bloat Radius", "Bloat Factor", "+ Random Bloat", "Centre (x,y)", "Repeats",
                              "Repeat Scale", "Pts", "%"})
        EXPECT_NE(std::find(labels.begin(), labels.end(), label), labels.end()) << label;
    // Every item the code addresses is in the template exactly once.
    for (int id = 1; id <= 23; ++id)
        EXPECT_EQ(std::count_if(tpl->items.begin(), tpl->items.end(), [&](const auto& it) { return it.id == id; }),
                  1)
            << id;
}

}  // namespace
}  // namespace swellix_test
