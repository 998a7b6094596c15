/*
 * Keeps filter records in the order they were added and finds them by linear scan, by filter
 * handle, menu item handle or plug-in. Both handles of a record come from one counter, which
 * clear() leaves running, so numbering goes on after a clear.
 */
#include "host/core/filters.h"

namespace amb::host {

namespace {
constexpr uint32_t kFilterTokenKind = 0x40000000u;
constexpr uint32_t kMenuItemTokenKind = 0x50000000u;
}  // namespace

FilterRecord& FilterRegistry::add(PluginRef plugin, std::string name, std::string category, std::string title,
                                  int32_t options) {
    FilterRecord r;
    r.plugin = plugin;
    r.name = std::move(name);
    r.category = std::move(category);
    r.title = std::move(title);
    r.options = options;
    // The first record gets 0x40000001 and 0x50000001. The two kinds stay distinct while the
    // counter is below 0x10000000.
    r.handle = kFilterTokenKind | next_;
    r.menuItem = kMenuItemTokenKind | next_;
    ++next_;
    records_.push_back(std::move(r));
    // Later adds leave this reference valid; clear() ends it.
    return records_.back();
}

FilterRecord* FilterRegistry::find(FilterHandle handle) {
    for (auto& r : records_)
        if (r.handle == handle && handle) return &r;
    return nullptr;
}

const FilterRecord* FilterRegistry::find(FilterHandle handle) const {
    return const_cast<FilterRegistry*>(this)->find(handle);
}

FilterRecord* FilterRegistry::findByMenuItem(MenuItemHandle item) {
    for (auto& r : records_)
        if (r.menuItem == item && item) return &r;
    return nullptr;
}

const FilterRecord* FilterRegistry::findByMenuItem(MenuItemHandle item) const {
    return const_cast<FilterRegistry*>(this)->findByMenuItem(item);
}

std::vector<FilterRecord*> FilterRegistry::forPlugin(PluginRef plugin) {
    std::vector<FilterRecord*> v;
    for (auto& r : records_)
        if (r.plugin == plugin) v.push_back(&r);
    return v;
}

// Null when no file was set for the plug-in.
const std::string* FilterRegistry::pluginFile(PluginRef plugin) const {
    auto it = files_.find(plugin);
    return it == files_.end() ? nullptr : &it->second;
}

}  // namespace amb::host
