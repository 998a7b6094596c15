// Strewfield: strews copies of each selected object over the page or round it.
#pragma once

#include <cstdint>

#include "shell/platform/amb_platform.h"

namespace amb {

struct StrewfieldParams {
    Boolean32 preview;
    int32_t copies;
    int32_t placement;
    float scaleXFrom;  // percent
    float scaleXTo;
    float scaleYFrom;
    float scaleYTo;
    float angleFrom;  // degrees
    float angleTo;
    float shiftX;
    float shiftY;
    Boolean32 randomPerPath;
    Boolean32 groupSelected;
    Boolean32 newLayer;
    Boolean32 randomFill;
    Boolean32 deleteOriginal;
    int32_t goMode;
    int32_t previewApplied;
};
static_assert(sizeof(StrewfieldParams) == 4 * 18, "every field is 32 bits");

inline constexpr int32_t kPlacementCount = 13;
extern const char* const kPlacementTexts[kPlacementCount];

namespace strewfield_item {
inline constexpr int32_t kCopiesEdit = 4, kCopiesSlider = 5, kPlacement = 6, kScaleXFromEdit = 7,
                         kScaleXToEdit = 8, kScaleXFromSlider = 9, kScaleXToSlider = 10, kScaleYFromEdit = 11,
                         kScaleYToEdit = 12, kScaleYFromSlider = 13, kScaleYToSlider = 14, kAngleFromEdit = 15,
                         kAngleToEdit = 16, kAngleFromSlider = 17, kAngleToSlider = 18, kShiftXEdit = 19,
                         kShiftYEdit = 20, kShiftXSlider = 21, kShiftYSlider = 22, kRandomPerPath = 23,
                         kGroupSelected = 24, kNewLayer = 25, kRandomFill = 26, kDeleteOriginal = 27,
                         kRandomise = 28, kReset = 29;
}

}  // namespace amb
