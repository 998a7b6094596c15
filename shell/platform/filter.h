// A module's filter and its menu item: registering the filter (Filter) and
// the conditions under which its menu item is enabled (Menu). Shared types
// are in types.h; the messages a filter then receives are in messages.h; the
// other suites in the headers beside this one.
#pragma once

#include "shell/platform/types.h"

namespace amb {

// Filter registration: category and title as counted strings.
struct FilterData {
    const unsigned char* category;
    const unsigned char* title;
};

// Menu condition masks (Menu.updateMenuItemAutomatically).
inline constexpr int32_t kMenuAutoEnable = 1;
inline constexpr int32_t kIfGroup = 1;
inline constexpr int32_t kIfPath = 2;
inline constexpr int32_t kIfCompoundPath = 4;
inline constexpr int32_t kIfPlaced = 8;
inline constexpr int32_t kIfText = 16;
inline constexpr int32_t kIfCurrentLayerEditable = 1;  // document condition flag

struct MenuSuite {
    AMB_SUITE("AI Menu Suite", 5)
    // Keeps the item's enable conditions, replacing earlier ones. With action
    // kMenuAutoEnable the host enables the item while every non-zero mask
    // holds on the current document: art of a kind in ifObjectIsInArtwork is
    // there and none of ifObjectIsNotInArtwork; art of a kind in
    // ifObjectIsSelected is selected and none of ifObjectIsNotSelected; every
    // flag of ifIsTrue holds and none of ifIsNotTrue. Kinds: kIfPath counts
    // kPathArt, kMysteryPathArt and compound paths; kIfText the three text
    // types. An unknown item: kBadHandleErr.
    ErrorCode (*updateMenuItemAutomatically)(MenuItemHandle item, int32_t action, int32_t ifObjectIsInArtwork,
                                             int32_t ifObjectIsNotInArtwork, int32_t ifObjectIsSelected,
                                             int32_t ifObjectIsNotSelected, int32_t ifIsTrue,
                                             int32_t ifIsNotTrue);
    // Enables an item without automatic conditions for good; an automatic item
    // follows its conditions alone. An unknown item: kBadHandleErr.
    ErrorCode (*enableItem)(MenuItemHandle item);
};

struct FilterSuite {
    AMB_SUITE("AI Filter Suite", 2)
    // Registers a filter called `name`, with its menu item under the counted
    // category and title (copied); *filter = its handle. Each call adds one,
    // also for a name already registered; the plug-in reference is not checked.
    ErrorCode (*addFilter)(PluginRef plugin, const char* name, const FilterData* data, int32_t options,
                           FilterHandle* filter);
    // *item = the filter's menu item. An unknown filter: kBadHandleErr.
    ErrorCode (*getFilterMenuItem)(FilterHandle filter, MenuItemHandle* item);
};

}  // namespace amb
