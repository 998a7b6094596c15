/*
 * Decodes resource data into plain structures: .res streams, ELF sections, dialog templates,
 * property lists and tables of parameter names. A module file goes through readElfSection,
 * parseRes and then fromResources, which indexes strings, dialogs and names for the lookups at the
 * end. The parsers read through a bounds-checked Reader or check for themselves, and throw
 * ParseError on damage; guarded turns that into a false result and a message. Outputs are filled
 * as parsing goes, so after a failure they can hold the part read so far.
 */
#include "host/res/res.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>

namespace amb::host::res {

namespace {

// Internal to this code: guarded catches it. It does not derive from std::exception, so a handler
// for that would miss it.
struct ParseError {
    std::string what;
};

// Little-endian reader over a byte span; every read is checked.
class Reader {
public:
    // Keeps a view, not a copy, so the bytes must outlive the reader. `bigEndian` governs uint and
    // the fixed-width reads built on it; text is decoded low byte first either way. Only
    // readElfSection passes it, and it reads no UTF-16.
    explicit Reader(std::span<const uint8_t> bytes, bool bigEndian = false) : bytes_(bytes), big_(bigEndian) {}

    size_t pos() const { return pos_; }
    size_t size() const { return bytes_.size(); }
    // Cannot wrap, because pos_ never passes the size: seek and the reads check first, and
    // alignTo4 clamps. Keep that true in any new method.
    size_t left() const { return bytes_.size() - pos_; }
    bool atEnd() const { return pos_ >= bytes_.size(); }

