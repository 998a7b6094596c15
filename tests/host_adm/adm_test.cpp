// The dialog toolkit through the ADM suites, as a module calls them, with the
// script driver playing the user.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "host/adm/adm.h"

namespace amb::host {
namespace {

// Drives the dialog toolkit through its suite tables and checks what a calling module would see.
// The fixture registers the suites, acquires them into the file-level pointers and loads a
// resource fixture, so each test sets gInit and gNotify and then calls run. Control goes from run
// into modal, through initThunk to gInit, then to the scripted actions, which come back through
// notifyThunk to gNotify, and modal returns the id that closed the dialog. The suite pointers and
// both callbacks are shared state: SetUp must fill the pointers before a test uses them, and a
// callback stays in place for later runs until it is replaced or TearDown clears it.
constexpr PluginRef kPlugin = 0x1234;

// These are global because the plain callback functions below have no fixture object to reach them
// through. SetUp assigns them anew for each test.
const AdmBasicSuite* sBasic;
const AdmDialogSuite* sDialog;
const AdmItemSuite* sItem;
const AdmListSuite* sList;
const AdmEntrySuite* sEntry;
const AdmNotifierSuite* sNotifier;

// Test callbacks are plain functions; they reach the test through these.
std::function<void(AdmDialogRef)> gInit;
// Shared by all items whose proc is notifyThunk, so a test with several such items tells them
// apart by getID or by whether the item has a list.
std::function<void(AdmItemRef, AdmNotifierRef)> gNotify;

// An empty gInit is allowed and leaves the dialog as the template built it. The return value is 0
// in either case, so failures inside gInit show up through the test macros and not through modal.
ErrorCode initThunk(AdmDialogRef d) {
    if (gInit) gInit(d);
    return 0;
}
// With gNotify empty, or set to a function that does not call defaultNotify, the item has a proc
// but no default handling. On the OK button that means a press does not close the dialog.
void notifyThunk(AdmItemRef item, AdmNotifierRef n) {
    if (gNotify) gNotify(item, n);
}
// Gives an item a proc that does nothing beyond the default handling. Tests put it on OK when
// gNotify is busy counting another item, so pressing OK still closes the dialog without reaching
// gNotify.
void defaultOnly(AdmItemRef item, AdmNotifierRef n) { sItem->defaultNotify(item, n); }

// Owns one toolkit, registry and script driver per test. GoogleTest builds a new fixture object
// for each test, so alerts, shown dialogs and handles do not carry over between tests.
class AdmTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The suite functions take no toolkit argument, so they depend on a current one. This
        // selects the fixture's toolkit before anything goes through the suites.
        adm.makeCurrent();
        adm.registerSuites(registry);
        // The slot's own type supplies the cast: for &sBasic, decltype(*slot) is a reference to a
        // const AdmBasicSuite pointer, and removing the reference leaves the pointer type needed
        // for the untyped result. The name and version passed must therefore belong to the same
        // suite as the slot.
        auto get = [&](const char* name, int32_t version, auto** slot) {
            const void* p = nullptr;
            ASSERT_EQ(registry.acquire(name, version, &p), kNoErr) << name;
            *slot = static_cast<std::remove_reference_t<decltype(*slot)>>(p);
        };
        get(AdmBasicSuite::kName, AdmBasicSuite::kVersion, &sBasic);
        get(AdmDialogSuite::kName, AdmDialogSuite::kVersion, &sDialog);
        get(AdmItemSuite::kName, AdmItemSuite::kVersion, &sItem);
        get(AdmListSuite::kName, AdmListSuite::kVersion, &sList);
        get(AdmEntrySuite::kName, AdmEntrySuite::kVersion, &sEntry);
        get(AdmNotifierSuite::kName, AdmNotifierSuite::kVersion, &sNotifier);
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(res::readFile(AMB_SOURCE_DIR "/tests/host_res/data/fixture.res", bytes, &error)) << error;
        auto r = res::ModuleResources::fromRes(bytes, &error);
        ASSERT_TRUE(r) << error;
        // Ties the parsed resources to kPlugin, the module reference later passed to modal and
        // getIndexString. A reference with no resources, such as 0x999, makes both of them fail.
        adm.setResources(kPlugin, r);
        adm.setAlertHook([this](const std::string& s) { hooked.push_back(s); });
    }
    // The callbacks capture locals of the test body by reference, and those locals are gone by
    // now. Clearing them keeps the next test from calling into a dead frame.
    void TearDown() override {
        gInit = nullptr;
        gNotify = nullptr;
    }

    // Plays the actions against one modal dialog and returns what closed it: 1 for OK, 2 for
    // Cancel, another id when the script closes with it. When the actions run out with the dialog
    // still open, the driver presses OK, or cancels if cancelAtEnd is true. The driver is a
    // member, not a local, so a test can still read its error, its descriptions and whether it is
    // done after the dialog has gone.
    int32_t run(std::vector<ScriptDriver::Action> actions, bool cancelAtEnd = false, int32_t id = 100) {
        driver = ScriptDriver(std::move(actions), cancelAtEnd);
        adm.setDriver(&driver);
        return sDialog->modal(kPlugin, "Fixture", id, 0, initThunk, &userData);
    }
    AdmItemRef item(AdmDialogRef d, int32_t id) { return sDialog->getItem(d, id); }
    // Text longer than 255 bytes would be cut to fit the buffer. A stale handle gives an empty
    // string, because getText still writes a terminator.
    std::string text(AdmItemRef i) {
        char buf[256];
        sItem->getText(i, buf, sizeof buf);
        return buf;
    }

    Adm adm;
    SuiteRegistry registry;
    ScriptDriver driver;
    // Its address is what matters: run passes it as user data and the build test compares the
    // pointer that getUserData returns. The value 42 is not read.
    int userData = 42;
    // Receives the alert texts passed to the hook, to be compared with the toolkit's own alert
    // list.
    std::vector<std::string> hooked;
};

