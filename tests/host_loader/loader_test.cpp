// The module loader with the real Kinkwell module and damaged copies of it:
// folder scan, messages, the kept record, repeat, unload/reload across a real
// close, nested calls while a dialog is open, shutdown.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "host/core/core.h"
#include "host/host.h"
#include "host/loader/module.h"

namespace amb::host {
namespace {

namespace fs = std::filesystem;

// The paths are built by joining string literals at compile time, so the build must define
// AMB_PLUGIN_DIR and AMB_SOURCE_DIR as quoted literals, not as expressions.
const std::string kModule = AMB_PLUGIN_DIR "/amb_kinkwell.so";
const std::string kData = AMB_SOURCE_DIR "/tests/host_loader/data";

// The check is EXPECT, not ASSERT, because gtest's fatal assertions need a function that returns
// void. After a failed read the caller therefore goes on with whatever the vector holds.
std::vector<uint8_t> slurp(const std::string& path) {
    std::vector<uint8_t> b;
    std::string error;
    EXPECT_TRUE(res::readFile(path, b, &error)) << error;
    return b;
}

void spill(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The command goes to the shell unquoted, so the paths put into it must hold no spaces or shell
// characters. A fatal failure leaves only this function; the caller runs on.
void sh(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

// A folder with the good module and one copy per way of being bad.
class LoaderFolder : public ::testing::Test {
protected:
    // Runs once before the first test of the suite. The folder is wiped first because copy_file
    // fails on a file left from an earlier run. The prefixes a_ to g_ give the names the order in
    // which the test expects its reports.
    static void SetUpTestSuite() {
        ASSERT_TRUE(fs::exists(kModule)) << kModule << " is not built";
        dir = AMB_BINARY_DIR "/host_loader_folder";
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::copy_file(kModule, dir + "/a_good.so");
        // objcopy gets a separate output name in each command, so the built module is never
        // altered. Each copy departs from it in one respect, which ties the reported reason to one
        // cause.
        sh("objcopy --remove-section .rsrc " + kModule + " " + dir + "/b_norsrc.so");
        sh("objcopy --update-section .rsrc=" + kData + "/wrongpipl.res " + kModule + " " + dir + "/c_wrongpipl.so");
        sh("objcopy --update-section .rsrc=" + kData + "/nopipl.res " + kModule + " " + dir + "/d_nopipl.so");
        // No PluginMain: rename the export, then put the original resources back.
        auto bytes = slurp(kModule);
        // The length 11 is the ten letters plus the terminating zero; without it the string would
        // stop before the zero. With the zero in the pattern, a longer name that merely begins
        // with PluginMain is not matched.
        const std::string name("PluginMain\0", 11);
        for (auto it = bytes.begin();
             (it = std::search(it, bytes.end(), name.begin(), name.end())) != bytes.end(); ++it)
            it[9] = 'X';
        // Index 9 is the final n, so PluginMain has become PluginMaiX. The length is unchanged, so
        // no offset in the ELF file moves.
        spill(dir + "/e_nomain.tmp", bytes);
        std::vector<uint8_t> rsrc;
        std::string error;
        // The search ran over the whole file, resources included, so .rsrc is read from the
        // untouched module and written over the patched one. The copy then lacks the export but
        // still has its original resources.
        ASSERT_TRUE(res::readElfSection(kModule, ".rsrc", rsrc, &error)) << error;
        spill(dir + "/rsrc.res", rsrc);
        sh("objcopy --update-section .rsrc=" + dir + "/rsrc.res " + dir + "/e_nomain.tmp " + dir + "/e_nomain.so");
        // The working files go before any scan, which leaves just the seven cases in the folder.
        fs::remove(dir + "/e_nomain.tmp");
        fs::remove(dir + "/rsrc.res");
        // The name ends in .so but the content is plain text, so this one must be reported. The
        // .txt file after it must give no report at all.
        spill(dir + "/f_text.so", {'n', 'o', 't', ' ', 'E', 'L', 'F'});
        spill(dir + "/g_ignored.txt", {'x'});
    }
    static std::string dir;
};
std::string LoaderFolder::dir;

// Seven files must give six reports, in name order, and one bad module must not stop the others
// from being handled.
TEST_F(LoaderFolder, SkipsBadModulesWithTheReasonAndLoadsTheRest) {
    Host host;
    auto reports = host.loadPluginFolder(dir);
    struct Expect {
        const char* file;
        bool loaded;
        const char* reason;
    } expect[] = {
        {"a_good.so", true, ""},
        {"b_norsrc.so", false, "no .rsrc section"},
        {"c_wrongpipl.so", false, "interface version 3, not 2"},
        {"d_nopipl.so", false, "no PIPL resource"},
        {"e_nomain.so", false, "no PluginMain export"},
        {"f_text.so", false, "not an ELF file"},
    };
    // Fatal on a mismatch, since the loop indexes both lists with the same i.
    ASSERT_EQ(reports.size(), std::size(expect));
    for (size_t i = 0; i < reports.size(); ++i) {
        EXPECT_EQ(fs::path(reports[i].file).filename(), expect[i].file);
        EXPECT_EQ(reports[i].loaded, expect[i].loaded) << expect[i].file;
        EXPECT_NE(reports[i].reason.find(expect[i].reason), std::string::npos)
            << expect[i].file << ": " << reports[i].reason;
        // The search above proves nothing for a loaded module: an empty reason is found at
        // position 0 of any string. Hence the separate check that the report is empty.
        if (expect[i].loaded) {
            EXPECT_TRUE(reports[i].reason.empty());
        }
    }
    ASSERT_EQ(host.filters().size(), 1u);
    EXPECT_EQ(host.filters()[0].moduleName, "a_good");
    EXPECT_FALSE(ModuleLibrary::isMapped(dir + "/e_nomain.so")) << "a module without PluginMain is closed again";
    // A folder that does not exist gives one failed report, not an empty list, so a caller can
    // tell it from a folder without modules.
    auto missing = host.loadPluginFolder(dir + "/nonexistent");
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_FALSE(missing[0].loaded);
}

// Taking the filter suite away before the load makes the module's own startup fail. The checks
// after it show that the host undoes the whole attempt: filters, mapping, acquired suites and
// memory blocks.
TEST(Loader, FailingStartupIsReportedAndSkipped) {
    Host host;
    host.suites().remove(FilterSuite::kName, FilterSuite::kVersion);
    LoadReport r = host.loadModule(kModule);
    EXPECT_FALSE(r.loaded);
    EXPECT_NE(r.reason.find("Startup failed with 'S!FD'"), std::string::npos) << r.reason;
    EXPECT_TRUE(host.filters().empty());
    // The path is made absolute and normalised first, because a spelling other than the one mapped
    // could let this check pass without proving anything.
    EXPECT_FALSE(ModuleLibrary::isMapped(fs::absolute(kModule).lexically_normal().string()));
    EXPECT_EQ(host.suites().acquired(), 0);
    EXPECT_EQ(host.core().memory().outstandingBlocks(), 0u) << host.core().memory().describeOutstanding();
}

// Each test gets a new Host with the module freshly loaded. The filter pointer refers to an entry
// owned by that host.
class Kinkwell : public ::testing::Test {
protected:
    void SetUp() override {
        LoadReport r = host.loadModule(kModule);
        ASSERT_TRUE(r.loaded) << r.reason;
        ASSERT_EQ(host.filters().size(), 1u);
        filter = &host.filters()[0];
    }
    // One selected two-point path on a layer.
    void selectAPath() {
        Document& doc = host.core().document();
        Layer* layer = doc.addLayer("Layer 1");
        Art* path = doc.addArt(layer, kPathArt);
        PathSegment a{{0, 0}, {-10, 0}, {10, 0}, 0};
        PathSegment b{{100, 0}, {90, 0}, {110, 0}, 0};
        doc.setSegments(path, {a, b});
        doc.setSelected(path, true);
    }
    // A script that does not end in cancel finishes with OK, as "3=0" does below. The driver is a
    // member because the host is given its address, and later calls such as about() still use it
    // after this method returns.
    ErrorCode runWith(const std::string& script, bool cancelAtEnd = false) {
        driver = ScriptDriver(ScriptDriver::parse(script), cancelAtEnd);
        host.setDriver(&driver);
        return host.runFilter(*filter);
    }
    Host host;
    FilterEntry* filter = nullptr;
    ScriptDriver driver;
};

TEST_F(Kinkwell, RegistersOneFilterFoundByAnyOfItsNames) {
    EXPECT_EQ(filter->moduleName, "amb_kinkwell");
    EXPECT_EQ(filter->filterName, "Kinked");
    EXPECT_EQ(filter->category, "Ambrel Pack 2");
    EXPECT_EQ(filter->title, "Kinkwell...");
    const int32_t conditions[7] = {1, 0, 0, 2, 0, 0, 0};
    EXPECT_TRUE(std::equal(std::begin(conditions), std::end(conditions), filter->conditions));
    // No record exists until the filter has first run; even a cancelled run creates one.
    EXPECT_EQ(filter->record, nullptr);
    // Matching ignores case and accepts shortened forms: "kinkwell" finds the filter although the
    // module is amb_kinkwell and the title ends in dots.
    for (const char* name : {"kinkwell", "amb_kinkwell", "Kinkwell...", "KINKWELL", "kinked", "Kinkwell"})
        EXPECT_EQ(host.findFilter(name), filter) << name;
    EXPECT_EQ(host.findFilter("swellix"), nullptr);
    EXPECT_EQ(host.findFilter(""), nullptr);
    EXPECT_EQ(host.suites().acquired(), 0) << "suites released between messages";
    EXPECT_EQ(host.loadModule(kModule).loaded, false) << "loaded once only";
}

// Three runs follow, one cancelled, one failed and one completed. The record stays the same handle
// through all of them, but only the completed run makes a repeat possible.
TEST_F(Kinkwell, KeepsTheRecordAndRepeatsTheLastCompletedFilter) {
    EXPECT_EQ(host.repeatLastFilter(), kNothingToRepeatErr);
    EXPECT_EQ(runWith("8=50; cancel"), kCanceledErr);
    MdHandle record = filter->record;
    ASSERT_NE(record, nullptr) << "the record the module made is kept";
    EXPECT_EQ(host.repeatLastFilter(), kNothingToRepeatErr) << "a cancelled run is not repeated";

    // Preview off and OK on an empty document: the go step finds no paths.
    EXPECT_EQ(runWith("3=0"), kBadSelectionErr);
    EXPECT_EQ(filter->record, record);
    ASSERT_FALSE(host.shownDialogs().empty());
    // This refers into the host's own list, so it is read before another run can add dialogs.
    const ShownDialog& error = host.shownDialogs().back();
    EXPECT_EQ(error.resourceId, 16051);
    ASSERT_TRUE(error.text(2) && error.text(3));
    EXPECT_EQ(*error.text(2), "The selection is not valid for this filter.");
    EXPECT_EQ(*error.text(3), "!sel");
    EXPECT_EQ(host.repeatLastFilter(), kNothingToRepeatErr);

    selectAPath();
    EXPECT_EQ(runWith("8=50"), kNoErr);
    EXPECT_EQ(filter->record, record);
    EXPECT_TRUE(host.core().canUndo());
    // Earlier runs have left dialogs in the list, so the repeat is judged by the count not
    // growing.
    size_t shown = host.shownDialogs().size();
    EXPECT_EQ(host.repeatLastFilter(), kNoErr);
    EXPECT_EQ(host.shownDialogs().size(), shown) << "a repeat shows no dialog";
    EXPECT_EQ(host.suites().acquired(), 0);
}

TEST_F(Kinkwell, UnloadClosesTheModuleAndReloadHandsBackItsGlobals) {
    std::string path = host.modules()[0].path;
    EXPECT_TRUE(ModuleLibrary::isMapped(path));
    EXPECT_EQ(runWith("cancel"), kCanceledErr);
    MdHandle record = filter->record;
    EXPECT_EQ(host.unload("kinkwell"), kNoErr);
    EXPECT_FALSE(ModuleLibrary::isMapped(path)) << "really closed";
    // Unloaded is not shut down: started stays true, which is why the globals are kept for the
    // reload.
    Host::ModuleInfo info = host.modules()[0];
    EXPECT_FALSE(info.loaded);
    EXPECT_TRUE(info.started);
    void* globals = info.globals;
    ASSERT_NE(globals, nullptr) << "the module left its globals with the host";
    // The globals lie in host memory, not in the module's data, so the pointer outlives the
    // closing of the library.
    EXPECT_TRUE(host.core().memory().isBlock(globals));
    EXPECT_EQ(host.runFilter(*filter), kModuleNotLoadedErr);
    EXPECT_EQ(host.unload("kinkwell"), kModuleNotLoadedErr);

    EXPECT_EQ(host.reload("kinkwell"), kNoErr);
    EXPECT_TRUE(ModuleLibrary::isMapped(path));
    EXPECT_EQ(host.modules()[0].globals, globals);
    EXPECT_EQ(host.reload("kinkwell"), kBadParameterErr) << "already open";
    EXPECT_EQ(runWith("cancel"), kCanceledErr) << "the reopened module knows its filter";
    EXPECT_EQ(filter->record, record);
    EXPECT_EQ(host.about("kinkwell"), kNoErr);
    EXPECT_EQ(host.shownDialogs().back().resourceId, 16050);
    EXPECT_EQ(host.suites().acquired(), 0);
    EXPECT_EQ(host.unload("nothing"), kModuleNotFoundErr);
}

// While the parameters dialog is open the driver sends the module more
// messages: a nested PluginMain call and an unload that must wait.
class NestingDriver : public DialogDriver {
public:
    explicit NestingDriver(Host& h) : host(h) {}
    // The host re-enters this method when about() opens its dialog, so depth goes 0, 1, 2, 1, 0.
    // The inner call notes the resource id and presses 1; the outer one then presses 2, which
    // cancels the filter.
    void run(DialogModel& dialog) override {
        ++depth;
        if (depth == 1) {
            // Module code is still on the call stack here. Closing the library now would leave the
            // return address in unmapped memory, so the host has to refuse.
            unloadResult = host.unload("kinkwell");
            aboutResult = host.about("kinkwell");
            acquiredInside = host.suites().acquired(AdmDialogSuite::kName, AdmDialogSuite::kVersion);
            dialog.press(2);
        } else {
            nestedDialogs.push_back(dialog.resourceId());
            dialog.press(1);
        }
        --depth;
    }
    Host& host;
    int depth = 0;
    // The results start at values the test does not expect, so a driver that is never run fails
    // it.
    ErrorCode unloadResult = 0, aboutResult = -1;
    int64_t acquiredInside = -1;
    std::vector<int32_t> nestedDialogs;
};

TEST_F(Kinkwell, NestedCallsWhileADialogIsOpen) {
    NestingDriver d(host);
    host.setDriver(&d);
    EXPECT_EQ(host.runFilter(*filter), kCanceledErr);
    EXPECT_EQ(d.unloadResult, kModuleBusyErr);
    EXPECT_EQ(d.aboutResult, kNoErr);
    EXPECT_EQ(d.nestedDialogs, std::vector<int32_t>{16050});
    EXPECT_EQ(d.acquiredInside, 1) << "the inner call acquires nothing more";
    EXPECT_EQ(host.suites().acquired(), 0);
    // The refused unload is not carried out later: the module is still open after the run has
    // returned.
    EXPECT_TRUE(host.modules()[0].loaded);
}

// The cancelled run comes first so that a record exists, and the unload leaves globals behind.
// Shutdown must therefore free memory belonging to a module that is closed at that moment.
TEST_F(Kinkwell, ShutdownLeavesNothingBehind) {
    EXPECT_EQ(runWith("cancel"), kCanceledErr);
    EXPECT_EQ(host.unload("kinkwell"), kNoErr);  // shut down from out of memory: reopened first
    host.shutdown();
    // The module's entry stays in the list after shutdown, with both flags cleared.
    EXPECT_FALSE(host.modules()[0].loaded);
    EXPECT_FALSE(host.modules()[0].started);
    EXPECT_EQ(host.core().memory().outstandingBlocks(), 0u) << host.core().memory().describeOutstanding();
    EXPECT_EQ(host.core().memory().outstandingHandles(), 0u) << host.core().memory().describeOutstanding();
    EXPECT_EQ(host.suites().acquired(), 0);
}

}  // namespace
}  // namespace amb::host