    // A position equal to the size is accepted: it is the end, where empty data may lie.
    void seek(size_t p, const char* what) {
        if (p > bytes_.size()) throw ParseError{std::string(what) + " lies outside the data"};
        pos_ = p;
    }
    // Compares with what is left instead of adding to pos_, so a huge length taken from the data
    // cannot overflow the sum.
    void need(size_t n, const char* what) const {
        if (n > left()) throw ParseError{std::string("truncated ") + what};
    }
    void skip(size_t n, const char* what) {
        need(n, what);
        pos_ += n;
    }
    // Rounds up to a multiple of four counted from `base`: position 10 goes to 12, and 12 stays,
    // since the outer remainder turns a pad of 4 into 0. Clamped, so padding absent at the very
    // end is no error.
    void alignTo4(size_t base = 0) {
        size_t rel = pos_ - base;
        size_t pad = (4 - rel % 4) % 4;
        pos_ = std::min(pos_ + pad, bytes_.size());
    }
    // `n` may be at most 8, the width of the result. The bytes 12 34 (hex) read as 0x3412 in
    // little-endian order and as 0x1234 in big-endian order.
    uint64_t uint(size_t n, const char* what) {
        need(n, what);
        uint64_t v = 0;
        for (size_t i = 0; i < n; ++i) {
            uint64_t b = bytes_[pos_ + i];
            v |= big_ ? b << (8 * (n - 1 - i)) : b << (8 * i);
        }
        pos_ += n;
        return v;
    }
    uint8_t u8(const char* what) { return static_cast<uint8_t>(uint(1, what)); }
    uint16_t u16(const char* what) { return static_cast<uint16_t>(uint(2, what)); }
    uint32_t u32(const char* what) { return static_cast<uint32_t>(uint(4, what)); }
    int16_t i16(const char* what) { return static_cast<int16_t>(u16(what)); }
    // The result points into the reader's input; callers that keep the data copy it.
    std::span<const uint8_t> bytes(size_t n, const char* what) {
        need(n, what);
        auto s = bytes_.subspan(pos_, n);
        pos_ += n;
        return s;
    }
    // NUL-terminated UTF-16 string.
    std::string wstring(const char* what) {
        size_t start = pos_;
        for (;;) {
            if (left() < 2) throw ParseError{std::string("unterminated ") + what};
            uint16_t c = u16(what);
            if (c == 0) break;
        }
        // pos_ is already past the terminator, so its two bytes are taken off; an empty string
        // gives an empty span.
        return utf16ToUtf8(bytes_.subspan(start, pos_ - start - 2));
    }
    // Ordinal (0xFFFF + number), empty (0) or a UTF-16 string.
    ResId sizeOrOrdinal(const char* what) {
        need(2, what);
        // Only peeks at the first unit: if it belongs to a string, wstring has to read it again
        // from the start. The bytes FF FF 05 00 give ordinal 5.
        uint16_t first = static_cast<uint16_t>(bytes_[pos_] | (bytes_[pos_ + 1] << 8));
        if (first == 0xFFFF) {
            pos_ += 2;
            return ResId::of(u16(what));
        }
        if (first == 0) {
            pos_ += 2;
            return ResId{false, 0, {}};
        }
        return ResId::of(wstring(what));
    }

private:
    std::span<const uint8_t> bytes_;
    size_t pos_ = 0;
    bool big_;
};

// Folds case byte by byte with the C locale's rules. The sizes are compared first so that
// std::equal cannot run past `b`, and the casts keep negative chars out of tolower, where they are
// undefined.
bool iequals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Writes one to four bytes by the size of the code point: U+20AC becomes E2 82 AC. It does not
// check for surrogates; utf16ToUtf8 replaces them beforehand.
void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Runs a parser body and reports whether it finished. Only ParseError is caught; others, such as a
// failed allocation, pass through to the caller. `error` may be null and is left alone on success.
template <class F>
bool guarded(std::string* error, F&& body) {
    try {
        body();
        return true;
    } catch (const ParseError& e) {
        if (error) *error = e.what;
        return false;
    }
}

}  // namespace

// An ordinal and a name never match, even if the name spells the same number. Names are compared
// without regard to case.
bool ResId::matches(const ResId& other) const {
    if (isOrdinal != other.isOrdinal) return false;
    return isOrdinal ? ordinal == other.ordinal : iequals(name, other.name);
}

std::string ResId::text() const { return isOrdinal ? "#" + std::to_string(ordinal) : name; }

// Takes UTF-16 bytes, low byte first. An odd byte at the end is ignored.
std::string utf16ToUtf8(std::span<const uint8_t> s) {
    std::string out;
    out.reserve(s.size() / 2);
    for (size_t i = 0; i + 1 < s.size(); i += 2) {
        uint32_t c = static_cast<uint32_t>(s[i] | (s[i + 1] << 8));
        // A pair needs four bytes from i on. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
        // 0x1F600, and the extra step over the low half keeps it from being decoded again.
        if (c >= 0xD800 && c < 0xDC00 && i + 3 < s.size()) {
            uint32_t lo = static_cast<uint32_t>(s[i + 2] | (s[i + 3] << 8));
            if (lo >= 0xDC00 && lo < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
                i += 2;
            } else {
                // Only the high half is replaced; the unit after it is decoded by itself in the
                // next round.
                c = 0xFFFD;
            }
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;  // lone surrogate
        }
        appendUtf8(out, c);
    }
    return out;
}

// Each entry is two sizes, a header with type and name, then the data, padded to four bytes. An
// input with no bytes is valid and yields no resources.
bool parseRes(std::span<const uint8_t> bytes, std::vector<Resource>& out, std::string* error) {
    out.clear();
    return guarded(error, [&] {
        Reader r(bytes);
        while (!r.atEnd()) {
            size_t start = r.pos();
            if (r.left() < 8) {
                // windres pads with zeros only; anything else is damage.
                auto rest = r.bytes(r.left(), "padding");
                if (std::any_of(rest.begin(), rest.end(), [](uint8_t b) { return b != 0; }))
                    throw ParseError{"truncated resource header at offset " + std::to_string(start)};
                break;
            }
            uint32_t dataSize = r.u32("resource header");
            uint32_t headerSize = r.u32("resource header");
            // 24 is the two sizes (8 bytes) plus the fixed fields after the name (4 + 2 + 2 + 4 +
            // 4 = 16). Type and name come on top, and the reads from the header check those.
            if (headerSize < 24 || headerSize > r.size() - start)
                throw ParseError{"bad resource header size at offset " + std::to_string(start)};
            // A reader confined to this header, so that an unterminated name fails here instead of
            // running on into the data. Header bytes beyond the known fields are passed over, as
            // the data is located by headerSize.
            Reader h(bytes.subspan(start, headerSize));
            h.skip(8, "resource header");
            Resource res;
            res.type = h.sizeOrOrdinal("resource type");
            res.name = h.sizeOrOrdinal("resource name");
            // The fixed fields start on a four-byte boundary within the header: 8 bytes of sizes,
            // a 6-byte type string and a 4-byte ordinal name end at 18, so reading resumes at 20.
            h.alignTo4();
            h.u32("resource header");  // data version
            h.u16("resource header");  // memory flags
            res.language = h.u16("resource header");
            res.version = h.u32("resource header");
            res.characteristics = h.u32("resource header");
            size_t dataStart = start + headerSize;
            // The header check has shown that dataStart is within the input, so this subtraction
            // cannot wrap.
            if (dataSize > r.size() - dataStart)
                throw ParseError{"resource " + res.type.text() + "/" + res.name.text() + " data runs past the end"};
            r.seek(dataStart, "resource data");
            auto data = r.bytes(dataSize, "resource data");
            // Must come before the marker entry is skipped, since the next entry begins at the
            // aligned position in either case.
            r.alignTo4();
            // The leading empty entry (type 0) only marks the 32-bit format.
            if (res.type.isOrdinal && res.type.ordinal == 0 && dataSize == 0) continue;
            res.data.assign(data.begin(), data.end());
            out.push_back(std::move(res));
        }
    });
}

bool readFile(const std::string& path, std::vector<uint8_t>& out, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot open " + path;
        return false;
    }
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        if (error) *error = "cannot read " + path;
        return false;
    }
    return true;
}

