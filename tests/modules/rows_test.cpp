// Each module's row (the suite table, the filter's name, title and menu
// conditions, the parameters dialog's name and the selection check), checked
// against the published tables through the real modules: the shell names none
// of them, so what a module registers, acquires and opens is its row.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host/core/core.h"
#include "host/loader/module.h"
#include "shell/amb_shell.h"
#include "tests/shell/module_fixture.h"

namespace amb {
namespace {

// Checks nine modules against hand-written tables of the suites they acquire, the filter they
// register and the selections they accept. For the suites, a module's entry point gets a message
// whose Basic suite logs each call and forwards it to the host, and the log is compared with the
// table. For the rest, the module is loaded through ModuleHost and its registered filter is read,
// then run on small documents whose dialog is cancelled. The tables share one module order, so a
// new module needs a column or entry at the same index in each of them.
constexpr int kModuleCount = 9;
const char* const kModules[kModuleCount] = {
    "amb_glyphscatter", "amb_swellix",  "amb_hexburrow",  "amb_orbitel",  "amb_strewfield",
    "amb_inverso",      "amb_tilecast", "amb_stackmount", "amb_kinkwell",
};

// Rows: suite, version, then its position in each module's table (0 = not
// acquired), modules in the order of kModules.
struct Row {
    const char* name;
    int32_t version;
    // Positions count from 1, so that 0 is free to mean absent. Column m belongs to kModules[m].
    int pos[kModuleCount];
};
// The row order here is not the acquisition order; the numbers decide that. In amb_inverso's
// column, for instance, Document is 7 and Undo is 8, the reverse of the other modules.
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

std::vector<std::pair<std::string, int32_t>> expectedTable(int module) {
    // The 32 slots are scratch room filled out of order and cut to the number of rows found. at()
    // throws for a position beyond them. A column must run from 1 without gaps or repeats, or the
    // cut would leave empty entries or drop the last suite. For amb_hexburrow, Matching Art is 0
    // and skipped, so Path with position 9 goes to index 8.
    std::vector<std::pair<std::string, int32_t>> out(32);
    size_t n = 0;
    for (const Row& r : kRows) {
        if (r.pos[module] == 0) continue;
        out.at(static_cast<size_t>(r.pos[module] - 1)) = {r.name, r.version};
        ++n;
    }
    out.resize(n);
    return out;
}

// A Basic suite that records every acquisition and release and forwards them
// to the real host.
std::vector<std::string> gCalls;
// BasicSuite takes plain function pointers, which cannot carry state, so the host to forward to is
// held here. It must be set before a module is called with the recording suite, and is usable only
// while that ModuleHost lives.
host::Host* gRecordingHost = nullptr;
ErrorCode recordAcquire(const char* name, int32_t version, const void** suite) {
    // Logged before forwarding, so an acquisition that fails still leaves its entry. An entry
    // reads like "+AI Path Suite 4", and releases use "-" instead.
    gCalls.push_back(std::string("+") + name + " " + std::to_string(version));
    return gRecordingHost->suites().acquire(name, version, suite);
}
ErrorCode recordRelease(const char* name, int32_t version) {
    gCalls.push_back(std::string("-") + name + " " + std::to_string(version));
    return gRecordingHost->suites().release(name, version);
}
Boolean32 recordEqual(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

// Every module, through its real PluginMain: its table's rows in order, each
// acquired, then released.
TEST(ModuleRows, SuiteRowsOrderAndSizes) {
    // The counts are written out separately from kRows, so a row wrongly set to 0, or added by
    // mistake, is noticed even if the module made the same change.
    const int32_t sizes[kModuleCount] = {22, 23, 21, 23, 24, 23, 23, 21, 20};
    for (int m = 0; m < kModuleCount; ++m) {
        const std::string name = kModules[m];
        SCOPED_TRACE(name);
        ASSERT_TRUE(std::filesystem::exists(testing::modulePath(name)));
        testing::ModuleHost mh(name);
        gRecordingHost = &mh.host;
        // The library is opened here a second time, apart from ModuleHost, to get at its entry
        // point and hand it a message built by this test.
        host::ModuleLibrary lib;
        std::string reason;
        ASSERT_TRUE(lib.open(testing::modulePath(name), &reason)) << reason;
        // This suite takes the place of the host's own in the message, so the module's
        // acquisitions pass through the recording functions. It has to outlive the entry calls,
        // because the message only points to it.
        const BasicSuite recording{recordAcquire, recordRelease, recordEqual};
        HostMessage message{0, mh.plugin, nullptr, &recording};

        gCalls.clear();
        EXPECT_EQ(lib.entry()("AI Menu", "AI Update", &message), kNoErr);
        const auto table = expectedTable(m);
        ASSERT_EQ(table.size(), static_cast<size_t>(sizes[m]));
        std::vector<std::string> expected;
        for (const auto& [suite, version] : table) expected.push_back("+" + suite + " " + std::to_string(version));
        // Releases are expected in the same order as the acquisitions, not reversed. The whole log
        // is compared, so an extra, missing or swapped call fails.
        for (const auto& [suite, version] : table) expected.push_back("-" + suite + " " + std::to_string(version));
        EXPECT_EQ(gCalls, expected);
        // The recording functions forward to the host, so its own count must also be back at zero.
        EXPECT_EQ(mh.host.suites().acquired(), 0);

        // "SP Access" messages acquire nothing.
        gCalls.clear();
        EXPECT_EQ(lib.entry()("SP Access", "Something", &message), kNoErr);
        EXPECT_TRUE(gCalls.empty());
    }
}

// The documents the selection checks are told apart by.
enum Selection { kNothing, kOnePath, kOneText, kEmptyCompound, kSelectionCount };

// Adds the one piece of selected art that the given value stands for to the document. kNothing
// leaves the document as it came, and kSelectionCount is only the number of cases, listed to keep
// the switch complete.
void select(host::Document& doc, Selection s) {
    switch (s) {
    case kNothing: break;
    case kOnePath: testing::addPath(doc, {testing::seg(0, 0, 0, 0, 0, 0), testing::seg(50, 50, 50, 50, 50, 50)}); break;
    case kOneText: {
        // Art needs a layer to go on, and layers().back() needs at least one to exist.
        if (doc.layerCount() == 0) doc.addLayer("Layer 1");
        host::Art* text = doc.addArt(doc.layers().back(), kTextArt);
        doc.setText(text, "abc");
        doc.setSelected(text, true);
        break;
    }
    case kEmptyCompound: {
        // Art of kind 3 and no path of kind 2 or 8.
        if (doc.layerCount() == 0) doc.addLayer("Layer 1");
        doc.setSelected(doc.addArt(doc.layers().back(), kCompoundPathArt), true);
        break;
    }
    case kSelectionCount: break;
    }
}

// Whether the parameters dialog opens for each document of Selection.
struct Opens {
    // Indexed by Selection, so the initialisers below must follow the order nothing, path, text,
    // empty compound.
    bool forSelection[kSelectionCount];
};
// The empty compound is what separates the two path checks: PathArt accepts it and SelectedPaths
// does not. TextArt accepts only the text, and None opens the dialog even with nothing selected.
Opens opensFor(SelectionCheck check) {
    switch (check) {
    case SelectionCheck::None: return {{true, true, true, true}};
    case SelectionCheck::TextArt: return {{false, false, true, false}};
    case SelectionCheck::PathArt: return {{false, true, false, true}};
    case SelectionCheck::SelectedPaths: return {{false, true, false, false}};
    }
    // Reached only for a value outside the enum, and then no selection opens the dialog.
    return {};
}

TEST(ModuleRows, NamesTitlesConditionsAndChecks) {
    struct Expected {
        const char* module;
        const char* filter;
        const char* title;
        // Expected at index 3 of the registered conditions, while ifTrue is expected at index 5.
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
        const Expected& e = expected[m];
        SCOPED_TRACE(e.module);
        // Keeps this table in step with kModules, since both are read with the same index.
        EXPECT_STREQ(kModules[m], e.module);
        testing::ModuleHost mh(e.module);
        ASSERT_NE(mh.filter, nullptr);
        EXPECT_EQ(mh.filter->filterName, e.filter);
        EXPECT_EQ(mh.filter->category, "Ambrel Pack 2");
        EXPECT_EQ(mh.filter->title, e.title);
        // Index 0 is 1 for all modules and the rest are 0 apart from the two that vary. Hexburrow
        // is the one with index 3 at 0 and index 5 at 1, and also the only one with an enable call
        // counted below.
        const int32_t conditions[7] = {1, 0, 0, e.ifSelected, 0, e.ifTrue, 0};
        for (int i = 0; i < 7; ++i) EXPECT_EQ(mh.filter->conditions[i], conditions[i]) << "argument " << i;
        const bool hexburrow = std::string(e.module) == "amb_hexburrow";
        const host::FilterRecord* registered = mh.host.core().filters().find(mh.filter->handle);
        ASSERT_NE(registered, nullptr);
        EXPECT_EQ(registered->enableCalls, hexburrow ? 1 : 0);

        // The check runs before the dialog; the dialog, once open, is cancelled.
        const Opens opens = opensFor(e.check);
        for (int s = 0; s < kSelectionCount; ++s) {
            SCOPED_TRACE("selection " + std::to_string(s));
            // A fresh host for each selection keeps art and shown dialogs from an earlier round
            // out of this one.
            testing::ModuleHost run(e.module);
            ASSERT_NE(run.filter, nullptr);
            // Item 2 is Cancel, so kCanceledErr proves that the dialog opened, and the run ends
            // there. A refused selection gives kBadSelectionErr instead, with no dialog 16100
            // shown.
            run.driver.onParameters = [](host::DialogModel& dialog) { dialog.press(2); };
            select(run.doc(), static_cast<Selection>(s));
            const ErrorCode result = run.host.runFilter(*run.filter);
            const auto shown = run.shown(16100);
            if (opens.forSelection[s]) {
                EXPECT_EQ(result, kCanceledErr);
                ASSERT_EQ(shown.size(), 1u);
                EXPECT_EQ(shown[0].name, e.dialog);
            } else {
                EXPECT_EQ(result, kBadSelectionErr);
                EXPECT_TRUE(shown.empty());
            }
        }
    }
}

// Registration takes the category and title from string list 16000, except
// Hexburrow's, which registers texts of its own (the same as its list's).
TEST(ModuleRows, OnlyHexburrowRegistersFixedCountedTexts) {
    for (const char* module : kModules) {
        SCOPED_TRACE(module);
        testing::ModuleHost mh(module);
        const auto base = mh.host.resources(mh.plugin);
        ASSERT_NE(base, nullptr);
        // ModuleHost has already registered the filter from the module's own list, so the list is
        // swapped and Startup is sent again. Entry 0 is filler: the category is read from index 1
        // and the title from index 2.
        mh.host.adm().setResources(mh.plugin,
                                   testing::withStringList(*base, 16000, {"<First Mac index is 1>", "Other Set", "Other..."}));
        ASSERT_EQ(mh.host.send(module, "SP Interface", "Startup", nullptr), kNoErr);
        const auto registered = mh.host.core().filters().forPlugin(mh.plugin);
        ASSERT_FALSE(registered.empty());
        const bool hexburrow = std::string(module) == "amb_hexburrow";
        // back() is the registration made by the second Startup. Hexburrow keeps its own texts
        // there, which shows that it does not read the swapped list.
        EXPECT_EQ(registered.back()->category, hexburrow ? "Ambrel Pack 2" : "Other Set");
        EXPECT_EQ(registered.back()->title, hexburrow ? "Hexburrow..." : "Other...");
    }
}

TEST(ModuleRows, MissingSuiteFailsTheMessageAndReleasesWhatWasAcquired) {
    testing::ModuleHost mh("amb_kinkwell");
    // Path is tenth in Kinkwell's table, so nine suites are already held when the lookup fails.
    // The count of zero below means those nine were given back.
    mh.host.suites().remove(PathSuite::kName, PathSuite::kVersion);
    // Clears what loading the module may have shown, so the last check sees only this message's
    // dialogs.
    mh.host.clearShownDialogs();
    EXPECT_EQ(mh.host.send("amb_kinkwell", "AI Menu", "AI Update", nullptr), kSuiteNotFoundErr);
    EXPECT_EQ(mh.host.suites().acquired(), 0);
    // The ADM suites come after the Path suite: nothing can be shown.
    EXPECT_TRUE(mh.host.shownDialogs().empty());
}

}  // namespace
}  // namespace amb
