// The shell's message protocol through the real host and the real Kinkwell
// module: dispatch results, suite nesting, registration, the life cycle across
// a real unload, the Error Dialog and the About box.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/loader/module.h"
#include "shell/amb_shell.h"
#include "tests/shell/module_fixture.h"

namespace amb {
namespace {

using testing::ModuleHost;

// Sends the shell's messages to loaded modules and checks the returned code, the dialogs shown and
// what stays acquired or allocated. Some tests build a message and call host.send with a caller
// and a selector; others go through runFilter, about, unload and reload. The resting state they
// check is that no suite is acquired and that the globals are the one memory block left. The error
// tests make the go step fail by replacing a suite entry and read the result through
// errorDialogOf. They share gUndoResult, which each case sets back to 0.
constexpr const char* kModule = "amb_kinkwell";
// These texts are compared whole with the dialog's message, so they must match the module's
// strings to the letter.
const std::string kMemoryText = "The filter cannot complete because there isn't enough memory (RAM) available.";
const std::string kSelectionText = "The selection is not valid for this filter.";
// Expected for codes without a message of their own, such as 2 and "!MEM" below.
const std::string kOthersText = "The filter cannot complete because of an unknown error.";

const std::vector<uint8_t> kPipl = {
    0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00,                          //
    'E', 'B', 'D', 'A', 'd', 'n', 'i', 'k', 0, 0, 0, 0, 4, 0, 0, 0, 'A', 'E', 'P', 'S',  //
    'E', 'B', 'D', 'A', 's', 'r', 'v', 'i', 0, 0, 0, 0, 4, 0, 0, 0, 2, 0, 0, 0,          //
    'E', 'B', 'D', 'A', '6', '8', 'x', 'w', 0, 0, 0, 0, 12, 0, 0, 0,                     //
    'P', 'l', 'u', 'g', 'i', 'n', 'M', 'a', 'i', 'n', 0, 0, 0,
};

TEST(Pipl, EveryModuleCarriesTheSame79Bytes) {
    // Checks the table above itself, so that a slip in it is not taken for a difference in a
    // module.
    ASSERT_EQ(kPipl.size(), 79u);
    host::Host h;
    int modules = 0;
    for (const auto& report : h.loadPluginFolder(AMB_PLUGIN_DIR)) {
        std::string error;
        // Reads the resources from the module's file, apart from the copy that the host loaded.
        auto res = host::res::ModuleResources::fromModuleFile(report.file, &error);
        ASSERT_TRUE(res) << report.file << ": " << error;
        const host::res::Resource* pipl = res->pipl();
        ASSERT_NE(pipl, nullptr) << report.file;
        EXPECT_TRUE(pipl->name.isOrdinal && pipl->name.ordinal == 16000) << report.file;
        EXPECT_EQ(pipl->data, kPipl) << report.file;
        ++modules;
    }
    // An empty plug-in folder would skip the loop and pass without having checked a module.
    EXPECT_GE(modules, 1);
}

TEST(Registration, OneFilterUnderTheSetsCategory) {
    ModuleHost mh(kModule);
    ASSERT_NE(mh.filter, nullptr);
    EXPECT_EQ(mh.filter->filterName, "Kinked");
    EXPECT_EQ(mh.filter->category, "Ambrel Pack 2");
    EXPECT_EQ(mh.filter->title, "Kinkwell...");
    const int32_t conditions[7] = {1, 0, 0, 2, 0, 0, 0};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(mh.filter->conditions[i], conditions[i]);
    // Asks the host's own filter list, which would also show a second registration that mh.filter
    // does not.
    EXPECT_EQ(mh.host.core().filters().forPlugin(mh.plugin).size(), 1u);
    // The menu follows the selection: enabled with a selected path only.
    EXPECT_FALSE(mh.host.filterEnabled(*mh.filter));
    testing::addPath(mh.doc(), {testing::seg(0, 0, 0, 0, 0, 0)});
    EXPECT_TRUE(mh.host.filterEnabled(*mh.filter));
    // The globals block is the only block left between messages.
    EXPECT_EQ(mh.host.core().memory().outstandingBlocks(), 1u);
    EXPECT_EQ(mh.host.suites().acquired(), 0);
}

// Start-up again with list 16000 replaced: the loop reads one pair at most,
// and an empty entry 1 registers nothing.
PluginGlobals globalsAfterUnload(ModuleHost& mh) {
    HostMessage m{};
    // Unload hands the globals back through the message instead of freeing them, which makes them
    // readable here.
    EXPECT_EQ(mh.host.send(kModule, "SP Access", "Unload", &m), kNoErr);
    EXPECT_NE(m.globals, nullptr);
    // Returns a copy. If no block came back, zeroed globals let the test go on, and the check
    // above has already reported it.
    return m.globals ? *static_cast<PluginGlobals*>(m.globals) : PluginGlobals{};
}

TEST(Registration, StringListDecidesHowManyFiltersRegister) {
    struct Case {
        // Entry 0 is a placeholder; entries 1 and 2 are the category and title of the first
        // filter. The "Second Set" pair in the first case must be ignored.
        std::vector<std::string> list;
        size_t added;
        const char* title;
    } cases[] = {
        {{"<First Mac index is 1>", "Ambrel Pack 2", "Kinkwell...", "Second Set", "Second..."}, 1, "Kinkwell..."},
        {{"<First Mac index is 1>", "", "Kinkwell..."}, 0, nullptr},
    };
    for (const auto& c : cases) {
        ModuleHost mh(kModule);
        const auto base = mh.host.resources(mh.plugin);
        ASSERT_NE(base, nullptr);
        // The module has already started once with its own list while mh was built; only the
        // second start-up below reads this one.
        mh.host.adm().setResources(mh.plugin, testing::withStringList(*base, 16000, c.list));
        // Holds the filter registered on loading, so the test checks the increase and not the
        // total.
        const size_t before = mh.host.core().filters().forPlugin(mh.plugin).size();
        const size_t blocks = mh.host.core().memory().outstandingBlocks();
        EXPECT_EQ(mh.host.send(kModule, "SP Interface", "Startup", nullptr), kNoErr);
        const auto after = mh.host.core().filters().forPlugin(mh.plugin);
        EXPECT_EQ(after.size(), before + c.added);
        if (c.title) {
            EXPECT_EQ(after.back()->title, c.title);
        }
        // The count belongs to the latest start-up alone: in the first case the host lists two
        // filters for the plug-in, but filterCount is 1.
        EXPECT_EQ(globalsAfterUnload(mh).filterCount, static_cast<int32_t>(c.added));
        EXPECT_EQ(mh.host.core().memory().outstandingBlocks(), blocks);  // the old block was replaced
    }
}

// An unknown caller or selector is answered with kNoErr and does nothing. "AI Menu"/"AI Go" fails
// because the document is empty, and that result brings up the Error Dialog.
TEST(Dispatch, ResultsOfEachMessage) {
    ModuleHost mh(kModule);
    struct Case {
        const char* caller;
        const char* selector;
        ErrorCode result;
        int32_t shownDialog;  // 0: nothing shown
    } cases[] = {
        {"SP Access", "Something", kNoErr, 0},
        {"SP Interface", "Something", kNoErr, 0},
        {"SP Interface", "About", kNoErr, 16050},
        {"AI Menu", "AI Go", kBadSelectionErr, 16051},
        {"AI Menu", "AI Update", kNoErr, 0},
        {"AI Filter", "AI Update", kNoErr, 0},
        {"Someone", "Anything", kNoErr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.caller) + "/" + c.selector);
        mh.host.clearShownDialogs();
        // Zeroed for each case, so nothing a module writes into one message reaches the next.
        FilterMessage message{};
        EXPECT_EQ(mh.host.send(kModule, c.caller, c.selector, &message), c.result);
        const auto shown = mh.host.shownDialogs();
        if (c.shownDialog == 0) {
            EXPECT_TRUE(shown.empty());
        } else {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].resourceId, c.shownDialog);
        }
        // Also checked after the message that fails: suites must be released on that way out too.
        EXPECT_EQ(mh.host.suites().acquired(), 0);
    }
}

