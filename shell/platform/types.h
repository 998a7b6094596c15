// The shared types of the platform layer: results and error codes, the fourCC
// helper, the handle tokens, page geometry, colours and paint styles, and the
// AMB_SUITE head of every suite record. The suites are declared by family in
// the headers beside this one: messages.h (messages, entry point, Basic,
// Access), memory.h, art.h, path.h, text_stream.h, document.h, numbers.h,
// filter.h and dialog.h; amb_platform.h includes them all.
//
// Every operation returns an ErrorCode (0 = success) unless it is declared with
// another result. Handles are 32-bit tokens (0 = none) except memory handles,
// which are classic double-indirect handles: *handle is the block's address.
// The host checks every handle it is given: a stale or foreign one gives
// kBadHandleErr (the dialog operations, which return no code, ignore it).
//
// Said once here rather than at each operation of the SP and AI suites: a null
// pointer where the host is to read or write gives kBadParameterErr; with no
// host document current, an operation that needs one gives kNoDocumentErr; an
// operation that fails leaves its out-parameters untouched.
//
// The records are an ABI shared with modules built apart from the host, the
// 32-bit Windows ones among them: their members, order and types stay as they
// are.
#pragma once

#include <cstddef>
#include <cstdint>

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
inline constexpr ErrorCode kBadSelectionErr = fourCC("!sel");  // a module's: nothing suitable selected
inline constexpr ErrorCode kNoRecordErr = fourCC("!MEM");      // a module's: no parameter record
inline constexpr ErrorCode kCanceledErr = fourCC("STOP");      // the user cancelled; never shown
inline constexpr ErrorCode kSeekFailedErr = fourCC("SKSM");    // TextStream.seek past the last character
// Host-side failures.
inline constexpr ErrorCode kBadParameterErr = fourCC("PARM");  // a null pointer, a value out of range
inline constexpr ErrorCode kBadHandleErr = fourCC("HNDL");     // a stale or foreign handle
inline constexpr ErrorCode kSuiteNotFoundErr = fourCC("S!FD");  // no suite of that name and version
inline constexpr ErrorCode kOutOfMemoryErr = -108;
inline constexpr ErrorCode kLockedLayerErr = fourCC("SEGM");    // new art's layer is locked or hidden
inline constexpr ErrorCode kTooManyPointsErr = fourCC("NESS");  // a path beyond 32767 segments
inline constexpr ErrorCode kNoDocumentErr = fourCC("DOC?");
inline constexpr ErrorCode kNotImplementedErr = fourCC("!IMP");  // given by no operation the host serves now

// ---- Tokens -------------------------------------------------------------
using PluginRef = uint32_t;       // a loaded module, as HostMessage.pluginRef gives it
using ArtHandle = uint32_t;       // valid while its art is in the document (an undo can bring it back)
using LayerHandle = uint32_t;     // valid while its layer is in the document
using StreamHandle = uint32_t;    // a text stream, until TextStream.disposeStream
using FilterHandle = uint32_t;    // a registered filter: valid for the host's life
using MenuItemHandle = uint32_t;  // a filter's menu item: likewise
using AdmDialogRef = uint32_t;    // the ADM handles: valid until their dialog's modal call returns
using AdmItemRef = uint32_t;
using AdmListRef = uint32_t;
using AdmEntryRef = uint32_t;
using AdmNotifierRef = uint32_t;  // valid while the notify proc it was given to runs
using MdHandle = void**;          // *handle is the block (MdMemory)

// ---- Geometry -------------------------------------------------------------
// Page coordinates are points, y growing upward; angles are radians,
// counter-clockwise.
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

// An anchor, its in and out direction points, and whether it is a corner.
struct PathSegment {
    RealPoint p;
    RealPoint in;
    RealPoint out;
    Boolean32 corner;
};

// ---- Paint ------------------------------------------------------------------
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
// placement matrix, which TransformArt.transformArt moves when its options ask.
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

// The paint of an art object (PathStyle suite) or of text characters
// (TextStream suite).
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

}  // namespace amb

// ---- Suites -----------------------------------------------------------------
// The head of every suite record: the name and version Basic.acquireSuite
// finds it by. Static members, so no part of the record's layout.
#define AMB_SUITE(name, version) \
    static constexpr const char* kName = name; \
    static constexpr int32_t kVersion = version;
