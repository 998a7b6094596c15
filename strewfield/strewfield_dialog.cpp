// Strewfield's parameters dialog 16100: the placement popup, one integer and
// eight float pairs, five check boxes, Randomise and Reset. Its items are in
// strewfield.h; the effect it previews is in strewfield_effect.cpp.
#include "shell/amb_dialog.h"
#include "strewfield/strewfield.h"

namespace amb::strewfield {
namespace {

// The placement popup, in id order.
const char* const kPlacementTexts[kPlacementCount] = {
    " Fill Document",
    " Fill Bottom Left Corner ",
    " Fill Top Right Corner ",
    " Vertical Line ",
    " Along Right Side Of Document ",
    " Along Left Side Of Document ",
    " Along Top Of Document ",
    " Along Bottom Of Document ",
    " Framed ",
    " Crossed ",
    " Inner Circle ",
    " Radially ",
    " Spiralled",
};

using Kind = ValueKind;
using P = StrewfieldParams;

constexpr ValueItem<P> kItems[] = {
    // item           twin               field               kind         min   max  precision
    {kPreviewItem,    kNoTwin,           &P::preview,        Kind::Check},
    {kPlacement,      kNoTwin,           &P::placement,      Kind::Popup, kPlacementTexts},
    {kCopiesEdit,     kCopiesSlider,     &P::copies,         Kind::Int,   1,    300, kDefaultPrecision},
    {kScaleXFromEdit, kScaleXFromSlider, &P::scaleXFrom,     Kind::Float, 2,    200, 5},
    {kScaleXToEdit,   kScaleXToSlider,   &P::scaleXTo,       Kind::Float, 2,    200, 5},
    {kScaleYFromEdit, kScaleYFromSlider, &P::scaleYFrom,     Kind::Float, 2,    200, 5},
    {kScaleYToEdit,   kScaleYToSlider,   &P::scaleYTo,       Kind::Float, 2,    200, 5},
    {kAngleFromEdit,  kAngleFromSlider,  &P::angleFrom,      Kind::Float, 0,    360, 5},
    {kAngleToEdit,    kAngleToSlider,    &P::angleTo,        Kind::Float, 0,    360, 5},
    {kShiftXEdit,     kShiftXSlider,     &P::shiftX,         Kind::Float, -100, 100, 5},
    {kShiftYEdit,     kShiftYSlider,     &P::shiftY,         Kind::Float, -100, 100, 5},
    {kRandomPerPath,  kNoTwin,           &P::randomPerPath,  Kind::Check},
    {kGroupSelected,  kNoTwin,           &P::groupSelected,  Kind::Check},
    {kNewLayer,       kNoTwin,           &P::newLayer,       Kind::Check},
    {kRandomFill,     kNoTwin,           &P::randomFill,     Kind::Check},
    {kDeleteOriginal, kNoTwin,           &P::deleteOriginal, Kind::Check},
};

// This dialog's sliders step by a small increment of 1; OK and Cancel keep
// the host's default handling.
constexpr ValueDialog<P> kDialog{.items = kItems,
                                 .firstEdit = kCopiesEdit,
                                 .randomise = kRandomise,
                                 .reset = kReset,
                                 .step = SliderStep::Small,
                                 .okHostDefault = true};

}  // namespace

ErrorCode initDialog(AdmDialogRef dialog) { return initValueDialog<kDialog>(dialog); }

}  // namespace amb::strewfield