// Copies out the first section with the given name, from 32-bit or 64-bit files of either byte
// order. The whole file must be in memory.
bool readElfSection(std::span<const uint8_t> file, std::string_view section, std::vector<uint8_t>& out,
                    std::string* error) {
    out.clear();
    return guarded(error, [&] {
        if (file.size() < 16 || file[0] != 0x7F || file[1] != 'E' || file[2] != 'L' || file[3] != 'F')
            throw ParseError{"not an ELF file"};
        bool is64 = file[4] == 2;
        if (file[4] != 1 && !is64) throw ParseError{"unknown ELF class"};
        if (file[5] != 1 && file[5] != 2) throw ParseError{"unknown ELF byte order"};
        Reader r(file, file[5] == 2);
        // Offsets, sizes, addresses and section flags are as wide as the class: 8 bytes in 64-bit
        // files, 4 in 32-bit ones.
        size_t w = is64 ? 8 : 4;
        r.seek(is64 ? 0x28 : 0x20, "ELF header");
        uint64_t shoff = r.uint(w, "ELF header");
        r.skip(4 + 2 + 2 + 2, "ELF header");  // flags, ehsize, phentsize, phnum
        uint64_t shentsize = r.u16("ELF header");
        uint64_t shnum = r.u16("ELF header");
        uint64_t shstrndx = r.u16("ELF header");
        // The size of a section header in each class. The file's own entry size may be larger and
        // is used as the stride, but only the known fields are read.
        size_t minEnt = is64 ? 64 : 40;
        if (shoff == 0) throw ParseError{"no section headers"};
        if (shentsize < minEnt) throw ParseError{"bad section header size"};
        struct Section {
            uint32_t name, type;
            uint64_t offset, size;
            uint32_t link;
        };
        // Dividing keeps shoff + index * shentsize from overflowing, but lets a partial last entry
        // by, which need() then refuses. With 1000 bytes, shoff 900 and 64-byte entries, index 1
        // passes the division (100 / 64 = 1) but starts at 964 with only 36 bytes left.
        auto readSection = [&](uint64_t index) {
            if (shoff > file.size() || index > (file.size() - shoff) / shentsize)
                throw ParseError{"section header outside the file"};
            r.seek(static_cast<size_t>(shoff + index * shentsize), "section header");
            r.need(minEnt, "section header");
            Section s{};
            s.name = r.u32("section header");
            s.type = r.u32("section header");
            r.uint(w, "section header");  // flags
            r.uint(w, "section header");  // address
            s.offset = r.uint(w, "section header");
            s.size = r.uint(w, "section header");
            s.link = r.u32("section header");
            return s;
        };
        // A count or name-table index too large for its 16-bit field is kept in section 0 instead,
        // the count in its size and the index in its link. Both must be settled before the checks
        // below.
        if (shnum == 0) shnum = readSection(0).size;       // extended numbering
        if (shstrndx == 0xFFFF) shstrndx = readSection(0).link;
        // Bounds the loop by what the file could hold, whatever section 0 claims.
        if (shnum > file.size() / shentsize) throw ParseError{"too many section headers"};
        if (shstrndx >= shnum) throw ParseError{"bad section name table index"};
        Section names = readSection(shstrndx);
        // Two tests instead of offset + size, which could wrap in 64 bits.
        if (names.offset > file.size() || names.size > file.size() - names.offset)
            throw ParseError{"section name table outside the file"};
        auto nameTable = file.subspan(static_cast<size_t>(names.offset), static_cast<size_t>(names.size));
        for (uint64_t i = 0; i < shnum; ++i) {
            Section s = readSection(i);
            // A section whose name lies outside the table cannot be the one sought and is passed
            // over, not treated as damage.
            if (s.name >= nameTable.size()) continue;
            auto rest = nameTable.subspan(s.name);
            // Without a NUL the name runs to the end of the table, so the search stays inside it.
            auto nul = std::find(rest.begin(), rest.end(), uint8_t{0});
            std::string_view name(reinterpret_cast<const char*>(rest.data()), static_cast<size_t>(nul - rest.begin()));
            if (name != section) continue;
            // Type 8 (SHT_NOBITS) takes up no room in the file, so its offset and size must not be
            // used to read from it.
            if (s.type == 8) throw ParseError{"section " + std::string(section) + " has no data in the file"};
            if (s.offset > file.size() || s.size > file.size() - s.offset)
                throw ParseError{"section " + std::string(section) + " runs past the end of the file"};
            auto data = file.subspan(static_cast<size_t>(s.offset), static_cast<size_t>(s.size));
            out.assign(data.begin(), data.end());
            return;
        }
        throw ParseError{"no " + std::string(section) + " section"};
    });
}