using S = ScriptDriver;

// Checks the model and the suite calls against one table, from inside the init callback while the
// dialog's handles are live.
TEST_F(AdmTest, BuildsTheDialogFromItsTemplate) {
    struct Expect {
        int32_t id;
        ItemKind kind;
        bool visible;
    } expect[] = {
        {1, ItemKind::DefaultButton, true}, {2, ItemKind::PushButton, true},  {3, ItemKind::CheckBox, true},
        {4, ItemKind::EditField, true},     {6, ItemKind::Slider, true},      {30, ItemKind::Popup, true},
        {40, ItemKind::Frame, true},        {41, ItemKind::Text, true},       {42, ItemKind::EtchedLine, true},
        {43, ItemKind::Frame, true},        {44, ItemKind::Text, false},      {45, ItemKind::CheckBox, true},
        {46, ItemKind::Custom, true},       {25, ItemKind::PushButton, true},
    };
    // Counted so that a callback that did not run is noticed. Without the check after run, all the
    // expectations inside the lambda could be skipped unseen.
    int inits = 0;
    IntRect bounds{};
    gInit = [&](AdmDialogRef d) {
        ++inits;
        EXPECT_EQ(sDialog->getUserData(d), &userData);
        DialogModel* m = adm.dialog(d);
        ASSERT_TRUE(m);
        EXPECT_EQ(m->title(), "Fixture Dialog");
        EXPECT_EQ(m->name(), "Fixture");
        for (const auto& e : expect) {
            const ItemModel* i = m->item(e.id);
            ASSERT_TRUE(i) << e.id;
            EXPECT_EQ(i->kind, e.kind) << e.id;
            EXPECT_EQ(i->visible, e.visible) << e.id;
            EXPECT_EQ(sItem->isVisible(item(d, e.id)), e.visible ? 1 : 0) << e.id;
            EXPECT_EQ(sItem->getID(item(d, e.id)), e.id);
            EXPECT_EQ(sItem->getDialog(item(d, e.id)), d);
        }
        // The loop above proves that the listed items exist. The equal count then proves that the
        // template produced no others.
        EXPECT_EQ(m->items().size(), std::size(expect));
        EXPECT_EQ(text(item(d, 3)), "&Preview");
        // A popup has a list handle, while an edit field answers 0. Callers can use this to tell
        // the two kinds apart, as the popup test below does.
        EXPECT_NE(sItem->getList(item(d, 30)), 0u);
        EXPECT_EQ(sItem->getList(item(d, 4)), 0u);
        EXPECT_EQ(item(d, 99), 0u);
        // Copied out here because a closed dialog's handle leaves the rectangle untouched. The
        // sizes are checked after run.
        sDialog->getBoundsRect(d, &bounds);
    };
    EXPECT_EQ(run({S::press(1)}), 1);
    EXPECT_EQ(inits, 1);
    // 201 x 119 dialog units, centred on the 1280 x 1024 screen.
    EXPECT_EQ(bounds.right - bounds.left, 302);
    EXPECT_EQ(bounds.bottom - bounds.top, 193);
    // With the sizes above this gives left 489 and top 415, so the right edge is 791 and the
    // bottom 608. The describe test expects the same four numbers.
    EXPECT_EQ(bounds.left, (1280 - 302) / 2);
    EXPECT_EQ(bounds.top, (1024 - 193) / 2);
    EXPECT_EQ(sDialog->modal(kPlugin, "x", 999, 0, initThunk, nullptr), -1) << "no such template";
    EXPECT_EQ(sDialog->modal(0x999, "x", 100, 0, initThunk, nullptr), -1) << "unknown module";
}

// Values set by code must not run notify procs. Otherwise a proc that updates its own or another
// item would call itself again.
TEST_F(AdmTest, CodeSetsValuesWithoutNotifying) {
    int notified = 0;
    gNotify = [&](AdmItemRef, AdmNotifierRef) { ++notified; };
    gInit = [&](AdmDialogRef d) {
        AdmItemRef edit = item(d, 4), slider = item(d, 6), box = item(d, 3), popup = item(d, 30);
        // All four kinds of item get the counting proc, so a notification from any of the setters
        // below would raise the count.
        for (AdmItemRef i : {edit, slider, box, popup}) sItem->setNotifyProc(i, notifyThunk);
        sItem->setMinFloatValue(edit, -200);
        sItem->setMaxFloatValue(edit, 200);
        sItem->setPrecision(edit, 5);
        sItem->setFloatValue(edit, 12.5f);
        EXPECT_EQ(text(edit), "12.50000");
        EXPECT_FLOAT_EQ(sItem->getFloatValue(edit), 12.5f);
        EXPECT_EQ(sItem->getIntValue(edit), 13) << "halves round away from zero";
        sItem->setFloatValue(edit, -2.4f);
        EXPECT_EQ(sItem->getIntValue(edit), -2);
        sItem->setFloatValue(edit, 500);  // code may set outside the bounds
        EXPECT_FLOAT_EQ(sItem->getFloatValue(edit), 500);
        sItem->setIntValue(slider, 7);
        EXPECT_EQ(sItem->getIntValue(slider), 7);
        sItem->setBooleanValue(box, 1);
        EXPECT_EQ(sItem->getBooleanValue(box), 1);
        // Setting text also sets the number: "3.25" is parsed and getFloatValue returns 3.25.
        sItem->setText(edit, "3.25");
        EXPECT_FLOAT_EQ(sItem->getFloatValue(edit), 3.25f);
        AdmListRef list = sItem->getList(popup);
        AdmEntryRef e0 = sList->insertEntry(list, 0);
        sEntry->setText(e0, " First");
        AdmEntryRef e1 = sList->insertEntry(list, 1);
        sEntry->setText(e1, " Second");
        sEntry->setID(e1, 7);
        // Selects through a handle looked up by index, then compares with the one insertEntry
        // returned. The equality below shows that both calls give the same handle for an entry.
        sEntry->select(sList->indexEntry(list, 1), 1);
        EXPECT_EQ(sList->getActiveEntry(list), e1);
        EXPECT_EQ(sEntry->getID(sList->getActiveEntry(list)), 7);
        EXPECT_EQ(sList->numberOfEntries(list), 2);
        // A popup's text is that of its chosen entry, with the leading blank kept.
        EXPECT_EQ(text(popup), " Second");
        // Indexes run from 0 to count minus one. With two entries, 2 and -1 both give the null
        // handle.
        EXPECT_EQ(sList->indexEntry(list, 2), 0u);
        EXPECT_EQ(sList->indexEntry(list, -1), 0u);
    };
    EXPECT_EQ(run({}), 1) << "the script's end confirms with OK";
    EXPECT_EQ(notified, 0);
}

