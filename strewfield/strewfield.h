// Strewfield: strews copies of each selected object over the page or round it.
// The record and the dialog's item ids; the effect is in strewfield_effect.cpp,
// the dialog in strewfield_dialog.cpp, the module's row and defaults in
// strewfield_module.cpp.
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

namespace strewfield {

inline constexpr int32_t kPlacementCount = 13;  // entries of the placement popup

// Dialog 16100 item ids.
inline constexpr int32_t kCopiesEdit = 4, kCopiesSlider = 5, kPlacement = 6, kScaleXFromEdit = 7,
                         kScaleXToEdit = 8, kScaleXFromSlider = 9, kScaleXToSlider = 10, kScaleYFromEdit = 11,
                         kScaleYToEdit = 12, kScaleYFromSlider = 13, kScaleYToSlider = 14, kAngleFromEdit = 15,
                         kAngleToEdit = 16, kAngleFromSlider = 17, kAngleToSlider = 18, kShiftXEdit = 19,
                         kShiftYEdit = 20, kShiftXSlider = 21, kShiftYSlider = 22, kRandomPerPath = 23,
                         kGroupSelected = 24, kNewLayer = 25, kRandomFill = 26, kDeleteOriginal = 27,
                         kRandomise = 28, kReset = 29;

ErrorCode runEffect(MdHandle record);
ErrorCode initDialog(AdmDialogRef dialog);

}  // namespace strewfield

}  // namespace amb