// When the file cannot be read, `out` keeps its old contents; otherwise the other overload clears
// it first.
bool readElfSection(const std::string& path, std::string_view section, std::vector<uint8_t>& out,
                    std::string* error) {
    std::vector<uint8_t> file;
    if (!readFile(path, file, error)) return false;
    return readElfSection(file, section, out, error);
}

// Reads the plain and the extended template into one structure. The extended form adds help ids
// and more font fields and puts the extended style before the style, so each branch has to keep
// its own read order.
bool parseDialog(std::span<const uint8_t> bytes, DialogTemplate& out, std::string* error) {
    out = DialogTemplate{};
    return guarded(error, [&] {
        constexpr uint32_t kSetFont = 0x40;
        constexpr uint32_t kShellFont = 0x48;
        Reader r(bytes);
        r.need(4, "dialog header");
        uint16_t count = 0;
        // The extended form opens with the words 1 and 0xFFFF, where a plain template has its
        // style. The need(4) above makes the direct indexing valid.
        bool ex = bytes[0] == 1 && bytes[1] == 0 && bytes[2] == 0xFF && bytes[3] == 0xFF;
        out.extended = ex;
        if (ex) {
            r.skip(4, "dialog header");
            out.helpId = r.u32("dialog header");
            out.exStyle = r.u32("dialog header");
            out.style = r.u32("dialog header");
        } else {
            out.style = r.u32("dialog header");
            out.exStyle = r.u32("dialog header");
        }
        count = r.u16("dialog header");
        out.x = r.i16("dialog header");
        out.y = r.i16("dialog header");
        out.cx = r.i16("dialog header");
        out.cy = r.i16("dialog header");
        out.menu = r.sizeOrOrdinal("dialog menu");
        out.windowClass = r.sizeOrOrdinal("dialog class");
        out.caption = r.wstring("dialog caption");
        // The font fields are present only when the style asks for them; reading them otherwise
        // would shift every item after them.
        if ((out.style & kSetFont) || (out.style & kShellFont) == kShellFont) {
            out.pointSize = r.u16("dialog font");
            if (ex) {
                out.weight = r.u16("dialog font");
                out.italic = r.u8("dialog font");
                out.charset = r.u8("dialog font");
            }
            out.font = r.wstring("dialog font name");
        }
        // The count is 16 bits, so a false one reserves at most 65535 items before the reads fail.
        out.items.reserve(count);
        for (uint16_t i = 0; i < count; ++i) {
            // Items are aligned from the start of the template, so `bytes` must begin exactly
            // there.
            r.alignTo4();
            DialogItemTemplate item;
            if (ex) {
                item.helpId = r.u32("dialog item");
                item.exStyle = r.u32("dialog item");
                item.style = r.u32("dialog item");
            } else {
                item.style = r.u32("dialog item");
                item.exStyle = r.u32("dialog item");
            }
            item.x = r.i16("dialog item");
            item.y = r.i16("dialog item");
            item.cx = r.i16("dialog item");
            item.cy = r.i16("dialog item");
            // A plain template has 16-bit ids. Sign extension makes 0xFFFF come out as -1, the
            // same as 0xFFFFFFFF in the extended form.
            item.id = ex ? static_cast<int32_t>(r.u32("dialog item")) : static_cast<int16_t>(r.u16("dialog item"));
            item.windowClass = r.sizeOrOrdinal("dialog item class");
            ResId text = r.sizeOrOrdinal("dialog item text");
            // Text that is absent arrives as an empty name, so it ends up as empty item text.
            if (text.isOrdinal)
                item.textOrdinal = text.ordinal;
            else
                item.text = text.name;
            uint16_t extra = r.u16("dialog item data");
            // In the plain template the count includes its own word.
            size_t n = ex ? extra : (extra >= 2 ? extra - 2u : 0u);
            auto data = r.bytes(n, "dialog item data");
            item.creationData.assign(data.begin(), data.end());
            out.items.push_back(std::move(item));
        }
    });
}

