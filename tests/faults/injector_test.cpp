// The fault injector itself, and the faults it found in the shell, each pinned
// by the call that showed it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "host/adm/adm.h"
#include "host/core/core.h"
#include "host/fault/fault.h"
#include "host/host.h"
#include "host/loader/module.h"

namespace amb {
namespace {

using host::fault::CallRecord;
using host::fault::FaultInjector;

constexpr ErrorCode kInjected = fourCC("FLT!");

std::string modulePath(const std::string& module) {
    return std::string(AMB_PLUGIN_DIR) + "/" + module + host::kModuleSuffix;
}

TEST(FaultInjector, ModulesGetTheHostsOwnTablesUnlessSwitchedOn) {
    host::Host h;
    const BasicSuite* basic = h.basicSuite();
    const void* raw = nullptr;
    ASSERT_EQ(h.suites().acquire(ArtSuite::kName, ArtSuite::kVersion, &raw), kNoErr);
    const void* served = nullptr;
    ASSERT_EQ(basic->acquireSuite(ArtSuite::kName, ArtSuite::kVersion, &served), kNoErr);
    EXPECT_EQ(served, raw);  // off: no trampolines, nothing counted
    EXPECT_EQ(h.faults().calls(), 0);

    h.faults().enable();
    const void* wrapped = nullptr;
    ASSERT_EQ(basic->acquireSuite(ArtSuite::kName, ArtSuite::kVersion, &wrapped), kNoErr);
    EXPECT_NE(wrapped, raw);
    const auto* art = static_cast<const ArtSuite*>(wrapped);
    int16_t type = 0;
    h.faults().failCall(3, kInjected);  // acquire was 1; the two getArtType calls are 2 and 3
    EXPECT_EQ(art->getArtType(0, &type), kBadHandleErr);  // reaches the host
    EXPECT_EQ(art->getArtType(0, &type), kInjected);
    EXPECT_EQ(art->getArtType(0, &type), kBadHandleErr);  // one fault only
    EXPECT_EQ(h.faults().fallibleCalls(), 4);
    ASSERT_NE(h.faults().injectedCall(), nullptr);
    EXPECT_STREQ(h.faults().injectedCall()->op, "getArtType");
    EXPECT_EQ(h.faults().trace()[1].result, kBadHandleErr);

    // Calls that return no ErrorCode are counted, never failed.
    const void* math = nullptr;
    ASSERT_EQ(basic->acquireSuite(RealMathSuite::kName, RealMathSuite::kVersion, &math), kNoErr);
    const int64_t before = h.faults().calls();
    EXPECT_EQ(static_cast<const RealMathSuite*>(math)->realDiv(1, 4), 0.25f);
    EXPECT_EQ(h.faults().calls(), before + 1);
    EXPECT_EQ(h.faults().fallibleCalls(), 5);  // the acquisition only

    // A null handle that succeeds.
    h.faults().enable();
    const void* md = nullptr;
    ASSERT_EQ(basic->acquireSuite(MdMemorySuite::kName, MdMemorySuite::kVersion, &md), kNoErr);
    h.faults().nullHandle(2);
    MdHandle a = nullptr, b = reinterpret_cast<MdHandle>(&a);
    const auto* memory = static_cast<const MdMemorySuite*>(md);
    ASSERT_EQ(memory->newHandle(8, &a), kNoErr);
    EXPECT_NE(a, nullptr);
    EXPECT_EQ(memory->newHandle(8, &b), kNoErr);
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(h.core().memory().outstandingHandles(), 1u);
    EXPECT_EQ(memory->disposeHandle(a), kNoErr);

    // Switched off, wrapped tables still work and count nothing.
    h.faults().disable();
    const int64_t counted = h.faults().calls();
    EXPECT_EQ(art->getArtType(0, &type), kBadHandleErr);
    EXPECT_EQ(h.faults().calls(), counted);
    h.suites().release(ArtSuite::kName, ArtSuite::kVersion);
}

class ShellFaults : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(modulePath("amb_kinkwell"))) GTEST_SKIP() << "amb_kinkwell not built";
    }

    // One module is loaded once in the process: the counting host is gone
    // before this one loads it.
    void start() {
        host_ = std::make_unique<host::Host>();
        host_->setDriver(&ok_);
        ASSERT_TRUE(host_->loadModule(modulePath("amb_kinkwell")).loaded);
        filter_ = host_->findFilter("kinkwell");
        ASSERT_NE(filter_, nullptr);
        host::Document& doc = host_->core().document();
        host::Art* a = doc.addArt(doc.layerCount() ? doc.layers().front() : doc.addLayer("Layer 1"), kPathArt);
        doc.setSegments(a, {PathSegment{{0, 0}, {-5, 3}, {5, -3}, 0}, PathSegment{{20, 0}, {15, 4}, {25, -4}, 0}});
        doc.setSelected(a, true);
    }
    void TearDown() override { host_.reset(); }

    // The index of the first call of `op` on the suite asking for `detail`
    // in the message `selector`, from a run without faults.
    static int64_t indexOf(const char* op, const std::string& detail, const char* selector) {
        host::Host h;
        EXPECT_TRUE(h.loadModule(modulePath("amb_kinkwell")).loaded);
        host::Document& doc = h.core().document();
        host::Art* a = doc.addArt(doc.addLayer("Layer 1"), kPathArt);
        doc.setSegments(a, {PathSegment{{0, 0}, {-5, 3}, {5, -3}, 0}, PathSegment{{20, 0}, {15, 4}, {25, -4}, 0}});
        doc.setSelected(a, true);
        host::FilterEntry* f = h.findFilter("kinkwell");
        if (!f) return 0;
        host::ScriptDriver ok;  // no actions: confirms with OK
        h.setDriver(&ok);
        h.faults().enable();
        h.runFilter(*f);
        for (const CallRecord& r : h.faults().trace())
            if (std::string(r.op) == op && r.detail == detail && r.selector == selector) return r.index;
        return 0;
    }

    host::ScriptDriver ok_;
    std::unique_ptr<host::Host> host_;
    host::FilterEntry* filter_ = nullptr;
};

