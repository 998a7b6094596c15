// Tilecast's part of the shell: defaults and the FilterSpec. The record and ids
// are in tilecast.h, the effect in tilecast_effect.cpp, the dialog in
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

const FilterSpec kFilter = {
    kTilecast,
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