// Compares the key as stored and ignores the vendor; the first match wins. The pointer goes into
// `properties` and is valid only while that is unchanged.
const PiplProperty* Pipl::find(std::string_view storedKey) const {
    for (const auto& p : properties)
        if (p.key == storedKey) return &p;
    return nullptr;
}

// Reads the list without judging its contents beyond the marker; checkPipl does that.
bool parsePipl(std::span<const uint8_t> bytes, Pipl& out, std::string* error) {
    out = Pipl{};
    return guarded(error, [&] {
        Reader r(bytes);
        out.marker = r.u16("property list header");
        out.version = r.u32("property list header");
        uint32_t count = r.u32("property list header");
        if (out.marker != 1) throw ParseError{"property list marker is " + std::to_string(out.marker) + ", not 1"};
        // A property takes at least 16 bytes: vendor, key, id and length. With 40 bytes left, a
        // count above 2 is refused before the loop starts.
        if (count > r.left() / 16) throw ParseError{"property list claims " + std::to_string(count) + " properties"};
        for (uint32_t i = 0; i < count; ++i) {
            PiplProperty p;
            auto fourChars = [&](const char* what) {
                auto b = r.bytes(4, what);
                return std::string(reinterpret_cast<const char*>(b.data()), 4);
            };
            p.vendor = fourChars("property");
            p.key = fourChars("property");
            p.id = r.u32("property");
            uint32_t length = r.u32("property");
            auto data = r.bytes(length, "property data");
            p.data.assign(data.begin(), data.end());
            // Data is padded to four bytes, except perhaps after the last one.
            size_t pad = (4 - length % 4) % 4;
            // The padding follows from the length, not the position: the 10-byte header leaves
            // properties off a four-byte boundary, so alignTo4 from the start would be wrong. Data
            // of 5 bytes is followed by 3 of padding.
            r.seek(std::min(r.pos() + pad, r.size()), "property");
            out.properties.push_back(std::move(p));
        }
    });
}

// Checks the kind, the interface version and the entry point in that order, and gives the first
// failure as the reason. `reason` may be null and is not written on success.
bool checkPipl(const Pipl& pipl, std::string* reason) {
    auto fail = [&](std::string why) {
        if (reason) *reason = std::move(why);
        return false;
    };
    // Four-letter codes are matched in their stored order, which is backwards: "dnik" is "kind".
    auto adobe = [&](const char* key) -> const PiplProperty* {
        for (const auto& p : pipl.properties)
            if (p.vendor == "EBDA" && p.key == key) return &p;
        return nullptr;
    };
    auto reversed = [](const std::vector<uint8_t>& d) {
        // Takes at most four bytes, so the error message can also quote data that is too short.
        std::string s(d.begin(), d.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(4, d.size())));
        std::reverse(s.begin(), s.end());
        return s;
    };
    const PiplProperty* kind = adobe("dnik");
    if (!kind) return fail("no plug-in kind in the property list");
    if (kind->data.size() < 4 || reversed(kind->data) != "SPEA")
        return fail("plug-in kind is '" + reversed(kind->data) + "', not 'SPEA'");
    const PiplProperty* ivrs = adobe("srvi");
    if (!ivrs) return fail("no interface version in the property list");
    if (ivrs->data.size() < 4) return fail("interface version property too short");
    // Stored low byte first. The top byte is widened before the shift, as shifting it as an int
    // could reach the sign bit.
    uint32_t version = static_cast<uint32_t>(ivrs->data[0] | (ivrs->data[1] << 8) | (ivrs->data[2] << 16) |
                                             (static_cast<uint32_t>(ivrs->data[3]) << 24));
    if (version != 2) return fail("interface version " + std::to_string(version) + ", not 2");
    const PiplProperty* entry = adobe("68xw");
    if (!entry) return fail("no Windows entry point in the property list");
    // The name ends at the first NUL, so terminators and padding do not count; with no NUL all the
    // data is the name.
    auto nul = std::find(entry->data.begin(), entry->data.end(), uint8_t{0});
    std::string name(entry->data.begin(), nul);
    if (name != "PluginMain") return fail("entry point is \"" + name + "\", not \"PluginMain\"");
    return true;
}

