// Orbitel: places copies of each selected object on rings round a centre. The
// record and the dialog's item ids; the effect is in orbitel_effect.cpp, the
// dialog in orbitel_dialog.cpp, the module's row and defaults in
// orbitel_module.cpp.
#pragma once

#include <cstdint>

#include "shell/platform/amb_platform.h"

namespace amb {

struct OrbitelParams {
    Boolean32 preview;
    int32_t displayPattern;
    int32_t switchCount;
    int32_t intervalMode;
    int32_t passes;
    float interval;
    int32_t copies;
    float centreX;
    float centreY;
    float pathAngle;  // degrees
    Boolean32 flipAsGroup;
    Boolean32 randomFill;
    Boolean32 deleteOriginal;
    Boolean32 flipByRow;
    Boolean32 resetFlipAtRowEnd;
    Boolean32 linkFillDisplay;
    Boolean32 addRotationToPath;
    int32_t goMode;
    int32_t previewApplied;
    IntRect dialogBounds;
    int32_t dialogBoundsSaved;
};
static_assert(sizeof(OrbitelParams) == 4 * 24, "every field is 32 bits");

namespace orbitel {

// Dialog 16100 item ids.
inline constexpr int32_t kDisplay = 4, kSwitchEdit = 5, kSwitchSlider = 6, kIntervalMode = 7, kPassesEdit = 8,
                         kPassesSlider = 9, kIntervalEdit = 10, kIntervalSlider = 11, kCopiesEdit = 12,
                         kCopiesSlider = 13, kCentreXEdit = 14, kCentreXSlider = 15, kCentreYEdit = 16,
                         kCentreYSlider = 17, kAngleEdit = 18, kAngleSlider = 19, kFlipAsGroup = 20,
                         kRandomFill = 21, kDeleteOriginal = 22, kFlipByRow = 23, kResetFlip = 24,
                         kLinkFill = 25, kAddRotation = 26, kRandomise = 27, kReset = 28;

ErrorCode runEffect(MdHandle record);
ErrorCode initDialog(AdmDialogRef dialog);

}  // namespace orbitel

}  // namespace amb