// An edit field shows its value to its precision, a whole number set as one
// included; with the host's default precision a whole number shows bare.
TEST_F(AdmTest, EditFieldsShowTheirValueToTheirPrecision) {
    enum class How { Int, Float, Typed };
    struct Case {
        const char* what;
        int32_t precision;  // -1: never set
        // Tells whether setPrecision comes before or after the value is set. Both orders must show
        // the same text, so a change of precision has to format the present value again.
        bool precisionFirst;
        How how;
        const char* value;
        const char* shown;
    } cases[] = {
        {"whole number, precision 5", 5, true, How::Int, "12", "12.00000"},
        {"whole number, precision set after it", 5, false, How::Int, "12", "12.00000"},
        {"whole number typed, precision 5", 5, true, How::Typed, "7", "7.00000"},
        {"whole number, default precision", -1, true, How::Int, "12", "12"},
        {"fraction typed, shown to five places", 5, true, How::Typed, "1.234567", "1.23457"},
        {"a negative value that rounds to zero", 5, true, How::Float, "-0.000001", "0.00000"},
    };
    // Each case opens a new dialog, so the precision set in one case does not reach the next and
    // -1 really leaves the default in place.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string shown;
        gInit = [&](AdmDialogRef d) {
            AdmItemRef edit = item(d, 4);
            sItem->setNotifyProc(edit, notifyThunk);
            if (c.precision >= 0 && c.precisionFirst) sItem->setPrecision(edit, c.precision);
            if (c.how == How::Int) sItem->setIntValue(edit, std::atoi(c.value));
            // The value -0.000001 rounds to zero at five places. Plain printf formatting would
            // give "-0.00000", so the expected "0.00000" means that the sign is dropped.
            if (c.how == How::Float) sItem->setFloatValue(edit, std::strtof(c.value, nullptr));
            if (c.precision >= 0 && !c.precisionFirst) sItem->setPrecision(edit, c.precision);
            shown = text(edit);
        };
        // Replaces the text read during init, which in the typed cases is taken before the script
        // types anything. In the Int and Float cases it does not run, because code setting a value
        // sends no notification, and the init text stands.
        gNotify = [&](AdmItemRef i, AdmNotifierRef) { shown = text(i); };  // after typing
        std::vector<ScriptDriver::Action> actions;
        if (c.how == How::Typed) actions.push_back(S::set(4, c.value));
        EXPECT_EQ(run(actions), 1);
        EXPECT_EQ(shown, c.shown);
    }
}

// User input, unlike a value set by code, is brought inside the item's range and rounded to its
// precision before the proc runs, so the proc reads the final number.
TEST_F(AdmTest, TypedNumbersAreClampedRoundedAndNotified) {
    std::vector<std::pair<int32_t, float>> seen;
    bool userChanged = true;
    gNotify = [&](AdmItemRef i, AdmNotifierRef n) {
        // Once false it stays false, so a single notification of another type among the five fails
        // the check at the end.
        userChanged = userChanged && sNotifier->isNotifierType(n, kUserChangedNotifier);
        EXPECT_FALSE(sNotifier->isNotifierType(n, "ADM Bounds Changed Notifier"));
        seen.emplace_back(sItem->getID(i), sItem->getFloatValue(i));
        // Default handling of an edit field or a slider does not close the dialog. If it did, the
        // later actions would not run and fewer than five entries would be seen.
        sItem->defaultNotify(i, n);
    };
    gInit = [&](AdmDialogRef d) {
        AdmItemRef edit = item(d, 4), slider = item(d, 6);
        sItem->setMinFloatValue(edit, -200);
        sItem->setMaxFloatValue(edit, 200);
        sItem->setPrecision(edit, 2);
        sItem->setMinIntValue(slider, 1);
        sItem->setMaxIntValue(slider, 20);
        sItem->setNotifyProc(edit, notifyThunk);
        sItem->setNotifyProc(slider, notifyThunk);
    };
    // Traced in order: 250 is held to 200, -1e6 to -200, and " 1.23456 " loses its blanks and
    // rounds to 1.23. On the slider, 0 is raised to 1, and 7.6 stays as it is because no precision
    // was set there.
    EXPECT_EQ(run({S::set(4, "250"), S::set(4, "-1e6"), S::set(4, " 1.23456 "), S::set(6, "0"), S::set(6, "7.6")}), 1);
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0], std::make_pair(4, 200.0f));
    EXPECT_EQ(seen[1], std::make_pair(4, -200.0f));
    EXPECT_EQ(seen[2].first, 4);
    EXPECT_FLOAT_EQ(seen[2].second, 1.23f);
    EXPECT_EQ(seen[3], std::make_pair(6, 1.0f));
    EXPECT_FLOAT_EQ(seen[4].second, 7.6f);
    EXPECT_TRUE(userChanged);
    EXPECT_TRUE(driver.error().empty()) << driver.error();
}

