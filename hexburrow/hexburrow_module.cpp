// Hexburrow's part of the shell: its row (filter name, menu conditions, suite
// table, dialog name, selection check), defaults and the FilterSpec. The record
// and ids are in hexburrow.h, the effect in hexburrow_effect.cpp, the dialogs
// in hexburrow_dialog.cpp.
#include <cstddef>

#include "hexburrow/hexburrow.h"
#include "shell/amb_shell.h"

namespace amb::hexburrow {

void writeDefaultSettings(HexburrowParams& p, float pageWidth, float pageHeight) {
    p.preview = 1;
    p.groups = 10;
    p.radius = 140.0f;
    p.currentSlot = 0;
    for (int32_t j = 0; j < kSlotCount; ++j) {
        p.slotPoints[j] = j == 0 ? 1 : 0;
        p.slotRadius[j] = 0.0f;
    }
    p.maxAngle = 360.0f;
    p.closedPath = 1;
    p.newLayer = 0;
    p.randomFill = 0;
    p.postBloatMode = 0;
    p.virtualRadius = 0.0f;
    p.bloatFactor = 0.0f;
    p.randomBloat = 0.0f;
    p.twirlMode = 0;
    p.twirlFactor = 0.0f;
    p.polygonCentre = kUserCentre;
    p.centreX = pageWidth * 0.5f;
    p.centreY = pageHeight * 0.5f;
    p.alternatorMode = 0;
    p.alternateRadius = 0.0f;
    p.alternator = 2;
    p.polygonCount = 1;
}

namespace {

ErrorCode initRecord(void* record, const FilterMessage* message) {
    auto* p = static_cast<HexburrowParams*>(record);
    DocumentSetup setup{};
    const ErrorCode err = sDocument->getDocumentSetup(&setup);
    if (err != kNoErr) return err;
    writeDefaultSettings(*p, setup.width, setup.height);
    p->previewApplied = 0;
    p->pluginRef = message ? message->d.pluginRef : 0;
    p->mainDialogBoundsSaved = 0;
    p->postDialogBoundsSaved = 0;
    return kNoErr;
}

// Reset's defaults keep the last centre: the dialog's Reset then reads the page
// again for it.
void resetRecord(void* record) {
    auto* p = static_cast<HexburrowParams*>(record);
    const float cx = p->centreX;
    const float cy = p->centreY;
    writeDefaultSettings(*p, 0.0f, 0.0f);
    p->centreX = cx;
    p->centreY = cy;
    p->previewApplied = 0;
}

}  // namespace
}  // namespace amb::hexburrow

namespace amb {

namespace {

// The suite table, in acquisition order.
using S = SuiteId;
constexpr SuiteId kSuites[] = {
    S::Blocks, S::Access, S::MdMemory, S::RealMath, S::Art, S::User, S::Undo, S::Document, S::Path,
    S::PathStyle, S::Random, S::Layer, S::Menu, S::Filter, S::AdmBasic, S::AdmDialog, S::AdmItem,
    S::AdmIcon, S::AdmNotifier, S::AdmList, S::AdmEntry};

// Registered in place of the texts of string list 16000, which are read but
// not used; the texts are the same.
constexpr unsigned char kCategory[] = "\x0D" "Ambrel Pack 2";
constexpr unsigned char kTitle[] = "\x0C" "Hexburrow...";

}  // namespace

constexpr ModuleRow kModuleRow = {
    .filterName = "Hexburrow Filter",
    .menuConditions = {1, 0, 0, 0, 0, kIfCurrentLayerEditable, 0},
    .suites = kSuites,
    .dialogName = "hexburrow",
    .selectionCheck = SelectionCheck::None,
    .fixedCategory = kCategory,
    .fixedTitle = kTitle,
    .enableItemAfterUpdate = true,
};

const FilterSpec kFilter = {
    static_cast<int32_t>(sizeof(hexburrow::HexburrowParams)),
    {offsetof(hexburrow::HexburrowParams, preview), offsetof(hexburrow::HexburrowParams, goMode),
     offsetof(hexburrow::HexburrowParams, previewApplied), offsetof(hexburrow::HexburrowParams, mainDialogBounds),
     offsetof(hexburrow::HexburrowParams, mainDialogBoundsSaved)},
    hexburrow::initRecord,
    hexburrow::resetRecord,
    hexburrow::mainDialogInit,
    hexburrow::runEffect,
};

}  // namespace amb
