// Glyphscatter's part of the shell: popup texts, defaults and hooks.
#include <cstddef>

#include "glyphscatter/glyphscatter.h"
#include "shell/amb_shell.h"

namespace amb::glyphscatter {

const char* const kCharModeTexts[kCharModeCount] = {
    " Random < Entered",
    " Apply Entered",
    " Apply position ",
    " Apply position - Randomised ",
    " Random Half Value ",
    " Randomised Based Position (Pulse)",
    " Downhill (Pulse)",
    " Uphill Struggle (Pulse)",
    " Uphill But Random (Pulse)",
    " Position Random",
};

const char* const kScaleModeTexts[kScaleModeCount] = {
    " Random < Entered",
    " Use Entered",
    " Accumulate Across ",
    " Accumulate Across Random < Entered ",
    " Position Scaled ",
    " Randomised Based On Position ",
    " Alternate Half Randomised ",
    " Alternate Randomised",
    " Position Pulsed Randomised",
};

const char* const kFillModeTexts[kPaintModeCount] = {
    " Basic Gradient",
    " Gradient Based On Copies",
    " Pulsed Copies",
    " Rapid Pulse",
    " Swap Around",
    " Set Black To Entered",
    " Basic Gradient Randomised",
    " Gradient Based On Copies Randomised",
    " Basic Gradient Randomised (Use Black)",
    " Gradient Based On Copies Randomised (Use Entered Black)",
    " Totally Random",
    " Randomised Based On Entered",
    " To Target",
};

const char* const kStrokeModeTexts[kPaintModeCount] = {
    " Basic Gradient",
    " Gradient Based On Copies",
    " Pulsed Copies",
    " Rapid Pulse",
    " Swap Around",
    " Set Black To Entered",
    " Basic Gradient Randomised",
    " Gradient Based On Copies Randomised",
    " Basic Gradient Randomised (use Entered Black)",
    " Gradient Based On Copies Randomised (use Black)",
    " Totally randomised",
    " Randomised Based On Entered",
    " To Target",
};

const char* const kWeightModeTexts[kWeightModeCount] = {
    " Basic Line Weight",
    " Line Weight Based On Copies",
    " Pulsed Copies",
    " Rapid Pulse",
    " Swap Around",
    " Basic Random Add",
    " Random Add Based On Copies",
    " Random Line Weight <= 10pts",
    " Random Line Weight <= Entered",
    " To Target",
    " Multiplied",
    " Line Weight Either Way",
    " Line Weight Either Way (copies)",
};

const char* const kColourModelTexts[kColourModelCount] = {" CMYK", " RGB", " Greyscale"};

void writeSettingDefaults(GlyphscatterParams* p) {
    p->preview = 1;
    p->sizeOn = 1;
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
    p->pluginRef = static_cast<int32_t>(message ? message->d.pluginRef : 0);
    for (int i = 0; i < 4; ++i) {
        p->dialogBounds[i] = 0;
        p->fillDialogBounds[i] = 0;
        p->limitsDialogBounds[i] = 0;
    }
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
    p->previewApplied = 0;
}

}  // namespace

}  // namespace amb::glyphscatter

namespace amb {

const FilterSpec kFilter = {
    kGlyphscatter,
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