// Pressing a check box flips it, while setting it to "1" or "0" asks for a state. The log records
// notifications in order, so an action that changes nothing leaves no entry.
TEST_F(AdmTest, CheckBoxesTogglePopupsChoose) {
    std::vector<std::string> log;
    gNotify = [&](AdmItemRef i, AdmNotifierRef) {
        // One proc serves both items. A non-zero list means the popup, and the null list means the
        // check box.
        AdmListRef list = sItem->getList(i);
        if (list)
            log.push_back("popup " + std::to_string(sEntry->getID(sList->getActiveEntry(list))));
        else
            log.push_back("box " + std::to_string(sItem->getBooleanValue(i)));
    };
    gInit = [&](AdmDialogRef d) {
        sItem->setNotifyProc(item(d, 3), notifyThunk);
        sItem->setNotifyProc(item(d, 30), notifyThunk);
        AdmListRef list = sItem->getList(item(d, 30));
        const char* texts[] = {" Default", " Wide", "2"};
        for (int i = 0; i < 3; ++i) {
            AdmEntryRef e = sList->insertEntry(list, i);
            sEntry->setText(e, texts[i]);
            // Gives ids 0, 10 and 20, which differ from the indexes 0, 1 and 2, so the log shows
            // that ids are being reported.
            sEntry->setID(e, i * 10);
        }
        sEntry->select(sList->indexEntry(list, 0), 1);
    };
    // The box goes on, off and on, and the second "1" finds it already on. For the popup, "10"
    // matches the id of " Wide", " Default" matches by text, and "2" matches the text of the entry
    // with id 20.
    EXPECT_EQ(run({S::press(3), S::press(3), S::set(3, "1"), S::set(3, "1"), S::set(30, "10"), S::set(30, " Default"),
                   S::set(30, "2")}),
              1);
    std::vector<std::string> want = {"box 1", "box 0", "box 1", "popup 10", "popup 0", "popup 20"};
    EXPECT_EQ(log, want) << "setting a box to its state clicks nothing; exact text wins over id";
}

// Covers how a dialog ends: a button with default handling, the end of the script, an explicit
// close, a driver that gives up, and a close during init.
TEST_F(AdmTest, DefaultHandlingClosesOnlyForOkAndCancel) {
    struct Case {
        std::vector<ScriptDriver::Action> actions;
        bool cancelAtEnd;
        int32_t closedBy;
        int pressesOf25;
    } cases[] = {
        {{S::press(25), S::press(25)}, false, 1, 2},  // Reset-like button does not close; the end presses OK
        {{S::press(2), S::press(25)}, false, 2, 0},   // Cancel closes at once; later actions wait
        {{S::press(25)}, true, 2, 1},                 // the end cancels when told to
        {{S::close(77)}, false, 77, 0},
    };
    for (const auto& c : cases) {
        int presses = 0;
        gNotify = [&](AdmItemRef i, AdmNotifierRef n) {
            if (sItem->getID(i) == 25) ++presses;
            sItem->defaultNotify(i, n);
        };
        gInit = [&](AdmDialogRef d) {
            sItem->setNotifyProc(item(d, 25), notifyThunk);
            // OK needs its own proc here because gNotify counts presses. In the first case the
            // script ends after two presses of 25, the driver presses OK, and this proc closes the
            // dialog with result 1.
            sItem->setNotifyProc(item(d, 1), defaultOnly);
        };
        EXPECT_EQ(run(c.actions, c.cancelAtEnd), c.closedBy);
        EXPECT_EQ(presses, c.pressesOf25);
    }
    // The rest of a script after Cancel is left for the next dialog.
    EXPECT_FALSE(ScriptDriver(ScriptDriver::parse("cancel; press 25")).done());

    // An OK proc that skips the default handling leaves the dialog open; when
    // the driver gives up the toolkit cancels.
    gInit = [&](AdmDialogRef d) { sItem->setNotifyProc(item(d, 1), notifyThunk); };
    // Replaces the default handling with nothing, so the press of OK has no effect. The driver's
    // own press at the end fails in the same way, and the toolkit then cancels, giving 2 instead
    // of looping.
    gNotify = [&](AdmItemRef, AdmNotifierRef) {};
    EXPECT_EQ(run({S::press(1)}), 2);
    // Default handling with a notifier that is not live does nothing.
    AdmDialogRef seen = 0;
    // Default handling needs the live notifier that the toolkit hands to a proc. Neither 0 nor a
    // made-up value is one, so the dialog is still open after both calls.
    gInit = [&](AdmDialogRef d) {
        seen = d;
        sItem->defaultNotify(item(d, 1), 0);
        sItem->defaultNotify(item(d, 1), 0xDEADBEEF);
        EXPECT_TRUE(adm.dialog(d)->isOpen());
        // The toolkit makes a live notifier itself for sendNotify. The dialog is marked closed at
        // once, yet its handle still reaches the model until init returns, which is what lets the
        // next line ask whether it is open.
        sItem->sendNotify(item(d, 1), kUserChangedNotifier);  // no proc: default closes
        EXPECT_FALSE(adm.dialog(d)->isOpen());
    };
    EXPECT_EQ(run({S::press(25)}), 1);
    EXPECT_NE(seen, 0u);
    EXPECT_FALSE(driver.done()) << "a dialog closed in its init gets no actions";
}

// The count is checked inside init, right after the call, which proves that the notification is
// not queued until the script starts. The second check, after run, proves that it is not delivered
// again.
TEST_F(AdmTest, SendNotifyRunsTheProcAtOnce) {
    int calls = 0;
    gNotify = [&](AdmItemRef i, AdmNotifierRef n) {
        ++calls;
        EXPECT_TRUE(sNotifier->isNotifierType(n, kUserChangedNotifier));
        EXPECT_EQ(sItem->getID(i), 4);
    };
    gInit = [&](AdmDialogRef d) {
        sItem->setNotifyProc(item(d, 4), notifyThunk);
        sItem->sendNotify(item(d, 4), kUserChangedNotifier);
        EXPECT_EQ(calls, 1);
    };
    run({});
    EXPECT_EQ(calls, 1);
}

