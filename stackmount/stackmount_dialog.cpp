// Stackmount's parameters dialog 16100: two interval popups, two integer and
// two float pairs, Randomise and Reset. Its items are in stackmount.h; the
// effect it previews is in stackmount_effect.cpp.
#include "copies/copy_sequences.h"
#include "shell/amb_dialog.h"
#include "stackmount/stackmount.h"

namespace amb::stackmount {
namespace {

using Kind = ValueKind;
using P = StackmountParams;

constexpr ValueItem<P> kItems[] = {
    // item           twin              field                   kind         min   max  precision
    {kPreviewItem,    kNoTwin,          &P::preview,            Kind::Check},
    {kVerticalMode,   kNoTwin,          &P::verticalMode,       Kind::Popup, kVerticalIntervalTexts},
    {kHorizontalMode, kNoTwin,          &P::horizontalMode,     Kind::Popup, kHorizontalIntervalTexts},
    {kBaseEdit,       kBaseSlider,      &P::base,               Kind::Int,   0,    70,  kDefaultPrecision},
    {kHIntervalEdit,  kHIntervalSlider, &P::horizontalInterval, Kind::Float, -200, 200, 5},
    {kRemoveEdit,     kRemoveSlider,    &P::layersRemove,       Kind::Int,   1,    10,  kDefaultPrecision},
    {kVIntervalEdit,  kVIntervalSlider, &P::verticalInterval,   Kind::Float, -200, 200, 5},
};

// OK and Cancel keep the host's default handling.
constexpr ValueDialog<P> kDialog{.items = kItems,
                                 .firstEdit = kBaseEdit,
                                 .randomise = kRandomise,
                                 .reset = kReset,
                                 .okHostDefault = true};

}  // namespace

ErrorCode initDialog(AdmDialogRef dialog) { return initValueDialog<kDialog>(dialog); }

}  // namespace amb::stackmount