// The error dialog sets its texts through the item suite: an acquisition that
// failed after the dialog suite but before the item suite used to crash there.
TEST_F(ShellFaults, FailedItemSuiteAcquisitionShowsNoDialog) {
    const int64_t n = indexOf("acquireSuite", AdmItemSuite::kName, kSelectorGetParameters);
    ASSERT_GT(n, 0);
    start();
    host_->faults().enable();
    host_->faults().failCall(n, kInjected);
    EXPECT_EQ(host_->runFilter(*filter_), kInjected);
    EXPECT_TRUE(host_->faults().injected());
    for (const auto& d : host_->shownDialogs()) EXPECT_NE(d.resourceId, 16051);
}

// A refused release ends the module's hold all the same: the next message
// acquires afresh instead of calling through half-cleared slots (a crash).
TEST_F(ShellFaults, RefusedReleaseLeavesNoHalfClearedSuites) {
    const int64_t n = indexOf("releaseSuite", RealMathSuite::kName, kSelectorGetParameters);
    ASSERT_GT(n, 0);
    start();
    host_->faults().enable();
    host_->faults().failCall(n, kInjected);
    EXPECT_EQ(host_->runFilter(*filter_), kNoErr);  // PluginMain ignores the release's result
    EXPECT_TRUE(host_->faults().injected());
    host_->faults().disable();
    // Only the refused release is left over in the host's count.
    EXPECT_EQ(host_->suites().acquired(), 1);
    EXPECT_EQ(host_->suites().acquired(RealMathSuite::kName, RealMathSuite::kVersion), 1);
    EXPECT_EQ(host_->repeatLastFilter(), kNoErr);
    EXPECT_EQ(host_->suites().acquired(), 1);
}

}  // namespace
}  // namespace amb
