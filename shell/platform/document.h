// The document as a whole: its page setup and redraw (Document), its layers
// (Layer), the gradients it holds (Gradient) and the undo of a filter
// invocation (Undo). The art on the layers is in art.h; shared types are in
// types.h; the other suites in the headers beside this one.
#pragma once

#include "shell/platform/types.h"

namespace amb {

struct DocumentSetup {
    float width;
    float height;
    Boolean32 showPlacedImages;
    int32_t pageTileMode;
    int32_t printTile;
    Boolean32 splitLongPaths;
    float outputResolution;
};

struct UndoSuite {
    AMB_SUITE("AI Undo Suite", 3)
    // Takes the document back to where the current filter invocation began
    // (its "AI Get Parameters", or the lone "AI Go" of a repeat): art it made is
    // gone, its handles stale; art it removed or changed is back as it was,
    // under its old handles. Outside an invocation it does nothing. kNoErr.
    ErrorCode (*undoChanges)();
};

struct DocumentSuite {
    AMB_SUITE("AI Document Suite", 5)
    // *setup = the page setup, width and height in points.
    ErrorCode (*getDocumentSetup)(DocumentSetup* setup);
    // Has the host draw the document again. kNoErr.
    ErrorCode (*redrawDocument)();
};

struct LayerSuite {
    AMB_SUITE("AI Layer Suite", 7)
    // *layer = a new layer, titled "Layer n" (n: the layers the document has
    // made, this one included), which becomes the current one: kPlaceAboveAll
    // on top, kPlaceBelowAll at the bottom, kPlaceAbove and kPlaceBelow next to
    // prep (0 there: kBadParameterErr). A non-zero prep is checked for every
    // order (stale: kBadHandleErr). Another order: kBadParameterErr.
    ErrorCode (*insertLayer)(LayerHandle prep, int16_t paintOrder, LayerHandle* layer);
    // Sets the title to a copy of title.
    ErrorCode (*setLayerTitle)(LayerHandle layer, const char* title);
    // Copies the title and a NUL into title. maxLength not above its length:
    // kBadParameterErr, nothing written (no truncation).
    ErrorCode (*getLayerTitle)(LayerHandle layer, char* title, int32_t maxLength);
    // *count = the layers in the document.
    ErrorCode (*countLayers)(int32_t* count);
};

struct GradientSuite {
    AMB_SUITE("AI Gradient Suite", 3)
    // *count = the gradients the document holds.
    ErrorCode (*countGradients)(int32_t* count);
};

}  // namespace amb
