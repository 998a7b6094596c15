// Tilecast: copies each selected object into rows and columns.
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

// Dialog 16100 item ids.
namespace tilecast_item {
inline constexpr int32_t kDisplay = 4, kSwitchEdit = 5, kSwitchSlider = 6, kVerticalMode = 7, kRowsEdit = 8,
                         kRowsSlider = 9, kVIntervalEdit = 10, kVIntervalSlider = 11, kHorizontalMode = 12,
                         kColumnsEdit = 13, kColumnsSlider = 14, kHIntervalEdit = 15, kHIntervalSlider = 16,
                         kAngleEdit = 17, kAngleSlider = 18, kFlipAsGroup = 19, kRandomFill = 20,
                         kDeleteOriginal = 21, kFlipByRow = 22, kResetFlip = 23, kLinkFill = 24,
                         kRandomise = 25, kReset = 26;
}

}  // namespace amb
