// The platform layer: the host's message records and service suites as plain
// C-ABI structures of function pointers. Modules and the host both build on this
// header alone; nothing here depends on either side's implementation.
//
// Every operation returns an ErrorCode (0 = success) unless it is declared with
// another result. Handles are 32-bit tokens (0 = none) except memory handles,
// which are classic double-indirect handles: *handle is the block's address.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
#define AMB_EXPORT extern "C" __declspec(dllexport)
#else
#define AMB_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace amb {

using ErrorCode = int32_t;
using Boolean32 = int32_t;

// Four-character code, first character in the most significant byte.
constexpr ErrorCode fourCC(const char (&s)[5]) {
    return static_cast<ErrorCode>((static_cast<uint32_t>(static_cast<unsigned char>(s[0])) << 24) |
                                  (static_cast<uint32_t>(static_cast<unsigned char>(s[1])) << 16) |
                                  (static_cast<uint32_t>(static_cast<unsigned char>(s[2])) << 8) |
                                  static_cast<uint32_t>(static_cast<unsigned char>(s[3])));
}

inline constexpr ErrorCode kNoErr = 0;
inline constexpr ErrorCode kBadSelectionErr = fourCC("!sel");
inline constexpr ErrorCode kNoRecordErr = fourCC("!MEM");
inline constexpr ErrorCode kCanceledErr = fourCC("STOP");
inline constexpr ErrorCode kSeekFailedErr = fourCC("SKSM");
// Host-side failures.
inline constexpr ErrorCode kBadParameterErr = fourCC("PARM");
inline constexpr ErrorCode kBadHandleErr = fourCC("HNDL");
inline constexpr ErrorCode kSuiteNotFoundErr = fourCC("S!FD");
inline constexpr ErrorCode kOutOfMemoryErr = -108;
inline constexpr ErrorCode kLockedLayerErr = fourCC("SEGM");
inline constexpr ErrorCode kTooManyPointsErr = fourCC("NESS");
inline constexpr ErrorCode kNoDocumentErr = fourCC("DOC?");
inline constexpr ErrorCode kNotImplementedErr = fourCC("!IMP");

// ---- Tokens -------------------------------------------------------------
using PluginRef = uint32_t;
using ArtHandle = uint32_t;
using LayerHandle = uint32_t;
using StreamHandle = uint32_t;
using FilterHandle = uint32_t;
using MenuItemHandle = uint32_t;
using AdmDialogRef = uint32_t;
using AdmItemRef = uint32_t;
using AdmListRef = uint32_t;
using AdmEntryRef = uint32_t;
using AdmNotifierRef = uint32_t;
using MdHandle = void**;

// ---- Geometry -------------------------------------------------------------
struct RealPoint {
    float h;
    float v;
};

struct RealRect {  // top above bottom: top > bottom in page coordinates
    float left;
    float top;
    float right;
    float bottom;
};

struct IntRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// Maps (x, y) to (a*x + c*y + tx, b*x + d*y + ty).
struct RealMatrix {
    float a, b, c, d, tx, ty;
};

struct PathSegment {
    RealPoint p;
    RealPoint in;
    RealPoint out;
    Boolean32 corner;
};

// ---- Art ------------------------------------------------------------------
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

struct MatchingArtSpec {
    int16_t type;
    int32_t whichAttr;
    int32_t attr;
};

// Colour kinds.
enum ColorKind : int32_t {
    kGrayColor = 0,
    kFourColor = 1,
    kPatternColor = 2,
    kCustomColor = 3,
    kGradientColor = 4,
    kThreeColor = 5,
    kNoneColor = 6,
};

// A colour: the kind and its float components (grey: c[0]; CMYK: c[0..3]; RGB:
// c[0..2]); fractions, 1.0 = full strength, stored as given. Gradients, patterns
// and custom colours refer to a host resource by token and carry their
// placement matrix, which moves with the art when transformed.
struct Color {
    int32_t kind;
    float c[4];
    uint32_t ref;
    float tint;
    RealMatrix matrix;
};