// A notify proc of the outer dialog opens the plain template 200; the script's
// actions go to whichever dialog is on top.
TEST_F(AdmTest, NestedModalDialogs) {
    int32_t innerResult = 0;
    int32_t outerValueSeenInInner = -1;
    AdmDialogRef outer = 0;
    // Both dialogs use initThunk, so this one function sets up each of them and tells them apart
    // by resource id.
    gInit = [&](AdmDialogRef d) {
        if (adm.dialog(d)->resourceId() == 100) {
            outer = d;
            sItem->setNotifyProc(item(d, 25), notifyThunk);
            sItem->setMinIntValue(item(d, 4), 0);
            sItem->setMaxIntValue(item(d, 4), 20);
        } else {
            sItem->setNotifyProc(item(d, 1), defaultOnly);
            sItem->setText(item(d, 2), "inner message");
            EXPECT_EQ(adm.openDialogs().size(), 2u);
            // The outer dialog lies beneath it, hence a depth of 1 and two open dialogs.
            EXPECT_EQ(adm.dialog(d)->depth(), 1);
        }
    };
    gNotify = [&](AdmItemRef i, AdmNotifierRef) {
        if (sItem->getID(i) != 25) return;
        outerValueSeenInInner = sItem->getIntValue(item(outer, 4));
        // Runs a complete inner dialog within the outer proc. This call does not return until the
        // inner dialog closes, and by then the outer one must be on top again.
        innerResult = sDialog->modal(kPlugin, "Inner", 200, 0, initThunk, nullptr);
        EXPECT_EQ(adm.topDialog()->ref(), outer);
    };
    // The outer dialog takes the 5 and the press of 25, which opens the inner one. The move and
    // the press of OK go to the inner dialog and close it. The 9 then reaches the outer field, and
    // the end of the script confirms the outer dialog.
    EXPECT_EQ(run({S::set(4, "5"), S::press(25), S::move(10, 20), S::press(1), S::set(4, "9")}), 1);
    EXPECT_EQ(outerValueSeenInInner, 5);
    EXPECT_EQ(innerResult, 1);
    ASSERT_EQ(adm.shownDialogs().size(), 2u);
    // Shown dialogs are listed in the order they opened, not the order they closed: the outer one
    // comes first although it closed last.
    EXPECT_EQ(adm.shownDialogs()[0].resourceId, 100);
    EXPECT_EQ(adm.shownDialogs()[0].closedBy, 1);
    const ShownDialog& inner = adm.shownDialogs()[1];
    EXPECT_EQ(inner.resourceId, 200);
    EXPECT_EQ(inner.title, "Plug-in Error");
    ASSERT_TRUE(inner.text(2));
    EXPECT_EQ(*inner.text(2), "inner message");
    EXPECT_EQ(*inner.text(3), "Code");
    EXPECT_EQ(inner.closedBy, 1);
    ASSERT_EQ(driver.openedDescriptions().size(), 2u);
    EXPECT_TRUE(driver.done());
    EXPECT_TRUE(adm.openDialogs().empty());
}

// A module may keep a handle after its dialog closes. Calls with such a handle must return zero,
// null or an empty string and change nothing.
TEST_F(AdmTest, StaleAndForeignHandlesAreIgnored) {
    AdmDialogRef d0 = 0;
    AdmItemRef i0 = 0;
    AdmListRef l0 = 0;
    AdmEntryRef e0 = 0;
    gInit = [&](AdmDialogRef d) {
        d0 = d;
        i0 = item(d, 4);
        l0 = sItem->getList(item(d, 30));
        e0 = sList->insertEntry(l0, 0);
        sEntry->setText(e0, "entry");
        sItem->setIntValue(i0, 5);
    };
    run({});
    // Creates a second toolkit beside the first, then selects the fixture's toolkit again so that
    // the suite calls below go to it.
    Adm other;  // tokens of another toolkit are foreign here
    adm.makeCurrent();
    // Handles of all kinds are plain integers that convert to one another, so the compiler does
    // not catch a mix-up. The array holds null, two invented values and one handle of each kind
    // from the closed dialog, and all of them go through all the calls.
    AdmItemRef bogus[] = {0, 1, 0xFFFFFFFF, i0, d0, l0, e0};
    for (AdmItemRef h : bogus) {
        char buf[8] = "x";
        sItem->getText(h, buf, sizeof buf);
        // The buffer held "x", so an empty result shows that getText writes a terminator even for
        // a bad handle. Callers can read the buffer without checking first.
        EXPECT_STREQ(buf, "") << h;
        EXPECT_EQ(sItem->getIntValue(h), 0);
        EXPECT_EQ(sItem->getFloatValue(h), 0.0f);
        EXPECT_EQ(sItem->getBooleanValue(h), 0);
        EXPECT_EQ(sItem->getDialog(h), 0u);
        EXPECT_EQ(sItem->getList(h), 0u);
        EXPECT_EQ(sItem->getID(h), 0);
        EXPECT_EQ(sItem->isVisible(h), 0);
        sItem->setIntValue(h, 3);
        sItem->setText(h, "y");
        sItem->setNotifyProc(h, notifyThunk);
        sItem->sendNotify(h, kUserChangedNotifier);
        sItem->defaultNotify(h, 0);
        sItem->show(h, 1);
        sItem->activate(h, 1);
        EXPECT_EQ(sDialog->getItem(h, 4), 0u);
        EXPECT_EQ(sDialog->getUserData(h), nullptr);
        IntRect r{1, 2, 3, 4};
        sDialog->getBoundsRect(h, &r);
        // Output rectangles behave differently from text buffers: for a bad handle the caller's
        // values stay as they were.
        EXPECT_EQ(r.left, 1);
        sDialog->setBoundsRect(h, &r);
        EXPECT_EQ(sList->insertEntry(h, 0), 0u);
        EXPECT_EQ(sList->getActiveEntry(h), 0u);
        EXPECT_EQ(sList->numberOfEntries(h), 0);
        EXPECT_EQ(sEntry->getID(h), 0);
        sEntry->setText(h, "z");
        sEntry->select(h, 1);
        sEntry->getText(h, buf, sizeof buf);
        EXPECT_STREQ(buf, "");
        EXPECT_EQ(sNotifier->isNotifierType(h, kUserChangedNotifier), 0);
    }
    // Handles of one kind are not taken for another while the dialog is open.
    gInit = [&](AdmDialogRef d) {
        AdmItemRef edit = item(d, 4);
        AdmListRef list = sItem->getList(item(d, 30));
        EXPECT_EQ(sItem->getID(d), 0);
        EXPECT_EQ(sDialog->getItem(edit, 4), 0u);
        EXPECT_EQ(sList->insertEntry(edit, 0), 0u);
        EXPECT_EQ(sItem->getID(list), 0);
        // Null pointers with a live handle are accepted too. The rectangle and buffer calls do
        // nothing visible here, while setText with null empties the field.
        sDialog->getBoundsRect(d, nullptr);
        sDialog->setBoundsRect(d, nullptr);
        sItem->getText(edit, nullptr, 10);
        sItem->setText(edit, nullptr);
        EXPECT_EQ(text(edit), "");
    };
    run({});
}

