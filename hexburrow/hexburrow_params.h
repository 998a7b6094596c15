// Hexburrow's parameter record and its popup modes.
#pragma once

#include <cstdint>

#include "shell/platform/amb_platform.h"

namespace amb::hexburrow {

// Also sets the length of two arrays in the record, so a change alters its size and needs a new
// slot text.
inline constexpr int32_t kSlotCount = 6;

// The effect treats a value outside this list as kUserCentre.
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
    // In the bloat, anchors 0, 2, 4 take the full factor and 1, 3, 5 half of it.
    kBoundsMiddleHalfAlternate = 2,
    kBoundsMiddleRandomFactor = 3,
    kRandomInBounds = 4,
    kRandomOnPage = 5,
    kUserCentreRandomFactor = 6,
    kPostModeCount = 7
};

enum AlternatorMode : int32_t {
    kAlternateDefault = 0,
    // With an alternator of 3, anchors 0, 3 and 6 stay and the rest move.
    kAlternateOthers = 1,
    kAlternateHorizontal = 2,
    kAlternateVertical = 3,
    kAlternateRandom = 4,
    kAlternateBothWays = 5,
    kAlternateLeft = 6,
    kAlternatorModeCount = 7
};

// kFilter hands the shell this record's size and some field offsets.
struct HexburrowParams {
    Boolean32 preview;
    int32_t groups;
    float radius;
    int32_t currentSlot;
    // Points per slot within one group, repeated for each group.
    int32_t slotPoints[kSlotCount];
    float slotRadius[kSlotCount];
    float maxAngle;
    Boolean32 closedPath;
    Boolean32 newLayer;
    Boolean32 randomFill;
    int32_t postBloatMode;
    float virtualRadius;
    // A percentage, divided by 100 for the run.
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
    // The bounds count only when their flag is 1.
    int32_t mainDialogBoundsSaved;
    int32_t postDialogBoundsSaved;
};
static_assert(sizeof(HexburrowParams) == 4 * 46, "every field is 32 bits");

// The user settings (fields 1 to 23) at their defaults; the centre is the
// middle of a page of the given size.
void writeDefaultSettings(HexburrowParams& p, float pageWidth, float pageHeight);

}  // namespace amb::hexburrow
