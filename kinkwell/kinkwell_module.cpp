// Kinkwell's part of the shell: its row (filter name, menu conditions, suite
// table, dialog name, selection check), defaults and the FilterSpec. The record
// and ids are in kinkwell.h, the effect in kinkwell_effect.cpp, the dialog in
// kinkwell_dialog.cpp.
#include <cstddef>

#include "kinkwell/kinkwell.h"
#include "shell/amb_shell.h"

namespace amb::kinkwell {

void writeDefaults(KinkwellParams* record) {
    record->preview = 1;
    record->skipCount = 0;
    record->processCount = 1;
    record->inHorizontal = 0.0f;
    record->inVertical = 0.0f;
    record->outHorizontal = 0.0f;
    record->outVertical = 0.0f;
    record->linkHandles = 0;
}

namespace {

ErrorCode initRecord(void* record, const FilterMessage* message) {
    auto* p = static_cast<KinkwellParams*>(record);
    writeDefaults(p);
    p->previewApplied = 0;
    p->pluginRef = message->d.pluginRef;
    p->dialogBoundsSaved = 0;
    return kNoErr;
}

void resetRecord(void* record) {
    auto* p = static_cast<KinkwellParams*>(record);
    writeDefaults(p);
    p->previewApplied = 0;
}

}  // namespace

}  // namespace amb::kinkwell

namespace amb {

namespace {

// The suite table, in acquisition order.
using S = SuiteId;
constexpr SuiteId kSuites[] = {
    S::Blocks, S::Access, S::MdMemory, S::RealMath, S::Art, S::User, S::Undo, S::Document,
    S::MatchingArt, S::Path, S::Random, S::Menu, S::Filter, S::AdmBasic, S::AdmDialog, S::AdmItem,
    S::AdmIcon, S::AdmNotifier, S::AdmList, S::AdmEntry};

}  // namespace

constexpr ModuleRow kModuleRow = {
    .filterName = "Kinked",
    .menuConditions = {1, 0, 0, kIfPath, 0, 0, 0},
    .suites = kSuites,
    .dialogName = "Kinked",
    .selectionCheck = SelectionCheck::None,
};

const FilterSpec kFilter = {
    static_cast<int32_t>(sizeof(kinkwell::KinkwellParams)),
    {offsetof(kinkwell::KinkwellParams, preview), offsetof(kinkwell::KinkwellParams, goMode),
     offsetof(kinkwell::KinkwellParams, previewApplied), offsetof(kinkwell::KinkwellParams, dialogBounds),
     offsetof(kinkwell::KinkwellParams, dialogBoundsSaved)},
    kinkwell::initRecord,
    kinkwell::resetRecord,
    kinkwell::initDialog,
    kinkwell::runEffect,
};

}  // namespace amb
