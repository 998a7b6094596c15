/*
 * Lets callers walk and edit the characters of a text object through numbered handles kept in one
 * process-wide table. A handle leads to a Stream, which stores the core it was made under, the art
 * handle, a position and any styles set on it, but nothing of the text itself. Operations on an
 * existing stream, disposal aside, therefore go through open(), which looks up the art again and
 * pulls the position back into range before use. Edits then fetch the storage through the
 * document's editText and change it there.
 */
#include "host/core/text_stream.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/core/core.h"
#include "host/core/document.h"
#include "host/text/text_storage.h"
#include "host/text/utf8.h"

namespace amb::host::text {

namespace {

// Holds an art handle, not a pointer, so art that no longer resolves gives an error on the next
// call.
struct Stream {
    // Only compared with the current core, so a stream is refused while another core is current.
    Core* core = nullptr;
    ArtHandle art = 0;
    size_t pos = 0;
    // While a flag is false, its style below holds defaults that are not used.
    bool charStyleSet = false;
    bool paintStyleSet = false;
    CharStyle charStyle{};
    PathStyle paintStyle{};
};

// Tokens are never reused, so a disposed stream's handle stays invalid.
struct Streams {
    std::unordered_map<StreamHandle, Stream> open;
    StreamHandle next = 1;
};

Streams& streams() {
    static Streams s;
    return s;
}

// Returns null with *err set on failure. On success *err is left alone, so callers start it at
// kNoErr.
Art* textArt(ArtHandle handle, ErrorCode* err) {
    Core* core = Core::current();
    if (!core) {
        *err = kNoDocumentErr;
        return nullptr;
    }
    Art* art = core->document().art(handle);
    if (!art) {
        *err = kBadHandleErr;
        return nullptr;
    }
    if (!art->isText() || !art->text()) {
        *err = kBadParameterErr;
        return nullptr;
    }
    return art;
}

// The stream and its text object, both checked; the position is kept within
// the text, which another stream or an undo may have shortened.
struct Open {
    Stream* s = nullptr;
    Art* art = nullptr;
    size_t size = 0;
};

// Fills o only on success. The Stream pointer in it survives the opening of other streams, since
// unordered_map keeps element addresses when it grows, but not the disposal of this one.
ErrorCode open(StreamHandle handle, Open& o) {
    auto it = streams().open.find(handle);
    if (it == streams().open.end() || it->second.core != Core::current()) return kBadHandleErr;
    ErrorCode err = kNoErr;
    Art* art = textArt(it->second.art, &err);
    if (!art) return err;
    o.s = &it->second;
    o.art = art;
    o.size = art->text()->size();
    // Keeps o.size - pos from wrapping below zero in readChars and deleteChars. With pos 8 and a
    // text cut to 5, pos becomes 5, just after the last character.
    if (o.s->pos > o.size) o.s->pos = o.size;
    return kNoErr;
}

// The character whose styles a position reports: the one on it, else the
// one before it (at the end of the text). False for an empty text.
bool styleSource(size_t pos, size_t size, size_t& index) {
    if (size == 0) return false;
    // In a text of 5, position 2 gives 2 and position 5 gives 4.
    index = pos < size ? pos : size - 1;
    return true;
}

}  // namespace

ErrorCode isEmpty(ArtHandle text, int32_t kind, Boolean32* empty) {
    if (!empty || kind != kWholeTextKind) return kBadParameterErr;
    ErrorCode err = kNoErr;
    Art* art = textArt(text, &err);
    if (!art) return err;
    *empty = art->text()->empty() ? 1 : 0;
    return kNoErr;
}

ErrorCode newStream(ArtHandle text, int32_t kind, StreamHandle* stream) {
    if (!stream || kind != kWholeTextKind) return kBadParameterErr;
    ErrorCode err = kNoErr;
    Art* art = textArt(text, &err);
    if (!art) return err;
    Streams& all = streams();
    const StreamHandle handle = all.next++;
    Stream s;
    s.core = Core::current();
    s.art = text;
    all.open.emplace(handle, s);
    *stream = handle;
    return kNoErr;
}

ErrorCode disposeStream(StreamHandle stream) {
    // Does not go through open(), so a stream can be closed after its art is gone or while another
    // core is current. A second disposal finds no entry and fails.
    return streams().open.erase(stream) ? kNoErr : kBadHandleErr;
}

ErrorCode seek(StreamHandle stream, int32_t offset, int32_t origin) {
    Open o;
    if (ErrorCode err = open(stream, o)) return err;
    // Signed 64 bits keep the sum from overflowing and let it go negative where size_t would wrap.
    // From the end of a text of 5, offset 0 gives 4 and -10 gives -6, which becomes 0 below, while
    // 1 gives 5 and fails.
    int64_t target;
    if (origin == kSeekFromStart)
        target = offset;
    else if (origin == kSeekFromEnd)
        target = static_cast<int64_t>(o.size) - 1 + offset;
    else
        return kBadParameterErr;
    if (target < 0) target = 0;
    // An empty text has one place, where characters can be written.
    if (target >= static_cast<int64_t>(std::max<size_t>(o.size, 1))) return kSeekFailedErr;
    o.s->pos = static_cast<size_t>(target);
    return kNoErr;
}

// After reading to the end of a text of 5 the stream stands on 5, reported as 5 from the start or
// 1 from the end. Passing either back to seek fails, because seek accepts only places on a
// character unless the text is empty.
ErrorCode tell(StreamHandle stream, int32_t* position, int32_t origin) {
    if (!position) return kBadParameterErr;
    Open o;
    if (ErrorCode err = open(stream, o)) return err;
    if (origin == kSeekFromStart)
        *position = static_cast<int32_t>(o.s->pos);
    else if (origin == kSeekFromEnd)
        *position = static_cast<int32_t>(static_cast<int64_t>(o.s->pos) - (static_cast<int64_t>(o.size) - 1));
    else
        return kBadParameterErr;
    return kNoErr;
}

// The count is in characters both ways while the buffer receives UTF-8, so the caller must leave
// room for characters of several bytes. No terminating zero is added. At the end of the text the
// call succeeds with a count of 0.
ErrorCode readChars(StreamHandle stream, int32_t* count, char* buffer) {
    if (!count || *count < 0 || (*count > 0 && !buffer)) return kBadParameterErr;
    Open o;
    if (ErrorCode err = open(stream, o)) return err;
    const size_t n = std::min(static_cast<size_t>(*count), o.size - o.s->pos);
    const TextStorage& t = *o.art->text();
    std::string bytes;
    for (size_t i = 0; i < n; ++i) appendUtf8(bytes, t.charAt(o.s->pos + i));
    std::copy(bytes.begin(), bytes.end(), buffer);
    o.s->pos += n;
    *count = static_cast<int32_t>(n);
    return kNoErr;
}

ErrorCode deleteChars(StreamHandle stream, int32_t* count) {
    if (!count || *count < 0) return kBadParameterErr;
    Open o;
    if (ErrorCode err = open(stream, o)) return err;
    const size_t n = std::min(static_cast<size_t>(*count), o.size - o.s->pos);
    // With nothing to erase, editText is not called and the document stays untouched.
    if (n > 0) o.art->document().editText(o.art)->erase(o.s->pos, n);
    *count = static_cast<int32_t>(n);
    return kNoErr;
}

ErrorCode writeChars(StreamHandle stream, int32_t* count, const char* buffer) {
    if (!count || *count < 0 || (*count > 0 && !buffer)) return kBadParameterErr;
    Open o;
    if (ErrorCode err = open(stream, o)) return err;
    if (*count == 0) return kNoErr;
    const TextStorage& t = *o.art->text();
    // Unset styles come from the neighbour the characters join.
    size_t from = 0;
    // The neighbour is the character before the position, or the first one at position 0, so
    // position 3 takes index 2. The style getters look at the character on the position instead.
    const bool neighbour = styleSource(o.s->pos > 0 ? o.s->pos - 1 : 0, o.size, from);
    CharStyle cs = o.s->charStyleSet ? o.s->charStyle : neighbour ? t.charStyleAt(from) : defaultCharStyle();
    if (!o.s->charStyleSet) cs.placed = 0;  // a neighbour's place of its own stays its own
    const PathStyle ps = o.s->paintStyleSet ? o.s->paintStyle
                         : neighbour        ? t.paintStyleAt(from)
                                            : o.art->style();
    // *count characters of UTF-8: the buffer's length follows from its lead bytes.
    const size_t n = static_cast<size_t>(*count);
    std::vector<uint32_t> chars;
    chars.reserve(n);
    size_t at = 0;
    for (size_t i = 0; i < n; ++i) {
        const unsigned char lead = static_cast<unsigned char>(buffer[at]);
        // The lead byte gives the length: 0x41 is 1, 0xC3 is 2, 0xE2 is 3 and 0xF0 is 4. A byte
        // that cannot lead a character, such as 0x80, counts as 1.
        const size_t len = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 1;
        size_t k = 0;
        const uint32_t ch = nextChar(std::string_view(buffer + at, len), k);
        chars.push_back(ch);
        // After a byte escape only one byte is passed, so the bytes behind it are read again on
        // their own. The bytes 61 C3 A9 with a count of 2 move at from 0 to 1 to 3.
        at += isByteEscape(ch) ? 1 : len;
    }
    o.art->document().editText(o.art)->insertChars(o.s->pos, chars.data(), n, cs, ps);
    o.s->pos += n;
    return kNoErr;
}

// Reports what the text holds; a style set on the stream shows up only when the text is empty.
ErrorCode getCharStyle(StreamHandle stream, CharStyle* style) {
    if (!style) return kBadParameterErr;
    Open o;
    if (ErrorCode err = open(stream, o)) return err;
    size_t index = 0;
    if (styleSource(o.s->pos, o.size, index))
        *style = o.art->text()->charStyleAt(index);
    else
        *style = o.s->charStyleSet ? o.s->charStyle : defaultCharStyle();
    return kNoErr;
}

// Works like getCharStyle, but an empty text with no style set falls back to the art's own style.
ErrorCode getPaintStyle(StreamHandle stream, PathStyle* style) {
    if (!style) return kBadParameterErr;
    Open o;
    if (ErrorCode err = open(stream, o)) return err;
    size_t index = 0;
    if (styleSource(o.s->pos, o.size, index))
        *style = o.art->text()->paintStyleAt(index);
    else
        *style = o.s->paintStyleSet ? o.s->paintStyle : o.art->style();
    return kNoErr;
}

ErrorCode setCharStyle(StreamHandle stream, const CharStyle* style) {
    if (!style) return kBadParameterErr;
    Open o;
    if (ErrorCode err = open(stream, o)) return err;
    // Existing characters keep their style; the copy serves later writes until the stream is
    // disposed.
    o.s->charStyle = *style;
    o.s->charStyleSet = true;
    return kNoErr;
}

ErrorCode setPaintStyle(StreamHandle stream, const PathStyle* style) {
    if (!style) return kBadParameterErr;
    Open o;
    if (ErrorCode err = open(stream, o)) return err;
    o.s->paintStyle = *style;
    o.s->paintStyleSet = true;
    return kNoErr;
}

const TextStreamSuite* textStreamSuite() {
    // Filled by position, so the order must follow the members of TextStreamSuite.
    static const TextStreamSuite suite{isEmpty,      newStream,    disposeStream, seek,
                                       tell,         readChars,    deleteChars,   writeChars,
                                       getCharStyle, setCharStyle, getPaintStyle, setPaintStyle};
    return &suite;
}

// With no current core this gives 0, because newStream refuses to open a stream without one.
size_t openStreamCount() {
    size_t n = 0;
    for (const auto& [handle, s] : streams().open)
        if (s.core == Core::current()) ++n;
    return n;
}

}  // namespace amb::host::text