TEST(Dispatch, FilterMessagesForAnotherFilterDoNothing) {
    ModuleHost mh(kModule);
    testing::addPath(mh.doc(), {testing::seg(0, 0, 5, 5, 10, 10)});
    for (const char* selector : {"AI Get Parameters", "AI Go"}) {
        mh.host.clearShownDialogs();
        FilterMessage message{};
        // Differs from the handle of the module's own filter, which is what the module has to
        // notice.
        message.filter = mh.filter->handle + 1000;
        EXPECT_EQ(mh.host.send(kModule, "AI Filter", selector, &message), kNoErr) << selector;
        EXPECT_TRUE(mh.host.shownDialogs().empty()) << selector;
        // Still null, so no record was made for a filter that is not the module's.
        EXPECT_EQ(message.parameters, nullptr) << selector;
    }
    // An effect run with the defaults would have drawn this handle to the anchor at 0.
    EXPECT_EQ(mh.doc().layers()[0]->firstChild()->segments()[0].in.h, 5.0f);
}

TEST(Dispatch, NestedMessageDuringTheDialogLeavesSuitesAcquiredOnce) {
    ModuleHost mh(kModule);
    testing::addPath(mh.doc(), {testing::seg(0, 0, 5, 5, 10, 10)});
    // No count can be -1, so these values would show that the dialog function never ran.
    int64_t during = -1, afterNested = -1;
    ErrorCode nested = -1;
    mh.driver.onParameters = [&](host::DialogModel&) {
        during = mh.host.suites().acquired(PathSuite::kName, PathSuite::kVersion);
        // Sent while the outer message is still waiting in its dialog. If the nested one released
        // the suites on its way out, the outer one would go on without them.
        nested = mh.host.send(kModule, "AI Menu", "AI Update", nullptr);
        afterNested = mh.host.suites().acquired(PathSuite::kName, PathSuite::kVersion);
    };
    EXPECT_EQ(mh.host.runFilter(*mh.filter), kNoErr);
    EXPECT_EQ(nested, kNoErr);
    EXPECT_EQ(during, 1);
    // Measured after the nested message has returned: 0 would mean it took the outer message's
    // suites away, 2 that it left one of its own.
    EXPECT_EQ(afterNested, 1);
    // The outer message gives up its hold only when it ends.
    EXPECT_EQ(mh.host.suites().acquired(), 0);
}