// A missing string is not an error: the call returns kNoErr with an empty buffer, so a caller can
// count upwards until it gets an empty one. Errors are kept for an unknown module or a null
// buffer.
TEST_F(AdmTest, GetIndexStringTruncatesAndEndsEmpty) {
    char buf[64];
    EXPECT_EQ(sBasic->getIndexString(kPlugin, 16000, 1, buf, sizeof buf), kNoErr);
    EXPECT_STREQ(buf, "Ambrel Pack 2");
    // The size includes the terminator, so 7 leaves room for six characters and 1 leaves room for
    // none.
    EXPECT_EQ(sBasic->getIndexString(kPlugin, 16000, 1, buf, 7), kNoErr);
    EXPECT_STREQ(buf, "Ambrel");
    EXPECT_EQ(sBasic->getIndexString(kPlugin, 16000, 1, buf, 1), kNoErr);
    EXPECT_STREQ(buf, "");
    // Filling the buffer first shows that the call clears it. Without this, the empty string from
    // the earlier call would hide a missing write.
    std::strcpy(buf, "junk");
    EXPECT_EQ(sBasic->getIndexString(kPlugin, 16000, 3, buf, sizeof buf), kNoErr) << "past the end";
    EXPECT_STREQ(buf, "");
    std::strcpy(buf, "junk");
    EXPECT_EQ(sBasic->getIndexString(kPlugin, 16000, -5, buf, sizeof buf), kNoErr);
    EXPECT_STREQ(buf, "");
    // Both numbers are the largest 32-bit signed value, so arithmetic on them must not overflow
    // into a valid string.
    EXPECT_EQ(sBasic->getIndexString(kPlugin, 0x7FFFFFFF, 0x7FFFFFFF, buf, sizeof buf), kNoErr);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(sBasic->getIndexString(kPlugin, 16050, 2, buf, sizeof buf), kNoErr);
    // The expected bytes are UTF-8, with each accented letter taking two bytes.
    EXPECT_STREQ(buf, "Caf\xc3\xa9 cr\xc3\xa8me");
    EXPECT_NE(sBasic->getIndexString(0x999, 16000, 1, buf, sizeof buf), kNoErr) << "unknown module";
    EXPECT_NE(sBasic->getIndexString(kPlugin, 16000, 1, nullptr, 10), kNoErr);
    sBasic->messageAlert("hello");
    ASSERT_EQ(adm.alerts().size(), 1u);
    EXPECT_EQ(adm.alerts()[0], "hello");
    // An alert goes to the hook and to the toolkit's own list, with the same text in the same
    // order.
    EXPECT_EQ(hooked, adm.alerts());
}

// A dialog that stores its place on OK and restores it in its init, as the
// parameters dialogs do, reopens where the user moved it.
TEST_F(AdmTest, BoundsFollowTheUserAndAreRemembered) {
    // Static because the OK proc below becomes a plain function pointer and so cannot capture
    // locals. The flag is reset on the next lines since statics outlive a single run of the test.
    static IntRect saved;
    static bool haveSaved;
    haveSaved = false;
    gInit = [&](AdmDialogRef d) {
        if (haveSaved) sDialog->setBoundsRect(d, &saved);
        sItem->setNotifyProc(item(d, 1), [](AdmItemRef i, AdmNotifierRef n) {
            sItem->defaultNotify(i, n);
            // Reads the bounds after the default handling has closed the dialog. The item and
            // dialog handles still work at this point because the proc has not yet returned.
            sDialog->getBoundsRect(sItem->getDialog(i), &saved);
            haveSaved = true;
        });
    };
    EXPECT_EQ(run({S::move(30, 40)}), 1);
    ASSERT_TRUE(haveSaved);
    EXPECT_EQ(saved.left, 30);
    EXPECT_EQ(saved.top, 40);
    // The script moves the dialog to 30,40 and the size stays 302 by 193, so a move shifts all
    // four edges.
    EXPECT_EQ(saved.right - saved.left, 302);
    EXPECT_EQ(saved.bottom - saved.top, 193);
    IntRect opened{};
    // Restores the bounds and reads them back in the same init, which shows that setBoundsRect
    // takes effect at once.
    gInit = [&](AdmDialogRef d) {
        if (haveSaved) sDialog->setBoundsRect(d, &saved);
        sDialog->getBoundsRect(d, &opened);
    };
    run({});
    EXPECT_EQ(opened.left, 30);
    EXPECT_EQ(opened.bottom, saved.bottom);
}

