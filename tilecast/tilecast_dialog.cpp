// Tilecast's parameters dialog 16100: three popups, three integer and three
// float pairs, six check boxes, Randomise and Reset. Its items are in
// tilecast.h; the effect it previews is in tilecast_effect.cpp.
#include "copies/copy_sequences.h"
#include "shell/amb_dialog.h"
#include "tilecast/tilecast.h"

namespace amb::tilecast {
namespace {

using Kind = ValueKind;
using P = TilecastParams;

// Each row ties a dialog item to the record field it edits; number rows also name a slider as
// twin, and popup rows give a text table where the others give a range. Rows and columns start at
// 1 because the effect makes rows times columns copies per object, up to 70 x 70 = 4900, and a
// zero would leave none even when the original is then deleted. The angle is in degrees; runEffect
// converts it to radians.
constexpr ValueItem<P> kItems[] = {
    // item           twin              field                   kind         min   max  precision
    {kPreviewItem,    kNoTwin,          &P::preview,            Kind::Check},
    {kDisplay,        kNoTwin,          &P::displayPattern,     Kind::Popup, kDisplayPatternTexts},
    {kVerticalMode,   kNoTwin,          &P::verticalMode,       Kind::Popup, kVerticalIntervalTexts},
    {kHorizontalMode, kNoTwin,          &P::horizontalMode,     Kind::Popup, kHorizontalIntervalTexts},
    {kSwitchEdit,     kSwitchSlider,    &P::switchCount,        Kind::Int,   0,    20,  kDefaultPrecision},
    {kRowsEdit,       kRowsSlider,      &P::rows,               Kind::Int,   1,    70,  kDefaultPrecision},
    {kVIntervalEdit,  kVIntervalSlider, &P::verticalInterval,   Kind::Float, -200, 200, 5},
    {kColumnsEdit,    kColumnsSlider,   &P::columns,            Kind::Int,   1,    70,  kDefaultPrecision},
    {kHIntervalEdit,  kHIntervalSlider, &P::horizontalInterval, Kind::Float, -200, 200, 5},
    {kAngleEdit,      kAngleSlider,     &P::startAngle,         Kind::Float, 0,    360, 5},
    {kFlipAsGroup,    kNoTwin,          &P::flipAsGroup,        Kind::Check},
    {kRandomFill,     kNoTwin,          &P::randomFill,         Kind::Check},
    {kDeleteOriginal, kNoTwin,          &P::deleteOriginal,     Kind::Check},
    {kFlipByRow,      kNoTwin,          &P::flipByRow,          Kind::Check},
    {kResetFlip,      kNoTwin,          &P::resetFlipAtRowEnd,  Kind::Check},
    {kLinkFill,       kNoTwin,          &P::linkFillDisplay,    Kind::Check},
};

// Randomise and Reset are named here, not in kItems, because they have no record field behind
// them. It must stay constexpr to serve as a template argument below.
constexpr ValueDialog<P> kDialog{.items = kItems, .firstEdit = kSwitchEdit, .randomise = kRandomise, .reset = kReset};

}  // namespace

// The table is bound at compile time, so only the dialog reference is passed at run time; kFilter
// holds this function's address.
ErrorCode initDialog(AdmDialogRef dialog) { return initValueDialog<kDialog>(dialog); }

}  // namespace amb::tilecast
