// Stackmount's part of the shell: its row (filter name, menu conditions, suite
// table, dialog name, selection check), defaults and the FilterSpec. The record
// and ids are in stackmount.h, the effect in stackmount_effect.cpp, the dialog
// in stackmount_dialog.cpp.
#include <cstddef>
#include <cstring>

#include "shell/amb_shell.h"
#include "stackmount/stackmount.h"

namespace amb::stackmount {
namespace {

void writeDefaults(StackmountParams* p) {
    p->preview = 1;
    p->horizontalMode = 0;
    p->base = 7;
    p->horizontalInterval = 40.0f;
    p->verticalMode = 0;
    p->layersRemove = 1;
    p->verticalInterval = 40.0f;
}

ErrorCode initRecord(void* record, const FilterMessage*) {
    auto* p = static_cast<StackmountParams*>(record);
    std::memset(p, 0, sizeof *p);
    writeDefaults(p);
    return kNoErr;
}

void resetRecord(void* record) {
    auto* p = static_cast<StackmountParams*>(record);
    writeDefaults(p);
    p->previewApplied = 0;
}

}  // namespace
}  // namespace amb::stackmount

namespace amb {

namespace {

// The suite table, in acquisition order.
using S = SuiteId;
constexpr SuiteId kSuites[] = {
    S::Blocks, S::Access, S::MdMemory, S::RealMath, S::Art, S::User, S::Undo, S::Document,
    S::MatchingArt, S::Path, S::Random, S::TransformArt, S::Menu, S::Filter, S::AdmBasic,
    S::AdmDialog, S::AdmItem, S::AdmIcon, S::AdmList, S::AdmEntry, S::AdmNotifier};

}  // namespace

constexpr ModuleRow kModuleRow = {
    .filterName = "Stackmount Filter",
    .menuConditions = {1, 0, 0, kIfPath, 0, 0, 0},
    .suites = kSuites,
    .dialogName = "Ambrel Stackmount Plugin",
    .selectionCheck = SelectionCheck::PathArt,
};

const FilterSpec kFilter = {
    static_cast<int32_t>(sizeof(StackmountParams)),
    CycleFields{offsetof(StackmountParams, preview), offsetof(StackmountParams, goMode),
                offsetof(StackmountParams, previewApplied), -1, -1},
    stackmount::initRecord,
    stackmount::resetRecord,
    stackmount::initDialog,
    stackmount::runEffect,
};

}  // namespace amb
