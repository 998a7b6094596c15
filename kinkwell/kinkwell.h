// Kinkwell: scales the reach of the two direction handles of every point of
// the selected paths, with a process/skip pattern along each path. The record
// and the dialog's item ids; the effect is in kinkwell_effect.cpp, the dialog
// in kinkwell_dialog.cpp, the module's row and defaults in kinkwell_module.cpp.
#pragma once

#include <cstdint>

#include "shell/amb_shell.h"

namespace amb::kinkwell {

// The record the host keeps between uses; every field 32 bits on every build.
struct KinkwellParams {
    Boolean32 preview;
    int32_t skipCount;
    int32_t processCount;
    float inHorizontal;  // percent; the one scale of all four reaches when linked
    float inVertical;
    float outHorizontal;
    float outVertical;
    Boolean32 linkHandles;
    int32_t goMode;
    int32_t previewApplied;
    PluginRef pluginRef;
    int32_t dialogBounds[4];
    int32_t dialogBoundsSaved;
};
static_assert(sizeof(KinkwellParams) == 4 * 16);

// Dialog 16100 items.
enum ItemId : int32_t {
    kSkipEdit = 4,
    kProcessEdit = 5,
    kSkipSlider = 6,
    kProcessSlider = 7,
    kInHorizontalEdit = 8,
    kInHorizontalSlider = 9,
    kInVerticalEdit = 10,
    kInVerticalSlider = 11,
    kOutHorizontalEdit = 12,
    kOutHorizontalSlider = 13,
    kOutVerticalEdit = 14,
    kOutVerticalSlider = 15,
    kLinkCheck = 16,
    kRow1Label = 17,
    kRow2Label = 18,
    kRow3Label = 19,
    kRow4Label = 20,
    kRow1Percent = 21,
    kRow2Percent = 22,
    kRow3Percent = 23,
    kRow4Percent = 24,
    kResetButton = 25,
};

// The defaults of a new record and of Reset (cycle fields other than
// previewApplied are left alone).
void writeDefaults(KinkwellParams* record);

ErrorCode runEffect(MdHandle record);
ErrorCode initDialog(AdmDialogRef dialog);

}  // namespace amb::kinkwell
