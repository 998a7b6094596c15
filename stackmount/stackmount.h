// Stackmount: copies each selected object into a stepped stack.
#pragma once

#include <cstdint>

#include "shell/platform/amb_platform.h"

namespace amb {

struct StackmountParams {
    Boolean32 preview;
    int32_t horizontalMode;
    int32_t base;
    float horizontalInterval;
    int32_t verticalMode;
    int32_t layersRemove;
    float verticalInterval;
    int32_t goMode;
    int32_t previewApplied;
};
static_assert(sizeof(StackmountParams) == 4 * 9, "every field is 32 bits");

// No more layers than this are stacked.
inline constexpr int32_t kStackmountLayerCap = 210;

namespace stackmount_item {
inline constexpr int32_t kHorizontalMode = 4, kBaseEdit = 5, kBaseSlider = 6, kHIntervalEdit = 7,
                         kHIntervalSlider = 8, kVerticalMode = 9, kRemoveEdit = 10, kRemoveSlider = 11,
                         kVIntervalEdit = 12, kVIntervalSlider = 13, kRandomise = 14, kReset = 15;
}

}  // namespace amb
