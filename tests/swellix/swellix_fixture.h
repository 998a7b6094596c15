// Swellix through the real host: loads the plug-in folder, builds a small
// document, runs the filter with a dialog script and reads the result back.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "host/core/core.h"
#include "host/host.h"

namespace swellix_test {

using amb::ErrorCode;
using amb::PathSegment;
using amb::RealPoint;
using amb::host::Art;
using amb::host::DialogModel;
using amb::host::Document;
using amb::host::ScriptDriver;

// The filter's record as the host keeps it.
struct Params {
    int32_t preview;
    int32_t bloatMode;
    int32_t radiusShape;
    int32_t bloatCentre;
    float virtualRadius;
    float bloatFactor;
    float randomBloat;
    float centreX;
    float centreY;
    int32_t repeats;
    float repeatScale;
    int32_t fixedDirectionPoints;
    int32_t goMode;
    int32_t previewApplied;
};
static_assert(sizeof(Params) == 56);

// The record the open dialog edits (its user data).
inline Params& dialogParams(const DialogModel& d) {
    return *static_cast<Params*>(*static_cast<amb::MdHandle>(d.userData()));
}

inline PathSegment seg(RealPoint p) { return PathSegment{p, p, p, 0}; }
inline PathSegment seg(RealPoint p, RealPoint in, RealPoint out) { return PathSegment{p, in, out, 0}; }

// Runs a callback on the parameters dialog, then closes it as set.
class CallbackDriver : public amb::host::DialogDriver {
public:
    explicit CallbackDriver(std::function<void(DialogModel&)> fn, int32_t closeWith = 1)
        : fn_(std::move(fn)), closeWith_(closeWith) {}
    void run(DialogModel& dialog) override {
        if (dialog.resourceId() == 16100) {
            ++opened;
            fn_(dialog);
        }
        if (dialog.isOpen()) dialog.press(dialog.resourceId() == 16100 ? closeWith_ : 1);
    }
    int opened = 0;

private:
    std::function<void(DialogModel&)> fn_;
    int32_t closeWith_;
};

class SwellixTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string reasons;
        for (const auto& report : host.loadPluginFolder(AMB_PLUGIN_DIR))
            if (!report.loaded) reasons += report.file + ": " + report.reason + "\n";
        filter = host.findFilter("swellix");
        ASSERT_NE(filter, nullptr) << "amb_swellix did not load\n" << reasons;
        doc().setPageSize(600, 800);
        layer = doc().addLayer("Layer 1");
        host.core().setSeed(7);
    }

    // Every run frees its list of matches: the record is the only handle left.
    void TearDown() override {
        for (const auto& a : host.core().memory().handles())
            EXPECT_EQ(a.address, static_cast<const void*>(filter ? filter->record : nullptr))
                << "left behind: " << a.name << " (" << a.size << " bytes)";
    }

    Document& doc() { return host.core().document(); }

    Art* addPath(const std::vector<PathSegment>& segments, bool selected = true) {
        Art* art = doc().addArt(layer, amb::kPathArt);
        doc().setSegments(art, segments);
        if (selected) doc().setSelected(art, true);
        return art;
    }

    // A script run; items not named keep their values. Fails the test if the
    // script itself could not be applied.
    ErrorCode run(const std::string& script, bool cancel = false) {
        ScriptDriver driver(ScriptDriver::parse(script), cancel);
        host.setDriver(&driver);
        const ErrorCode result = host.runFilter(*filter);
        host.setDriver(nullptr);
        EXPECT_EQ(driver.error(), "") << script;
        return result;
    }
    ErrorCode run(amb::host::DialogDriver& driver) {
        host.setDriver(&driver);
        const ErrorCode result = host.runFilter(*filter);
        host.setDriver(nullptr);
        return result;
    }

    // Preview off first, so the go step runs the effect exactly once with the
    // settings (the opening preview uses the defaults, which draw nothing).
    ErrorCode runOnce(const std::string& settings) { return run("3=0;" + settings); }

    Params& record() {
        EXPECT_NE(filter->record, nullptr);
        return *static_cast<Params*>(*filter->record);
    }

    amb::host::Host host;
    amb::host::FilterEntry* filter = nullptr;
    amb::host::Layer* layer = nullptr;
};

inline void expectPoint(RealPoint actual, RealPoint expected, const std::string& what, float tol = 0) {
    if (tol == 0) {
        EXPECT_FLOAT_EQ(actual.h, expected.h) << what << " h";
        EXPECT_FLOAT_EQ(actual.v, expected.v) << what << " v";
    } else {
        EXPECT_NEAR(actual.h, expected.h, tol) << what << " h";
        EXPECT_NEAR(actual.v, expected.v, tol) << what << " v";
    }
}

inline void expectSegment(const PathSegment& actual, const PathSegment& expected, const std::string& what,
                          float tol = 0) {
    expectPoint(actual.p, expected.p, what + " anchor", tol);
    expectPoint(actual.in, expected.in, what + " in", tol);
    expectPoint(actual.out, expected.out, what + " out", tol);
}

}  // namespace swellix_test
