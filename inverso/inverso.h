// Inverso: negates the fill and stroke colours of the selected paths, one rule
// per colour kind and side. The record, the dialog's item ids and the negating
// rule applied to one colour; the effect is in inverso_effect.cpp, the dialog
// in inverso_dialog.cpp, the module's row and defaults in inverso_module.cpp.
#pragma once

#include <cstdint>

#include "shell/platform/amb_platform.h"

namespace amb::inverso {

// Channel ids: the entries of the dialog's channel popup.
enum Channel : int32_t {
    kCmykFill = 0,
    kRgbFill = 1,
    kGreyFill = 2,
    kCmykStroke = 3,
    kRgbStroke = 4,
    kGreyStroke = 5,
    kCmykGradient = 6,  // no settings, no effect
    kChannelCount = 7
};

enum Mode : int32_t {
    kBasicNegative = 0,
    kNegativeKeepBlack = 1,
    kHalfwayNegative = 2,
    kHalfwayAdd = 3,
    kModeCount = 4
};

struct InversoParams {
    int32_t channel;
    int32_t fillCmykMode;
    int32_t fillRgbMode;
    int32_t fillGreyMode;
    int32_t strokeCmykMode;
    int32_t strokeRgbMode;
    int32_t strokeGreyMode;
    Boolean32 fillCmykActive;
    Boolean32 fillRgbActive;
    Boolean32 fillGreyActive;
    Boolean32 strokeCmykActive;
    Boolean32 strokeRgbActive;
    Boolean32 strokeGreyActive;
    float fillCmykLevels[4];    // percent
    float fillRgbLevels[3];     // 0 to 255
    float fillGreyLevel;        // percent
    float strokeCmykLevels[4];
    float strokeRgbLevels[3];
    float strokeGreyLevel;
    Boolean32 preview;
    int32_t goMode;
    int32_t previewApplied;
    IntRect dialogBounds;
    int32_t dialogBoundsSaved;
};
static_assert(sizeof(InversoParams) == 4 * 37, "every field is 32 bits");

// Channels 0 to 5 seen through one view: mode, active flag and levels.
struct ChannelView {
    int32_t* mode;
    Boolean32* active;
    float* levels;
    int32_t levelCount;
};

inline ChannelView channelView(InversoParams& p, int32_t channel) {
    switch (channel) {
    case kCmykFill: return {&p.fillCmykMode, &p.fillCmykActive, p.fillCmykLevels, 4};
    case kRgbFill: return {&p.fillRgbMode, &p.fillRgbActive, p.fillRgbLevels, 3};
    case kGreyFill: return {&p.fillGreyMode, &p.fillGreyActive, &p.fillGreyLevel, 1};
    case kCmykStroke: return {&p.strokeCmykMode, &p.strokeCmykActive, p.strokeCmykLevels, 4};
    case kRgbStroke: return {&p.strokeRgbMode, &p.strokeRgbActive, p.strokeRgbLevels, 3};
    case kGreyStroke: return {&p.strokeGreyMode, &p.strokeGreyActive, &p.strokeGreyLevel, 1};
    default: return {nullptr, nullptr, nullptr, 0};
    }
}

// Negates the components of one colour of kind 0, 1 or 5 by `mode` against the
// factors F (levels as fractions). Black (component 3 of a four-colour) is kept
// by modes 1 and 3. Results are not clamped.
inline void negateComponents(Color& color, int32_t mode, const float* factors) {
    int32_t n = 0;
    bool fourColor = false;
    switch (color.kind) {
    case kGrayColor: n = 1; break;
    case kFourColor: n = 4; fourColor = true; break;
    case kThreeColor: n = 3; break;
    default: return;
    }
    for (int32_t i = 0; i < n; ++i) {
        const bool black = fourColor && i == 3;
        float& c = color.c[i];
        const float f = factors[i];
        switch (mode) {
        case kBasicNegative: c = f - c; break;
        case kNegativeKeepBlack:
            if (!black) c = f - c;
            break;
        case kHalfwayNegative: c = (f - c) / 2.0f; break;
        case kHalfwayAdd:
            if (!black) c = (0.5f + f) - c;
            break;
        default: return;
        }
    }
}

// Dialog 16100 items.
enum ItemId : int32_t {
    kChannelPopup = 4,
    kModePopup = 5,
    kActiveCheck = 6,
    kFirstRowEdit = 7,  // rows: edit 7 + 2r, slider 8 + 2r
    kFirstLabel = 15,   // labels 15 + r
    kResetButton = 19,
};

// The defaults of a new record and of Reset.
void writeDefaults(InversoParams& p);

ErrorCode runEffect(MdHandle record);
ErrorCode initDialog(AdmDialogRef dialog);

}  // namespace amb::inverso
