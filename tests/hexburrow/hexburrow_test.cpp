// Hexburrow through the real host: the generated polygons, the post-processing
// steps and both dialogs (the post-process one nested on the main one).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "hexburrow/hexburrow.h"
#include "host/core/core.h"
#include "host/host.h"

namespace amb {
namespace {

// Drives the built plug-in through a real host and checks the art, the document and the parameter
// record. The fixture loads the module, finds the filter and prepares a page; a test then installs
// a dialog driver, runs the filter and reads the paths back from the document. Action scripts
// serve runs with a single dialog, step lists those that open the post-process dialog from inside
// the main one. The record outlives a run, so a test that runs the filter repeatedly resets it or
// builds on what the last run left.
constexpr int32_t kOkItem = 1;
constexpr int32_t kCancelItem = 2;
constexpr int32_t kPreviewItem = 3;

using host::Art;
using host::DialogModel;
using host::ScriptDriver;
using S = ScriptDriver;

// The page's middle, (306, 396), is the centre from which most expected radii and angles are
// measured.
constexpr float kW = 612;
constexpr float kH = 792;
constexpr double kPi = 3.14159265358979323846;

// Runs one step per dialog opening (nested ones included), in order; a dialog
// still open after its step is confirmed.
class StepDriver : public host::DialogDriver {
public:
    // Indexed by the order in which dialogs open, not by depth: when step 0 presses item 19, step
    // 1 runs to its end before step 0 goes on.
    std::vector<std::function<void(DialogModel&)>> steps;
    // Steps started so far. A test can compare it with the expected number of dialogs after the
    // run.
    size_t next = 0;
    // The index is raised before the step's body starts, because the body may open a nested dialog
    // that re-enters run() and must get the following step. Steps must not be added while one is
    // running, since a growing vector would move the function being executed. The isOpen check
    // keeps a step that pressed Cancel from being followed by OK.
    void run(DialogModel& d) override {
        if (next < steps.size()) steps[next++](d);
        if (d.isOpen()) d.press(kOkItem);
    }
};

class HexburrowTest : public ::testing::Test {
protected:
    // A fatal failure here keeps GoogleTest from running the test body, which is why the tests use
    // filter without checking it.
    void SetUp() override {
        auto report = host.loadModule(std::string(AMB_PLUGIN_DIR) + "/amb_hexburrow.so");
        ASSERT_TRUE(report.loaded) << report.reason;
        filter = host.findFilter("Hexburrow...");
        ASSERT_NE(filter, nullptr);
        doc().setPageSize(kW, kH);
        layer = doc().addLayer("Layer 1");
        // A fixed seed makes draws that no test scripts, such as those behind item 18, repeat from
        // one execution to the next.
        host.core().setSeed(7);
    }
    host::Document& doc() { return host.core().document(); }

    // The driver is a local, so it must be detached before returning. The check of its error is an
    // EXPECT, which does not leave the function, so the detaching happens even after a script
    // error.
    ErrorCode run(std::vector<ScriptDriver::Action> actions, bool cancel = false) {
        ScriptDriver driver(std::move(actions), cancel);
        host.setDriver(&driver);
        const ErrorCode r = host.runFilter(*filter);
        EXPECT_EQ(driver.error(), "");
        host.setDriver(nullptr);
        return r;
    }
    // The caller owns the driver and can still read its `next` after the run; the host lets go of
    // it here.
    ErrorCode runSteps(StepDriver& driver) {
        host.setDriver(&driver);
        const ErrorCode r = host.runFilter(*filter);
        host.setDriver(nullptr);
        return r;
    }
    // Meant for use after a run; inside a dialog step, recordOf reaches the record being edited.
    // The handle is followed anew on each call.
    hexburrow::HexburrowParams& record() { return *static_cast<hexburrow::HexburrowParams*>(*filter->record); }

    // Callers rely on the order of the walk: RandomPositionsInsideThePage pairs path k with the
    // k-th scripted centre, and ModesNoDialogGivesAreHarmless takes path 1 as the newer one. The
    // pointers belong to the document and must not be used after disposeArt.
    std::vector<Art*> paths() {
        std::vector<Art*> out;
        host.core().document().forEachArt([&](Art& a) {
            if (a.type() == kPathArt) out.push_back(&a);
            return true;
        });
        return out;
    }

