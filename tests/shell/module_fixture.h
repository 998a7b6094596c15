// A real host with one real module loaded from the build's plug-in folder, and
// the few tools the shell and filter tests share: a dialog driver running a
// function on the parameters dialog, documents of paths, host suites with one
// operation replaced, and module resources with a string list replaced.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/adm/adm.h"
#include "host/core/core.h"
#include "host/host.h"
#include "host/res/res.h"

namespace amb::testing {

inline std::string modulePath(const std::string& name) { return std::string(AMB_PLUGIN_DIR) + "/" + name + ".so"; }

// Runs `onParameters` on every parameters dialog (16100) and closes the dialog
// with OK afterwards if the function left it open; any other dialog (error,
// About) is closed with its OK button.
class FunctionDriver : public host::DialogDriver {
public:
    std::function<void(host::DialogModel&)> onParameters;
    int parametersShown = 0;
    void run(host::DialogModel& dialog) override {
        if (dialog.resourceId() == 16100) {
            ++parametersShown;
            if (onParameters) onParameters(dialog);
            if (dialog.isOpen()) dialog.press(1);
            return;
        }
        dialog.press(1);
    }
};

struct ModuleHost {
    host::Host host;
    FunctionDriver driver;
    host::FilterEntry* filter = nullptr;
    PluginRef plugin = 0;

    explicit ModuleHost(const std::string& module) {
        host::LoadReport report = host.loadModule(modulePath(module));
        EXPECT_TRUE(report.loaded) << report.file << ": " << report.reason;
        for (auto& f : host.filters())
            if (f.moduleName == module) filter = &f;
        if (filter) plugin = filter->plugin;
        host.setDriver(&driver);
    }

    host::Document& doc() { return host.core().document(); }

    // The dialogs shown since the last clear, by resource id.
    std::vector<host::ShownDialog> shown(int32_t resourceId) {
        std::vector<host::ShownDialog> out;
        for (const auto& d : host.shownDialogs())
            if (d.resourceId == resourceId) out.push_back(d);
        return out;
    }

    template <class Record>
    Record* record() {
        return filter && filter->record ? static_cast<Record*>(*filter->record) : nullptr;
    }
};

inline PathSegment seg(float x, float y, float inX, float inY, float outX, float outY, Boolean32 corner = 0) {
    return PathSegment{{x, y}, {inX, inY}, {outX, outY}, corner};
}

inline host::Art* addPath(host::Document& doc, std::vector<PathSegment> segments, bool selected = true,
                          bool closed = false) {
    if (doc.layerCount() == 0) doc.addLayer("Layer 1");
    host::Art* art = doc.addArt(doc.layers().back(), kPathArt);
    doc.setSegments(art, std::move(segments));
    doc.setClosed(art, closed);
    doc.setSelected(art, selected);
    return art;
}

// Serves a copy of a host suite in place of the original (restored on scope
// exit), so a test can make one operation fail or count calls.
template <class Suite>
class SuiteOverride {
public:
    explicit SuiteOverride(host::Host& h) : host_(h) {
        const void* p = nullptr;
        EXPECT_EQ(h.suites().acquire(Suite::kName, Suite::kVersion, &p), kNoErr);
        h.suites().release(Suite::kName, Suite::kVersion);
        original_ = static_cast<const Suite*>(p);
        copy_ = *original_;
        h.suites().add(Suite::kName, Suite::kVersion, &copy_);
    }
    ~SuiteOverride() { host_.suites().add(Suite::kName, Suite::kVersion, original_); }
    SuiteOverride(const SuiteOverride&) = delete;
    SuiteOverride& operator=(const SuiteOverride&) = delete;
    Suite& suite() { return copy_; }
    const Suite& original() const { return *original_; }

private:
    host::Host& host_;
    const Suite* original_ = nullptr;
    Suite copy_{};
};

// ---- .res images with one string list replaced ----------------------------------
namespace resbytes {

inline void put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void put32(std::vector<uint8_t>& b, uint32_t v) {
    put16(b, static_cast<uint16_t>(v));
    put16(b, static_cast<uint16_t>(v >> 16));
}
inline void putId(std::vector<uint8_t>& b, const host::res::ResId& id) {
    if (id.isOrdinal) {
        put16(b, 0xFFFF);
        put16(b, id.ordinal);
        return;
    }
    for (char c : id.name) put16(b, static_cast<uint8_t>(c));
    put16(b, 0);
}
inline void pad(std::vector<uint8_t>& b) {
    while (b.size() % 4) b.push_back(0);
}

inline std::vector<uint8_t> write(const std::vector<host::res::Resource>& resources) {
    std::vector<uint8_t> out(32, 0);  // the empty first entry
    out[4] = 32;
    out[8] = out[9] = out[12] = out[13] = 0xFF;
    for (const auto& r : resources) {
        std::vector<uint8_t> head;
        putId(head, r.type);
        putId(head, r.name);
        pad(head);
        put32(head, 0);
        put16(head, 0x1030);
        put16(head, r.language);
        put32(head, r.version);
        put32(head, r.characteristics);
        put32(out, static_cast<uint32_t>(r.data.size()));
        put32(out, static_cast<uint32_t>(head.size() + 8));
        out.insert(out.end(), head.begin(), head.end());
        out.insert(out.end(), r.data.begin(), r.data.end());
        pad(out);
    }
    return out;
}

}  // namespace resbytes

// The module's resources with the entries of string list `listId` (ids listId
// to listId + 49) replaced by `entries` (entry 0 first).
inline std::shared_ptr<host::res::ModuleResources> withStringList(const host::res::ModuleResources& base,
                                                                   int32_t listId,
                                                                   const std::vector<std::string>& entries) {
    std::map<uint32_t, std::string> strings;
    std::vector<host::res::Resource> others;
    for (const auto& r : base.all()) {
        if (r.type.isOrdinal && r.type.ordinal == host::res::kStringType && r.name.isOrdinal) {
            for (uint32_t i = 0; i < 16; ++i) {
                const uint32_t id = (r.name.ordinal - 1u) * 16u + i;
                if (const std::string* s = base.string(id)) strings[id] = *s;
            }
        } else {
            others.push_back(r);
        }
    }
    for (uint32_t id = static_cast<uint32_t>(listId); id < static_cast<uint32_t>(listId) + 50; ++id) strings.erase(id);
    for (size_t i = 0; i < entries.size(); ++i) strings[static_cast<uint32_t>(listId) + i] = entries[i];
    std::map<uint16_t, std::vector<std::string>> blocks;
    for (const auto& [id, text] : strings) {
        auto& block = blocks[static_cast<uint16_t>(id / 16 + 1)];
        block.resize(16);
        block[id % 16] = text;
    }
    for (const auto& [number, texts] : blocks) {
        host::res::Resource r;
        r.type = host::res::ResId::of(host::res::kStringType);
        r.name = host::res::ResId::of(number);
        r.language = 0x409;
        for (const auto& t : texts) {
            resbytes::put16(r.data, static_cast<uint16_t>(t.size()));
            for (char c : t) resbytes::put16(r.data, static_cast<uint8_t>(c));
        }
        others.push_back(std::move(r));
    }
    std::string error;
    auto out = host::res::ModuleResources::fromRes(resbytes::write(others), &error);
    EXPECT_TRUE(out) << error;
    return out;
}

}  // namespace amb::testing