// A "Go" before any "Get Parameters" (no record yet) runs with the defaults
// and hands the new record to the host.
TEST(Dispatch, GoWithoutARecordRunsWithTheDefaults) {
    ModuleHost mh(kModule);
    host::Art* path = testing::addPath(mh.doc(), {testing::seg(0, 0, 5, 5, 10, 10)});
    FilterMessage message{};
    // Only the filter handle is set; parameters stays null, which is how the module learns that
    // there is no record.
    message.filter = mh.filter->handle;
    // The message goes out through send and not through runFilter, so the test opens and closes
    // the invocation itself.
    mh.host.core().beginInvocation();
    EXPECT_EQ(mh.host.send(kModule, "AI Filter", "AI Go", &message), kNoErr);
    mh.host.core().endInvocation();
    ASSERT_NE(message.parameters, nullptr);
    // The record must come from the host's memory suite, or the host could not dispose of it
    // later.
    EXPECT_TRUE(mh.host.core().memory().isHandle(message.parameters));
    EXPECT_EQ(path->segments()[0].in.h, 0.0f);  // defaults: handles on the anchor
    EXPECT_EQ(path->segments()[0].out.v, 0.0f);
    // The message was built here and no one else holds the new record, so the test frees it.
    EXPECT_EQ(mh.host.core().memory().disposeHandle(message.parameters), kNoErr);
}