// A bad action records a message that names the item and its kind, then cancels the dialog. A
// mistyped script therefore ends with result 2 instead of being confirmed by OK.
TEST_F(AdmTest, ScriptErrorsNameTheItemAndCancel) {
    struct Case {
        ScriptDriver::Action action;
        const char* message;
    } cases[] = {
        {S::set(99, "1"), "has no item 99"},
        {S::set(4, "abc"), "item 4 (edit): \"abc\" is not a number"},
        {S::set(41, "1"), "item 41 (text) takes no value"},
        {S::press(4), "item 4 (edit) cannot be pressed"},
        {S::press(44), "item 44 (text) is hidden"},
        {S::set(3, "maybe"), "item 3 (check-box): \"maybe\" is not 0 or 1"},
        {S::set(30, "nothing"), "item 30 (popup) has no entry \"nothing\""},
    };
    for (const auto& c : cases) {
        int okPresses = 0;
        // OK gets a counting proc without default handling. If the press after the failing action
        // were played, the count would be 1.
        gInit = [&](AdmDialogRef d) { sItem->setNotifyProc(item(d, 1), notifyThunk); };
        gNotify = [&](AdmItemRef, AdmNotifierRef n) { ++okPresses, (void)n; };
        EXPECT_EQ(run({c.action, S::press(1)}), 2) << c.message;
        EXPECT_NE(driver.error().find(c.message), std::string::npos) << driver.error();
        EXPECT_EQ(okPresses, 0) << "nothing runs after the failing action";
    }
}

// Actions are separated by semicolons or line ends, and empty ones are skipped, so this text
// yields seven. Blanks around commands are dropped, but what follows the equals sign keeps its
// leading blank, since entry texts such as " Wide" begin with one.
TEST_F(AdmTest, ParsesScripts) {
    auto a = ScriptDriver::parse("4=12.5; 30= Wide\npress 25;move 10,-20 ;ok; cancel\n\nclose 7");
    ASSERT_EQ(a.size(), 7u);
    EXPECT_EQ(a[0].type, ScriptDriver::Action::Type::SetValue);
    EXPECT_EQ(a[0].item, 4);
    EXPECT_EQ(a[0].value, "12.5");
    EXPECT_EQ(a[1].value, " Wide") << "a value keeps its leading blank";
    EXPECT_EQ(a[2].type, ScriptDriver::Action::Type::Press);
    EXPECT_EQ(a[2].item, 25);
    EXPECT_EQ(a[3].type, ScriptDriver::Action::Type::Move);
    EXPECT_EQ(a[3].left, 10);
    EXPECT_EQ(a[3].top, -20);
    // The words ok and cancel stand for items 1 and 2.
    EXPECT_EQ(a[4].item, 1);
    EXPECT_EQ(a[5].item, 2);
    EXPECT_EQ(a[6].type, ScriptDriver::Action::Type::Close);
    // Each text is parsed by itself: an item that is not a number, a missing or non-numeric
    // button, a move with one coordinate, and an unknown word. All of them throw instead of being
    // skipped.
    for (const char* bad : {"x=1", "press", "press y", "move 1", "jump 3"})
        EXPECT_THROW(ScriptDriver::parse(bad), AdmActionError) << bad;
}

// The driver records the description when the dialog opens, after init, so it must contain the
// values, range, focus, selection, visibility and popup choice made here.
TEST_F(AdmTest, DescribeShowsTheStateAfterInit) {
    gInit = [&](AdmDialogRef d) {
        AdmItemRef edit = item(d, 4);
        sItem->setMinIntValue(edit, 0);
        sItem->setMaxIntValue(edit, 20);
        sItem->setIntValue(edit, 3);
        sItem->activate(edit, 1);
        sItem->selectAll(edit);
        sItem->show(item(d, 45), 0);
        sItem->setBooleanValue(item(d, 3), 1);
        AdmListRef list = sItem->getList(item(d, 30));
        sEntry->setText(sList->insertEntry(list, 0), " A");
        // The entry is selected before it has a text. The text set afterwards still appears in the
        // description, and the star marks this entry as the chosen one.
        sEntry->select(sList->insertEntry(list, 1), 1);
        sEntry->setText(sList->indexEntry(list, 1), " B");
    };
    run({});
    ASSERT_EQ(driver.openedDescriptions().size(), 1u);
    const std::string& s = driver.openedDescriptions()[0];
    for (const char* line : {"dialog 100 \"Fixture\" title \"Fixture Dialog\" bounds 489,415,791,608\n",
                             "  item 4 edit \"3\" value 3 range 0..20 focus selected\n",
                             "  item 3 check-box \"&Preview\" value 1\n",
                             "  item 45 check-box \"&Box\" value 0 hidden\n",
                             "  item 30 popup entries [0 \" A\", *1 \" B\"] chosen 1\n",
                             "  item 1 default-button \"&OK\"\n", "  item 42 etched-line \"\"\n"})
        EXPECT_NE(s.find(line), std::string::npos) << line << "in\n" << s;
    EXPECT_EQ(adm.shownDialogs().back().description, s);
}

