// Stackmount: copies each selected object into a stepped stack. The record and
// the dialog's item ids; the effect is in stackmount_effect.cpp, the dialog in
// stackmount_dialog.cpp, the module's row and defaults in stackmount_module.cpp.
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

namespace stackmount {

// Dialog 16100 item ids.
inline constexpr int32_t kHorizontalMode = 4, kBaseEdit = 5, kBaseSlider = 6, kHIntervalEdit = 7,
                         kHIntervalSlider = 8, kVerticalMode = 9, kRemoveEdit = 10, kRemoveSlider = 11,
                         kVIntervalEdit = 12, kVIntervalSlider = 13, kRandomise = 14, kReset = 15;

ErrorCode runEffect(MdHandle record);
ErrorCode initDialog(AdmDialogRef dialog);

}  // namespace stackmount

}  // namespace amb
