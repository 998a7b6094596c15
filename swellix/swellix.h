// Swellix: bloats the selected paths toward or away from a centre.
#pragma once

#include <cstdint>

#include "shell/amb_shell.h"

namespace amb::swellix {

enum BloatMode : int32_t {
    kDefaultBloat = 0,
    kBloatInReverse = 1,
    kAlternateBloat = 2,
    kRandomOuterBloat = 3,
    kStuckInReverse = 4,
    kBloatPointIncrease = 5,
    kAlternateRadius = 6,
    kPulledOut = 7,
    kInnerView = 8,
    kBloatModeCount
};

enum RadiusShape : int32_t {
    kDefaultRadius = 0,
    kLine = 1,
    kAngled = 2,
    kWarp = 3,
    kDistort = 4,
    kCircular = 5,
    kRadiusShapeCount
};

enum BloatCentre : int32_t {
    kPathCentre = 0,
    kDocumentCentre = 1,
    kUserCentre = 2,
    kGroupCentre = 3,
    kDocumentTop = 4,
    kOrigin = 5,
    kRandomInPath = 6,
    kRandomInDocument = 7,
    kBloatCentreCount
};

// Popup texts, in id order.
extern const char* const kBloatModeTexts[kBloatModeCount];
extern const char* const kRadiusShapeTexts[kRadiusShapeCount];
extern const char* const kBloatCentreTexts[kBloatCentreCount];

struct SwellixParams {
    Boolean32 preview;
    int32_t bloatMode;
    int32_t radiusShape;
    int32_t bloatCentre;
    float virtualRadius;  // B, points
    float bloatFactor;    // percent
    float randomBloat;    // points
    float centreX;
    float centreY;
    int32_t repeats;      // extra passes
    float repeatScale;    // percent
    Boolean32 fixedDirectionPoints;
    int32_t goMode;
    int32_t previewApplied;
};
static_assert(sizeof(SwellixParams) == 4 * 14, "every field is 32 bits");

// Defaults of the user's settings (fields preview .. fixedDirectionPoints);
// the centre is the middle of the page described by `setup`.
void writeDefaults(SwellixParams* record, const DocumentSetup& setup);

ErrorCode runEffect(MdHandle record);
ErrorCode initDialog(AdmDialogRef dialog);

}  // namespace amb::swellix
