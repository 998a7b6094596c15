// Glyphscatter: per-character size, shift, tracking, scaling, fill, stroke and
// stroke weight of the selected type, each from a sequence the user picks. The
// record and the item ids of the three dialogs; the effect is in
// glyphscatter_effect.cpp with its formulas in sequences.h, the main dialog in
// glyphscatter_dialog.cpp, the two option dialogs in
// glyphscatter_options_dialog.cpp, the module's row and defaults in
// glyphscatter_module.cpp.
#pragma once

#include <cstdint>

#include "shell/platform/amb_platform.h"

namespace amb::glyphscatter {

// The parameter record, kept by the host between uses. Every field is 32 bits.
struct GlyphscatterParams {
    int32_t preview;
    int32_t sizeOn;
    float sizeValue;
    int32_t sizeMode;
    int32_t shiftOn;
    float shiftValue;
    int32_t shiftMode;
    int32_t trackingOn;
    float trackingValue;
    int32_t trackingMode;
    int32_t scaleHOn;
    float scaleHValue;
    int32_t scaleHMode;
    int32_t scaleVOn;
    float scaleVValue;
    int32_t scaleVMode;
    int32_t reverseOrder;
    int32_t pulse;
    int32_t colourModel;
    int32_t fillOn;
    int32_t fillMode;
    float fillCmyk[4];
    float fillRgb[3];
    float fillGrey;
    int32_t strokeOn;
    int32_t strokeMode;
    float strokeCmyk[4];
    float strokeRgb[3];
    float strokeGrey;
    int32_t weightOn;
    int32_t weightMode;
    float weightValue;
    float sizeMin;
    float sizeMax;
    float shiftMin;
    float shiftMax;
    float trackingMin;
    float trackingMax;
    float scaleHMin;
    float scaleHMax;
    float scaleVMin;
    float scaleVMax;
    int32_t addCurrentSize;
    int32_t addCurrentShift;
    int32_t addCurrentTracking;
    int32_t addCurrentScaleH;
    int32_t addCurrentScaleV;
    // Working state.
    int32_t goMode;
    int32_t previewApplied;
    int32_t pluginRef;
    int32_t dialogBounds[4];
    int32_t fillDialogBounds[4];
    int32_t limitsDialogBounds[4];
    int32_t dialogBoundsSaved;
    int32_t fillDialogBoundsSaved;
    int32_t limitsDialogBoundsSaved;
};
static_assert(sizeof(GlyphscatterParams) == 4 * 75, "every field of the record is 32 bits");

enum ColourModel : int32_t { kModelCmyk = 0, kModelRgb = 1, kModelGrey = 2, kColourModelCount = 3 };

inline constexpr int32_t kCharModeCount = 10;
inline constexpr int32_t kScaleModeCount = 9;
inline constexpr int32_t kPaintModeCount = 13;   // popup entries; mode 13 has none
inline constexpr int32_t kWeightModeCount = 13;
inline constexpr int32_t kMaxCharacters = 10000;  // characters walked per text object

// Main dialog 16100 items.
enum ItemId : int32_t {
    kSizeCheck = 4,
    kSizeEdit = 5,
    kSizeSlider = 6,
    kSizePopup = 7,
    kShiftCheck = 8,
    kShiftEdit = 9,
    kShiftSlider = 10,
    kShiftPopup = 11,
    kTrackingCheck = 12,
    kTrackingEdit = 13,
    kTrackingSlider = 14,
    kTrackingPopup = 15,
    kScaleHCheck = 16,
    kScaleHEdit = 17,
    kScaleHSlider = 18,
    kScaleHPopup = 19,
    kScaleVCheck = 20,
    kScaleVEdit = 21,
    kScaleVSlider = 22,
    kScaleVPopup = 23,
    kReverseCheck = 24,
    kPulseEdit = 25,
    kPulseSlider = 26,
    kRandomiseButton = 27,
    kFillStrokeButton = 28,
    kLimitsButton = 29,
    kResetButton = 30,
};

// Fill/Stroke Options 16200 items.
enum FillItem : int32_t {
    kModelPopup = 102,
    kFillCheck = 103,
    kFillPopup = 104,
    kStrokeCheck = 113,
    kStrokePopup = 114,
    kWeightCheck = 123,
    kWeightPopup = 124,
    kWeightEdit = 125,
    kWeightSlider = 126,
};

// Channel rows 1 to 4: edit and slider ids; labels 127-130 (fill), 131-134 (stroke).
inline constexpr int32_t kFillEdit[4] = {105, 107, 109, 111};
inline constexpr int32_t kStrokeEdit[4] = {115, 117, 119, 121};
inline constexpr int32_t kFillLabel[4] = {127, 128, 129, 130};
inline constexpr int32_t kStrokeLabel[4] = {131, 132, 133, 134};

// Min/Max + Additions 16300: edits 202 to 221 in pairs with their sliders two
// on (202 and 203 with 204 and 205, ...), the five Add current checks 222 to 226.

// Defaults of the user's settings (fields preview to addCurrentScaleV).
void writeSettingDefaults(GlyphscatterParams* p);

// Hooks.
ErrorCode runEffect(MdHandle record);
ErrorCode initMainDialog(AdmDialogRef dialog);
ErrorCode initFillDialog(AdmDialogRef dialog);
ErrorCode initLimitsDialog(AdmDialogRef dialog);

// Dialog names and resources of the option dialogs.
inline constexpr const char* kFillDialogName = "Fill Options";
inline constexpr int32_t kFillDialogId = 16200;
inline constexpr const char* kLimitsDialogName = "Limits Options";
inline constexpr int32_t kLimitsDialogId = 16300;

}  // namespace amb::glyphscatter
