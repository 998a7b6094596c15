// The characters of text art (kTextArt, kTextPathArt, kTextRunArt), each with
// a character style and a paint, read and changed through streams (Text
// Stream). The paint record, PathStyle, is a shared type in types.h; the art
// tree is in art.h; the other suites are in the headers beside this one.
//
// A character is a Unicode code point: positions, offsets and counts are in
// characters, and the characters travel in buffers as UTF-8, one to four
// bytes each (a byte of held text that is no UTF-8 travels as itself). A
// line break ('\n') is a character of the text and ends its line.
//
// The one stream kind is 3, every character of the text object (another:
// kBadParameterErr); art that is not text: kBadParameterErr. A stream stands
// on one character position, 0 being the first character. Reading and writing
// move it past the characters, and so reach the place after the last one,
// which seek does not; deleting leaves it in place. A negative *count:
// kBadParameterErr. A stream closed, opened by another host, or whose text
// has left the document: kBadHandleErr. Every change goes through the
// invocation's undo.
#pragma once

#include "shell/platform/types.h"

namespace amb {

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
    // A place of the character's own, in the text's coordinates (points, y
    // up, from its origin): kPlacedX and kPlacedY say which of placeX and
    // placeY hold; the characters after it follow from there.
    int32_t placed;
    float placeX;
    float placeY;
};
inline constexpr int32_t kPlacedX = 1;
inline constexpr int32_t kPlacedY = 2;

// Text stream origins.
inline constexpr int32_t kSeekFromStart = -1;
inline constexpr int32_t kSeekFromEnd = 1;

struct TextStreamSuite {
    AMB_SUITE("AI Text Stream Suite", 4)
    // *empty = 1 when the text has no characters, else 0.
    ErrorCode (*isEmpty)(ArtHandle text, int32_t kind, Boolean32* empty);
    // *stream = a new stream on the first character, the caller's until
    // disposeStream (the host counts one left open as a leak).
    ErrorCode (*newStream)(ArtHandle text, int32_t kind, StreamHandle* stream);
    // Closes the stream; its handle stays invalid. Closed already or never
    // opened: kBadHandleErr (which host opened it is not checked).
    ErrorCode (*disposeStream)(StreamHandle stream);
    // To offset from origin: kSeekFromStart counts from the first character
    // (0), kSeekFromEnd from the last (0, negative toward the start). Before
    // the first character lands on it; after the last fails with
    // kSeekFailedErr and leaves the stream where it was (an empty text has
    // position 0 alone). Another origin: kBadParameterErr.
    ErrorCode (*seek)(StreamHandle stream, int32_t offset, int32_t origin);
    // *position counted from origin as seek counts it (from the end, the place
    // after the last character is 1). Another origin: kBadParameterErr.
    ErrorCode (*tell)(StreamHandle stream, int32_t* position, int32_t origin);
    // Reads up to *count characters at the position into buffer as UTF-8 (no
    // NUL added; room for 4 bytes a character) and moves past them; *count =
    // how many characters (0 at the end).
    ErrorCode (*readChars)(StreamHandle stream, int32_t* count, char* buffer);
    // Deletes up to *count characters at the position; *count = how many.
    ErrorCode (*deleteChars)(StreamHandle stream, int32_t* count);
    // Inserts the *count characters of UTF-8 in buffer at the position and
    // moves past them; a lead byte says how many bytes its character has. They take
    // the styles set on the stream, else those of the character before them
    // (at the start, after them) but not its place of its own, else the
    // default character style and the art's paint.
    ErrorCode (*writeChars)(StreamHandle stream, int32_t* count, const char* buffer);
    // *style = the character style of the character at the position (at the
    // end, of the last one); in an empty text, the one set on the stream, else
    // the default.
    ErrorCode (*getCharStyle)(StreamHandle stream, CharStyle* style);
    // The character style of the characters written on this stream from now
    // on; the characters already there keep theirs.
    ErrorCode (*setCharStyle)(StreamHandle stream, const CharStyle* style);
    // *style = the paint of the character at the position, as getCharStyle; in
    // an empty text, the one set on the stream, else the art's paint.
    ErrorCode (*getPaintStyle)(StreamHandle stream, PathStyle* style);
    // The paint of the characters written on this stream from now on, as
    // setCharStyle.
    ErrorCode (*setPaintStyle)(StreamHandle stream, const PathStyle* style);
};

}  // namespace amb
