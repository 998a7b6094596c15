// Swellix's parameters dialog 16100: three popups, six float pairs, one integer
// pair, two check boxes, Randomise and Reset. Its items are in swellix.h; the
// effect it previews is in swellix_effect.cpp.
#include "shell/amb_dialog.h"
#include "swellix/swellix.h"

namespace amb::swellix {

namespace {

// Popup texts, in id order.
const char* const kBloatModeTexts[kBloatModeCount] = {
    " Default Bloat",     " Bloat In Reverse",     " Alternate Bloat",
    " Random Outer Bloat", " Stuck In Reverse",    " Bloat Point Increase",
    " Alternate Radius",  " Pulled Out",           " Inner View",
};

const char* const kRadiusShapeTexts[kRadiusShapeCount] = {
    " Default Bloat Radius", " Line", " Angled", " Warp", " Distort", " Circular",
};

const char* const kBloatCentreTexts[kBloatCentreCount] = {
    " Default Centre - Path's Centre",
    " Document Centre Bloat",
    " User Defined Centre Centre (x,y)",
    " Group Selected Centre",
    " Document Top",
    " 0,0",
    " Random Path Art Bound",
    " Random Document Centre",
};

using Kind = ValueKind;
using P = SwellixParams;

constexpr ValueItem<P> kItems[] = {
    // item        twin            field                     kind         min    max   precision
    {kPreviewItem, kNoTwin,        &P::preview,              Kind::Check},
    {kModePopup,   kNoTwin,        &P::bloatMode,            Kind::Popup, kBloatModeTexts},
    {kShapePopup,  kNoTwin,        &P::radiusShape,          Kind::Popup, kRadiusShapeTexts},
    {kCentrePopup, kNoTwin,        &P::bloatCentre,          Kind::Popup, kBloatCentreTexts},
    {kRadiusEdit,  kRadiusSlider,  &P::virtualRadius,        Kind::Float, -400,  400,  5},
    {kFactorEdit,  kFactorSlider,  &P::bloatFactor,          Kind::Float, -200,  200,  kDefaultPrecision},
    {kRandomEdit,  kRandomSlider,  &P::randomBloat,          Kind::Float, -30,   30,   5},
    {kCentreXEdit, kCentreXSlider, &P::centreX,              Kind::Float, -2000, 2000, 5},
    {kCentreYEdit, kCentreYSlider, &P::centreY,              Kind::Float, -2000, 2000, 5},
    {kRepeatsEdit, kRepeatsSlider, &P::repeats,              Kind::Int,   0,     20,   kDefaultPrecision},
    {kScaleEdit,   kScaleSlider,   &P::repeatScale,          Kind::Float, 1,     150,  5},
    {kFixedCheck,  kNoTwin,        &P::fixedDirectionPoints, Kind::Check},
};

// Reset's centre is the page's again: resetRecord reads it.
constexpr ValueDialog<P> kDialog{
    .items = kItems, .firstEdit = kRadiusEdit, .randomise = kRandomiseButton, .reset = kResetButton};

}  // namespace

ErrorCode initDialog(AdmDialogRef dialog) { return initValueDialog<kDialog>(dialog); }

}  // namespace amb::swellix