struct FillStyle {
    Color color;
    Boolean32 overprint;
};

struct StrokeStyle {
    Color color;
    Boolean32 overprint;
    float width;
    float dashOffset;
    int32_t dashCount;
    float dash[6];
    int32_t cap;
    int32_t join;
    float miterLimit;
};

struct PathStyle {
    Boolean32 fillPaint;
    FillStyle fill;
    Boolean32 strokePaint;
    StrokeStyle stroke;
    Boolean32 clip;
    Boolean32 lockClip;
    Boolean32 evenOdd;
    float resolution;
};

// Character attributes of text. Scales are percentages (100 = unscaled),
// tracking in thousandths of an em, sizes and shifts in points.
struct CharStyle {
    uint32_t font;  // token of the host's font table
    float size;
    float leading;
    float baselineShift;
    float tracking;
    float horizontalScale;
    float verticalScale;
    Boolean32 autoLeading;
    int32_t language;
};

struct DocumentSetup {
    float width;
    float height;
    Boolean32 showPlacedImages;
    int32_t pageTileMode;
    int32_t printTile;
    Boolean32 splitLongPaths;
    float outputResolution;
};

// Filter registration: category and title as counted strings.
struct FilterData {
    const unsigned char* category;
    const unsigned char* title;
};

// Menu condition masks (Menu.updateMenuItemAutomatically).
inline constexpr int32_t kMenuAutoEnable = 1;
inline constexpr int32_t kIfGroup = 1;
inline constexpr int32_t kIfPath = 2;
inline constexpr int32_t kIfCompoundPath = 4;
inline constexpr int32_t kIfPlaced = 8;
inline constexpr int32_t kIfText = 16;
inline constexpr int32_t kIfCurrentLayerEditable = 1;  // document condition flag

// Transform options.
inline constexpr int32_t kTransformObjects = 1;
inline constexpr int32_t kTransformFillGradients = 2;
inline constexpr int32_t kTransformFillPatterns = 4;
inline constexpr int32_t kTransformStrokePatterns = 8;

// Text stream origins.
inline constexpr int32_t kSeekFromStart = -1;
inline constexpr int32_t kSeekFromEnd = 1;

// ---- Messages ---------------------------------------------------------------
struct BasicSuite;

struct HostMessage {
    int32_t check;
    PluginRef pluginRef;
    void* globals;
    const BasicSuite* basic;
};

struct FilterMessage {
    HostMessage d;
    FilterHandle filter;
    MdHandle parameters;
};

// Callers and selectors.
inline constexpr const char* kCallerAccess = "SP Access";
inline constexpr const char* kCallerInterface = "SP Interface";
inline constexpr const char* kCallerFilter = "AI Filter";
inline constexpr const char* kCallerMenu = "AI Menu";
inline constexpr const char* kSelectorUnload = "Unload";
inline constexpr const char* kSelectorReload = "Reload";
inline constexpr const char* kSelectorStartup = "Startup";
inline constexpr const char* kSelectorShutdown = "Shutdown";
inline constexpr const char* kSelectorAbout = "About";
inline constexpr const char* kSelectorGetParameters = "AI Get Parameters";
inline constexpr const char* kSelectorGo = "AI Go";
inline constexpr const char* kSelectorUpdate = "AI Update";

inline constexpr const char* kUserChangedNotifier = "ADM User Changed Notifier";

using PluginMainProc = ErrorCode (*)(const char* caller, const char* selector, void* message);

// ---- Suites -----------------------------------------------------------------
#define AMB_SUITE(name, version) \
    static constexpr const char* kName = name; \
    static constexpr int32_t kVersion = version;

struct BasicSuite {
    ErrorCode (*acquireSuite)(const char* name, int32_t version, const void** suite);
    ErrorCode (*releaseSuite)(const char* name, int32_t version);
    Boolean32 (*isEqual)(const char* a, const char* b);
};

struct BlocksSuite {
    AMB_SUITE("SP Blocks Suite", 2)
    ErrorCode (*allocateBlock)(int32_t size, const char* debugName, void** block);
    ErrorCode (*freeBlock)(void* block);
};

