// Kinkwell's effect and dialog through the real host and module.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "kinkwell/kinkwell.h"
#include "tests/shell/module_fixture.h"

namespace amb {
namespace {

using testing::ModuleHost;

// Runs a filter module against an in-process host document and compares the resulting path points,
// dialog items and stored record with values worked out here. A test builds a ModuleHost, adds
// paths, sets a callback that acts on the parameters dialog while it is open, and then runs the
// filter. The callback must be in place before runFilter, since that call opens the dialog and
// applies the effect. The expected geometry comes from small helpers that repeat the scaling
// arithmetic, and the resource tests read the module's templates without running the filter.
constexpr const char* kModule = "amb_kinkwell";

// A path of `n` smooth points whose handles differ from point to point.
std::vector<PathSegment> curvyPath(int n, float y0) {
    // Point i sits at x = 10i and its handle offsets grow with k, so a result written to the wrong
    // point or coordinate shows up. For i = 2, k is 1.74 and the handles are about (14.606, y0 +
    // 4.002) and (24.7, y0 - 3.306). The second handle's horizontal reach stays at 4.7, and the
    // last argument alternates between 0 and 1.
    std::vector<PathSegment> s;
    for (int i = 0; i < n; ++i) {
        const float x = 10.0f * static_cast<float>(i);
        const float k = 1.0f + 0.37f * static_cast<float>(i);
        s.push_back(testing::seg(x, y0, x - 3.1f * k, y0 + 2.3f * k, x + 4.7f, y0 - 1.9f * k, i % 2));
    }
    return s;
}

// Scales the distance from the anchor, not the coordinate itself: handle 24.7 on anchor 20 with
// factor 0.5 gives reach 4.7, then 2.35, then 22.35. Factor 0 lands on the anchor and -1 mirrors
// the handle across it. Keep the three float steps in this order, because results are compared
// without a tolerance and a rearranged formula can round differently.
float scaled(float handle, float anchor, float factor) {
    float reach = handle - anchor;
    reach = reach * factor;
    return reach + anchor;
}

// The factors apply in the order in.h, in.v, out.h, out.v, which is the order of dialog items 8,
// 10, 12 and 14. The anchor and the rest of the segment are copied as they are.
PathSegment expected(const PathSegment& s, float f1, float f2, float f3, float f4) {
    PathSegment e = s;
    e.in.h = scaled(s.in.h, s.p.h, f1);
    e.in.v = scaled(s.in.v, s.p.v, f2);
    e.out.h = scaled(s.out.h, s.p.h, f3);
    e.out.v = scaled(s.out.v, s.p.v, f4);
    return e;
}

struct Settings {
    const char* name;
    std::vector<std::pair<int32_t, std::string>> items;  // dialog actions
    float f[4];                                          // the factors the effect must use
    // Receives the point's index within its own path, counted from 0, not an index across the
    // document.
    std::function<bool(int)> changes;                    // which points change
};

TEST(KinkwellEffect, HandleScalingTable) {
    const auto every = [](int) { return true; };
    // Percentages in the items become plain factors in f, so "12.5" is 0.125. Item 5 is the number
    // of points to process and item 4 the number to skip, which gives a cycle of their sum.
    // Process 2 skip 1 changes points 0, 1, 3, 4, 6 and so on, hence j % 3 != 2. Items left out
    // keep their defaults: factors of 0, process 1, skip 0.
    const Settings cases[] = {
        {"defaults pull every handle onto its anchor", {}, {0, 0, 0, 0}, every},
        {"100 % leaves the paths unchanged", {{8, "100"}, {10, "100"}, {12, "100"}, {14, "100"}}, {1, 1, 1, 1}, every},
        {"four separate factors", {{8, "50"}, {10, "-100"}, {12, "200"}, {14, "12.5"}}, {0.5f, -1, 2, 0.125f}, every},
        {"linked: row 1 scales all four", {{8, "-30"}, {10, "70"}, {12, "150"}, {14, "10"}, {16, "1"}},
         {-0.3f, -0.3f, -0.3f, -0.3f}, every},
        {"process 1 skip 3", {{8, "50"}, {10, "50"}, {12, "50"}, {14, "50"}, {4, "3"}}, {0.5f, 0.5f, 0.5f, 0.5f},
         [](int j) { return j % 4 == 0; }},
        {"process 2 skip 1", {{4, "1"}, {5, "2"}}, {0, 0, 0, 0}, [](int j) { return j % 3 != 2; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ModuleHost mh(kModule);
        // Two selected paths (each starts its own pattern) and one not selected.
        host::Art* a = testing::addPath(mh.doc(), curvyPath(11, 0));
        // The lengths 11 and 7 matter. If the skip pattern ran on from the first path, this one
        // would start at count 11, which is a skipped position in both cycles (11 % 4 = 3, 11 % 3
        // = 2), and the comparison would fail.
        host::Art* b = testing::addPath(mh.doc(), curvyPath(7, 100));
        host::Art* untouched = testing::addPath(mh.doc(), curvyPath(5, 200), false);
        // The filter edits the paths in place, so the originals have to be copied before it runs.
        // Art in the copy is found again by the same handle.
        const auto before = mh.doc().clone();
        // Values are set in list order. The linked case sets item 16 last, after four different
        // percentages, so it shows that row 1's -30 replaces the other three.
        mh.driver.onParameters = [&](host::DialogModel& d) {
            for (const auto& [id, value] : c.items) d.setValue(id, value);
        };
        ASSERT_EQ(mh.host.runFilter(*mh.filter), kNoErr);
        for (host::Art* path : {a, b}) {
            const auto& original = before->art(path->handle())->segments();
            const auto& now = path->segments();
            ASSERT_EQ(now.size(), original.size());
            for (size_t j = 0; j < now.size(); ++j) {
                const PathSegment want =
                    c.changes(static_cast<int>(j)) ? expected(original[j], c.f[0], c.f[1], c.f[2], c.f[3]) : original[j];
                EXPECT_TRUE(host::sameBits(now[j], want)) << "point " << j << " in.h " << now[j].in.h << " want "
                                                          << want.in.h << " out.v " << now[j].out.v << " want "
                                                          << want.out.v;
            }
        }
        EXPECT_TRUE(host::sameBits(untouched->segments()[0], before->art(untouched->handle())->segments()[0]));
    }
}

TEST(KinkwellEffect, StraightPathsAndDefaults) {
    ModuleHost mh(kModule);
    // Handles already on the anchors: unchanged by any factor.
    host::Art* straight = testing::addPath(mh.doc(), {testing::seg(0, 0, 0, 0, 0, 0, 1), testing::seg(50, 0, 50, 0, 50, 0, 1)});
    const auto before = straight->segments();
    // Only the first factor becomes -2; the others stay at 0. A zero reach times -2 is -0, and
    // adding the anchor gives the anchor back, even +0 for an anchor at 0, so the exact comparison
    // holds.
    mh.driver.onParameters = [](host::DialogModel& d) { d.setValue(8, "-200"); };
    ASSERT_EQ(mh.host.runFilter(*mh.filter), kNoErr);
    for (size_t j = 0; j < before.size(); ++j) EXPECT_TRUE(host::sameBits(straight->segments()[j], before[j]));
}

TEST(KinkwellEffect, NothingSelectedChangesNothing) {
    ModuleHost mh(kModule);
    testing::addPath(mh.doc(), curvyPath(4, 0), false);
    const auto before = mh.doc().clone();
    // Kinkwell has no selection check ahead of its dialog, so with nothing selected the parameters
    // dialog still opens and the error comes from the effect afterwards. The message for it is
    // dialog 16051.
    EXPECT_EQ(mh.host.runFilter(*mh.filter), kBadSelectionErr);
    EXPECT_TRUE(mh.doc().equals(*before));
    ASSERT_EQ(mh.shown(16051).size(), 1u);
    EXPECT_EQ(*mh.shown(16051)[0].text(3), "!sel");
    EXPECT_EQ(mh.host.core().memory().outstandingHandles(), 1u);  // only the record
}

// ---- Dialog ------------------------------------------------------------------------
const int32_t kFolded[] = {10, 11, 12, 13, 14, 15, 18, 19, 20, 22, 23, 24};
const int32_t kRow1[] = {8, 9, 17, 21};

// Row 1 stays on screen in both states and only its label changes: "Out (v)" when four rows show,
// "All" when it stands for them. The other three rows are hidden or shown as a block.
void expectRows(const host::DialogModel& d, bool foldedVisible, const char* label) {
    for (int32_t id : kFolded) EXPECT_EQ(d.item(id)->visible, foldedVisible) << "item " << id;
    for (int32_t id : kRow1) EXPECT_TRUE(d.item(id)->visible) << "item " << id;
    EXPECT_EQ(d.item(17)->text, label);
}

TEST(KinkwellDialog, ItemsTitleAndSize) {
    ModuleHost mh(kModule);
    const host::res::DialogTemplate* t = mh.host.resources(mh.plugin)->dialog(16100);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->caption, "Ambrel Kinkwell Plug-in");
    EXPECT_EQ(t->cx, 201);
    EXPECT_EQ(t->cy, 119);
    EXPECT_EQ(t->font, "MS Sans Serif");
    struct Item {
        int32_t id;
        host::ItemKind kind;
        const char* text;
    } items[] = {
        {1, host::ItemKind::DefaultButton, "&OK"}, {2, host::ItemKind::PushButton, "&Cancel"},
        {3, host::ItemKind::CheckBox, "&Preview"}, {4, host::ItemKind::EditField, ""},
        {6, host::ItemKind::Slider, ""},           {16, host::ItemKind::CheckBox, "&Link Out/In"},
        {17, host::ItemKind::Text, "Out (v)"},     {18, host::ItemKind::Text, "Out (h)"},
        {19, host::ItemKind::Text, "In (v)"},      {20, host::ItemKind::Text, "In (h)"},
        {21, host::ItemKind::Text, "%"},           {24, host::ItemKind::Text, "%"},
        {25, host::ItemKind::PushButton, "R&eset"},
    };
    // Looks items up by id, so their order in the template is free. The ASSERT stops before a
    // missing item is dereferenced.
    for (const auto& want : items) {
        const host::res::DialogItemTemplate* found = nullptr;
        for (const auto& i : t->items)
            if (i.id == want.id) found = &i;
        ASSERT_NE(found, nullptr) << want.id;
        EXPECT_EQ(host::itemKindOf(*found), want.kind) << want.id;
        EXPECT_EQ(found->text, want.text) << want.id;
    }
    const auto* about = mh.host.resources(mh.plugin)->dialog(16050);
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->cx, 313);
    EXPECT_EQ(about->cy, 110);
}

TEST(KinkwellDialog, LinkFoldsRowsAndResetKeepsTheLayout) {
    ModuleHost mh(kModule);
    testing::addPath(mh.doc(), curvyPath(3, 0));
    bool linkedRecord = false;
    // The steps depend on each other, as each one starts from the layout the last one left. Ending
    // with item 16 on is what the second run below relies on.
    mh.driver.onParameters = [&](host::DialogModel& d) {
        expectRows(d, true, "Out (v)");
        d.setValue(16, "1");
        expectRows(d, false, "All");
        // userData holds a handle, so it is dereferenced twice to reach the record. Reading it
        // while the dialog is still open shows that a click writes the link flag at once, not only
        // on OK.
        linkedRecord = static_cast<kinkwell::KinkwellParams*>(*static_cast<MdHandle>(d.userData()))->linkHandles == 1;
        d.press(25);  // Reset: the box shows off, the rows stay folded
        EXPECT_EQ(d.item(16)->value, 0);
        expectRows(d, false, "All");
        // After Reset the box reads 0 while the rows are still folded. Switching it on and off
        // again is what brings the rows back.
        d.setValue(16, "1");
        d.setValue(16, "0");
        expectRows(d, true, "Out (v)");
        d.setValue(16, "1");
    };
    ASSERT_EQ(mh.host.runFilter(*mh.filter), kNoErr);
    EXPECT_TRUE(linkedRecord);
    EXPECT_EQ(mh.record<kinkwell::KinkwellParams>()->linkHandles, 1);

    // Reopened with Link on: the layout is not applied until the box is clicked.
    mh.driver.onParameters = [&](host::DialogModel& d) {
        // The record outlives the first run, so the box comes up ticked although all four rows are
        // visible and row 1 has its unlinked label.
        EXPECT_EQ(d.item(16)->value, 1);
        expectRows(d, true, "Out (v)");
    };
    ASSERT_EQ(mh.host.runFilter(*mh.filter), kNoErr);
}

TEST(KinkwellDialog, ProcessCountStaysAtLeastOne) {
    ModuleHost mh(kModule);
    testing::addPath(mh.doc(), curvyPath(3, 0));
    std::vector<double> seen;
    mh.driver.onParameters = [&](host::DialogModel& d) {
        d.setValue(5, "0");
        seen.push_back(d.item(5)->value);
        d.setValue(7, "-3");
        seen.push_back(d.item(5)->value);
        d.setValue(4, "0");
        seen.push_back(d.item(4)->value);
        // Item 6 drives item 4, and 25 is held to the upper limit of 20. A skip count of 0 is
        // allowed, while the process count stops at 1, so a cycle is at least one point long.
        d.setValue(6, "25");
        seen.push_back(d.item(4)->value);
    };
    ASSERT_EQ(mh.host.runFilter(*mh.filter), kNoErr);
    EXPECT_EQ(seen, (std::vector<double>{1, 1, 0, 20}));
    EXPECT_EQ(mh.record<kinkwell::KinkwellParams>()->processCount, 1);
    EXPECT_EQ(mh.record<kinkwell::KinkwellParams>()->skipCount, 20);
}

TEST(KinkwellResources, VersionResource) {
    ModuleHost mh(kModule);
    const host::res::Resource* version =
        mh.host.resources(mh.plugin)->find(host::res::ResId::of(host::res::kVersionType), host::res::ResId::of(1));
    ASSERT_NE(version, nullptr);
    // VS_FIXEDFILEINFO follows the "VS_VERSION_INFO" key: file version 1.0.0.1.
    const auto& d = version->data;
    // The signature 0xFEEF04BD as it lies in memory, low byte first. Searching for it avoids
    // depending on the length of the header before it.
    const uint8_t signature[] = {0xBD, 0x04, 0xEF, 0xFE};
    auto at = std::search(d.begin(), d.end(), std::begin(signature), std::end(signature));
    ASSERT_NE(at, d.end());
    const size_t o = static_cast<size_t>(at - d.begin());
    // Builds a little-endian value byte by byte, which works at any alignment. Each byte is
    // widened before the shift so that the top one cannot run into a sign bit.
    auto u32 = [&](size_t p) { return uint32_t(d[p]) | uint32_t(d[p + 1]) << 8 | uint32_t(d[p + 2]) << 16 | uint32_t(d[p + 3]) << 24; };
    EXPECT_EQ(u32(o + 8), 0x00010000u);   // file version 1.0
    EXPECT_EQ(u32(o + 12), 0x00000001u);  // .0.1
    EXPECT_EQ(u32(o + 16), 0x00010000u);  // product version
    EXPECT_EQ(u32(o + 20), 0x00000001u);
    std::string utf8;
    // The strings are UTF-16, so taking each pair's low byte is enough to find ASCII text. This
    // relies on them starting at even offsets.
    for (size_t i = 0; i + 1 < d.size(); i += 2) utf8 += static_cast<char>(d[i]);
    EXPECT_NE(utf8.find("Plugin to corner points"), std::string::npos);
}

}  // namespace
}  // namespace amb
