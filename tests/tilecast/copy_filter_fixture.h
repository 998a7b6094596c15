// A small fixture for the copy filters (Tilecast, Orbitel, Stackmount,
// Strewfield): the real host with the built modules, a page with squares, and
// a run of one filter through a dialog script.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "host/adm/adm.h"
#include "host/core/core.h"
#include "host/core/document.h"
#include "host/host.h"

namespace amb::copytest {

using host::Art;
using host::Layer;
using host::ScriptDriver;
using Action = ScriptDriver::Action;

inline RealRect boundsOf(const Art& art) {
    RealRect r{};
    host::artBounds(art, r);
    return r;
}

inline RealPoint centreOf(const Art& art) {
    const RealRect r = boundsOf(art);
    return {r.left + (r.right - r.left) / 2.0f, r.bottom + (r.top - r.bottom) / 2.0f};
}

// The direction of an art's first segment from its centre, in degrees 0 to 360:
// tells how a copy of a square made by square() was turned.
inline double turnOf(const Art& art) {
    const RealPoint c = centreOf(art);
    const PathSegment& s = art.segments().at(0);
    double d = std::atan2(s.p.v - c.v, s.p.h - c.h) * 180.0 / M_PI - (-135.0);  // square() starts bottom left
    while (d < -0.5) d += 360.0;
    while (d >= 359.5) d -= 360.0;
    return d;
}

// Keeps a copy of the dialog's items as the init callback left them, then cancels.
struct CaptureDriver : host::DialogDriver {
    std::string title;
    std::vector<host::ItemModel> items;
    void run(host::DialogModel& dialog) override {
        title = dialog.title();
        items = dialog.items();
        dialog.press(2);
    }
    const host::ItemModel* item(int32_t id) const {
        for (const host::ItemModel& i : items)
            if (i.id == id) return &i;
        return nullptr;
    }
};

// One row of a dialog table: id, kind, rectangle (x, y, width, height), bounds.
struct ItemRow {
    int32_t id;
    host::ItemKind kind;
    int32_t x, y, w, h;
    double min = 0, max = 0;  // both 0: not checked
};

inline void expectItems(const CaptureDriver& d, const std::vector<ItemRow>& rows) {
    for (const ItemRow& r : rows) {
        const host::ItemModel* i = d.item(r.id);
        ASSERT_NE(i, nullptr) << "item " << r.id;
        EXPECT_EQ(i->kind, r.kind) << "item " << r.id;
        EXPECT_EQ(i->rect.left, r.x) << "item " << r.id;
        EXPECT_EQ(i->rect.top, r.y) << "item " << r.id;
        EXPECT_EQ(i->rect.right - i->rect.left, r.w) << "item " << r.id;
        EXPECT_EQ(i->rect.bottom - i->rect.top, r.h) << "item " << r.id;
        if (r.min != 0 || r.max != 0) {
            EXPECT_EQ(i->minValue, r.min) << "item " << r.id;
            EXPECT_EQ(i->maxValue, r.max) << "item " << r.id;
        }
    }
}

class CopyFilterTest : public ::testing::Test {
protected:
    explicit CopyFilterTest(std::string filterName) : filterName_(std::move(filterName)) {}

    void SetUp() override {
        host_.loadPluginFolder(AMB_PLUGIN_DIR);
        filter_ = host_.findFilter(filterName_);
        ASSERT_NE(filter_, nullptr) << filterName_ << " not loaded from " << AMB_PLUGIN_DIR;
        doc().setPageSize(600.0f, 800.0f);
        layer_ = doc().layerCount() ? doc().layers().front() : doc().addLayer("Layer 1");
        core().setSeed(7);
    }

    void TearDown() override {
        // Only the parameter record outlives the runs: every selection list is freed.
        EXPECT_LE(core().memory().outstandingHandles(), filter_ && filter_->record ? 1u : 0u)
            << core().memory().describeOutstanding();
    }

    host::Core& core() { return host_.core(); }
    host::Document& doc() { return host_.core().document(); }

    // A closed square path, anchors from the bottom left counter-clockwise.
    Art* square(float left, float bottom, float size, bool selected = true, Layer* on = nullptr) {
        Art* a = doc().addArt(on ? on : layer_, kPathArt);
        setSquare(a, left, bottom, size);
        if (selected) doc().setSelected(a, true);
        return a;
    }
    void setSquare(Art* a, float left, float bottom, float size) {
        std::vector<PathSegment> segs;
        const RealPoint pts[4] = {{left, bottom}, {left + size, bottom}, {left + size, bottom + size}, {left, bottom + size}};
        for (const RealPoint& p : pts) segs.push_back(PathSegment{p, p, p, 1});
        doc().setSegments(a, segs);
        doc().setClosed(a, true);
    }
    void setFill(Art* a, int32_t kind, float c0, float c1, float c2, float c3) {
        PathStyle s = a->style();
        s.fillPaint = 1;
        s.fill.color.kind = kind;
        s.fill.color.c[0] = c0;
        s.fill.color.c[1] = c1;
        s.fill.color.c[2] = c2;
        s.fill.color.c[3] = c3;
        doc().setStyle(a, s);
    }

    // Runs the filter: the actions on its dialog, then OK (or Cancel).
    ErrorCode run(std::vector<Action> actions = {}, bool cancel = false) {
        ScriptDriver driver(std::move(actions), cancel);
        host_.setDriver(&driver);
        const ErrorCode e = host_.runFilter(*filter_);
        host_.setDriver(nullptr);
        scriptError_ = driver.error();
        return e;
    }
    ErrorCode run(const std::string& script, bool cancel = false) { return run(ScriptDriver::parse(script), cancel); }

    // Art directly on a layer, bottom layer first, back to front.
    std::vector<Art*> topLevel(Layer* only = nullptr) {
        std::vector<Art*> out;
        for (Layer* l : doc().layers()) {
            if (only && l != only) continue;
            for (Art* a = l->firstChild(); a; a = a->next()) out.push_back(a);
        }
        return out;
    }
    std::vector<Art*> withTag(bool tagged) {
        std::vector<Art*> out;
        for (Art* a : topLevel())
            if ((a->tag("test01") != nullptr) == tagged) out.push_back(a);
        return out;
    }
    // Opens the dialog, keeps what its init made, cancels.
    CaptureDriver capture() {
        CaptureDriver d;
        host_.setDriver(&d);
        host_.runFilter(*filter_);
        host_.setDriver(nullptr);
        return d;
    }

    template <class Record>
    Record* record() {
        return filter_->record ? static_cast<Record*>(*filter_->record) : nullptr;
    }

    host::Host host_;
    std::string filterName_;
    host::FilterEntry* filter_ = nullptr;
    Layer* layer_ = nullptr;
    std::string scriptError_;
};

}  // namespace amb::copytest