struct AccessSuite {
    AMB_SUITE("SP Access Suite", 3)
    ErrorCode (*getPluginFileName)(PluginRef plugin, char* buffer, int32_t maxLength);
};

struct MdMemorySuite {
    AMB_SUITE("AI MdMemory Suite", 1)
    ErrorCode (*newHandle)(int32_t size, MdHandle* handle);  // contents not cleared
    ErrorCode (*disposeHandle)(MdHandle handle);
    ErrorCode (*getHandleSize)(MdHandle handle, int32_t* size);
};

struct RealMathSuite {
    AMB_SUITE("AI Real Math Suite", 1)
    float (*realDiv)(float a, float b);
    float (*realSin)(float radians);
    float (*realCos)(float radians);
    float (*realATan)(float y, float x);
    float (*degreeToRadian)(float degrees);
    float (*realPointAngle)(const RealPoint* from, const RealPoint* to);
    float (*realPointLength)(const RealPoint* from, const RealPoint* to);
    void (*matrixSetIdentity)(RealMatrix* m);
    void (*matrixSetTranslate)(RealMatrix* m, float tx, float ty);
    // Each concat appends a step acting after those already in the matrix.
    void (*matrixConcatTranslate)(RealMatrix* m, float tx, float ty);
    void (*matrixConcatScale)(RealMatrix* m, float sx, float sy);
    void (*matrixConcatRotate)(RealMatrix* m, float radians);
};

struct ArtSuite {
    AMB_SUITE("AI Art Suite", 4)
    ErrorCode (*newArt)(int16_t type, int16_t paintOrder, ArtHandle prep, ArtHandle* art);
    ErrorCode (*disposeArt)(ArtHandle art);
    ErrorCode (*duplicateArt)(ArtHandle art, int16_t paintOrder, ArtHandle prep, ArtHandle* copy);
    ErrorCode (*getArtType)(ArtHandle art, int16_t* type);
    ErrorCode (*getArtUserAttr)(ArtHandle art, int32_t whichAttr, int32_t* attr);
    ErrorCode (*setArtUserAttr)(ArtHandle art, int32_t whichAttr, int32_t attr);
    ErrorCode (*getArtParent)(ArtHandle art, ArtHandle* parent);
    ErrorCode (*getArtFirstChild)(ArtHandle art, ArtHandle* child);
    ErrorCode (*getArtSibling)(ArtHandle art, ArtHandle* sibling);
    ErrorCode (*getArtBounds)(ArtHandle art, RealRect* bounds);
};

struct UserSuite {
    AMB_SUITE("AI User Suite", 4)
    ErrorCode (*realToString)(float value, int16_t precision, unsigned char* counted);
    ErrorCode (*stringToReal)(const unsigned char* counted, float* value);
};

struct UndoSuite {
    AMB_SUITE("AI Undo Suite", 3)
    ErrorCode (*undoChanges)();
};

struct DocumentSuite {
    AMB_SUITE("AI Document Suite", 5)
    ErrorCode (*getDocumentSetup)(DocumentSetup* setup);
    ErrorCode (*redrawDocument)();
};

struct MatchingArtSuite {
    AMB_SUITE("AI Matching Art Suite", 2)
    // *list: a memory handle to an array of ArtHandle, owned by the caller.
    ErrorCode (*getMatchingArt)(const MatchingArtSpec* specs, int16_t numSpecs, MdHandle* list,
                                int32_t* numMatches);
};

struct PathSuite {
    AMB_SUITE("AI Path Suite", 4)
    ErrorCode (*getPathSegmentCount)(ArtHandle path, int16_t* count);
    ErrorCode (*setPathSegmentCount)(ArtHandle path, int16_t count);
    ErrorCode (*getPathSegments)(ArtHandle path, int16_t first, int16_t count, PathSegment* segments);
    // Writing at index == count appends.
    ErrorCode (*setPathSegments)(ArtHandle path, int16_t first, int16_t count, const PathSegment* segments);
    ErrorCode (*getPathClosed)(ArtHandle path, Boolean32* closed);
    ErrorCode (*setPathClosed)(ArtHandle path, Boolean32 closed);
};

