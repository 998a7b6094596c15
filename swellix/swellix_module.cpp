// Swellix's part of the shell: its row (filter name, menu conditions, suite
// table, dialog name, selection check), defaults and the FilterSpec. The record
// and ids are in swellix.h, the effect in swellix_effect.cpp, the dialog in
// swellix_dialog.cpp.
#include <cstddef>

#include "shell/amb_shell.h"
#include "swellix/swellix.h"

namespace amb::swellix {

void writeDefaults(SwellixParams* record, const DocumentSetup& setup) {
    record->preview = 1;
    record->bloatMode = kDefaultBloat;
    record->radiusShape = kDefaultRadius;
    record->bloatCentre = kPathCentre;
    record->virtualRadius = 100.0f;
    record->bloatFactor = 30.0f;
    record->randomBloat = 0.0f;
    record->centreX = setup.width / 2.0f;
    record->centreY = setup.height / 2.0f;
    record->repeats = 0;
    record->repeatScale = 100.0f;
    record->fixedDirectionPoints = 0;
}

namespace {

ErrorCode initRecord(void* record, const FilterMessage*) {
    DocumentSetup setup{};
    if (ErrorCode err = sDocument->getDocumentSetup(&setup)) return err;
    auto* p = static_cast<SwellixParams*>(record);
    writeDefaults(p, setup);
    p->goMode = 0;
    p->previewApplied = 0;
    return kNoErr;
}

// Reset reads the page again; a failing read leaves the centre at the origin.
void resetRecord(void* record) {
    DocumentSetup setup{};
    sDocument->getDocumentSetup(&setup);
    auto* p = static_cast<SwellixParams*>(record);
    writeDefaults(p, setup);
    p->previewApplied = 0;
}

}  // namespace

}  // namespace amb::swellix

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
    .filterName = "Swellix Filter",
    .menuConditions = {1, 0, 0, kIfPath, 0, 0, 0},
    .suites = kSuites,
    .dialogName = "Ambrel swellix Plugin",
    .selectionCheck = SelectionCheck::PathArt,
};

const FilterSpec kFilter = {
    static_cast<int32_t>(sizeof(swellix::SwellixParams)),
    {offsetof(swellix::SwellixParams, preview), offsetof(swellix::SwellixParams, goMode),
     offsetof(swellix::SwellixParams, previewApplied), -1, -1},
    swellix::initRecord,
    swellix::resetRecord,
    swellix::initDialog,
    swellix::runEffect,
};

}  // namespace amb
