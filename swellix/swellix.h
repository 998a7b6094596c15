// Swellix: bloats the selected paths toward or away from a centre. The record
// and the dialog's item ids; the effect is in swellix_effect.cpp, the dialog in
// swellix_dialog.cpp, the module's row and defaults in swellix_module.cpp.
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

// Dialog 16100 items.
enum ItemId : int32_t {
    kModePopup = 4,
    kShapePopup = 5,
    kCentrePopup = 6,
    kRadiusEdit = 7,
    kRadiusSlider = 8,
    kFactorEdit = 9,
    kFactorSlider = 10,
    kRandomEdit = 11,
    kRandomSlider = 12,
    kCentreXEdit = 13,
    kCentreYEdit = 14,
    kCentreXSlider = 15,
    kCentreYSlider = 16,
    kRepeatsEdit = 17,
    kRepeatsSlider = 18,
    kScaleEdit = 19,
    kScaleSlider = 20,
    kFixedCheck = 21,
    kRandomiseButton = 22,
    kResetButton = 23,
};

// Defaults of the user's settings (fields preview .. fixedDirectionPoints);
// the centre is the middle of the page described by `setup`.
void writeDefaults(SwellixParams* record, const DocumentSetup& setup);

ErrorCode runEffect(MdHandle record);
ErrorCode initDialog(AdmDialogRef dialog);

}  // namespace amb::swellix
