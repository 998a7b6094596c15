// Orbitel's parameters dialog 16100: two popups, three integer and four float
// pairs, seven check boxes, Randomise and Reset (which takes the centre back to
// the page's). Its items are in orbitel.h; the effect it previews is in
// orbitel_effect.cpp.
#include "copies/copy_sequences.h"
#include "orbitel/orbitel.h"
#include "shell/amb_dialog.h"

namespace amb::orbitel {
namespace {

using Kind = ValueKind;
using P = OrbitelParams;

constexpr ValueItem<P> kItems[] = {
    // item           twin             field                  kind         min    max   precision
    {kPreviewItem,    kNoTwin,         &P::preview,           Kind::Check},
    {kDisplay,        kNoTwin,         &P::displayPattern,    Kind::Popup, kDisplayPatternTexts},
    {kIntervalMode,   kNoTwin,         &P::intervalMode,      Kind::Popup, kOutwardIntervalTexts},
    {kSwitchEdit,     kSwitchSlider,   &P::switchCount,       Kind::Int,   0,     6,    kDefaultPrecision},
    {kPassesEdit,     kPassesSlider,   &P::passes,            Kind::Int,   1,     10,   kDefaultPrecision},
    {kIntervalEdit,   kIntervalSlider, &P::interval,          Kind::Float, -200,  200,  5},
    {kCopiesEdit,     kCopiesSlider,   &P::copies,            Kind::Int,   1,     70,   kDefaultPrecision},
    {kCentreXEdit,    kCentreXSlider,  &P::centreX,           Kind::Float, -2000, 2000, 5},
    {kCentreYEdit,    kCentreYSlider,  &P::centreY,           Kind::Float, -2000, 2000, 5},
    {kAngleEdit,      kAngleSlider,    &P::pathAngle,         Kind::Float, 0,     360,  5},
    {kFlipAsGroup,    kNoTwin,         &P::flipAsGroup,       Kind::Check},
    {kRandomFill,     kNoTwin,         &P::randomFill,        Kind::Check},
    {kDeleteOriginal, kNoTwin,         &P::deleteOriginal,    Kind::Check},
    {kFlipByRow,      kNoTwin,         &P::flipByRow,         Kind::Check},
    {kResetFlip,      kNoTwin,         &P::resetFlipAtRowEnd, Kind::Check},
    {kLinkFill,       kNoTwin,         &P::linkFillDisplay,   Kind::Check},
    {kAddRotation,    kNoTwin,         &P::addRotationToPath, Kind::Check},
};

// Reset takes the centre back to the page centre; should the page not be
// readable the centre stays where it was rather than taking an unread value.
void centreOnPage(P& p) {
    DocumentSetup setup{};
    if (sDocument->getDocumentSetup(&setup) == kNoErr) {
        p.centreX = setup.width / 2.0f;
        p.centreY = setup.height / 2.0f;
    }
}

constexpr ValueDialog<P> kDialog{.items = kItems,
                                 .firstEdit = kSwitchEdit,
                                 .randomise = kRandomise,
                                 .reset = kReset,
                                 .resetRule = centreOnPage};

}  // namespace

ErrorCode initDialog(AdmDialogRef dialog) { return initValueDialog<kDialog>(dialog); }

}  // namespace amb::orbitel
