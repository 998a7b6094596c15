// Inverso's part of the shell: its row (filter name, menu conditions, suite
// table, dialog name, selection check), defaults and the FilterSpec. The record
// and ids are in inverso.h, the effect in inverso_effect.cpp, the dialog in
// inverso_dialog.cpp.
#include <cstddef>

#include "inverso/inverso.h"
#include "shell/amb_shell.h"

namespace amb::inverso {

void writeDefaults(InversoParams& p) {
    p.channel = kCmykFill;
    p.fillCmykMode = p.fillRgbMode = p.fillGreyMode = kBasicNegative;
    p.strokeCmykMode = p.strokeRgbMode = p.strokeGreyMode = kBasicNegative;
    p.fillCmykActive = p.fillRgbActive = p.fillGreyActive = 1;
    p.strokeCmykActive = p.strokeRgbActive = p.strokeGreyActive = 1;
    for (int i = 0; i < 4; ++i) p.fillCmykLevels[i] = p.strokeCmykLevels[i] = 100.0f;
    for (int i = 0; i < 3; ++i) p.fillRgbLevels[i] = p.strokeRgbLevels[i] = 255.0f;
    p.fillGreyLevel = p.strokeGreyLevel = 100.0f;
    p.preview = 1;
    p.previewApplied = 0;
}

namespace {

ErrorCode initRecord(void* record, const FilterMessage*) {
    writeDefaults(*static_cast<InversoParams*>(record));
    return kNoErr;
}

void resetRecord(void* record) { writeDefaults(*static_cast<InversoParams*>(record)); }

}  // namespace
}  // namespace amb::inverso

namespace amb {

namespace {

// The suite table, in acquisition order.
using S = SuiteId;
constexpr SuiteId kSuites[] = {
    S::Blocks, S::Access, S::MdMemory, S::RealMath, S::Art, S::User, S::Document, S::Undo,
    S::MatchingArt, S::Path, S::PathStyle, S::Random, S::Tag, S::Gradient, S::Menu, S::Filter,
    S::AdmBasic, S::AdmDialog, S::AdmItem, S::AdmIcon, S::AdmNotifier, S::AdmList, S::AdmEntry};

}  // namespace

constexpr ModuleRow kModuleRow = {
    .filterName = "Tintshift Filter",
    .menuConditions = {1, 0, 0, kIfPath, 0, 0, 0},
    .suites = kSuites,
    .dialogName = "Ambrel inverso Plugin",
    .selectionCheck = SelectionCheck::SelectedPaths,
};

const FilterSpec kFilter = {
    static_cast<int32_t>(sizeof(inverso::InversoParams)),
    {offsetof(inverso::InversoParams, preview), offsetof(inverso::InversoParams, goMode),
     offsetof(inverso::InversoParams, previewApplied), offsetof(inverso::InversoParams, dialogBounds),
     offsetof(inverso::InversoParams, dialogBoundsSaved)},
    inverso::initRecord,
    inverso::resetRecord,
    inverso::initDialog,
    inverso::runEffect,
};

}  // namespace amb
