// The art tree: art types, paint orders and user attributes, and the suites
// that make, walk, find, move and tag art (Art, Matching Art, Transform Art,
// Tag). A path's segments and every object's paint are in path.h, text in
// text_stream.h, layers in document.h; shared types in types.h.
//
// Members are kept back to front (painting order): the first child is painted
// first, a sibling is the next one toward the front. Document order is layers
// bottom to top, each layer's art back to front, parents before their members.
// Art handles are checked on every call: one of art no longer in the document
// is stale, and art an undo brings back has its old handle again.
#pragma once

#include "shell/platform/types.h"

namespace amb {

enum ArtType : int16_t {
    kUnknownArt = 0,
    kGroupArt = 1,
    kPathArt = 2,
    kCompoundPathArt = 3,
    kTextArt = 4,
    kTextPathArt = 5,
    kTextRunArt = 6,
    kPlacedArt = 7,
    kMysteryPathArt = 8,  // the path that carries text on a path
};

// Paint orders (relative to a prep object or layer).
enum PaintOrder : int16_t {
    kPlaceAbove = 1,
    kPlaceBelow = 2,
    kPlaceInsideOnTop = 3,
    kPlaceInsideOnBottom = 4,
    kPlaceAboveAll = 5,
    kPlaceBelowAll = 6,
};

// User attribute bits for setArtUserAttr / MatchingArtSpec.
inline constexpr int32_t kArtSelected = 1;
inline constexpr int32_t kArtLocked = 2;
inline constexpr int32_t kArtHidden = 4;

// Art of `type` whose attributes agree with `attr` in the bits of `whichAttr`.
struct MatchingArtSpec {
    int16_t type;
    int32_t whichAttr;
    int32_t attr;
};

// Transform options.
inline constexpr int32_t kTransformObjects = 1;
inline constexpr int32_t kTransformFillGradients = 2;
inline constexpr int32_t kTransformFillPatterns = 4;
inline constexpr int32_t kTransformStrokePatterns = 8;

struct ArtSuite {
    AMB_SUITE("AI Art Suite", 4)
    // *art = new empty art of `type` (kGroupArt to kMysteryPathArt, else
    // kBadParameterErr) with the document's default style. kPlaceAboveAll and
    // kPlaceBelowAll put it on the current layer (prep unused; a layer is made
    // if the document has none). For any other order prep must be live art
    // (else kBadHandleErr): kPlaceAbove and kPlaceBelow put it beside prep,
    // kPlaceInsideOnTop and kPlaceInsideOnBottom inside it, a group or compound
    // path (else kBadParameterErr); an unknown order: kBadParameterErr. The
    // target layer locked or hidden: kLockedLayerErr.
    ErrorCode (*newArt)(int16_t type, int16_t paintOrder, ArtHandle prep, ArtHandle* art);
    // Takes the art and its members out of the document; their handles go
    // stale until an undo brings them back. The layer is not checked: art on a
    // locked or hidden layer goes too.
    ErrorCode (*disposeArt)(ArtHandle art);
    // *copy = a deep copy of the art (members in their order; styles, tags and
    // attributes alike; fresh ids). kPlaceAboveAll and kPlaceBelowAll: on top
    // of or at the bottom of the layer the last Layer.insertLayer of this
    // invocation made, else of the original's layer. The other orders as newArt, with prep 0
    // meaning the original itself. A non-zero prep is checked for every order
    // (stale: kBadHandleErr). The target layer locked or hidden: kLockedLayerErr.
    ErrorCode (*duplicateArt)(ArtHandle art, int16_t paintOrder, ArtHandle prep, ArtHandle* copy);
    // *type = its ArtType.
    ErrorCode (*getArtType)(ArtHandle art, int16_t* type);
    // *attr = its user attributes, masked by whichAttr.
    ErrorCode (*getArtUserAttr)(ArtHandle art, int32_t whichAttr, int32_t* attr);
    // Sets the attribute bits of whichAttr to those of attr (bits other than
    // kArtSelected, kArtLocked and kArtHidden are ignored). Selecting or
    // deselecting a group or compound path does the same to all its members.
    ErrorCode (*setArtUserAttr)(ArtHandle art, int32_t whichAttr, int32_t attr);
    // *parent = the group or compound path the art is in; 0 for art directly
    // on a layer.
    ErrorCode (*getArtParent)(ArtHandle art, ArtHandle* parent);
    // *child = its first (back-most) member; 0 when it has none, as for art
    // that cannot have members.
    ErrorCode (*getArtFirstChild)(ArtHandle art, ArtHandle* child);
    // *sibling = the next art toward the front in its parent's or layer's
    // list; 0 after the last.
    ErrorCode (*getArtSibling)(ArtHandle art, ArtHandle* sibling);
    // Control-point bounds in page points, y up: the box of every anchor and
    // direction point, not the curve's own tighter one, strokes not counted.
    // Groups and compound paths: the union of their members'; text: as laid
    // out with its fonts' metrics, through its placement (a text path with
    // segments: its path's points); placed art: its frame through its matrix. Nothing to bound (an empty path or group): an
    // all-zero rectangle, and kNoErr.
    ErrorCode (*getArtBounds)(ArtHandle art, RealRect* bounds);
};

struct MatchingArtSuite {
    AMB_SUITE("AI Matching Art Suite", 2)
    // The art of every layer (locked and hidden ones too), in document order,
    // that matches any of the numSpecs specs; the members of a compound path
    // that is itself listed are left out. *list: a memory handle to an array of
    // ArtHandle, owned by the caller, who frees it with MdMemory.disposeHandle,
    // also when *numMatches is 0 (a handle of size 0). numSpecs < 1:
    // kBadParameterErr.
    ErrorCode (*getMatchingArt)(const MatchingArtSpec* specs, int16_t numSpecs, MdHandle* list,
                                int32_t* numMatches);
};

struct TransformArtSuite {
    AMB_SUITE("AI Transform Art Suite", 1)
    // Applies matrix to the art and all its members: kTransformObjects moves
    // path points and the placement of text and placed art;
    // kTransformFillGradients, kTransformFillPatterns and
    // kTransformStrokePatterns move those colours' own matrices. Stroke widths
    // are multiplied by lineScale whatever the options (1: kept).
    ErrorCode (*transformArt)(ArtHandle art, const RealMatrix* matrix, float lineScale, int32_t options);
};

struct TagSuite {
    AMB_SUITE("AI Tag Suite", 2)
    // Sets tag `name` (not empty) of the object, replacing one of that name.
    // Only type "string" is kept, its value a NUL-terminated string the host
    // copies; another type: kBadParameterErr.
    ErrorCode (*setTag)(ArtHandle object, const char* name, const char* type, const void* value);
    // Copies the value of tag `name` and a NUL into value. No such tag, one of
    // another type, or maxLength not above the value's length:
    // kBadParameterErr, nothing written (no truncation).
    ErrorCode (*getTag)(ArtHandle object, const char* name, const char* type, void* value, int32_t maxLength);
};

}  // namespace amb
