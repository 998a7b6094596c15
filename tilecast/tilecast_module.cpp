// Tilecast's part of the shell: its row (filter name, menu conditions, suite
// table, dialog name, selection check), defaults and the FilterSpec. The record
// and ids are in tilecast.h, the effect in tilecast_effect.cpp, the dialog in
// tilecast_dialog.cpp.
#include <cstddef>
#include <cstring>

#include "shell/amb_shell.h"
#include "tilecast/tilecast.h"

namespace amb::tilecast {
namespace {

void writeDefaults(TilecastParams* p) {
    p->preview = 1;
    p->displayPattern = 0;
    p->switchCount = 0;
    p->verticalMode = 0;
    p->rows = 7;
    p->verticalInterval = 70.0f;
    p->horizontalMode = 0;
    p->columns = 7;
    p->horizontalInterval = 70.0f;
    p->startAngle = 0.0f;
    p->flipAsGroup = 1;
    p->randomFill = 0;
    p->deleteOriginal = 1;
    p->flipByRow = 0;
    p->resetFlipAtRowEnd = 1;
    p->linkFillDisplay = 0;
}

ErrorCode initRecord(void* record, const FilterMessage*) {
    auto* p = static_cast<TilecastParams*>(record);
    std::memset(p, 0, sizeof *p);
    writeDefaults(p);
    return kNoErr;
}

void resetRecord(void* record) {
    auto* p = static_cast<TilecastParams*>(record);
    writeDefaults(p);
    p->previewApplied = 0;
}

}  // namespace
}  // namespace amb::tilecast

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
    .filterName = "Tilecast Filter",
    .menuConditions = {1, 0, 0, kIfPath, 0, 0, 0},
    .suites = kSuites,
    .dialogName = "Ambrel Tilecast Plugin",
    .selectionCheck = SelectionCheck::PathArt,
};

const FilterSpec kFilter = {
    static_cast<int32_t>(sizeof(TilecastParams)),
    CycleFields{offsetof(TilecastParams, preview), offsetof(TilecastParams, goMode),
                offsetof(TilecastParams, previewApplied), offsetof(TilecastParams, dialogBounds),
                offsetof(TilecastParams, dialogBoundsSaved)},
    tilecast::initRecord,
    tilecast::resetRecord,
    tilecast::initDialog,
    tilecast::runEffect,
};

}  // namespace amb
