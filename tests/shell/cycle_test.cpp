// The parameter cycle and the dialog patterns, through the real host and the
// real Kinkwell module: previews, Cancel, OK with and without Preview, repeat,
// twins, Reset and the remembered dialog place.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "kinkwell/kinkwell.h"
#include "tests/shell/module_fixture.h"

namespace amb {
namespace {

using kinkwell::KinkwellParams;
using testing::ModuleHost;
using testing::seg;

// Plays a user at the module's parameters dialog and checks what is left in the path, in the
// stored record and in the dialog's remembered place. Each test makes a CycleHost, puts its clicks
// into h.driver.onParameters and calls runFilter, which calls that function while the dialog is
// open. The driver presses OK (item 1) if the function left the dialog open, so a test that wants
// Cancel must press item 2 itself. Several tests run the filter again on the same host, since the
// second run starts from the path and record the first one left.
constexpr const char* kModule = "amb_kinkwell";

// One smooth point: in reach (-10, +10), out reach (+10, -10).
struct CycleHost : ModuleHost {
    host::Art* path = nullptr;
    CycleHost() : ModuleHost(kModule) { path = testing::addPath(doc(), {seg(10, 10, 0, 20, 20, 0), seg(40, 10, 30, 20, 50, 0)}); }
    // Looks the point up at each call, so a test sees the handles of that moment, during a preview
    // too.
    const PathSegment& point(size_t i) const { return path->segments().at(i); }
    // Copies the whole record, so two states can be compared byte by byte across runs. A record
    // must exist: before the first run record() gives null.
    std::vector<uint8_t> recordBytes() {
        std::vector<uint8_t> out(sizeof(KinkwellParams));
        std::memcpy(out.data(), record<KinkwellParams>(), out.size());
        return out;
    }
};

// The record the open dialog edits (on first use the host holds it only after
// the get-parameters step).
KinkwellParams* dialogRecord(host::DialogModel& d) { return static_cast<KinkwellParams*>(*static_cast<MdHandle>(d.userData())); }

// Gives all four handle percentages the same value. The reach from the anchor is scaled: at 50 the
// first point's in handle goes from (0, 20) to (5, 15).
void setPercents(host::DialogModel& d, const char* value) {
    for (int32_t id : {8, 10, 12, 14}) d.setValue(id, value);
}

// At file scope because a suite entry is a plain function pointer and cannot carry captures. The
// count runs on between tests, so a test sets it to 0 first.
int64_t gSetSegmentsCalls = 0;
const PathSuite* gRealPath = nullptr;
// Passes the call on to the real suite, so the path still changes while the calls are counted.
// gRealPath must be set before this is installed.
ErrorCode countingSetSegments(ArtHandle path, int16_t first, int16_t count, const PathSegment* segments) {
    ++gSetSegmentsCalls;
    return gRealPath->setPathSegments(path, first, count, segments);
}

TEST(ParameterCycle, FirstUseOpensWithDefaultsLaterUsesWithTheAcceptedValues) {
    CycleHost h;
    std::vector<double> opened;
    h.driver.onParameters = [&](host::DialogModel& d) {
        opened = {d.item(3)->value, d.item(4)->value, d.item(5)->value, d.item(8)->value, d.item(16)->value};
        d.setValue(8, "50");
        d.setValue(4, "2");
    };
    ASSERT_EQ(h.host.runFilter(*h.filter), kNoErr);
    EXPECT_EQ(opened, (std::vector<double>{1, 0, 1, 0, 0}));
    KinkwellParams* p = h.record<KinkwellParams>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->pluginRef, h.plugin);
    EXPECT_EQ(p->goMode, 1);
    EXPECT_EQ(p->previewApplied, 0);