struct PathStyleSuite {
    AMB_SUITE("AI Path Style Suite", 4)
    ErrorCode (*getPathStyle)(ArtHandle art, PathStyle* style);
    ErrorCode (*setPathStyle)(ArtHandle art, const PathStyle* style);
};

struct RandomSuite {
    AMB_SUITE("AI Random Suite", 3)
    float (*floatRnd)();  // uniform in [0, 1)
};

struct TransformArtSuite {
    AMB_SUITE("AI Transform Art Suite", 1)
    ErrorCode (*transformArt)(ArtHandle art, const RealMatrix* matrix, float lineScale, int32_t options);
};

struct TextStreamSuite {
    AMB_SUITE("AI Text Stream Suite", 4)
    ErrorCode (*isEmpty)(ArtHandle text, int32_t kind, Boolean32* empty);
    ErrorCode (*newStream)(ArtHandle text, int32_t kind, StreamHandle* stream);
    ErrorCode (*disposeStream)(StreamHandle stream);
    ErrorCode (*seek)(StreamHandle stream, int32_t offset, int32_t origin);
    ErrorCode (*tell)(StreamHandle stream, int32_t* position, int32_t origin);
    ErrorCode (*readChars)(StreamHandle stream, int32_t* count, char* buffer);
    ErrorCode (*deleteChars)(StreamHandle stream, int32_t* count);
    ErrorCode (*writeChars)(StreamHandle stream, int32_t* count, const char* buffer);
    ErrorCode (*getCharStyle)(StreamHandle stream, CharStyle* style);
    ErrorCode (*setCharStyle)(StreamHandle stream, const CharStyle* style);
    ErrorCode (*getPaintStyle)(StreamHandle stream, PathStyle* style);
    ErrorCode (*setPaintStyle)(StreamHandle stream, const PathStyle* style);
};

struct TagSuite {
    AMB_SUITE("AI Tag Suite", 2)
    ErrorCode (*setTag)(ArtHandle object, const char* name, const char* type, const void* value);
    ErrorCode (*getTag)(ArtHandle object, const char* name, const char* type, void* value, int32_t maxLength);
};

struct LayerSuite {
    AMB_SUITE("AI Layer Suite", 7)
    ErrorCode (*insertLayer)(LayerHandle prep, int16_t paintOrder, LayerHandle* layer);
    ErrorCode (*setLayerTitle)(LayerHandle layer, const char* title);
    ErrorCode (*getLayerTitle)(LayerHandle layer, char* title, int32_t maxLength);
    ErrorCode (*countLayers)(int32_t* count);
};

struct GradientSuite {
    AMB_SUITE("AI Gradient Suite", 3)
    ErrorCode (*countGradients)(int32_t* count);
};

struct MenuSuite {
    AMB_SUITE("AI Menu Suite", 5)
    ErrorCode (*updateMenuItemAutomatically)(MenuItemHandle item, int32_t action, int32_t ifObjectIsInArtwork,
                                             int32_t ifObjectIsNotInArtwork, int32_t ifObjectIsSelected,
                                             int32_t ifObjectIsNotSelected, int32_t ifIsTrue,
                                             int32_t ifIsNotTrue);
    ErrorCode (*enableItem)(MenuItemHandle item);
};

struct FilterSuite {
    AMB_SUITE("AI Filter Suite", 2)
    ErrorCode (*addFilter)(PluginRef plugin, const char* name, const FilterData* data, int32_t options,
                           FilterHandle* filter);
    ErrorCode (*getFilterMenuItem)(FilterHandle filter, MenuItemHandle* item);
};

// ---- Dialog toolkit -----------------------------------------------------------
using AdmDialogInitProc = ErrorCode (*)(AdmDialogRef dialog);
using AdmItemNotifyProc = void (*)(AdmItemRef item, AdmNotifierRef notifier);

