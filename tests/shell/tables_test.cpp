// The nine modules' fixed data, checked against the published tables, and the
// order in which the real Kinkwell module acquires and releases its suites.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/loader/module.h"
#include "shell/amb_module_tables.h"
#include "tests/shell/module_fixture.h"

namespace amb {
namespace {

// Rows: suite, version, then its position in each module's table (0 = not
// acquired), modules in ModuleId order.
struct Row {
    const char* name;
    int32_t version;
    // Positions count from 1, which leaves 0 free to mean absence. The nonzero numbers of a column
    // must run from 1 without gaps or repeats, because expectedTable uses them as slots and then
    // cuts the list to their count.
    int pos[kModuleCount];
};
// The numbers decide the order, not the sequence of the rows: the sixth column puts AI Document
// Suite at 7 and AI Undo Suite at 8, and the third puts ADM Notifier Suite at 19, ahead of ADM
// List Suite at 20.
const Row kRows[] = {
    {"SP Blocks Suite", 2, {1, 1, 1, 1, 1, 1, 1, 1, 1}},
    {"SP Access Suite", 3, {2, 2, 2, 2, 2, 2, 2, 2, 2}},
    {"AI MdMemory Suite", 1, {3, 3, 3, 3, 3, 3, 3, 3, 3}},
    {"AI Real Math Suite", 1, {4, 4, 4, 4, 4, 4, 4, 4, 4}},
    {"AI Art Suite", 4, {5, 5, 5, 5, 5, 5, 5, 5, 5}},
    {"AI User Suite", 4, {6, 6, 6, 6, 6, 6, 6, 6, 6}},
    {"AI Undo Suite", 3, {7, 7, 7, 7, 7, 8, 7, 7, 7}},
    {"AI Document Suite", 5, {8, 8, 8, 8, 8, 7, 8, 8, 8}},
    {"AI Matching Art Suite", 2, {9, 9, 0, 9, 9, 9, 9, 9, 9}},
    {"AI Path Suite", 4, {10, 10, 9, 10, 10, 10, 10, 10, 10}},
    {"AI Path Style Suite", 4, {0, 11, 10, 11, 15, 11, 11, 0, 0}},
    {"AI Random Suite", 3, {11, 12, 11, 12, 11, 12, 12, 11, 11}},
    {"AI Transform Art Suite", 1, {12, 13, 0, 13, 12, 0, 13, 12, 0}},
    {"AI Text Stream Suite", 4, {13, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"AI Tag Suite", 2, {0, 14, 0, 14, 13, 13, 14, 0, 0}},
    {"AI Layer Suite", 7, {0, 0, 12, 0, 14, 0, 0, 0, 0}},
    {"AI Gradient Suite", 3, {0, 0, 0, 0, 0, 14, 0, 0, 0}},
    {"AI Menu Suite", 5, {14, 15, 13, 15, 16, 15, 15, 13, 12}},
    {"AI Filter Suite", 2, {15, 16, 14, 16, 17, 16, 16, 14, 13}},
    {"ADM Basic Suite", 2, {16, 17, 15, 17, 18, 17, 17, 15, 14}},
    {"ADM Dialog Suite", 3, {17, 18, 16, 18, 19, 18, 18, 16, 15}},
    {"ADM Item Suite", 4, {18, 19, 17, 19, 20, 19, 19, 17, 16}},
    {"ADM Icon Suite", 1, {19, 20, 18, 20, 21, 20, 20, 18, 17}},
    {"ADM List Suite", 1, {20, 21, 20, 21, 22, 22, 21, 19, 19}},
    {"ADM Entry Suite", 2, {21, 22, 21, 22, 23, 23, 22, 20, 20}},
    {"ADM Notifier Suite", 1, {22, 23, 19, 23, 24, 21, 23, 21, 18}},
};

// Turns one column of kRows into a module's suite list by writing each row into the slot its
// position names. For module 2, AI Path Suite has position 9 and lands at index 8, although it is
// the tenth row.
std::vector<std::pair<std::string, int32_t>> expectedTable(int module) {
    // The longest list has 24 entries, so 32 slots are enough; a position above 32 makes at()
    // throw instead of writing out of bounds.
    std::vector<std::pair<std::string, int32_t>> out(32);
    size_t n = 0;
    for (const Row& r : kRows) {
        // Has to come before the subtraction: 0 - 1 cast to size_t is a huge index, and at() would
        // throw.
        if (r.pos[module] == 0) continue;
        out.at(static_cast<size_t>(r.pos[module] - 1)) = {r.name, r.version};
        ++n;
    }
    // Slots are filled out of order, so the number of rows taken gives the length. If a column had
    // a gap, its highest position would be cut off here and an empty pair would stay in the gap.
    out.resize(n);
    return out;
}

TEST(ModuleTables, SuiteRowsOrderAndSizes) {
    // Written out separately from kRows, so that a row missing from both kRows and a module's
    // table still fails the test.
    const int32_t sizes[kModuleCount] = {22, 23, 21, 23, 24, 23, 23, 21, 20};
    for (int m = 0; m < kModuleCount; ++m) {
        const ModuleTable& t = kModuleTables[m];
        SCOPED_TRACE(t.moduleName);
        // This size and the one of the expected list are asserted, not merely expected, because
        // the loop below indexes both lists up to suiteCount.
        ASSERT_EQ(t.suiteCount, sizes[m]);
        const auto expected = expectedTable(m);
        ASSERT_EQ(expected.size(), static_cast<size_t>(sizes[m]));
        for (int32_t i = 0; i < t.suiteCount; ++i) {
            const SuiteName n = suiteName(t.suites[i]);
            EXPECT_EQ(std::string(n.name), expected[static_cast<size_t>(i)].first) << "row " << i + 1;
            EXPECT_EQ(n.version, expected[static_cast<size_t>(i)].second) << "row " << i + 1;
        }
    }
}

TEST(ModuleTables, NamesTitlesConditionsAndChecks) {
    struct Expected {
        const char* module;
        const char* filter;
        const char* title;
        // ifSelected and ifTrue are the two menu conditions that differ between modules, arguments
        // 3 and 5 of the seven; the other five are the same in all nine tables.
        int32_t ifSelected;
        int32_t ifTrue;
        const char* dialog;
        SelectionCheck check;
    } expected[kModuleCount] = {
        {"amb_glyphscatter", "Glyphscatter Filter", "Glyphscatter...", 16, 0, "Ambrel Glyphscatter Plugin",
         SelectionCheck::TextArt},
        {"amb_swellix", "Swellix Filter", "Swellix...", 2, 0, "Ambrel swellix Plugin", SelectionCheck::PathArt},
        {"amb_hexburrow", "Hexburrow Filter", "Hexburrow...", 0, 1, "hexburrow", SelectionCheck::None},
        {"amb_orbitel", "Orbitel Filter", "Orbitel...", 2, 0, "Ambrel Orbitel Plugin", SelectionCheck::PathArt},
        {"amb_strewfield", "strewpick Filter", "Strewfield...", 2, 0, "Ambrel strewpick Plugin",
         SelectionCheck::PathArt},
        {"amb_inverso", "Tintshift Filter", "Inverso...", 2, 0, "Ambrel inverso Plugin",
         SelectionCheck::SelectedPaths},
        {"amb_tilecast", "Tilecast Filter", "Tilecast...", 2, 0, "Ambrel Tilecast Plugin", SelectionCheck::PathArt},
        {"amb_stackmount", "Stackmount Filter", "Stackmount...", 2, 0, "Ambrel Stackmount Plugin",
         SelectionCheck::PathArt},
        {"amb_kinkwell", "Kinked", "Kinkwell...", 2, 0, "Kinked", SelectionCheck::None},
    };
    for (int m = 0; m < kModuleCount; ++m) {
        const ModuleTable& t = kModuleTables[m];
        const Expected& e = expected[m];
        SCOPED_TRACE(e.module);
        EXPECT_STREQ(t.moduleName, e.module);
        EXPECT_STREQ(t.filterName, e.filter);
        EXPECT_STREQ(t.title, e.title);
        EXPECT_STREQ(t.dialogName, e.dialog);
        EXPECT_EQ(t.selectionCheck, e.check);
        // For amb_glyphscatter this gives 1, 0, 0, 16, 0, 0, 0 and for amb_hexburrow 1, 0, 0, 0,
        // 0, 1, 0.
        const int32_t conditions[7] = {1, 0, 0, e.ifSelected, 0, e.ifTrue, 0};
        for (int i = 0; i < 7; ++i) EXPECT_EQ(t.menuConditions[i], conditions[i]) << "argument " << i;
        const bool hexburrow = m == kHexburrow;
        EXPECT_EQ(t.fixedCountedStrings, hexburrow);
        EXPECT_EQ(t.enableItemAfterUpdate, hexburrow);
    }
    // The first byte is the length: 13 for the category, 12 for the title. The literal is split
    // after \x0D because the A that follows is itself a hex digit and would be read as part of the
    // escape.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(kHexburrowCategory)), "\x0D" "Ambrel Pack 2");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(kHexburrowTitle)), "\x0C" "Hexburrow...");
}

// A Basic suite that records every acquisition and release and forwards them
// to the real host.
std::vector<std::string> gCalls;
// The suite's functions are plain function pointers without a context argument, so they find the
// host through this global. It has to be set before a message is sent and is good only while that
// round's ModuleHost lives.
host::Host* gRecordingHost = nullptr;
// The call is noted before it is forwarded, so a refused acquisition is listed too. The entry
// reads like "+AI Path Suite 4", and the host's own result goes back to the module unchanged.
ErrorCode recordAcquire(const char* name, int32_t version, const void** suite) {
    gCalls.push_back(std::string("+") + name + " " + std::to_string(version));
    return gRecordingHost->suites().acquire(name, version, suite);
}
ErrorCode recordRelease(const char* name, int32_t version) {
    gCalls.push_back(std::string("-") + name + " " + std::to_string(version));
    return gRecordingHost->suites().release(name, version);
}
// Leaves no entry in gCalls, so a module may compare strings freely without upsetting the expected
// sequence.
Boolean32 recordEqual(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

// Every module built in the plug-in folder, through its real PluginMain.
TEST(ModuleTables, ModulesAcquireAndReleaseTheirRowsInOrder) {
    int checked = 0;
    for (int m = 0; m < kModuleCount; ++m) {
        const std::string name = kModuleTables[m].moduleName;
        // A module that has not been built is passed over, which is why the checks after the loop
        // insist that amb_kinkwell exists and that at least one module was really tested.
        if (!std::filesystem::exists(testing::modulePath(name))) continue;
        SCOPED_TRACE(name);
        testing::ModuleHost mh(name);
        gRecordingHost = &mh.host;
        host::ModuleLibrary lib;
        std::string reason;
        ASSERT_TRUE(lib.open(testing::modulePath(name), &reason)) << reason;
        // The message carries this suite in place of the host's own, so the module's acquisitions
        // through it pass through the recorder.
        const BasicSuite recording{recordAcquire, recordRelease, recordEqual};
        HostMessage message{0, mh.plugin, nullptr, &recording};

        gCalls.clear();
        EXPECT_EQ(lib.entry()("AI Menu", "AI Update", &message), kNoErr);
        std::vector<std::string> expected;
        for (const auto& [suite, version] : expectedTable(m)) expected.push_back("+" + suite + " " + std::to_string(version));
        // Releases are expected in the same order as the acquisitions, first acquired first
        // released, and not in reverse.
        for (const auto& [suite, version] : expectedTable(m)) expected.push_back("-" + suite + " " + std::to_string(version));
        EXPECT_EQ(gCalls, expected);
        EXPECT_EQ(mh.host.suites().acquired(), 0);

        // "SP Access" messages acquire nothing.
        gCalls.clear();
        EXPECT_EQ(lib.entry()("SP Access", "Something", &message), kNoErr);
        EXPECT_TRUE(gCalls.empty());
        ++checked;
    }
    EXPECT_TRUE(std::filesystem::exists(testing::modulePath("amb_kinkwell")));
    EXPECT_GE(checked, 1);
}

TEST(ModuleTables, MissingSuiteFailsTheMessageAndReleasesWhatWasAcquired) {
    testing::ModuleHost mh("amb_kinkwell");
    // Path is the tenth suite in Kinkwell's table, so nine suites are already held when the
    // acquisition fails; the count of 0 below shows that those nine were given back.
    mh.host.suites().remove(PathSuite::kName, PathSuite::kVersion);
    mh.host.clearShownDialogs();
    EXPECT_EQ(mh.host.send("amb_kinkwell", "AI Menu", "AI Update", nullptr), kSuiteNotFoundErr);
    EXPECT_EQ(mh.host.suites().acquired(), 0);
    // The ADM suites come after the Path suite: nothing can be shown.
    EXPECT_TRUE(mh.host.shownDialogs().empty());
}

}  // namespace
}  // namespace amb