    host::Host host;
    host::FilterEntry* filter = nullptr;
    host::Layer* layer = nullptr;
};

// The record a dialog edits (the host keeps it with the filter only after the run).
hexburrow::HexburrowParams& recordOf(DialogModel& d) {
    return *static_cast<hexburrow::HexburrowParams*>(*static_cast<MdHandle>(d.userData()));
}

double radiusOf(const PathSegment& s, double cx, double cy) { return std::hypot(s.p.h - cx, s.p.v - cy); }
double angleOf(const PathSegment& s, double cx, double cy) {
    double a = std::atan2(s.p.v - cy, s.p.h - cx) * 180 / kPi;
    // atan2 gives -180 to 180, while the tests expect 36·i: a vertex at 216 degrees arrives as
    // -144 and becomes 216. Values just below zero stay as they are, or rounding would turn vertex
    // 0 from about 0 into about 360.
    return a < -1e-3 ? a + 360 : a;
}

// Both handles must equal the anchor exactly, without tolerance, so a step that moves an anchor
// has to move its handles to the very same place.
void expectCorner(const PathSegment& s) {
    EXPECT_EQ(s.corner, 1);
    EXPECT_EQ(s.in.h, s.p.h);
    EXPECT_EQ(s.in.v, s.p.v);
    EXPECT_EQ(s.out.h, s.p.h);
    EXPECT_EQ(s.out.v, s.p.v);
}

// Ten vertices over a full turn stand 36 degrees apart, starting at angle 0, which puts the first
// at h = 306 + 140 = 446. The centre is also written to the record.
TEST_F(HexburrowTest, DefaultsDrawAClosedDecagonInTheMiddleOfThePage) {
    ASSERT_EQ(run({}), kNoErr);
    auto ps = paths();
    ASSERT_EQ(ps.size(), 1u);
    const auto& segs = ps[0]->segments();
    ASSERT_EQ(segs.size(), 10u);
    EXPECT_TRUE(ps[0]->closed());
    for (size_t i = 0; i < segs.size(); ++i) {
        EXPECT_NEAR(radiusOf(segs[i], kW / 2, kH / 2), 140, 1e-3) << i;
        EXPECT_NEAR(angleOf(segs[i], kW / 2, kH / 2), 36.0 * i, 1e-3) << i;
        expectCorner(segs[i]);
    }
    EXPECT_NEAR(segs[0].p.h, kW / 2 + 140, 1e-3);
    EXPECT_EQ(record().centreX, kW / 2);
    EXPECT_EQ(record().centreY, kH / 2);
    EXPECT_EQ(doc().layerCount(), 1u);
}

TEST_F(HexburrowTest, RegistersAsHexburrowEnabledWithoutSelection) {
    EXPECT_EQ(filter->filterName, "Hexburrow Filter");
    EXPECT_EQ(filter->category, "Ambrel Pack 2");
    const int32_t expected[7] = {1, 0, 0, 0, 0, 1, 0};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(filter->conditions[i], expected[i]) << i;
    EXPECT_TRUE(host.filterEnabled(*filter));
    const auto* reg = host.core().filters().find(filter->handle);
    ASSERT_NE(reg, nullptr);
    EXPECT_EQ(reg->title, "Hexburrow...");
    // The single filterEnabled call above accounts for the one enable call; loading the module and
    // finding the filter are expected to add none.
    EXPECT_EQ(reg->enableCalls, 1);
}

struct ShapeCase {
    const char* name;
    std::vector<ScriptDriver::Action> script;
    size_t count;
    bool closed;
    std::vector<double> radii;  // repeating pattern
    // Angle between neighbouring vertices. The case that crosses the centre is checked by one
    // explicit angle instead.
    double step;                // degrees
};

TEST_F(HexburrowTest, SlotsGroupsAndAngleShapeThePolygon) {
    // Item 8 picks the slot that items 9 and 11 then edit, so the order of actions matters. The
    // star has 5 points times 2 slots = 10 vertices, 360 / 10 = 36 degrees apart, at radius 140
    // and 140 - 70 = 70. Half a turn gives 180 / 10 = 18 degrees. In the last case the second
    // slot's radius is 50 - 100 = -50, seen as a distance of 50.
    const std::vector<ShapeCase> cases = {
        {"five-pointed star", {S::set(8, "1"), S::set(9, "1"), S::set(11, "-70"), S::set(4, "5")}, 10, true,
         {140, 70}, 36},
        {"half a turn, open", {S::set(13, "180"), S::set(15, "0")}, 10, false, {140}, 18},
        {"second slot adds points", {S::set(8, "1"), S::set(9, "1")}, 20, true, {140}, 18},
        {"negative slot radius crosses the centre", {S::set(8, "1"), S::set(9, "1"), S::set(11, "-100"),
         S::set(6, "50"), S::set(4, "2")}, 4, true, {50, 50}, 90},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Item 20 restores the defaults first, as the record still holds the values of the case
        // before.
        std::vector<ScriptDriver::Action> script{S::press(20)};
        script.insert(script.end(), c.script.begin(), c.script.end());
        ASSERT_EQ(run(script), kNoErr);
        auto ps = paths();
        ASSERT_EQ(ps.size(), 1u);
        const auto& segs = ps[0]->segments();
        ASSERT_EQ(segs.size(), c.count);
        EXPECT_EQ(ps[0]->closed(), c.closed);
        for (size_t i = 0; i < segs.size(); ++i) {
            EXPECT_NEAR(radiusOf(segs[i], kW / 2, kH / 2), c.radii[i % c.radii.size()], 1e-3) << i;
        }
        // The word "crosses" in a case's name selects the branch, so renaming a case can change
        // what is checked.
        if (std::string(c.name).find("crosses") == std::string::npos) {
            for (size_t i = 0; i < segs.size(); ++i)
                EXPECT_NEAR(angleOf(segs[i], kW / 2, kH / 2), c.step * i, 1e-3) << i;
        } else {
            // rho -50 puts slot 2's vertex opposite its angle: 90 degrees shows at 270.
            EXPECT_NEAR(angleOf(segs[1], kW / 2, kH / 2), 270, 1e-3);
        }
        // The next case expects to find exactly one path, so this one has to go.
        doc().disposeArt(ps[0]);
    }
}

TEST_F(HexburrowTest, NoPointsMakesNothing) {
    StepDriver driver;
    driver.steps.push_back([&](DialogModel& d) {
        // The preview is on when the dialog opens, so a path exists before any change. An ASSERT
        // that fails here leaves only the lambda: StepDriver then confirms the dialog and the run
        // goes on.
        ASSERT_EQ(paths().size(), 1u);
        const int64_t redraws = host.core().redrawCount();
        d.setValue(9, "0");
        // The previous preview is taken back and the screen shows that.
        EXPECT_TRUE(paths().empty());
        EXPECT_GT(host.core().redrawCount(), redraws);
    });
    ASSERT_EQ(runSteps(driver), kNoErr);
    EXPECT_TRUE(paths().empty());
}

TEST_F(HexburrowTest, RandomPositionsInsideThePage) {
    StepDriver driver;
    driver.steps.push_back([](DialogModel& d) { d.press(19); });
    driver.steps.push_back([&](DialogModel& d) {
        EXPECT_EQ(d.resourceId(), 16200);
        EXPECT_EQ(d.depth(), 1);
        d.setValue(59, "3");
        // Loaded once the count is 3 and just before the mode turns random. Each polygon takes two
        // draws, a fraction of the width and then of the height: 0.1 · 612 = 61.2 and 0.2 · 792 =
        // 158.4 for the first.
        host.core().setScriptedRandom({0.1f, 0.2f, 0.5f, 0.5f, 0.9f, 0.75f});
        d.setValue(49, " Random Position");
    });
    ASSERT_EQ(runSteps(driver), kNoErr);
    auto ps = paths();
    ASSERT_EQ(ps.size(), 3u);
    const double centres[3][2] = {{0.1 * kW, 0.2 * kH}, {0.5 * kW, 0.5 * kH}, {0.9 * kW, 0.75 * kH}};
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(radiusOf(ps[k]->segments()[0], centres[k][0], centres[k][1]), 140, 1e-3) << k;
        // Vertices 0 and 5 lie opposite each other. A point 140 away from both ends of a 280 long
        // diameter can only be its middle, so the two checks together fix the centre.
        EXPECT_NEAR(radiusOf(ps[k]->segments()[5], centres[k][0], centres[k][1]), 140, 1e-3) << k;
    }
    EXPECT_EQ(record().polygonCount, 3);
    EXPECT_EQ(record().polygonCentre, 2);
}

TEST_F(HexburrowTest, NewLayerOncePerRunAndCancelTakesItBack) {
    const auto before = doc().clone();
    StepDriver driver;
    driver.steps.push_back([&](DialogModel& d) {
        d.setValue(16, "1");
        // Returns after the nested step has set three polygons and been confirmed. The layer count
        // must still be 2 then, one from SetUp and one from this run, however many previews were
        // drawn.
        d.press(19);
        EXPECT_EQ(doc().layerCount(), 2u);
        EXPECT_EQ(paths().size(), 3u);
        int tessarine = 0;
        for (auto* l : doc().layers()) tessarine += l->title() == " Tessarine";
        EXPECT_EQ(tessarine, 1);
        d.press(kCancelItem);
    });
    driver.steps.push_back([](DialogModel& d) { d.setValue(59, "3"); });
    EXPECT_EQ(runSteps(driver), kCanceledErr);
    // Cancelling has to undo the art, the added layer and the edited values together, including
    // the value set in the nested dialog that was itself confirmed.
    EXPECT_TRUE(doc().equals(*before));
    EXPECT_EQ(record().newLayer, 0);
    EXPECT_EQ(record().polygonCount, 1);
}

struct PostCase {
    const char* name;
    std::vector<ScriptDriver::Action> mainScript;
    std::vector<ScriptDriver::Action> postScript;
    // Takes the vertex index, since the alternating modes treat vertices differently by position.
    std::function<double(size_t)> expectedRadius;
    double cx = kW / 2, cy = kH / 2;
};

TEST_F(HexburrowTest, PostProcessingMovesTheVertices) {
    // Bloat moves a vertex by item 42 percent of the way to the radius in item 40: 140 + (200 -
    // 140) · 50% = 170, and -100% gives 140 - 60 = 80. Item 39 at 2 halves the move for odd
    // vertices, giving 155. The alternator adds item 55 to every second vertex unless item 57 says
    // otherwise: 160 at 0, 2, 4. Mode 1 takes the remaining vertices instead, and mode 5 adds at
    // even and subtracts at odd ones: 150 and 130.
    const std::vector<PostCase> cases = {
        {"bloat to virtual radius keeps place", {}, {S::set(40, "140"), S::set(42, "50")},
         [](size_t) { return 140.0; }},
        {"bloat to 170", {}, {S::set(40, "200"), S::set(42, "50")}, [](size_t) { return 170.0; }},
        {"document centre bloat", {}, {S::set(39, "1"), S::set(40, "200"), S::set(42, "-100")},
         [](size_t) { return 80.0; }},
        {"half alternate bloat", {}, {S::set(39, "2"), S::set(40, "200"), S::set(42, "50")},
         [](size_t i) { return i % 2 == 0 ? 170.0 : 155.0; }},
        {"alternate radius every second", {}, {S::set(55, "20")},
         [](size_t i) { return i % 2 == 0 ? 160.0 : 140.0; }},
        {"alternate every third, others", {}, {S::set(54, "1"), S::set(55, "20"), S::set(57, "3")},
         [](size_t i) { return i % 3 == 0 ? 140.0 : 160.0; }},
        {"both ways", {}, {S::set(54, "5"), S::set(55, "10")}, [](size_t i) { return i % 2 == 0 ? 150.0 : 130.0; }},
        {"negative alternate radius", {}, {S::set(55, "-40")}, [](size_t i) { return i % 2 == 0 ? 100.0 : 140.0; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StepDriver driver;
        driver.steps.push_back([&](DialogModel& d) {
            d.press(20);
            // Actions serve here as plain pairs of item and value, each passed to setValue, so a
            // press action has no place in these lists.
            for (const auto& a : c.mainScript) d.setValue(a.item, a.value);
            d.press(19);
        });
        driver.steps.push_back([&](DialogModel& d) {
            for (const auto& a : c.postScript) d.setValue(a.item, a.value);
        });
        ASSERT_EQ(runSteps(driver), kNoErr);
        auto ps = paths();
        ASSERT_EQ(ps.size(), 1u);
        const auto& segs = ps[0]->segments();
        ASSERT_EQ(segs.size(), 10u);
        for (size_t i = 0; i < segs.size(); ++i) {
            EXPECT_NEAR(radiusOf(segs[i], c.cx, c.cy), c.expectedRadius(i), 2e-3) << i;
            // The moves run along the radius, so the angles have to stay at multiples of 36.
            EXPECT_NEAR(angleOf(segs[i], c.cx, c.cy), 36.0 * i, 1e-3) << i;
            expectCorner(segs[i]);
        }
        doc().disposeArt(ps[0]);
    }
}

TEST_F(HexburrowTest, AlternateLeftChangesOnlyTheLowerHalf) {
    StepDriver driver;
    driver.steps.push_back([](DialogModel& d) { d.press(19); });
    driver.steps.push_back([](DialogModel& d) {
        d.setValue(54, "6");
        d.setValue(55, "20");
    });
    ASSERT_EQ(runSteps(driver), kNoErr);
    const auto& segs = paths().at(0)->segments();
    // Vertices 6 and 8 (216 and 288 degrees) lie below the middle; 2 and 4 do
    // not. Vertex 0 lies on the middle's height, up to rounding: either is right.
    for (size_t i = 1; i < segs.size(); ++i) {
        // The alternator addresses the even vertices, and of those only 6 and 8 have a negative
        // sine (-0.59 and -0.95), so only they grow to 140 + 20 = 160.
        const double expected = (i == 6 || i == 8) ? 160 : 140;
        EXPECT_NEAR(radiusOf(segs[i], kW / 2, kH / 2), expected, 2e-3) << i;
    }
}

TEST_F(HexburrowTest, TwirlKeepsTheOuterPointsAndTurnsTheInner) {
    StepDriver driver;
    driver.steps.push_back([](DialogModel& d) {
        d.setValue(8, "1");
        d.setValue(9, "1");
        d.setValue(11, "-70");
        d.setValue(4, "5");
        d.press(19);
    });
    driver.steps.push_back([](DialogModel& d) { d.setValue(47, "45"); });
    ASSERT_EQ(runSteps(driver), kNoErr);
    const auto& segs = paths().at(0)->segments();
    ASSERT_EQ(segs.size(), 10u);
    // The star's bounds are not centred on its centre: the outer points at 144
    // and 216 degrees lie farthest from the twirl centre and stay; the other
    // outer points move less than any inner one.
    double outerMove = 0, innerMove = 1e9;
    for (size_t i = 0; i < segs.size(); ++i) {
        const double rho = i % 2 == 0 ? 140 : 70;
        const double a = 36.0 * static_cast<double>(i) * kPi / 180;
        // The distance from the vertex's place before the twirl, which is computed here because
        // the document holds only the result.
        const double move =
            std::hypot(segs[i].p.h - (kW / 2 + rho * std::cos(a)), segs[i].p.v - (kH / 2 + rho * std::sin(a)));
        // Measured from the star's centre, its bounds run from 140 · cos 144° = -113.3 to 140, so
        // their middle lies 13.4 to the right. Points 4 and 6 are about 151 from there, point 0
        // only 126.6.
        if (i == 4 || i == 6) {
            EXPECT_LT(move, 1e-2) << i;
        }
        if (i % 2 == 0) outerMove = std::max(outerMove, move);
        else innerMove = std::min(innerMove, move);
        expectCorner(segs[i]);
    }
    EXPECT_LT(outerMove, innerMove);
    // Sets a floor, as the comparison above would also hold for a twirl too small to see.
    EXPECT_GT(innerMove, 5);
}

// A star of outer radius `outer` and inner radius 2 twirled about its own
// centre: D = outer, so each inner point turns by (1 - 2/outer)·T about the
// centre, counter-clockwise for a positive T, and stays 2 from it; the outer
// points stay.
TEST_F(HexburrowTest, TwirlTurnsEachAnchorAboutTheCentreKeepingItsDistance) {
    struct Case {
        const char* outer;
        const char* slotRadius;  // 2 - outer
        const char* twirl;
        double innerTurn;  // degrees
    };
    // With outer radius 4 the factor is 1 - 2/4 = 0.5, so a twirl of 30 turns the inner points by
    // 15; with 8 it is 0.75, giving 22.5.
    const Case cases[] = {
        {"4", "-2", "30", 15}, {"8", "-6", "30", 22.5}, {"4", "-2", "60", 30},
        {"4", "-2", "-30", -15}, {"4", "-2", "90", 45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("outer ") + c.outer + ", twirl " + c.twirl);
        const double outer = std::stod(c.outer);
        StepDriver driver;
        driver.steps.push_back([&](DialogModel& d) {
            d.press(20);
            d.setValue(6, c.outer);
            d.setValue(8, "1");
            d.setValue(9, "1");
            d.setValue(11, c.slotRadius);
            d.setValue(4, "5");
            d.press(19);
        });
        driver.steps.push_back([&](DialogModel& d) {
            d.setValue(46, "1");  // the page's middle: the star's own centre
            d.setValue(47, c.twirl);
        });
        ASSERT_EQ(runSteps(driver), kNoErr);
        auto ps = paths();
        ASSERT_EQ(ps.size(), 1u);
        const auto& segs = ps[0]->segments();
        ASSERT_EQ(segs.size(), 10u);
        for (size_t i = 0; i < segs.size(); ++i) {
            const bool inner = i % 2 == 1;
            EXPECT_NEAR(radiusOf(segs[i], kW / 2, kH / 2), inner ? 2 : outer, 1e-3) << i;
            double turn = angleOf(segs[i], kW / 2, kH / 2) - 36.0 * static_cast<double>(i);
            // Angles wrap at 360, so the difference is folded back to within 180 either way.
            // Vertex 9 at 324 turned by 45 reads as 9; 9 - 324 = -315, and adding 360 gives 45.
            if (turn > 180) turn -= 360;
            if (turn < -180) turn += 360;
            EXPECT_NEAR(turn, inner ? c.innerTurn : 0, 1e-2) << i;
            expectCorner(segs[i]);
        }
        doc().disposeArt(ps[0]);
    }
}

TEST_F(HexburrowTest, DegenerateCentresNeitherStopNorCorrupt) {
    // A twirl with every anchor on its centre, and a bloat meeting anchors on
    // its centre: both leave those anchors in place; the run still makes every
    // polygon.
    StepDriver driver;
    driver.steps.push_back([](DialogModel& d) {
        d.setValue(8, "1");
        d.setValue(9, "1");
        // Together with the radius of 100 set next, this puts every second anchor at 100 - 100 =
        // 0, right on the centre. Ten points times two slots make the 20 anchors counted below.
        d.setValue(11, "-100");
        d.setValue(6, "100");
        d.press(19);
    });
    driver.steps.push_back([](DialogModel& d) {
        d.setValue(39, "1");  // document centre: the polygons' own centre
        d.setValue(40, "200");
        d.setValue(42, "50");
        d.setValue(59, "2");
    });
    ASSERT_EQ(runSteps(driver), kNoErr);
    auto ps = paths();
    ASSERT_EQ(ps.size(), 2u);
    for (Art* p : ps) {
        const auto& segs = p->segments();
        ASSERT_EQ(segs.size(), 20u);
        // The outer anchors go from 100 to 100 + (200 - 100) · 50% = 150. An anchor on the centre
        // has no direction to move in and stays at 0.
        for (size_t i = 0; i < segs.size(); ++i)
            EXPECT_NEAR(radiusOf(segs[i], kW / 2, kH / 2), i % 2 == 0 ? 150 : 0, 2e-3) << i;
    }
    for (Art* p : ps) doc().disposeArt(p);

    StepDriver twirl;
    twirl.steps.push_back([](DialogModel& d) {
        d.press(20);
        // Radius 0 puts all anchors on one spot, so the twirl has no largest distance to divide
        // by.
        d.setValue(6, "0");
        d.press(19);
    });
    twirl.steps.push_back([](DialogModel& d) { d.setValue(47, "30"); });
    ASSERT_EQ(runSteps(twirl), kNoErr);
    for (const auto& s : paths().at(0)->segments()) {
        // The comparison is exact, and it also fails for NaN, which a division by a zero distance
        // could produce.
        EXPECT_EQ(s.p.h, kW / 2);
        EXPECT_EQ(s.p.v, kH / 2);
    }
}

TEST_F(HexburrowTest, RandomDisplacementAndFillDrawInOrder) {
    // Per polygon: fill (three draws of an RGB fill), then two draws per vertex.
    PathStyle style{};
    style.fillPaint = 1;
    style.fill.color = Color{kThreeColor, {0, 0, 0, 0}, 0, 1, {1, 0, 0, 1, 0, 0}};
    doc().defaultStyle() = style;
    // Draws are used strictly in sequence, so one draw too many or too few in the fill would shift
    // every vertex.
    std::vector<float> draws = {0.25f, 0.5f, 0.75f};
    for (int i = 0; i < 10; ++i) {
        draws.push_back(0.1f * static_cast<float>(i % 10));
        draws.push_back(0.5f);
    }
    StepDriver driver;
    driver.steps.push_back([&](DialogModel& d) {
        d.setValue(3, "0");  // preview off: the go step makes the only run
        d.setValue(17, "1");
        d.press(19);
    });
    driver.steps.push_back([&](DialogModel& d) {
        d.setValue(44, "10");
        // Loaded in the last dialog with the preview off, so the run after confirmation starts
        // with the first number.
        host.core().setScriptedRandom(draws);
    });
    ASSERT_EQ(runSteps(driver), kNoErr);
    auto ps = paths();
    ASSERT_EQ(ps.size(), 1u);
    const Color& fill = ps[0]->style().fill.color;
    EXPECT_EQ(fill.c[0], 0.25f);
    EXPECT_EQ(fill.c[1], 0.5f);
    EXPECT_EQ(fill.c[2], 0.75f);
    const auto& segs = ps[0]->segments();
    for (size_t i = 0; i < segs.size(); ++i) {
        const double a = 36.0 * static_cast<double>(i) * kPi / 180;
        // Item 44 scales each draw: 10 · 0.1·i moves vertex i by i horizontally, and 10 · 0.5 = 5
        // moves each one vertically.
        EXPECT_NEAR(segs[i].p.h, kW / 2 + 140 * std::cos(a) + 1.0 * static_cast<double>(i), 1e-3) << i;
        EXPECT_NEAR(segs[i].p.v, kH / 2 + 140 * std::sin(a) + 5.0, 1e-3) << i;
        expectCorner(segs[i]);
    }
}

TEST_F(HexburrowTest, RandomFillLeavesOtherKindsAlone) {
    PathStyle style{};
    style.fillPaint = 1;
    style.fill.color = Color{kGradientColor, {0.3f, 0, 0, 0}, 5, 1, {1, 0, 0, 1, 0, 0}};
    doc().defaultStyle() = style;
    ASSERT_EQ(run({S::set(17, "1")}), kNoErr);
    // A gradient fill must come through bit for bit, even with random fill switched on.
    EXPECT_TRUE(host::sameBits(paths().at(0)->style(), style));

    style.fill.color = Color{kGrayColor, {0.3f, 0, 0, 0}, 0, 1, {1, 0, 0, 1, 0, 0}};
    doc().defaultStyle() = style;
    StepDriver driver;
    driver.steps.push_back([&](DialogModel& d) {
        d.setValue(kPreviewItem, "0");
        // Gray needs one draw only. Item 17 is still on from the run above, and with the preview
        // off the number is left for the final run.
        host.core().setScriptedRandom({0.625f});
    });
    ASSERT_EQ(runSteps(driver), kNoErr);  // the go step draws
    // The gradient polygon is still in the document, so the new one is the last path.
    EXPECT_EQ(paths().back()->style().fill.color.c[0], 0.625f);
}

TEST_F(HexburrowTest, SlotPopupShowsOneSlotWithoutPreview) {
    StepDriver driver;
    driver.steps.push_back([&](DialogModel& d) {
        const int64_t redraws = host.core().redrawCount();
        // A popup takes an entry's text, leading space included, as well as its index, which is
        // used further down.
        d.setValue(8, " Points/Radius 2");
        EXPECT_EQ(host.core().redrawCount(), redraws) << "slot choice ran a preview";
        EXPECT_EQ(d.item(9)->value, 0);
        EXPECT_EQ(d.item(12)->value, 0);
        d.setValue(9, "1");
        // Items 9 and 10 show the same number, as do 11 and 12: a change to either one must reach
        // the other.
        EXPECT_EQ(d.item(10)->value, 1);
        EXPECT_EQ(paths().at(0)->segments().size(), 20u);
        d.setValue(12, "-30");
        EXPECT_EQ(d.item(11)->value, -30);
        d.setValue(8, "0");
        // Back on the first slot, the items show its own values, 1 and 0, and not those just typed
        // for the second.
        EXPECT_EQ(d.item(9)->value, 1);
        EXPECT_EQ(d.item(11)->value, 0);
        EXPECT_EQ(d.item(9)->maxValue, 30);
        EXPECT_EQ(d.item(11)->minValue, -100);
    });
    ASSERT_EQ(runSteps(driver), kNoErr);
    EXPECT_EQ(record().slotPoints[1], 1);
    EXPECT_EQ(record().slotRadius[1], -30.0f);
    EXPECT_EQ(record().currentSlot, 0);
}

TEST_F(HexburrowTest, RandomiseRedrawsAndResetRestoresEveryDefault) {
    StepDriver driver;
    driver.steps.push_back([&](DialogModel& d) {
        d.setValue(4, "12");
        d.setValue(8, "2");
        d.setValue(9, "4");
        // Opens the post-process dialog, whose step sets a random centre and a twirl before this
        // step goes on.
        d.press(19);
        // Randomise with a random centre: a new place each time, one polygon.
        const float before = paths().at(0)->segments()[0].p.h;
        d.press(18);
        EXPECT_NE(paths().at(0)->segments()[0].p.h, before);
        EXPECT_EQ(paths().size(), 1u);
        EXPECT_TRUE(d.isOpen());

        d.press(20);
        EXPECT_EQ(d.item(8)->activeEntry, 0);
        EXPECT_EQ(d.item(4)->value, 10);
        EXPECT_EQ(d.item(5)->value, 10);
        EXPECT_EQ(d.item(9)->value, 1);
        EXPECT_TRUE(d.item(4)->active);
        // These values belong to the post-process dialog, which is closed at this point, so they
        // are read from the record. The second opening below checks what its items show.
        EXPECT_EQ(recordOf(d).polygonCentre, 0);
        EXPECT_EQ(recordOf(d).twirlFactor, 0.0f);
        EXPECT_EQ(recordOf(d).slotPoints[2], 0);
        auto ps = paths();
        ASSERT_EQ(ps.size(), 1u);
        ASSERT_EQ(ps[0]->segments().size(), 10u);
        EXPECT_NEAR(radiusOf(ps[0]->segments()[3], kW / 2, kH / 2), 140, 1e-3);
        d.press(19);
    });
    driver.steps.push_back([](DialogModel& d) {
        d.setValue(49, "2");
        d.setValue(47, "20");
    });
    driver.steps.push_back([](DialogModel& d) {
        EXPECT_EQ(d.item(49)->activeEntry, 0);
        EXPECT_EQ(d.item(47)->value, 0);
        EXPECT_EQ(d.item(48)->value, 0);
        EXPECT_EQ(d.item(57)->value, 2);
    });
    ASSERT_EQ(runSteps(driver), kNoErr);
    // One main and two post-process openings. Without this check, a second opening that failed to
    // happen would leave the last step's checks unrun.
    EXPECT_EQ(driver.next, 3u);
}

TEST_F(HexburrowTest, DialogsRememberTheirPlaces) {
    StepDriver first;
    first.steps.push_back([&](DialogModel& d) {
        d.moveTo(10, 20);
        // Opening and closing the post dialog untouched changes nothing.
        const auto docBefore = doc().clone();
        // Copied by value, because recordOf returns a reference to the live record and would
        // compare equal to itself.
        const hexburrow::HexburrowParams recBefore = recordOf(d);
        d.press(19);
        EXPECT_TRUE(doc().equals(*docBefore));
        EXPECT_EQ(std::memcmp(&recBefore, &recordOf(d), sizeof recBefore), 0);
        d.press(19);
    });
    // Does nothing, so StepDriver confirms the dialog untouched.
    first.steps.push_back([](DialogModel&) {});
    first.steps.push_back([](DialogModel& d) {
        d.moveTo(50, 60);
        d.setValue(59, "1");
    });
    ASSERT_EQ(runSteps(first), kNoErr);
    EXPECT_EQ(record().mainDialogBoundsSaved, 1);
    EXPECT_EQ(record().postDialogBoundsSaved, 1);

    StepDriver second;
    // Filled in by the steps and checked after the run, when the dialogs are gone.
    IntRect mainAt{}, postAt{}, postAgain{};
    second.steps.push_back([&](DialogModel& d) {
        mainAt = d.bounds();
        d.press(19);
        d.press(19);
        d.press(kCancelItem);
    });
    second.steps.push_back([&](DialogModel& d) {
        postAt = d.bounds();
        d.moveTo(70, 80);
        d.setValue(40, "1");
    });
    // Within one run the dialog reopens where it was last left, at (70, 80), even though
    // cancelling later brings back the stored (50, 60).
    second.steps.push_back([&](DialogModel& d) { postAgain = d.bounds(); });
    EXPECT_EQ(runSteps(second), kCanceledErr);
    EXPECT_EQ(mainAt.left, 10);
    EXPECT_EQ(mainAt.top, 20);
    EXPECT_EQ(postAt.left, 50);
    EXPECT_EQ(postAt.top, 60);
    EXPECT_EQ(postAgain.left, 70);
    EXPECT_EQ(postAgain.top, 80);
    EXPECT_EQ(record().postDialogBounds.left, 50);  // the backup's rectangle
    EXPECT_EQ(record().virtualRadius, 0.0f);
}

TEST_F(HexburrowTest, ModesNoDialogGivesAreHarmless) {
    // Creates the record that the lines below edit directly, bypassing the limits of the dialogs.
    ASSERT_EQ(run({}), kNoErr);
    auto& r = record();
    r.polygonCentre = 9;   // the user-defined centre
    r.postBloatMode = 9;   // no bloat
    r.virtualRadius = 200;
    r.bloatFactor = 50;
    r.twirlMode = -1;      // no twirl
    r.twirlFactor = 30;
    r.alternatorMode = 12; // anchors stay
    r.alternateRadius = 20;
    r.centreX = 100;
    r.centreY = 200;
    // Runs from the stored record with no driver installed, as run() has detached its own.
    ASSERT_EQ(host.repeatLastFilter(), kNoErr);
    auto ps = paths();
    ASSERT_EQ(ps.size(), 2u);
    const auto& segs = ps[1]->segments();
    ASSERT_EQ(segs.size(), 10u);
    // The plain decagon around (100, 200) shows that each unknown mode was passed over; a working
    // bloat would give 170 and a working alternator 160 at some vertices.
    for (size_t i = 0; i < segs.size(); ++i) {
        EXPECT_NEAR(radiusOf(segs[i], 100, 200), 140, 1e-3) << i;
        EXPECT_NEAR(angleOf(segs[i], 100, 200), 36.0 * i, 1e-3) << i;
    }
}

}  // namespace
}  // namespace amb