struct AdmBasicSuite {
    AMB_SUITE("ADM Basic Suite", 2)
    // Entry `index` of string list `listId` as a NUL-terminated string (empty past
    // the end). Fails when the module or the list cannot be read.
    ErrorCode (*getIndexString)(PluginRef plugin, int32_t listId, int32_t index, char* buffer,
                                int32_t maxLength);
    void (*messageAlert)(const char* text);
};

struct AdmDialogSuite {
    AMB_SUITE("ADM Dialog Suite", 3)
    // Returns the id of the item that closed the dialog.
    int32_t (*modal)(PluginRef plugin, const char* name, int32_t dialogId, int32_t style,
                     AdmDialogInitProc init, void* userData);
    void* (*getUserData)(AdmDialogRef dialog);
    AdmItemRef (*getItem)(AdmDialogRef dialog, int32_t itemId);
    void (*getBoundsRect)(AdmDialogRef dialog, IntRect* rect);
    void (*setBoundsRect)(AdmDialogRef dialog, const IntRect* rect);
};

struct AdmItemSuite {
    AMB_SUITE("ADM Item Suite", 4)
    void (*setNotifyProc)(AdmItemRef item, AdmItemNotifyProc proc);
    void (*defaultNotify)(AdmItemRef item, AdmNotifierRef notifier);
    void (*sendNotify)(AdmItemRef item, const char* notifierType);
    AdmDialogRef (*getDialog)(AdmItemRef item);
    int32_t (*getID)(AdmItemRef item);
    AdmListRef (*getList)(AdmItemRef item);
    void (*show)(AdmItemRef item, Boolean32 show);
    Boolean32 (*isVisible)(AdmItemRef item);
    void (*activate)(AdmItemRef item, Boolean32 active);
    void (*selectAll)(AdmItemRef item);
    void (*setText)(AdmItemRef item, const char* text);
    void (*getText)(AdmItemRef item, char* text, int32_t maxLength);
    void (*setUnits)(AdmItemRef item, int32_t units);
    void (*setPrecision)(AdmItemRef item, int32_t places);
    void (*setMinIntValue)(AdmItemRef item, int32_t value);
    void (*setMaxIntValue)(AdmItemRef item, int32_t value);
    void (*setMinFloatValue)(AdmItemRef item, float value);
    void (*setMaxFloatValue)(AdmItemRef item, float value);
    void (*setSmallIncrement)(AdmItemRef item, float value);
    void (*setLargeIncrement)(AdmItemRef item, float value);
    void (*setBooleanValue)(AdmItemRef item, Boolean32 value);
    Boolean32 (*getBooleanValue)(AdmItemRef item);
    void (*setIntValue)(AdmItemRef item, int32_t value);
    int32_t (*getIntValue)(AdmItemRef item);
    void (*setFloatValue)(AdmItemRef item, float value);
    float (*getFloatValue)(AdmItemRef item);
};

struct AdmIconSuite {
    AMB_SUITE("ADM Icon Suite", 1)
    uint32_t (*getIconFromResource)(PluginRef plugin, int32_t iconId);
};

struct AdmListSuite {
    AMB_SUITE("ADM List Suite", 1)
    AdmEntryRef (*insertEntry)(AdmListRef list, int32_t index);
    AdmEntryRef (*indexEntry)(AdmListRef list, int32_t index);
    AdmEntryRef (*getActiveEntry)(AdmListRef list);
    int32_t (*numberOfEntries)(AdmListRef list);
};

struct AdmEntrySuite {
    AMB_SUITE("ADM Entry Suite", 2)
    void (*setText)(AdmEntryRef entry, const char* text);
    void (*getText)(AdmEntryRef entry, char* text, int32_t maxLength);
    void (*setID)(AdmEntryRef entry, int32_t id);
    int32_t (*getID)(AdmEntryRef entry);
    void (*select)(AdmEntryRef entry, Boolean32 select);
};

struct AdmNotifierSuite {
    AMB_SUITE("ADM Notifier Suite", 1)
    Boolean32 (*isNotifierType)(AdmNotifierRef notifier, const char* type);
};

#undef AMB_SUITE

}  // namespace amb
