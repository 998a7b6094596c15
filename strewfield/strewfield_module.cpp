// Strewfield's part of the shell: its row (filter name, menu conditions, suite
// table, dialog name, selection check), defaults and the FilterSpec. The record
// and ids are in strewfield.h, the effect in strewfield_effect.cpp, the dialog
// in strewfield_dialog.cpp.
#include <cstddef>
#include <cstring>

#include "shell/amb_shell.h"
#include "strewfield/strewfield.h"

namespace amb::strewfield {
namespace {

void writeDefaults(StrewfieldParams* p) {
    p->preview = 1;
    p->copies = 25;
    p->placement = 0;
    p->scaleXFrom = 100.0f;
    p->scaleXTo = 100.0f;
    p->scaleYFrom = 100.0f;
    p->scaleYTo = 100.0f;
    p->angleFrom = 0.0f;
    p->angleTo = 0.0f;
    p->shiftX = 0.0f;
    p->shiftY = 0.0f;
    p->randomPerPath = 0;
    p->groupSelected = 0;
    p->newLayer = 0;
    p->randomFill = 0;
    p->deleteOriginal = 1;
}

ErrorCode initRecord(void* record, const FilterMessage*) {
    auto* p = static_cast<StrewfieldParams*>(record);
    std::memset(p, 0, sizeof *p);
    writeDefaults(p);
    return kNoErr;
}

void resetRecord(void* record) {
    auto* p = static_cast<StrewfieldParams*>(record);
    writeDefaults(p);
    p->previewApplied = 0;
}

}  // namespace
}  // namespace amb::strewfield

namespace amb {

namespace {

// The suite table, in acquisition order.
using S = SuiteId;
constexpr SuiteId kSuites[] = {
    S::Blocks, S::Access, S::MdMemory, S::RealMath, S::Art, S::User, S::Undo, S::Document,
    S::MatchingArt, S::Path, S::Random, S::TransformArt, S::Tag, S::Layer, S::PathStyle, S::Menu,
    S::Filter, S::AdmBasic, S::AdmDialog, S::AdmItem, S::AdmIcon, S::AdmList, S::AdmEntry,
    S::AdmNotifier};

}  // namespace

constexpr ModuleRow kModuleRow = {
    .filterName = "strewpick Filter",
    .menuConditions = {1, 0, 0, kIfPath, 0, 0, 0},
    .suites = kSuites,
    .dialogName = "Ambrel strewpick Plugin",
    .selectionCheck = SelectionCheck::PathArt,
};

const FilterSpec kFilter = {
    static_cast<int32_t>(sizeof(StrewfieldParams)),
    CycleFields{offsetof(StrewfieldParams, preview), offsetof(StrewfieldParams, goMode),
                offsetof(StrewfieldParams, previewApplied), -1, -1},
    strewfield::initRecord,
    strewfield::resetRecord,
    strewfield::initDialog,
    strewfield::runEffect,
};

}  // namespace amb
