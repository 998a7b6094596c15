// Kinkwell's parameters dialog 16100 "Kinked": two integer pairs, four
// percentage pairs, Link and Reset. Its items are in kinkwell.h; the effect it
// previews is in kinkwell_effect.cpp.
#include <initializer_list>

#include "kinkwell/kinkwell.h"
#include "shell/amb_dialog.h"

namespace amb::kinkwell {

namespace {

using Kind = ValueKind;
using P = KinkwellParams;

constexpr ValueItem<P> kItems[] = {
    // item              twin                  field              kind         min   max  precision
    {kPreviewItem,       kNoTwin,              &P::preview,       Kind::Check},
    {kSkipEdit,          kSkipSlider,          &P::skipCount,     Kind::Int,   0,    20,  kDefaultPrecision},
    {kProcessEdit,       kProcessSlider,       &P::processCount,  Kind::Int,   1,    20,  kDefaultPrecision},
    {kInHorizontalEdit,  kInHorizontalSlider,  &P::inHorizontal,  Kind::Float, -200, 200, 5},
    {kInVerticalEdit,    kInVerticalSlider,    &P::inVertical,    Kind::Float, -200, 200, 5},
    {kOutHorizontalEdit, kOutHorizontalSlider, &P::outHorizontal, Kind::Float, -200, 200, 5},
    {kOutVerticalEdit,   kOutVerticalSlider,   &P::outVertical,   Kind::Float, -200, 200, 5},
    {kLinkCheck,         kNoTwin,              &P::linkHandles,   Kind::Check},
};

constexpr ValueDialog<P> kDialog{.items = kItems, .firstEdit = kSkipEdit, .reset = kResetButton};

// Rows 2 to 4 and their labels, which Link folds away.
constexpr int32_t kLinkedAway[] = {
    kInVerticalEdit, kInVerticalSlider, kOutHorizontalEdit, kOutHorizontalSlider, kOutVerticalEdit,
    kOutVerticalSlider, kRow2Label, kRow3Label, kRow4Label, kRow2Percent, kRow3Percent, kRow4Percent,
};

void linkChanged(AdmItemRef box, AdmNotifierRef) {
    const AdmDialogRef dialog = sAdmItem->getDialog(box);
    KinkwellParams* p = dialogRecord<KinkwellParams>(dialog);
    if (!p) return;
    p->linkHandles = sAdmItem->getBooleanValue(box);
    const Boolean32 showRows = p->linkHandles ? 0 : 1;
    sAdmItem->setText(item(dialog, kRow1Label), p->linkHandles ? "All" : "Out (v)");
    for (int32_t id : kLinkedAway) sAdmItem->show(item(dialog, id), showRows);
    for (int32_t id : {kInHorizontalEdit, kInHorizontalSlider, kRow1Label, kRow1Percent})
        sAdmItem->show(item(dialog, id), 1);
    sAdmItem->sendNotify(item(dialog, kInHorizontalEdit), kUserChangedNotifier);
}

}  // namespace

// Link's own notifier replaces the values-changed one on its box; the rows
// keep the layout they have until the box is clicked.
ErrorCode initDialog(AdmDialogRef dialog) {
    if (!setUpDialog<kDialog>(dialog)) return kNoErr;
    sAdmItem->setNotifyProc(item(dialog, kLinkCheck), linkChanged);
    endOfInit(dialog, kSkipEdit);
    return kNoErr;
}

}  // namespace amb::kinkwell