TEST(LifeCycle, UnloadAndReloadAcrossARealClose) {
    ModuleHost mh(kModule);
    testing::addPath(mh.doc(), {testing::seg(0, 0, 5, 5, 10, 10)});
    const std::string path = testing::modulePath(kModule);
    // Closes the library for real, so everything the module kept in its own statics is gone; only
    // the globals block held by the host carries over.
    ASSERT_EQ(mh.host.unload(kModule), kNoErr);
    ASSERT_EQ(mh.host.modules().size(), 1u);
    EXPECT_FALSE(mh.host.modules()[0].loaded);
    EXPECT_NE(mh.host.modules()[0].globals, nullptr);  // the host keeps the block
    // Without this check, a library that stayed mapped would keep its statics and the reload would
    // prove little.
    EXPECT_FALSE(host::ModuleLibrary::isMapped(path));

    ASSERT_EQ(mh.host.reload(kModule), kNoErr);
    // The reloaded module knows its filter again: the dialog opens and the effect runs.
    EXPECT_EQ(mh.host.runFilter(*mh.filter), kNoErr);
    EXPECT_EQ(mh.driver.parametersShown, 1);
    // With the default 0 % the in handle moves from 5 to the anchor at 0, so the effect did run.
    EXPECT_EQ(mh.doc().layers()[0]->firstChild()->segments()[0].in.h, 0.0f);
    EXPECT_EQ(mh.host.suites().acquired(), 0);
}

TEST(LifeCycle, ShutdownFreesTheGlobals) {
    ModuleHost mh(kModule);
    // The end count of 0 only means something if the block was there to begin with.
    ASSERT_EQ(mh.host.core().memory().outstandingBlocks(), 1u);
    HostMessage m{};
    // Unlike Unload, which keeps the block for a later reload, Shutdown frees it and leaves no
    // pointer in the message.
    EXPECT_EQ(mh.host.send(kModule, "SP Interface", "Shutdown", &m), kNoErr);
    EXPECT_EQ(m.globals, nullptr);
    EXPECT_EQ(mh.host.core().memory().outstandingBlocks(), 0u);
    EXPECT_EQ(mh.host.suites().acquired(), 0);
}

// The About box shows, besides OK, its three texts in order: the host versions
// and the set, the product and year, and the block of name, set, version and
// company. Most of them share the id -1.
TEST(About, ShowsTheModulesAboutBoxWithItsThreeTexts) {
    struct Case {
        const char* module;
        const char* product;
        const char* hosts;
    } cases[] = {
        {"amb_glyphscatter", "Glyphscatter", "Illustrator 8 and 9."}, {"amb_swellix", "Swellix", "Illustrator 8 and 9."},
        {"amb_hexburrow", "Hexburrow", "Illustrator 8/9."},            {"amb_orbitel", "Orbitel", "Illustrator 8 and 9."},
        {"amb_strewfield", "Strewfield", "Illustrator 8 and 9."},     {"amb_inverso", "Inverso", "Illustrator 8/9."},
        {"amb_tilecast", "Tilecast", "Illustrator 8 and 9."},         {"amb_stackmount", "Stackmount", "Illustrator 8 and 9."},
        {"amb_kinkwell", "Kinkwell", "Illustrator 8."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.module);
        ModuleHost mh(c.module);
        mh.host.clearShownDialogs();
        EXPECT_EQ(mh.host.about(c.module), kNoErr);
        const auto shown = mh.host.shownDialogs();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].resourceId, 16050);
        EXPECT_EQ(shown[0].name, "About Dialog");
        // Item 1 is OK, which the fixture's driver presses on every dialog other than 16100.
        EXPECT_EQ(shown[0].closedBy, 1);
        const std::string product = c.product;
        const auto& texts = shown[0].itemTexts;
        // OK and the three texts. They are read by position below, because a shared id cannot tell
        // them apart.
        ASSERT_EQ(texts.size(), 4u);
        EXPECT_EQ(texts[0], std::make_pair(1, std::string("OK")));
        const std::string& hosts = texts[1].second;
        EXPECT_NE(hosts.find(c.hosts), std::string::npos) << hosts;
        EXPECT_NE(hosts.find("Ambrel Pack 2"), std::string::npos) << hosts;
        const std::string& line = texts[2].second;
        EXPECT_NE(line.find(product), std::string::npos) << line;
        // Only the start of the year is checked, so modules of different years pass alike.
        EXPECT_NE(line.find("(c) 20"), std::string::npos) << line;
        const std::string& block = texts[3].second;
        for (const std::string& part :
             {"Plug-in: " + product + "\n", std::string("Set: Ambrel Pack 2\n"), std::string("Version: "),
              std::string("Company: ")})
            EXPECT_NE(block.find(part), std::string::npos) << part << " in " << block;
        // rfind with position 0 can match only at the very start, so this is a test for a prefix.
        EXPECT_EQ(shown[0].title.rfind("Ambrel " + product + " Plug", 0), 0u) << shown[0].title;
    }
}

