// Glyphscatter's part of the shell: its row (filter name, menu conditions,
// suite table, dialog name, selection check), defaults and the FilterSpec. The
// record and ids are in glyphscatter.h, the effect in glyphscatter_effect.cpp,
// the dialogs in glyphscatter_dialog.cpp and glyphscatter_options_dialog.cpp.
#include <cstddef>

#include "glyphscatter/glyphscatter.h"
#include "shell/amb_shell.h"

namespace amb::glyphscatter {

// Shared by initRecord and resetRecord, so a new setting given its default here is covered by
// both. Fields that are not user settings stay out, because Reset must not touch them.
void writeSettingDefaults(GlyphscatterParams* p) {
    p->preview = 1;
    p->sizeOn = 1;
    // With mode 0 and the current size added, a 12 point character comes out between 12 and just
    // under 32. Shift and tracking are on as well, but their entered 0 adds nothing.
    p->sizeValue = 20.0f;
    p->sizeMode = 0;
    p->shiftOn = 1;
    p->shiftValue = 0.0f;
    p->shiftMode = 0;
    p->trackingOn = 1;
    p->trackingValue = 0.0f;
    p->trackingMode = 0;
    p->scaleHOn = 0;
    p->scaleHValue = 0.0f;
    p->scaleHMode = 0;
    p->scaleVOn = 0;
    p->scaleVValue = 0.0f;
    p->scaleVMode = 0;
    p->reverseOrder = 0;
    p->pulse = 10;
    p->colourModel = kModelCmyk;
    p->fillOn = 0;
    p->fillMode = 1;
    // One percent per step: mode 1 multiplies by the position, so the third position adds 0.03 to
    // each process component. For RGB the same 1 means 1/255.
    for (float& v : p->fillCmyk) v = 1.0f;
    for (float& v : p->fillRgb) v = 1.0f;
    p->fillGrey = 1.0f;
    p->strokeOn = 0;
    p->strokeMode = 1;
    for (float& v : p->strokeCmyk) v = 1.0f;
    for (float& v : p->strokeRgb) v = 1.0f;
    p->strokeGrey = 1.0f;
    p->weightOn = 0;
    p->weightMode = 0;
    p->weightValue = 0.0f;
    // The limits start as wide as the Min/Max dialog allows. The lower bounds of size and scaling
    // are above 0, so an added negative value cannot bring them to zero or below.
    p->sizeMin = 3.0f;
    p->sizeMax = 300.0f;
    p->shiftMin = -100.0f;
    p->shiftMax = 100.0f;
    p->trackingMin = -100.0f;
    p->trackingMax = 100.0f;
    p->scaleHMin = 1.0f;
    p->scaleHMax = 1000.0f;
    p->scaleVMin = 1.0f;
    p->scaleVMax = 1000.0f;
    p->addCurrentSize = 1;
    p->addCurrentShift = 1;
    p->addCurrentTracking = 1;
    p->addCurrentScaleH = 1;
    p->addCurrentScaleV = 1;
}

namespace {

ErrorCode initRecord(void* record, const FilterMessage* message) {
    auto* p = static_cast<GlyphscatterParams*>(record);
    writeSettingDefaults(p);
    p->goMode = 0;
    p->previewApplied = 0;
    // Without a message there is no plug-in reference to keep, and 0 is stored.
    p->pluginRef = static_cast<int32_t>(message ? message->d.pluginRef : 0);
    for (int i = 0; i < 4; ++i) {
        p->dialogBounds[i] = 0;
        p->fillDialogBounds[i] = 0;
        p->limitsDialogBounds[i] = 0;
    }
    // The cleared flags mark the zeroed bounds above as not yet saved places; the restoring code
    // is given both.
    p->dialogBoundsSaved = 0;
    p->fillDialogBoundsSaved = 0;
    p->limitsDialogBoundsSaved = 0;
    return kNoErr;
}

// Reset: the user's settings only; the remembered places, goMode and the
// plug-in reference stay.
void resetRecord(void* record) {
    auto* p = static_cast<GlyphscatterParams*>(record);
    writeSettingDefaults(p);
    // Not a setting, so it is cleared here separately, just as initRecord does.
    p->previewApplied = 0;
}

}  // namespace

}  // namespace amb::glyphscatter

namespace amb {

namespace {

// The suite table, in acquisition order.
using S = SuiteId;
// The effect and the dialogs call these suites through global pointers such as sTextStream and
// sRandom, so a suite newly used in this module needs its entry here.
constexpr SuiteId kSuites[] = {
    S::Blocks, S::Access, S::MdMemory, S::RealMath, S::Art, S::User, S::Undo, S::Document,
    S::MatchingArt, S::Path, S::Random, S::TransformArt, S::TextStream, S::Menu, S::Filter,
    S::AdmBasic, S::AdmDialog, S::AdmItem, S::AdmIcon, S::AdmList, S::AdmEntry, S::AdmNotifier};

}  // namespace

constexpr ModuleRow kModuleRow = {
    .filterName = "Glyphscatter Filter",
    .menuConditions = {1, 0, 0, kIfText, 0, 0, 0},
    .suites = kSuites,
    .dialogName = "Ambrel Glyphscatter Plugin",
    .selectionCheck = SelectionCheck::TextArt,
};

// The offsets let the shell reach the shared fields without knowing the record's type. They are
// positional: preview, goMode, previewApplied, then the bounds and saved flag of the main dialog.
// The option dialogs look after their own places.
const FilterSpec kFilter = {
    static_cast<int32_t>(sizeof(glyphscatter::GlyphscatterParams)),
    {offsetof(glyphscatter::GlyphscatterParams, preview), offsetof(glyphscatter::GlyphscatterParams, goMode),
     offsetof(glyphscatter::GlyphscatterParams, previewApplied),
     offsetof(glyphscatter::GlyphscatterParams, dialogBounds),
     offsetof(glyphscatter::GlyphscatterParams, dialogBoundsSaved)},
    glyphscatter::initRecord,
    glyphscatter::resetRecord,
    glyphscatter::initMainDialog,
    glyphscatter::runEffect,
};

}  // namespace amb
