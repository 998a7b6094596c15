// Inverso through the real host: negated colours per channel, the preview tag,
// and the one-channel-at-a-time dialog.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/core/core.h"
#include "host/host.h"
#include "inverso/inverso.h"

namespace amb {
namespace {

constexpr int32_t kOkItem = 1;
constexpr int32_t kCancelItem = 2;
constexpr int32_t kPreviewItem = 3;

using host::Art;
using host::DialogModel;
using host::ScriptDriver;

// Components a colour kind does not use are zero, because expectColor compares four components
// whatever the kind.
Color gray(float g) { return Color{kGrayColor, {g, 0, 0, 0}, 0, 1, {1, 0, 0, 1, 0, 0}}; }
Color cmyk(float c, float m, float y, float k) { return Color{kFourColor, {c, m, y, k}, 0, 1, {1, 0, 0, 1, 0, 0}}; }
Color rgb(float r, float g, float b) { return Color{kThreeColor, {r, g, b, 0}, 0, 1, {1, 0, 0, 1, 0, 0}}; }
// The matrix is deliberately not the identity: a filter that reset it while leaving the components
// alone would be caught by the bitwise comparison.
Color gradient() { return Color{kGradientColor, {0.25f, 0.5f, 0, 0}, 7, 1, {2, 0, 0, 2, 10, 20}}; }

// Runs one step per dialog opening, in order.
class StepDriver : public host::DialogDriver {
public:
    std::vector<std::function<void(DialogModel&)>> steps;
    size_t next = 0;
    // Taking the step advances the index before the step runs. Openings beyond the last step just
    // get OK, and a step that has closed the dialog itself is not followed by a second press. The
    // index is not reset between runs, so each test makes a driver of its own.
    void run(DialogModel& d) override {
        if (next < steps.size()) steps[next++](d);
        if (d.isOpen()) d.press(kOkItem);
    }
};

// Loads the plug-in module into a host and runs its filter on paths the tests add. GoogleTest
// builds a new fixture for each test, so the host, document and parameter record start afresh;
// within one test the record carries over from run to run.
class InversoTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto report = host.loadModule(std::string(AMB_PLUGIN_DIR) + "/amb_inverso.so");
        // A fatal failure in SetUp keeps the test body from running, so the tests may use filter
        // without checking it.
        ASSERT_TRUE(report.loaded) << report.reason;
        filter = host.findFilter("Inverso...");
        ASSERT_NE(filter, nullptr);
        doc().setPageSize(612, 792);
        layer = doc().addLayer("Layer 1");
    }
    host::Document& doc() { return host.core().document(); }

    // Adds a straight two-point path with both fill and stroke painted, so a single run exercises
    // both colours. Paths are selected unless the caller says otherwise, and a path stays selected
    // for later runs in the same test.
    Art* addPath(Color fill, Color stroke, bool selected = true) {
        Art* a = doc().addArt(layer, kPathArt);
        doc().setSegments(a, {PathSegment{{0, 0}, {0, 0}, {0, 0}, 1}, PathSegment{{10, 0}, {10, 0}, {10, 0}, 1}});
        PathStyle s{};
        s.fillPaint = 1;
        s.fill.color = fill;
        s.strokePaint = 1;
        s.stroke.color = stroke;
        s.stroke.width = 2;
        doc().setStyle(a, s);
        doc().setSelected(a, selected);
        return a;
    }

    // Runs the filter with scripted dialog actions, ending in cancel when asked. A script that
    // could not be carried out shows up in the driver's error text. The driver lives on this stack
    // frame, so the host's pointer to it is cleared before returning.
    ErrorCode run(std::vector<ScriptDriver::Action> actions, bool cancel = false) {
        ScriptDriver driver(std::move(actions), cancel);
        host.setDriver(&driver);
        const ErrorCode r = host.runFilter(*filter);
        EXPECT_EQ(driver.error(), "");
        host.setDriver(nullptr);
        return r;
    }
    ErrorCode runSteps(StepDriver& driver) {
        host.setDriver(&driver);
        const ErrorCode r = host.runFilter(*filter);
        host.setDriver(nullptr);
        return r;
    }
    // Goes through the record handle at each call, so a check made after a run reads the values as
    // they stand then.
    const inverso::InversoParams& record() { return *static_cast<inverso::InversoParams*>(*filter->record); }

    host::Host host;
    host::FilterEntry* filter = nullptr;
    host::Layer* layer = nullptr;
};

// Compares the kind and components only; a gradient's matrix needs a check of its own.
void expectColor(const Color& actual, const Color& expected) {
    EXPECT_EQ(actual.kind, expected.kind);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(actual.c[i], expected.c[i], 1e-6) << "component " << i;
}

