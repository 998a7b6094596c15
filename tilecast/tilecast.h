// Tilecast: copies each selected object into rows and columns. The record and
// the dialog's item ids; the effect is in tilecast_effect.cpp, the dialog in
// tilecast_dialog.cpp, the module's row and defaults in tilecast_module.cpp.
#pragma once

#include <cstdint>

#include "shell/platform/amb_platform.h"

namespace amb {

struct TilecastParams {
    Boolean32 preview;
    int32_t displayPattern;
    int32_t switchCount;
    int32_t verticalMode;
    int32_t rows;
    float verticalInterval;
    int32_t horizontalMode;
    int32_t columns;
    float horizontalInterval;
    float startAngle;  // degrees
    Boolean32 flipAsGroup;
    Boolean32 randomFill;
    Boolean32 deleteOriginal;
    Boolean32 flipByRow;
    Boolean32 resetFlipAtRowEnd;
    Boolean32 linkFillDisplay;
    int32_t goMode;
    int32_t previewApplied;
    IntRect dialogBounds;
    int32_t dialogBoundsSaved;
};
static_assert(sizeof(TilecastParams) == 4 * 23, "every field is 32 bits");

namespace tilecast {

// Dialog 16100 item ids.
inline constexpr int32_t kDisplay = 4, kSwitchEdit = 5, kSwitchSlider = 6, kVerticalMode = 7, kRowsEdit = 8,
                         kRowsSlider = 9, kVIntervalEdit = 10, kVIntervalSlider = 11, kHorizontalMode = 12,
                         kColumnsEdit = 13, kColumnsSlider = 14, kHIntervalEdit = 15, kHIntervalSlider = 16,
                         kAngleEdit = 17, kAngleSlider = 18, kFlipAsGroup = 19, kRandomFill = 20,
                         kDeleteOriginal = 21, kFlipByRow = 22, kResetFlip = 23, kLinkFill = 24,
                         kRandomise = 25, kReset = 26;

ErrorCode runEffect(MdHandle record);
ErrorCode initDialog(AdmDialogRef dialog);

}  // namespace tilecast

}  // namespace amb
