// What modules register with the host: filters (Filter.addFilter) and their
// menu items with the automatic enable conditions (Menu suite), and the file
// each plug-in reference was loaded from (Access suite).
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "shell/platform/amb_platform.h"

namespace amb::host {

struct MenuConditions {
    int32_t action = 0;  // kMenuAutoEnable: the host enables the item by the masks
    int32_t ifObjectIsInArtwork = 0;
    int32_t ifObjectIsNotInArtwork = 0;
    int32_t ifObjectIsSelected = 0;
    int32_t ifObjectIsNotSelected = 0;
    int32_t ifIsTrue = 0;
    int32_t ifIsNotTrue = 0;
    bool operator==(const MenuConditions&) const = default;
};

struct FilterRecord {
    PluginRef plugin = 0;
    std::string name;      // as passed to addFilter ("Kinked")
    std::string category;  // decoded from the counted string
    std::string title;
    int32_t options = 0;
    FilterHandle handle = 0;
    MenuItemHandle menuItem = 0;
    bool conditionsSet = false;  // updateMenuItemAutomatically was called
    MenuConditions conditions;
    bool enabled = false;  // Menu.enableItem was called
    int32_t enableCalls = 0;
    MdHandle parameters = nullptr;  // the record the host keeps for the filter (loader's use)
};

class FilterRegistry {
public:
    FilterRecord& add(PluginRef plugin, std::string name, std::string category, std::string title,
                      int32_t options);
    FilterRecord* find(FilterHandle handle);
    const FilterRecord* find(FilterHandle handle) const;
    FilterRecord* findByMenuItem(MenuItemHandle item);
    const FilterRecord* findByMenuItem(MenuItemHandle item) const;
    std::vector<FilterRecord*> forPlugin(PluginRef plugin);
    const std::deque<FilterRecord>& all() const { return records_; }
    size_t size() const { return records_.size(); }
    void clear() { records_.clear(); }

    void setPluginFile(PluginRef plugin, std::string file) { files_[plugin] = std::move(file); }
    const std::string* pluginFile(PluginRef plugin) const;

private:
    std::deque<FilterRecord> records_;  // stable addresses
    std::map<PluginRef, std::string> files_;
    uint32_t next_ = 1;
};

}  // namespace amb::host