// The script holds just what differs from the defaults; the test puts a press on item 19 in front
// of it.
struct NegateCase {
    const char* name;
    std::vector<ScriptDriver::Action> script;
    Color fill, stroke, expectedFill, expectedStroke;
};

TEST_F(InversoTest, NegatesFillAndStrokeByTheirChannels) {
    using S = ScriptDriver;
    // A component v becomes level - v, with levels scaled by 100, or by 255 for RGB: black 0.1 at
    // level 50 gives 0.5 - 0.1 = 0.4. Mode 1 leaves black as it was. Mode 2 halves the result: 0.2
    // gives 0.8 / 2 = 0.4. Mode 3 adds 0.5 and keeps black: 0.2 gives 1.3, so results may pass 1.
    // With RGB level 127.5 and mode 3, 0.2 gives 0.5 - 0.2 + 0.5 = 0.8. Item 4 picks the channel
    // that the other items edit, so scripts set it first.
    const std::vector<NegateCase> cases = {
        {"cmyk defaults", {}, cmyk(0.2f, 0.3f, 0.4f, 0.1f), cmyk(0, 1, 0.5f, 0.25f),
         cmyk(0.8f, 0.7f, 0.6f, 0.9f), cmyk(1, 0, 0.5f, 0.75f)},
        {"rgb fill, grey stroke", {}, rgb(0.1f, 0.5f, 1), gray(0.3f), rgb(0.9f, 0.5f, 0), gray(0.7f)},
        {"cmyk fill inactive", {S::set(6, "0")}, cmyk(0.2f, 0.3f, 0.4f, 0.1f), cmyk(0.2f, 0.3f, 0.4f, 0.1f),
         cmyk(0.2f, 0.3f, 0.4f, 0.1f), cmyk(0.8f, 0.7f, 0.6f, 0.9f)},
        {"mode 1 keeps black", {S::set(5, "1")}, cmyk(0.2f, 0.3f, 0.4f, 0.1f), gray(0.25f),
         cmyk(0.8f, 0.7f, 0.6f, 0.1f), gray(0.75f)},
        {"mode 2 halfway", {S::set(5, "2")}, cmyk(0.2f, 0.3f, 0.4f, 0.1f), gray(0.25f),
         cmyk(0.4f, 0.35f, 0.3f, 0.45f), gray(0.75f)},
        {"mode 3 halfway add", {S::set(5, "3")}, cmyk(0.2f, 0.3f, 0.4f, 0.1f), gray(0.25f),
         cmyk(1.3f, 1.2f, 1.1f, 0.1f), gray(0.75f)},
        {"gradient fill untouched", {}, gradient(), rgb(0.25f, 0.5f, 0.75f), gradient(), rgb(0.75f, 0.5f, 0.25f)},
        {"stroke cmyk black level", {S::set(4, "3"), S::set(13, "50")}, gray(0.5f), cmyk(0.2f, 0.3f, 0.4f, 0.1f),
         gray(0.5f), cmyk(0.8f, 0.7f, 0.6f, 0.4f)},
        {"rgb fill levels and mode", {S::set(4, "1"), S::set(5, "3"), S::set(7, "127.5")}, rgb(0.2f, 0.2f, 0.2f),
         gray(0), rgb(0.8f, 1.3f, 1.3f), gray(1)},
        {"grey stroke inactive", {S::set(4, "5"), S::set(6, "0")}, gray(0.4f), gray(0.4f), gray(0.6f), gray(0.4f)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Art* a = addPath(c.fill, c.stroke);
        // Same colours but not selected, so it must still match the style saved from the first
        // path before the run.
        Art* other = addPath(c.fill, c.stroke, false);
        const PathStyle before = a->style();
        // The record outlives a run, so without this press a case would start from the settings
        // the previous one left.
        std::vector<ScriptDriver::Action> script{ScriptDriver::press(19)};  // from the defaults
        script.insert(script.end(), c.script.begin(), c.script.end());
        ASSERT_EQ(run(script), kNoErr);
        expectColor(a->style().fill.color, c.expectedFill);
        expectColor(a->style().stroke.color, c.expectedStroke);
        EXPECT_EQ(a->style().stroke.width, before.stroke.width);
        if (c.fill.kind == kGradientColor) {
            EXPECT_TRUE(host::sameBits(a->style().fill.color.matrix, before.fill.color.matrix));
        }
        EXPECT_TRUE(host::sameBits(other->style(), before)) << "unselected path changed";
        // Both paths go before the next case, whose run would otherwise find this selected path as
        // well.
        doc().disposeArt(a);
        doc().disposeArt(other);
    }
}

TEST_F(InversoTest, PreviewRunsTagAndGoRunsDoNot) {
    Art* a = addPath(gray(0.2f), gray(0.2f));
    // Preview on: the preview result (tagged) is the filter's result.
    ASSERT_EQ(run({}), kNoErr);
    ASSERT_NE(a->tag("test01"), nullptr);
    EXPECT_EQ(a->tag("test01")->value, "test");
    EXPECT_NEAR(a->style().fill.color.c[0], 0.8f, 1e-6);

    Art* b = addPath(gray(0.2f), gray(0.2f));
    // Preview switched off after the first preview: the go step undoes it and
    // runs once more without the tag.
    ASSERT_EQ(run({ScriptDriver::set(kPreviewItem, "0")}), kNoErr);
    EXPECT_EQ(b->tag("test01"), nullptr);
    // A go step run on top of the preview would negate twice and give 0.2 again; 0.8 shows that
    // the preview was undone first.
    EXPECT_NEAR(b->style().fill.color.c[0], 0.8f, 1e-6);
    EXPECT_EQ(record().previewApplied, 0);
    // Every selection list was given back; only the record stays.
    EXPECT_EQ(host.core().memory().outstandingHandles(), 1u) << host.core().memory().describeOutstanding();
}

TEST_F(InversoTest, EmptySelectionIsRefusedBeforeTheDialog) {
    addPath(gray(0.2f), gray(0.2f), false);
    std::vector<int32_t> opened;
    StepDriver driver;
    // The step just notes the resource id and leaves the dialog open; the driver then closes it
    // with OK.
    driver.steps.push_back([&](DialogModel& d) { opened.push_back(d.resourceId()); });
    EXPECT_EQ(runSteps(driver), kBadSelectionErr);
    // Only the error dialog is shown, never the parameters dialog.
    EXPECT_EQ(opened, std::vector<int32_t>{16051});
}

TEST_F(InversoTest, CancelRestoresDocumentAndRecord) {
    Art* a = addPath(cmyk(0.2f, 0.3f, 0.4f, 0.1f), gray(0.5f));
    // An accepted run first, so that the cancelled one has non-default settings to go back to:
    // mode 2 rather than 0.
    ASSERT_EQ(run({ScriptDriver::set(5, "2")}), kNoErr);
    const PathStyle afterFirst = a->style();
    EXPECT_EQ(run({ScriptDriver::set(5, "3"), ScriptDriver::set(7, "20")}, true), kCanceledErr);
    EXPECT_TRUE(host::sameBits(a->style(), afterFirst));
    // The cancelled run had set mode 3 and level 20; neither may reach the record.
    EXPECT_EQ(record().fillCmykMode, 2);
    EXPECT_EQ(record().fillCmykLevels[0], 100.0f);
    EXPECT_EQ(a->tag("test01") != nullptr, true);  // from the first, accepted run
}

// Throws on an unknown id because GoogleTest's ASSERT macros cannot be used in a function that
// returns a value. The exception ends the step and the test fails with the id in its message.
const host::ItemModel& itemOf(DialogModel& d, int32_t id) {
    const host::ItemModel* it = d.item(id);
    if (!it) throw std::runtime_error("no item " + std::to_string(id));
    return *it;
}

TEST_F(InversoTest, ChannelPopupRelabelsAndRefillsTheRows) {
    addPath(gray(0.2f), gray(0.2f));
    StepDriver driver;
    driver.steps.push_back([](DialogModel& d) {
        EXPECT_EQ(itemOf(d, 6).text, "Active Fill (CMYK)");
        EXPECT_EQ(itemOf(d, 18).text, "Black");
        EXPECT_TRUE(itemOf(d, 13).visible);
        // Items 7 to 14 form four rows of two, and a value set on one item of a row shows on the
        // other.
        d.setValue(7, "40");
        EXPECT_EQ(itemOf(d, 8).value, 40);

        // RGB has three components, so the fourth row loses its label and is hidden. The rows take
        // this channel's own levels, with 255 as the top, not the 40 just entered for CMYK.
        d.setValue(4, "1");  // RGB fill
        EXPECT_EQ(itemOf(d, 6).text, "Active Fill (RGB)");
        EXPECT_EQ(itemOf(d, 15).text, "Red");
        EXPECT_EQ(itemOf(d, 16).text, "Green");
        EXPECT_EQ(itemOf(d, 17).text, "Blue");
        EXPECT_EQ(itemOf(d, 18).text, "");
        EXPECT_FALSE(itemOf(d, 13).visible);
        EXPECT_FALSE(itemOf(d, 14).visible);
        EXPECT_EQ(itemOf(d, 7).value, 255);
        EXPECT_EQ(itemOf(d, 8).maxValue, 255);
        d.setValue(9, "300");  // clamped to 255
        EXPECT_EQ(itemOf(d, 9).value, 255);

        d.setValue(4, "2");  // greyscale: one row
        EXPECT_EQ(itemOf(d, 15).text, "Greyscale");
        EXPECT_FALSE(itemOf(d, 9).visible);
        EXPECT_EQ(itemOf(d, 7).maxValue, 100);

        d.setValue(4, "0");  // back: the CMYK values as left
        EXPECT_EQ(itemOf(d, 7).value, 40);
        EXPECT_EQ(itemOf(d, 13).value, 100);
        EXPECT_TRUE(itemOf(d, 13).visible);

        // Fill and stroke keep separate levels and modes: 30 and mode 1 must land in the stroke's
        // fields, leaving the CMYK fill at black 100 and mode 0.
        d.setValue(4, "3");  // CMYK stroke: its own black level
        d.setValue(13, "30");
        d.setValue(5, "1");
    });
    ASSERT_EQ(runSteps(driver), kNoErr);
    EXPECT_EQ(record().channel, 3);
    EXPECT_EQ(record().fillCmykLevels[0], 40.0f);
    EXPECT_EQ(record().fillCmykLevels[3], 100.0f);
    EXPECT_EQ(record().strokeCmykLevels[3], 30.0f);
    EXPECT_EQ(record().strokeCmykMode, 1);
    EXPECT_EQ(record().fillCmykMode, 0);
    // Entered as 300 in the second row and stored as clamped.
    EXPECT_EQ(record().fillRgbLevels[1], 255.0f);
}

TEST_F(InversoTest, GradientChannelLeavesThePreviousChannelAndStoresNothing) {
    addPath(gray(0.2f), gray(0.2f));
    StepDriver driver;
    driver.steps.push_back([](DialogModel& d) {
        d.setValue(4, "1");
        // Entry 6 has no rows of its own, so the labels stay those of RGB fill. What is entered
        // now belongs to no channel: the 10 and the 0 must not reach the RGB fill that is still on
        // show.
        d.setValue(4, "6");
        EXPECT_EQ(itemOf(d, 6).text, "Active Fill (RGB)");
        EXPECT_EQ(itemOf(d, 15).text, "Red");
        d.setValue(7, "10");
        d.setValue(6, "0");
    });
    ASSERT_EQ(runSteps(driver), kNoErr);
    // The popup choice itself is stored, even though the edits made under it are not.
    EXPECT_EQ(record().channel, 6);
    EXPECT_EQ(record().fillRgbLevels[0], 255.0f);
    EXPECT_EQ(record().fillRgbActive, 1);
    EXPECT_EQ(record().fillCmykLevels[0], 100.0f);
}

TEST_F(InversoTest, ResetShowsCmykFillDefaultsKeepingRowBounds) {
    addPath(gray(0.2f), gray(0.2f));
    StepDriver driver;
    driver.steps.push_back([](DialogModel& d) {
        d.setValue(4, "4");  // RGB stroke
        d.setValue(7, "100");
        d.setValue(5, "2");
        // Reset moves the popup back to entry 0 and shows the CMYK fill's rows, including the
        // fourth, which the RGB stroke had hidden. The maximum is not refreshed along with them,
        // so the first row holds 100 under a maximum of 255.
        d.press(19);
        EXPECT_EQ(itemOf(d, 4).activeEntry, 0);
        EXPECT_EQ(itemOf(d, 6).text, "Active Fill (CMYK)");
        EXPECT_EQ(itemOf(d, 18).text, "Black");
        for (int id = 7; id <= 14; ++id) {
            EXPECT_TRUE(itemOf(d, id).visible) << id;
            EXPECT_EQ(itemOf(d, id).value, 100) << id;
        }
        EXPECT_EQ(itemOf(d, 7).maxValue, 255);  // bounds of the channel shown before
        EXPECT_TRUE(itemOf(d, 7).active);
    });
    ASSERT_EQ(runSteps(driver), kNoErr);
    EXPECT_EQ(record().channel, 0);
    // The stroke had been given level 100 and mode 2 before the reset, so defaults here show that
    // it covers more than the channel it switches to.
    EXPECT_EQ(record().strokeRgbLevels[0], 255.0f);
    EXPECT_EQ(record().strokeRgbMode, 0);
}

TEST_F(InversoTest, DialogReopensWhereOkLeftIt) {
    addPath(gray(0.2f), gray(0.2f));
    ASSERT_EQ(run({ScriptDriver::move(33, 44)}), kNoErr);
    EXPECT_EQ(record().dialogBoundsSaved, 1);
    IntRect seen{};
    StepDriver driver;
    // Reads the bounds as the dialog opens, before anything moves it. The rectangle starts at
    // zero, so a step that never ran would fail the checks below.
    driver.steps.push_back([&](DialogModel& d) { seen = d.bounds(); });
    ASSERT_EQ(runSteps(driver), kNoErr);
    EXPECT_EQ(seen.left, 33);
    EXPECT_EQ(seen.top, 44);
}

}  // namespace
}  // namespace amb