const ParamName* ParamNames::find(std::string_view name) const {
    for (const auto& p : items)
        if (p.name == name) return &p;
    return nullptr;
}

// Each line is number|name|text, or opened-by|dialog|item to set the opener; if that line is
// repeated, the last one holds. `out.dialog` is the caller's to set beforehand and survives the
// reset.
bool parseParamNames(std::span<const uint8_t> bytes, ParamNames& out, std::string* error) {
    const int32_t dialog = out.dialog;
    out = ParamNames{};
    out.dialog = dialog;
    return guarded(error, [&] {
        std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        // A resource may be padded with NULs.
        text = text.substr(0, std::min(text.size(), text.find('\0')));
        int line = 0;
        auto number = [&](std::string_view s) {
            int32_t v = 0;
            bool negative = !s.empty() && s[0] == '-';
            if (negative) s.remove_prefix(1);
            // Nine digits at most, as 999999999 fits in 32 bits and ten digits might not. The sign
            // is already off, so a lone '-' is refused as empty.
            if (s.empty() || s.size() > 9) throw ParseError{"line " + std::to_string(line) + ": bad number"};
            for (char c : s) {
                if (c < '0' || c > '9') throw ParseError{"line " + std::to_string(line) + ": bad number"};
                v = v * 10 + (c - '0');
            }
            return negative ? -v : v;
        };
        while (!text.empty()) {
            ++line;
            size_t end = text.find('\n');
            std::string_view l = text.substr(0, end);
            // The last line may lack its newline. Blank lines are skipped but still counted, so
            // the line numbers in errors match the text.
            text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
            if (l.empty()) continue;
            // b is npos when either bar is missing, so one test covers both. Further bars stay in
            // the third field: 7|blur|Soft|hard gives the text Soft|hard.
            size_t a = l.find('|'), b = a == std::string_view::npos ? a : l.find('|', a + 1);
            if (b == std::string_view::npos) throw ParseError{"line " + std::to_string(line) + ": expected three fields"};
            std::string_view first = l.substr(0, a), second = l.substr(a + 1, b - a - 1), third = l.substr(b + 1);
            if (first == "opened-by") {
                out.openerDialog = number(second);
                out.openerItem = number(third);
                continue;
            }
            ParamName p{number(first), std::string(second), std::string(third)};
            if (p.name.empty()) throw ParseError{"line " + std::to_string(line) + ": empty name"};
            for (char c : p.name)
                if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'))
                    throw ParseError{"line " + std::to_string(line) + ": \"" + p.name + "\" is not lower case with '-'"};
            out.items.push_back(std::move(p));
        }
    });
}

std::shared_ptr<ModuleResources> ModuleResources::fromRes(std::span<const uint8_t> bytes, std::string* error) {
    std::vector<Resource> resources;
    if (!parseRes(bytes, resources, error)) return nullptr;
    return fromResources(std::move(resources), error);
}

