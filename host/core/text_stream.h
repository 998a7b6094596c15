// Character streams over the text objects of the current document (types 4, 5
// and 6), the operations of the AI Text Stream suite. They edit the document's
// art through its undo journal, so they live in the core, above the text model
// (host/text) they walk; they keep the text API's namespace.
//
// A stream stands on one character position of its text object. Positions are
// counted from the start (origin kSeekFromStart, 0 = first character) or from
// the end (origin kSeekFromEnd, 0 = last character, negative toward the start).
// A seek before the first character lands on it; a seek past the last one
// fails with 'SKSM' and leaves the stream where it was. Reading and writing
// move the stream past the characters read or written; deleting leaves it in
// place. Characters written take the character and paint styles last set on
// the stream; before any was set, those of the character they follow (or, at
// the start, precede). Every change goes through the document's undo journal.
//
// Every text object owns its characters, and no text object is a member of
// another, so each character belongs to exactly one of the selected objects:
// a type 6 object (a text run) is a text object of its own, never a part of
// a type 4 or 5 object.
#pragma once

#include <cstddef>
#include <cstdint>

#include "shell/platform/amb_platform.h"

namespace amb::host::text {

// The only stream kind: every character of the text object.
inline constexpr int32_t kWholeTextKind = 3;

ErrorCode isEmpty(ArtHandle text, int32_t kind, Boolean32* empty);
ErrorCode newStream(ArtHandle text, int32_t kind, StreamHandle* stream);
ErrorCode disposeStream(StreamHandle stream);
ErrorCode seek(StreamHandle stream, int32_t offset, int32_t origin);
ErrorCode tell(StreamHandle stream, int32_t* position, int32_t origin);
ErrorCode readChars(StreamHandle stream, int32_t* count, char* buffer);
ErrorCode deleteChars(StreamHandle stream, int32_t* count);
ErrorCode writeChars(StreamHandle stream, int32_t* count, const char* buffer);
ErrorCode getCharStyle(StreamHandle stream, CharStyle* style);
ErrorCode setCharStyle(StreamHandle stream, const CharStyle* style);
ErrorCode getPaintStyle(StreamHandle stream, PathStyle* style);
ErrorCode setPaintStyle(StreamHandle stream, const PathStyle* style);

// The suite record of the operations above.
const TextStreamSuite* textStreamSuite();

// Streams still open (a module that forgets to dispose one leaks it).
size_t openStreamCount();

}  // namespace amb::host::text