// Static texts, frames and lines usually all have id -1, and a template may
// give one id to two items: every item reaches the model in template order, a
// lookup by id finds the first, and each item's own handle reaches that item.
TEST_F(AdmTest, ItemsThatShareAnIdAllReachTheModel) {
    // Builds one visible control of the given class and style. The template is assembled in memory
    // because the test needs repeated ids in a known order.
    auto control = [](int32_t id, uint16_t cls, uint32_t style, const char* text) {
        res::DialogItemTemplate t;
        t.id = id;
        t.windowClass = res::ResId::of(cls);
        t.style = 0x10000000 | style;  // WS_VISIBLE
        t.text = text;
        t.cx = 40;
        t.cy = 10;
        return t;
    };
    res::DialogTemplate tpl;
    tpl.caption = "Shared ids";
    tpl.cx = 120;
    tpl.cy = 80;
    tpl.items = {
        control(1, res::kButtonClass, 0x1, "OK"),       control(-1, res::kStaticClass, 0x0, "First"),
        control(-1, res::kStaticClass, 0x10, ""),       control(7, res::kEditClass, 0x0, "1"),
        control(-1, res::kStaticClass, 0x0, "Second"),  control(7, res::kStaticClass, 0x0, "shadow"),
        control(9, res::kComboBoxClass, 0x3, ""),       control(9, res::kComboBoxClass, 0x3, ""),
    };
    // Lists the expected kinds in template order. The style decides between kinds of one class:
    // 0x1 turns a button into the default button, and 0x10 turns a static into an etched line.
    const ItemKind kinds[] = {ItemKind::DefaultButton, ItemKind::Text, ItemKind::EtchedLine, ItemKind::EditField,
                              ItemKind::Text,          ItemKind::Text, ItemKind::Popup,      ItemKind::Popup};
    int notified = 0;
    gNotify = [&](AdmItemRef i, AdmNotifierRef) {
        ++notified;
        EXPECT_EQ(sItem->getID(i), 7);
    };
    gInit = [&](AdmDialogRef d) {
        DialogModel* m = adm.dialog(d);
        ASSERT_TRUE(m);
        // A reference to the model's own items, so the changes made below through the suites can
        // be read from it directly.
        const auto& items = m->items();
        ASSERT_EQ(items.size(), tpl.items.size());
        for (size_t k = 0; k < items.size(); ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(items[k].id, tpl.items[k].id);
            EXPECT_EQ(items[k].kind, kinds[k]);
            EXPECT_EQ(sItem->getID(items[k].ref), tpl.items[k].id);
            EXPECT_EQ(text(items[k].ref), tpl.items[k].text) << "a handle reaches its own item";
        }
        // Compares addresses, not ids, since several items would have an equal id. The first of
        // the three items with id -1 is at index 1, and the first of the two with id 7 is at index
        // 3.
        EXPECT_EQ(m->item(-1), &items[1]);
        EXPECT_EQ(m->item(7), &items[3]);
        EXPECT_EQ(item(d, -1), items[1].ref);
        EXPECT_EQ(item(d, 7), items[3].ref);
        EXPECT_EQ(item(d, 9), items[6].ref);
        // Calls on a later item of a shared id change that item only.
        sItem->setText(items[4].ref, "Changed");
        EXPECT_EQ(items[4].text, "Changed");
        EXPECT_EQ(items[1].text, "First");
        sItem->show(items[5].ref, 0);
        EXPECT_TRUE(items[3].visible);
        sItem->activate(items[3].ref, 1);
        sItem->activate(items[4].ref, 1);
        EXPECT_FALSE(items[3].active) << "one item has the focus";
        EXPECT_TRUE(items[4].active);
        sItem->setNotifyProc(item(d, 7), notifyThunk);
        // Goes to the edit field at index 3, the first with id 7. It sends no notification, so the
        // count of 1 checked after modal comes from the script alone.
        sItem->setIntValue(item(d, 7), 3);
        EXPECT_EQ(items[3].text, "3");
        EXPECT_EQ(items[5].text, "shadow");
        // Each popup of id 9 has its own list and entries.
        AdmListRef first = sItem->getList(items[6].ref), second = sItem->getList(items[7].ref);
        ASSERT_NE(first, 0u);
        ASSERT_NE(second, 0u);
        EXPECT_NE(first, second);
        sEntry->setText(sList->insertEntry(first, 0), " One");
        AdmEntryRef e = sList->insertEntry(second, 0);
        sEntry->setText(e, " Two");
        sEntry->select(e, 1);
        EXPECT_EQ(sList->numberOfEntries(first), 1);
        // activeEntry is an index into the popup's own entries, with -1 for no choice. Choosing in
        // the second popup must leave the first at -1.
        EXPECT_EQ(items[7].activeEntry, 0);
        EXPECT_EQ(items[6].activeEntry, -1);
        EXPECT_EQ(text(items[7].ref), " Two");
        EXPECT_EQ(sList->getActiveEntry(second), e);
        EXPECT_EQ(sList->getActiveEntry(first), 0u);
    };
    driver = ScriptDriver({S::set(7, "5")});
    adm.setDriver(&driver);
    // Passes the template directly instead of looking it up by id in the module's resources, so
    // 300 need not exist in the fixture data.
    EXPECT_EQ(adm.modal(kPlugin, "Shared", 300, tpl, initThunk, nullptr), 1);
    EXPECT_TRUE(driver.error().empty()) << driver.error();
    EXPECT_EQ(notified, 1) << "a typed value goes to the first item of id 7";

    const ShownDialog& shown = adm.shownDialogs().back();
    ASSERT_EQ(shown.itemTexts.size(), tpl.items.size());
    EXPECT_EQ(shown.itemTexts[1], std::make_pair(-1, std::string("First")));
    EXPECT_EQ(shown.itemTexts[4], std::make_pair(-1, std::string("Changed")));
    EXPECT_EQ(shown.itemTexts[5], std::make_pair(7, std::string("shadow")));
    EXPECT_EQ(*shown.text(-1), "First");
    // describe() shows every item, in template order.
    const std::string& s = shown.description;
    size_t at = 0;
    for (const char* line : {"  item 1 default-button \"OK\"\n", "  item -1 text \"First\"\n",
                             "  item -1 etched-line \"\"\n", "  item 7 edit \"3\" value 3\n",
                             "  item -1 text \"Changed\" focus\n", "  item 7 text \"shadow\" hidden\n",
                             "  item 9 popup entries [0 \" One\"] chosen none\n",
                             "  item 9 popup entries [*0 \" Two\"] chosen 0\n"}) {
        size_t found = s.find(line, at);
        EXPECT_NE(found, std::string::npos) << line << "after " << at << " in\n" << s;
        // Moves past the match, so each line must be found after the one before it. That proves
        // the order and keeps one line of text from serving two items.
        if (found != std::string::npos) at = found + 1;
    }
}

}  // namespace
}  // namespace amb::host