// Takes over the resources and builds the indexes. A damaged string table, dialog or name table,
// or a repeated parameter name, rejects the whole module with null.
std::shared_ptr<ModuleResources> ModuleResources::fromResources(std::vector<Resource> resources, std::string* error) {
    auto m = std::make_shared<ModuleResources>();
    m->resources_ = std::move(resources);
    std::string why;
    for (const auto& r : m->resources_) {
        // Resources with a named type or name are not indexed in this pass, but stay in
        // resources_, where find still reaches them.
        if (!r.type.isOrdinal || !r.name.isOrdinal) continue;
        if (r.type.ordinal == kStringType && r.name.ordinal > 0) {
            bool ok = guarded(&why, [&] {
                Reader s(r.data);
                // A table holds 16 consecutive strings and is numbered from 1: table 3 starts at
                // id 32, and its entry 5 is string 37. The test for an ordinal above 0 keeps the
                // subtraction from wrapping.
                uint32_t base = (static_cast<uint32_t>(r.name.ordinal) - 1) * 16;
                for (uint32_t i = 0; i < 16 && !s.atEnd(); ++i) {
                    uint16_t n = s.u16("string table");
                    // The length counts UTF-16 units, hence the doubling. Zero marks an unused id,
                    // which is left out of the map; if an id comes up again, emplace keeps the
                    // first string.
                    auto text = s.bytes(size_t{n} * 2, "string table");
                    if (n) m->strings_.emplace(base + i, utf16ToUtf8(text));
                }
            });
            if (!ok) {
                if (error) *error = "string table " + r.name.text() + ": " + why;
                return nullptr;
            }
        } else if (r.type.ordinal == kDialogType) {
            DialogTemplate d;
            if (!parseDialog(r.data, d, &why)) {
                if (error) *error = "dialog " + std::to_string(r.name.ordinal) + ": " + why;
                return nullptr;
            }
            // The first dialog with an ordinal stays. Later ones with the same ordinal, such as
            // another language's, are still parsed and can still fail the module.
            m->dialogs_.emplace(r.name.ordinal, std::move(d));
        }
    }
    for (const auto& r : m->resources_) {
        if (r.type.isOrdinal || !iequals(r.type.name, "PNAM") || !r.name.isOrdinal) continue;
        ParamNames names;
        // Set before the call, because the parser carries this field over.
        names.dialog = r.name.ordinal;
        if (!parseParamNames(r.data, names, &why)) {
            if (error) *error = "names of dialog " + std::to_string(r.name.ordinal) + ": " + why;
            return nullptr;
        }
        m->names_.push_back(std::move(names));
    }
    // Names are unique in the module: a nested dialog's items are reached by name alone.
    for (size_t i = 0; i < m->names_.size(); ++i)
        for (const ParamName& p : m->names_[i].items)
            for (size_t j = 0; j <= i; ++j) {
                const ParamName* other = m->names_[j].find(p.name);
                // find returns the first entry of that name, so an entry that finds itself is no
                // duplicate, while a second one in the same table finds the first. Going up to j =
                // i is enough: two tables sharing a name are compared when the later one is
                // reached.
                if (other && other != &p) {
                    if (error) *error = "parameter name \"" + p.name + "\" is given twice";
                    return nullptr;
                }
            }
    std::sort(m->names_.begin(), m->names_.end(),
              [](const ParamNames& a, const ParamNames& b) { return a.dialog < b.dialog; });
    return m;
}

#ifndef _WIN32  // on Windows: host/loader/module_win32.cpp
// The section is expected to hold a .res stream. Failures to open the file or find the section are
// passed on as they are; damage inside it gets a prefix, which is why it is collected separately.
std::shared_ptr<ModuleResources> ModuleResources::fromModuleFile(const std::string& path, std::string* error) {
    std::vector<uint8_t> section;
    if (!readElfSection(path, ".rsrc", section, error)) return nullptr;
    std::string why;
    auto m = fromRes(section, &why);
    if (!m && error) *error = "bad .rsrc section: " + why;
    return m;
}
#endif

// Returns the first match whatever its language, or null. The pointer belongs to this object and
// must not outlive it.
const Resource* ModuleResources::find(const ResId& type, const ResId& name) const {
    for (const auto& r : resources_)
        if (r.type.matches(type) && r.name.matches(name)) return &r;
    return nullptr;
}

// Null also for an id whose table entry has length zero, as those are not stored.
const std::string* ModuleResources::string(uint32_t id) const {
    auto it = strings_.find(id);
    return it == strings_.end() ? nullptr : &it->second;
}

const DialogTemplate* ModuleResources::dialog(int32_t id) const {
    auto it = dialogs_.find(id);
    return it == dialogs_.end() ? nullptr : &it->second;
}

const ParamNames* ModuleResources::paramNames(int32_t dialogId) const {
    for (const auto& n : names_)
        if (n.dialog == dialogId) return &n;
    return nullptr;
}

// Takes the first resource of this type whatever its own name or number, and returns it undecoded;
// parsePipl reads its data.
const Resource* ModuleResources::pipl() const {
    for (const auto& r : resources_)
        if (!r.type.isOrdinal && iequals(r.type.name, "PIPL")) return &r;
    return nullptr;
}

}  // namespace amb::host::res