// ---- Which results are shown, and how --------------------------------------------
ErrorCode gUndoResult = 0;
// Installed in place of undoChanges. It undoes nothing and returns whatever gUndoResult holds at
// the time of the call, so a test can choose when the undo starts to fail.
ErrorCode failingUndo() { return gUndoResult; }

// With shown false both strings are empty, which matches the table rows that expect no dialog.
struct Shown {
    bool shown;
    std::string message;
    std::string code;
};

// Looks only at dialogs shown since the last clearShownDialogs, so a test clears the list before
// the run it wants to judge. At most one Error Dialog may have come up.
Shown errorDialogOf(ModuleHost& mh) {
    const auto shown = mh.shown(16051);
    if (shown.empty()) return {false, {}, {}};
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].name, "Error Dialog");
    EXPECT_EQ(shown[0].title, "Plug-in Error");
    EXPECT_EQ(shown[0].closedBy, 1);
    // Item 2 holds the message and item 3 the code; both must have a text, as they are read
    // without a check.
    return {true, *shown[0].text(2), *shown[0].text(3)};
}

// The codes 1 and -108 are returned without a dialog. The rest are shown, a plain number in
// decimal ("271") and a four-character code as its letters ("SEGM"). A code without its own
// message, such as 2, gets the general text.
TEST(ErrorDialog, ResultsOfTheGoStep) {
    struct Case {
        ErrorCode code;
        bool shown;
        std::string message;
        std::string codeText;
    } cases[] = {
        {1, false, {}, {}},
        {-108, false, {}, {}},
        {271, true, kMemoryText, "271"},
        {2, true, kOthersText, "2"},
        {fourCC("SEGM"), true, "The filter cannot complete because a layer is locked or invisible.", "SEGM"},
        {fourCC("NESS"), true, "The filter cannot complete because a path has too many anchor points.", "NESS"},
        {fourCC("!MEM"), true, kOthersText, "!MEM"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // A new host for each case, so no record, path or dialog list is carried over.
        ModuleHost mh(kModule);
        testing::addPath(mh.doc(), {testing::seg(0, 0, 5, 5, 10, 10)});
        testing::SuiteOverride<UndoSuite> undo(mh.host);
        undo.suite().undoChanges = failingUndo;
        // Preview off, so the go step runs the effect, whose first step is the undo.
        mh.driver.onParameters = [&](host::DialogModel& d) {
            // Success while the dialog is being worked, so that an undo caused by the Preview
            // switch does not fail too early.
            gUndoResult = 0;
            d.setValue(3, "0");
            // Set as the last act before the driver presses OK, so the go step is the one that
            // meets the code.
            gUndoResult = c.code;
        };
        mh.host.clearShownDialogs();
        // The code comes back unchanged whether or not a dialog was shown for it.
        EXPECT_EQ(mh.host.runFilter(*mh.filter), c.code);
        const Shown s = errorDialogOf(mh);
        EXPECT_EQ(s.shown, c.shown);
        EXPECT_EQ(s.message, c.message);
        EXPECT_EQ(s.code, c.codeText);
        gUndoResult = 0;
    }
}

TEST(ErrorDialog, NothingSelectedAndCancel) {
    ModuleHost mh(kModule);
    mh.host.clearShownDialogs();
    // Nothing is selected and no function is set, so the driver simply presses OK; the bad
    // selection is the result of the run.
    EXPECT_EQ(mh.host.runFilter(*mh.filter), kBadSelectionErr);
    Shown s = errorDialogOf(mh);
    EXPECT_TRUE(s.shown);
    EXPECT_EQ(s.message, kSelectionText);
    EXPECT_EQ(s.code, "!sel");

    // Without clearing, errorDialogOf would find the dialog of the run above.
    mh.host.clearShownDialogs();
    mh.driver.onParameters = [](host::DialogModel& d) { d.press(2); };
    // Still nothing selected, yet the result is the cancel code: the dialog opens first, and
    // Cancel ends the run before the selection is turned down.
    EXPECT_EQ(mh.host.runFilter(*mh.filter), kCanceledErr);
    EXPECT_FALSE(errorDialogOf(mh).shown);
}

TEST(ErrorDialog, TablesWithoutTheFallbackPair) {
    struct Case {
        // Entry 0 is a placeholder, then come pairs of key and message. For code 2, the first list
        // has only the keys "271" and "SEGM", so the last message, "Locked layer.", is expected.
        std::vector<std::string> list;
        bool shown;
        std::string message;
    } cases[] = {
        // No key matches and the last pair is not "<Others>": its message is shown.
        {{"<Mac strings begin at index 1>", "271", "Memory.", "SEGM", "Locked layer."}, true, "Locked layer."},
        // A key that matches still wins.
        {{"<Mac strings begin at index 1>", "2", "Two.", "SEGM", "Locked layer."}, true, "Two."},
        // No pair at all: nothing to show.
        {{"<Mac strings begin at index 1>"}, false, {}},
    };
    for (const auto& c : cases) {
        ModuleHost mh(kModule);
        testing::addPath(mh.doc(), {testing::seg(0, 0, 5, 5, 10, 10)});
        // Replaced after loading, so the module must look the list up when the error occurs and
        // not keep a copy from start-up.
        mh.host.adm().setResources(mh.plugin, testing::withStringList(*mh.host.resources(mh.plugin), 16050, c.list));
        testing::SuiteOverride<UndoSuite> undo(mh.host);
        undo.suite().undoChanges = failingUndo;
        mh.driver.onParameters = [&](host::DialogModel& d) {
            gUndoResult = 0;
            d.setValue(3, "0");
            gUndoResult = 2;
        };
        mh.host.clearShownDialogs();
        // The table decides only what is shown; the returned code stays 2 even when there is
        // nothing to show.
        EXPECT_EQ(mh.host.runFilter(*mh.filter), 2);
        const Shown s = errorDialogOf(mh);
        EXPECT_EQ(s.shown, c.shown) << c.message;
        EXPECT_EQ(s.message, c.message);
        if (c.shown) {
            EXPECT_EQ(s.code, "2");
        }
        gUndoResult = 0;
    }
}

// A host whose newHandle succeeds without a handle: the record cannot be made.
ErrorCode nullHandle(int32_t, MdHandle* handle) {
    *handle = nullptr;
    // Reports success, so the module can notice the trouble only by looking at the handle itself.
    return kNoErr;
}

TEST(ErrorDialog, RecordThatCannotBeCreated) {
    ModuleHost mh(kModule);
    testing::addPath(mh.doc(), {testing::seg(0, 0, 5, 5, 10, 10)});
    testing::SuiteOverride<MdMemorySuite> memory(mh.host);
    // Replaced after the module was loaded, so the globals were still allocated in the normal way
    // and only the record is affected.
    memory.suite().newHandle = nullHandle;
    mh.host.clearShownDialogs();
    EXPECT_EQ(mh.host.runFilter(*mh.filter), kNoRecordErr);
    // The dialog edits the record, so without one it must not open at all.
    EXPECT_EQ(mh.driver.parametersShown, 0);
    const Shown s = errorDialogOf(mh);
    EXPECT_TRUE(s.shown);
    EXPECT_EQ(s.message, kOthersText);
    // kNoRecordErr is shown as these four letters; they have no message of their own, hence the
    // general text above.
    EXPECT_EQ(s.code, "!MEM");
}

}  // namespace
}  // namespace amb
