// Orbitel's part of the shell: its row (filter name, menu conditions, suite
// table, dialog name, selection check), defaults and the FilterSpec. The record
// and ids are in orbitel.h, the effect in orbitel_effect.cpp, the dialog in
// orbitel_dialog.cpp.
#include <cstddef>
#include <cstring>

#include "orbitel/orbitel.h"
#include "shell/amb_shell.h"

namespace amb::orbitel {
namespace {

// Everything but the centre, which comes from the page.
void writeDefaults(OrbitelParams* p) {
    p->preview = 1;
    p->displayPattern = 0;
    p->switchCount = 0;
    p->intervalMode = 0;
    p->passes = 1;
    p->interval = 70.0f;
    p->copies = 7;
    p->pathAngle = 0.0f;
    p->flipAsGroup = 1;
    p->randomFill = 0;
    p->deleteOriginal = 1;
    p->flipByRow = 0;
    p->resetFlipAtRowEnd = 1;
    p->linkFillDisplay = 0;
    p->addRotationToPath = 1;
}

ErrorCode initRecord(void* record, const FilterMessage*) {
    auto* p = static_cast<OrbitelParams*>(record);
    std::memset(p, 0, sizeof *p);
    writeDefaults(p);
    DocumentSetup setup{};
    const ErrorCode e = sDocument->getDocumentSetup(&setup);
    if (e != kNoErr) return e;
    p->centreX = setup.width / 2.0f;
    p->centreY = setup.height / 2.0f;
    return kNoErr;
}

void resetRecord(void* record) {
    auto* p = static_cast<OrbitelParams*>(record);
    writeDefaults(p);
    p->previewApplied = 0;
}

}  // namespace
}  // namespace amb::orbitel

namespace amb {

namespace {

// The suite table, in acquisition order.
using S = SuiteId;
constexpr SuiteId kSuites[] = {
    S::Blocks, S::Access, S::MdMemory, S::RealMath, S::Art, S::User, S::Undo, S::Document,
    S::MatchingArt, S::Path, S::PathStyle, S::Random, S::TransformArt, S::Tag, S::Menu, S::Filter,
    S::AdmBasic, S::AdmDialog, S::AdmItem, S::AdmIcon, S::AdmList, S::AdmEntry, S::AdmNotifier};

}  // namespace

constexpr ModuleRow kModuleRow = {
    .filterName = "Orbitel Filter",
    .menuConditions = {1, 0, 0, kIfPath, 0, 0, 0},
    .suites = kSuites,
    .dialogName = "Ambrel Orbitel Plugin",
    .selectionCheck = SelectionCheck::PathArt,
};

const FilterSpec kFilter = {
    static_cast<int32_t>(sizeof(OrbitelParams)),
    CycleFields{offsetof(OrbitelParams, preview), offsetof(OrbitelParams, goMode),
                offsetof(OrbitelParams, previewApplied), offsetof(OrbitelParams, dialogBounds),
                offsetof(OrbitelParams, dialogBoundsSaved)},
    orbitel::initRecord,
    orbitel::resetRecord,
    orbitel::initDialog,
    orbitel::runEffect,
};

}  // namespace amb
