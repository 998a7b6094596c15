// Hexburrow: new polygons and stars whose points lie on circles round a chosen
// centre, then bloated, displaced and twirled. The record, its popup modes, the
// item ids of the two dialogs and the hooks; the effect is in
// hexburrow_effect.cpp, its post-processing steps in hexburrow_post.cpp, both
// dialogs in hexburrow_dialog.cpp, the module's row and defaults in
// hexburrow_module.cpp.
#pragma once

#include <cstdint>

#include "shell/platform/amb_platform.h"

namespace amb::hexburrow {

inline constexpr int32_t kSlotCount = 6;

enum PolygonCentre : int32_t {
    kUserCentre = 0,
    kDocumentCentre = 1,
    kRandomPosition = 2,
    kZeroPoint = 3,
    kRandomXUserY = 4,
    kRandomYUserX = 5,
    kPolygonCentreCount = 6
};

// Centre choices shared by PostBloatMode and TwirlMode.
enum PostCentre : int32_t {
    kBoundsMiddle = 0,
    kPageMiddle = 1,
    kBoundsMiddleHalfAlternate = 2,
    kBoundsMiddleRandomFactor = 3,
    kRandomInBounds = 4,
    kRandomOnPage = 5,
    kUserCentreRandomFactor = 6,
    kPostModeCount = 7
};

enum AlternatorMode : int32_t {
    kAlternateDefault = 0,
    kAlternateOthers = 1,
    kAlternateHorizontal = 2,
    kAlternateVertical = 3,
    kAlternateRandom = 4,
    kAlternateBothWays = 5,
    kAlternateLeft = 6,
    kAlternatorModeCount = 7
};

struct HexburrowParams {
    Boolean32 preview;
    int32_t groups;
    float radius;
    int32_t currentSlot;
    int32_t slotPoints[kSlotCount];
    float slotRadius[kSlotCount];
    float maxAngle;
    Boolean32 closedPath;
    Boolean32 newLayer;
    Boolean32 randomFill;
    int32_t postBloatMode;
    float virtualRadius;
    float bloatFactor;
    float randomBloat;
    int32_t twirlMode;
    float twirlFactor;
    int32_t polygonCentre;
    float centreX;
    float centreY;
    int32_t alternatorMode;
    float alternateRadius;
    int32_t alternator;
    int32_t polygonCount;
    int32_t goMode;
    int32_t previewApplied;
    uint32_t pluginRef;
    IntRect mainDialogBounds;
    IntRect postDialogBounds;
    int32_t mainDialogBoundsSaved;
    int32_t postDialogBoundsSaved;
};
static_assert(sizeof(HexburrowParams) == 4 * 46, "every field is 32 bits");

// Main dialog 16100 items.
enum MainItem : int32_t {
    kGroupsEdit = 4, kGroupsSlider = 5,
    kRadiusEdit = 6, kRadiusSlider = 7,
    kSlotPopup = 8,
    kPointsEdit = 9, kPointsSlider = 10,
    kSlotRadiusEdit = 11, kSlotRadiusSlider = 12,
    kMaxAngleEdit = 13, kMaxAngleSlider = 14,
    kClosedCheck = 15, kNewLayerCheck = 16, kRandomFillCheck = 17,
    kRandomiseButton = 18, kPostButton = 19, kResetButton = 20,
};

// Post-process dialog 16200 items.
enum PostItem : int32_t {
    kBloatPopup = 39,
    kVirtualRadiusEdit = 40, kVirtualRadiusSlider = 41,
    kBloatFactorEdit = 42, kBloatFactorSlider = 43,
    kRandomBloatEdit = 44, kRandomBloatSlider = 45,
    kTwirlPopup = 46,
    kTwirlEdit = 47, kTwirlSlider = 48,
    kCentrePopup = 49,
    kCentreXEdit = 50, kCentreYEdit = 51, kCentreXSlider = 52, kCentreYSlider = 53,
    kAlternatorPopup = 54,
    kAlternateRadiusEdit = 55, kAlternateRadiusSlider = 56,
    kAlternatorEdit = 57, kAlternatorSlider = 58,
    kPolygonCountEdit = 59, kPolygonCountSlider = 60,
};

// Dialog name and resource of the post-process dialog.
inline constexpr const char* kPostDialogName = "Distort Dialog";
inline constexpr int32_t kPostDialogId = 16200;

// The user settings (fields 1 to 23) at their defaults; the centre is the
// middle of a page of the given size.
void writeDefaultSettings(HexburrowParams& p, float pageWidth, float pageHeight);

// Hooks.
ErrorCode runEffect(MdHandle record);
ErrorCode mainDialogInit(AdmDialogRef dialog);
ErrorCode postDialogInit(AdmDialogRef dialog);

// The run's inputs and the four post-processing steps applied to each new
// polygon (hexburrow_post.cpp).
struct RunInputs {
    float virtualRadius;  // B
    float bloatFactor;    // A, as a fraction
    float randomBloat;    // R
    float twirl;          // T, radians
    float pageWidth;
    float pageHeight;
    const HexburrowParams* params;
};

ErrorCode bloatPath(ArtHandle path, const RunInputs& in);
ErrorCode displacePath(ArtHandle path, const RunInputs& in);
ErrorCode twirlPath(ArtHandle path, const RunInputs& in);
ErrorCode alternatePath(ArtHandle path, const RunInputs& in);

}  // namespace amb::hexburrow