    h.driver.onParameters = [&](host::DialogModel& d) {
        opened = {d.item(3)->value, d.item(4)->value, d.item(5)->value, d.item(8)->value, d.item(9)->value};
    };
    ASSERT_EQ(h.host.runFilter(*h.filter), kNoErr);
    // Item 9 shows 50 although only item 8 was set: both twins are filled from the record.
    EXPECT_EQ(opened, (std::vector<double>{1, 2, 1, 50, 50}));
}

TEST(ParameterCycle, CancelAfterPreviewsRestoresDocumentAndRecord) {
    CycleHost h;
    h.driver.onParameters = [](host::DialogModel& d) { setPercents(d, "50"); };
    // An accepted run at 50 % first, so that path and record differ from the defaults and a
    // restore can be told from a reset.
    ASSERT_EQ(h.host.runFilter(*h.filter), kNoErr);
    const auto before = h.doc().clone();
    const auto recordBefore = h.recordBytes();

    bool previewed = false;
    h.driver.onParameters = [&](host::DialogModel& d) {
        d.setValue(8, "20");
        d.setValue(12, "-100");
        d.setValue(4, "1");
        // Compared while the dialog is open, because Cancel takes the preview back.
        previewed = !h.doc().equals(*before);
        d.press(2);
    };
    h.host.clearShownDialogs();
    EXPECT_EQ(h.host.runFilter(*h.filter), kCanceledErr);
    EXPECT_TRUE(previewed);
    std::string why;
    EXPECT_TRUE(h.doc().equals(*before, true, &why)) << why;
    EXPECT_EQ(h.recordBytes(), recordBefore);
    // Cancel is returned as an error code but brings up no Error Dialog.
    EXPECT_TRUE(h.shown(16051).empty());
}

TEST(ParameterCycle, OkWithPreviewOnKeepsThePreviewWithoutASecondRun) {
    CycleHost h;
    // Declared after the host, so it is destroyed first and puts the original suite back while the
    // host still exists.
    testing::SuiteOverride<PathSuite> path(h.host);
    gRealPath = &path.original();
    path.suite().setPathSegments = countingSetSegments;
    int64_t atOk = -1;
    h.driver.onParameters = [&](host::DialogModel& d) {
        setPercents(d, "50");
        // Taken as the last act before the driver presses OK, so later calls can only come from OK
        // or the go step.
        atOk = gSetSegmentsCalls;
    };
    gSetSegmentsCalls = 0;
    ASSERT_EQ(h.host.runFilter(*h.filter), kNoErr);
    // Without this check, 0 == 0 below would pass even if no preview had run.
    EXPECT_GT(atOk, 0);
    EXPECT_EQ(gSetSegmentsCalls, atOk);
    EXPECT_EQ(h.point(0).in.h, 5.0f);
    EXPECT_EQ(h.point(0).out.v, 5.0f);
    EXPECT_EQ(h.record<KinkwellParams>()->previewApplied, 0);
}

TEST(ParameterCycle, PreviewOffKeepsTheLastPreviewAndOkRunsWithTheNewValues) {
    CycleHost h;
    bool staleKept = false;
    h.driver.onParameters = [&](host::DialogModel& d) {
        setPercents(d, "50");        // previewed
        d.setValue(3, "0");          // Preview off
        setPercents(d, "100");       // not previewed
        // The 100 % value would put in.h at 0, so 5 shows that the preview of 50 % is still there.
        staleKept = h.point(0).in.h == 5.0f;
    };
    ASSERT_EQ(h.host.runFilter(*h.filter), kNoErr);
    EXPECT_TRUE(staleKept);
    // The go step took the stale preview back and ran once at 100 %.
    EXPECT_EQ(h.point(0).in.h, 0.0f);
    // Had the preview stayed underneath, 100 % of the halved handles would give (5, 15) instead of
    // (0, 20).
    EXPECT_EQ(h.point(0).in.v, 20.0f);
    EXPECT_EQ(h.point(1).out.h, 50.0f);
    EXPECT_EQ(h.record<KinkwellParams>()->preview, 0);
}

TEST(ParameterCycle, RepeatRunsWithTheStoredValues) {
    CycleHost h;
    h.driver.onParameters = [](host::DialogModel& d) { setPercents(d, "50"); };
    ASSERT_EQ(h.host.runFilter(*h.filter), kNoErr);
    EXPECT_EQ(h.point(0).in.h, 5.0f);
    EXPECT_EQ(h.host.repeatLastFilter(), kNoErr);
    // Still 1 after the repeat: the stored values are used without opening the dialog.
    EXPECT_EQ(h.driver.parametersShown, 1);
    // Half of the already halved reach: -10 became -5 and now -2.5, so in.h is 10 - 2.5; in.v is
    // 10 + 2.5.
    EXPECT_EQ(h.point(0).in.h, 7.5f);
    EXPECT_EQ(h.point(0).in.v, 12.5f);
    // The repeat is one step of the host's undo.
    ASSERT_TRUE(h.host.core().undo());
    EXPECT_EQ(h.point(0).in.h, 5.0f);
}

TEST(DialogPatterns, TwinsFollowEachOtherAndTheRecord) {
    CycleHost h;
    std::vector<double> seen;
    h.driver.onParameters = [&](host::DialogModel& d) {
        d.setValue(9, "-75");  // slider to edit
        d.setValue(4, "3");    // edit to slider
        d.setValue(7, "4");
        auto* p = dialogRecord(d);
        // Read before OK, which shows that the record follows each change and is not filled only
        // when the dialog closes.
        seen = {d.item(8)->value, d.item(6)->value, d.item(5)->value, p->inHorizontal, double(p->skipCount),
                double(p->processCount)};
    };
    ASSERT_EQ(h.host.runFilter(*h.filter), kNoErr);
    EXPECT_EQ(seen, (std::vector<double>{-75, 3, 4, -75, 3, 4}));
}

TEST(DialogPatterns, ResetWithPreviewOnShowsTheDefaults) {
    CycleHost h;
    std::vector<double> items;
    h.driver.onParameters = [&](host::DialogModel& d) {
        setPercents(d, "100");
        d.setValue(4, "5");
        d.setValue(16, "1");
        // Reset leaves the dialog open, so the items can be read afterwards and the driver still
        // presses OK.
        d.press(25);
        items = {d.item(3)->value, d.item(4)->value, d.item(6)->value, d.item(5)->value, d.item(8)->value,
                 d.item(15)->value, d.item(16)->value};
        EXPECT_EQ(d.item(4)->active, true);
        EXPECT_EQ(d.item(4)->selected, true);
    };
    ASSERT_EQ(h.host.runFilter(*h.filter), kNoErr);
    EXPECT_EQ(items, (std::vector<double>{1, 0, 0, 1, 0, 0, 0}));
    const KinkwellParams* p = h.record<KinkwellParams>();
    EXPECT_EQ(p->skipCount, 0);
    EXPECT_EQ(p->inHorizontal, 0.0f);
    EXPECT_EQ(p->linkHandles, 0);
    // The preview of the defaults is the result: every handle on its anchor.
    EXPECT_EQ(h.point(0).in.h, 10.0f);
    EXPECT_EQ(h.point(0).out.v, 10.0f);
}

TEST(DialogPatterns, OkRemembersThePlaceAndCancelDoesNot) {
    CycleHost h;
    IntRect first{}, moved{};
    h.driver.onParameters = [&](host::DialogModel& d) {
        first = d.bounds();
        d.moveTo(123, 45);
        moved = d.bounds();
    };
    ASSERT_EQ(h.host.runFilter(*h.filter), kNoErr);
    // Nothing remembered yet: the dialog stands where the host put it, at its size.
    EXPECT_EQ(first.right - first.left, moved.right - moved.left);
    EXPECT_GT(first.right, first.left);
    EXPECT_GT(first.bottom, first.top);
    const KinkwellParams* p = h.record<KinkwellParams>();
    EXPECT_EQ(p->dialogBoundsSaved, 1);
    EXPECT_EQ(p->dialogBounds[0], moved.left);
    EXPECT_EQ(p->dialogBounds[1], moved.top);
    EXPECT_EQ(p->dialogBounds[2], moved.right);
    EXPECT_EQ(p->dialogBounds[3], moved.bottom);
    EXPECT_EQ(moved.left, 123);

    IntRect reopened{};
    h.driver.onParameters = [&](host::DialogModel& d) {
        reopened = d.bounds();
        // Moved and then cancelled: the third run must open at 123 and not at 300.
        d.moveTo(300, 300);
        d.press(2);
    };
    EXPECT_EQ(h.host.runFilter(*h.filter), kCanceledErr);
    EXPECT_EQ(reopened.left, moved.left);
    EXPECT_EQ(reopened.top, moved.top);
    EXPECT_EQ(reopened.right, moved.right);
    EXPECT_EQ(reopened.bottom, moved.bottom);

    h.driver.onParameters = [&](host::DialogModel& d) { reopened = d.bounds(); };
    EXPECT_EQ(h.host.runFilter(*h.filter), kNoErr);
    EXPECT_EQ(reopened.left, 123);
}

}  // namespace
}  // namespace amb
