// Text layout for the Windows build: the same layout as text_layout.cpp, with
// the fonts found by GDI instead of fontconfig. The metrics come from the font
// file's own tables (GetFontData), in font units as FreeType reports them with
// FT_LOAD_NO_SCALE, so both builds measure a font alike.
#ifdef _WIN32

#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <memory>
#include <unordered_map>

#include "host/core/document.h"
#include "host/text/text_layout.h"

namespace amb::host::text {

namespace {

// Big-endian reads of a font file; out of range reads give 0.
struct FontBytes {
    std::vector<uint8_t> b;
    // This bounds check serves the wider reads too, as they are built from it: a u16 on the last
    // byte gives that byte as the high half and 0 as the low half.
    uint32_t u8(size_t at) const { return at < b.size() ? b[at] : 0; }
    uint32_t u16(size_t at) const { return (u8(at) << 8) | u8(at + 1); }
    uint32_t u32(size_t at) const { return (u16(at) << 16) | u16(at + 2); }
    int32_t s16(size_t at) const { return static_cast<int16_t>(u16(at)); }
    // Offset of a table (0 when absent).
    size_t table(const char (&tag)[5]) const {
        // The tag is packed in the order u32 reads the file, so "head" becomes 0x68656164. The
        // uint8_t casts keep a negative char from spreading its sign over the other bytes.
        const uint32_t want = (uint32_t(uint8_t(tag[0])) << 24) | (uint32_t(uint8_t(tag[1])) << 16) |
                              (uint32_t(uint8_t(tag[2])) << 8) | uint32_t(uint8_t(tag[3]));
        const uint32_t n = u16(4);
        for (uint32_t i = 0; i < n; ++i) {
            // The directory starts after a 12-byte header and has 16 bytes per table: the tag
            // first, the table's offset at byte 8.
            const size_t rec = 12 + size_t{i} * 16;
            if (u32(rec) == want) return u32(rec + 8);
        }
        return 0;
    }
};

// One font as measured from its file. loadFamily fills `font` and parse() derives the other table
// fields from it; glyphIndex and advance only read them, so they need a successful parse() first.
struct Face {
    bool loaded = false;
    std::string file;  // the face GDI chose
    FontExtent extent;
    FontBytes font;
    uint32_t unitsPerEm = 0;
    uint32_t metricsCount = 0;  // hhea numberOfHMetrics
    size_t hmtx = 0;
    size_t cmap = 0;     // the chosen subtable
    uint32_t cmapFormat = 0;
    // Metrics by code point, filled by glyphMetrics as characters are asked for, so the cmap
    // search runs once per character.
    std::unordered_map<uint32_t, GlyphMetrics> glyphs;

    // Maps a code point to a glyph through the subtable parse() chose. Glyph 0 is the answer for a
    // character the font doesn't map.
    uint32_t glyphIndex(uint32_t cp) const {
        const FontBytes& f = font;
        if (cmapFormat == 4) {
            if (cp > 0xFFFF) return 0;
            // The file holds twice the segment count. The four arrays follow one another, with two
            // padding bytes after the first: for 3 segments ends lie at cmap + 14, starts at + 22,
            // deltas at + 28 and ranges at + 34.
            const uint32_t segs = f.u16(cmap + 6) / 2;
            const size_t ends = cmap + 14, starts = ends + segs * 2 + 2, deltas = starts + segs * 2,
                         ranges = deltas + segs * 2;
            for (uint32_t i = 0; i < segs; ++i) {
                // Segments are sorted by their end, so the first one ending at or after cp is the
                // only candidate; if it starts beyond cp, the character falls in a gap.
                if (cp > f.u16(ends + i * 2)) continue;
                const uint32_t start = f.u16(starts + i * 2);
                if (cp < start) return 0;
                const uint32_t delta = f.u16(deltas + i * 2), range = f.u16(ranges + i * 2);
                // The delta is added modulo 65536, which lets it act as a negative: cp 65 with
                // delta 65507 gives 65572, masked to glyph 36.
                if (range == 0) return (cp + delta) & 0xFFFF;
                // A nonzero range is a byte offset counted from the range entry's own position,
                // hence ranges + i * 2 in the sum. A 0 found there means no glyph and must not get
                // the delta.
                const uint32_t g = f.u16(ranges + i * 2 + range + (cp - start) * 2);
                return g ? (g + delta) & 0xFFFF : 0;
            }
            return 0;
        }
        if (cmapFormat == 12) {
            const uint32_t groups = f.u32(cmap + 12);
            for (uint32_t i = 0; i < groups; ++i) {
                // A group is 12 bytes: first code, last code and the glyph of the first. A group
                // from 0x1F600 at glyph 500 maps 0x1F602 to 502.
                const size_t g = cmap + 16 + size_t{i} * 12;
                if (cp >= f.u32(g) && cp <= f.u32(g + 4)) return f.u32(g + 8) + (cp - f.u32(g));
            }
        }
        return 0;
    }

    // Reads the tables; false when the data is not a usable TrueType font.
    bool parse() {
        const size_t head = font.table("head"), hhea = font.table("hhea"), cmapTable = font.table("cmap");
        hmtx = font.table("hmtx");
        // Offset 0 is the file header, never a table, so it can stand for a missing one here.
        if (!head || !hhea || !hmtx || !cmapTable) return false;
        unitsPerEm = font.u16(head + 18);
        // advance() and the extent divide by this.
        if (unitsPerEm == 0) return false;
        metricsCount = font.u16(hhea + 34);
        int32_t ascender = font.s16(hhea + 4), descender = font.s16(hhea + 6);
        const size_t os2 = font.table("OS/2");
        // The OS/2 typographic values stand in only when hhea gives zero for both.
        if (ascender == 0 && descender == 0 && os2) ascender = font.s16(os2 + 68), descender = font.s16(os2 + 70);
        extent.ascent = static_cast<float>(ascender) / static_cast<float>(unitsPerEm);
        // The file's descender is negative below the baseline while FontExtent wants it positive:
        // -420 in a 2048-unit em becomes about 0.205.
        extent.descent = -static_cast<float>(descender) / static_cast<float>(unitsPerEm);
        // A full Unicode subtable first, then the BMP one.
        int best = 0;
        const uint32_t n = font.u16(cmapTable + 2);
        for (uint32_t i = 0; i < n; ++i) {
            const size_t rec = cmapTable + 4 + size_t{i} * 8;
            const uint32_t platform = font.u16(rec), encoding = font.u16(rec + 2);
            const size_t sub = cmapTable + font.u32(rec + 4);
            const uint32_t format = font.u16(sub);
            const bool unicode = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
            if (!unicode) continue;
            const int rank = format == 12 ? 2 : format == 4 ? 1 : 0;
            // The strict comparison keeps the first subtable of equal rank, and rank 0 is never
            // taken, so glyphIndex only meets formats 4 and 12.
            if (rank > best) best = rank, cmap = sub, cmapFormat = format;
        }
        // advance() takes metricsCount - 1, which would wrap round at zero.
        return best > 0 && metricsCount > 0;
    }

    float advance(uint32_t cp) const {
        uint32_t g = glyphIndex(cp);
        // Glyphs past the last full entry share its advance: with 3 entries, glyph 10 reads entry
        // 2. Each entry is 4 bytes, the advance first.
        if (g >= metricsCount) g = metricsCount - 1;
        return static_cast<float>(font.u16(hmtx + size_t{g} * 4)) / static_cast<float>(unitsPerEm);
    }
};

std::wstring widen(const std::string& s) {
    if (s.empty()) return {};
    // The first call only measures. With an explicit length no terminator is counted, so n is
    // exactly the string's size.
    const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring w(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
    return w;
}

bool sameName(const std::wstring& a, const std::wstring& b) {
    // The size test must come first, since std::equal walks b for as long as a lasts.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) { return std::towlower(x) == std::towlower(y); });
}

// The font data of a family as GDI selects it; false when GDI substitutes
// another family or cannot give the data.
bool loadFamily(const std::string& family, Face& f) {
    const std::wstring name = widen(family);
    // lfFaceName needs room for a terminating null; a shorter name gets it from the zeroed
    // LOGFONTW.
    if (name.empty() || name.size() >= LF_FACESIZE) return false;
    LOGFONTW lf{};
    // A negative height asks for an em height. Its size doesn't affect the metrics, which are read
    // from the tables in font units.
    lf.lfHeight = -1000;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfOutPrecision = OUT_TT_ONLY_PRECIS;
    std::copy(name.begin(), name.end(), lf.lfFaceName);
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = dc ? CreateFontIndirectW(&lf) : nullptr;
    bool ok = false;
    if (font) {
        HGDIOBJ old = SelectObject(dc, font);
        // GDI selects some font even for an unknown family, so the name it really chose has to be
        // compared with the one asked for.
        wchar_t chosen[LF_FACESIZE] = {};
        GetTextFaceW(dc, LF_FACESIZE, chosen);
        if (sameName(chosen, name)) {
            // Table 0 at offset 0 stands for the whole font; the null buffer asks for its size
            // alone. Anything up to 12 bytes has no room for a table record.
            const DWORD size = GetFontData(dc, 0, 0, nullptr, 0);
            if (size != GDI_ERROR && size > 12) {
                f.font.b.resize(size);
                ok = GetFontData(dc, 0, 0, f.font.b.data(), size) == size && f.parse();
            }
        }
        // The font must be out of the context before it is deleted.
        SelectObject(dc, old);
        DeleteObject(font);
    }
    if (dc) DeleteDC(dc);
    if (ok) {
        // The name of the family that loaded, so after a fallback this is the default family's.
        f.file = family;
    } else {
        f.font.b.clear();
    }
    return ok;
}

// The process's font table. A token is an index into families_, which only grows, so a token once
// given keeps its meaning; faces are loaded on first use and kept.
class Fonts {
public:
    static Fonts& instance() {
        static Fonts fonts;
        return fonts;
    }

    uint32_t token(std::string_view family) {
        // An empty name shares the default family's token. Names are matched exactly here, so two
        // spellings differing in case get two tokens.
        std::string key = family.empty() ? std::string(kDefaultFontFamily) : std::string(family);
        auto it = tokens_.find(key);
        if (it != tokens_.end()) return it->second;
        const uint32_t t = static_cast<uint32_t>(families_.size());
        families_.push_back(key);
        tokens_.emplace(key, t);
        return t;
    }

    std::string family(uint32_t token) const {
        return token < families_.size() ? families_[token] : std::string(kDefaultFontFamily);
    }

    Face& face(uint32_t token) {
        // An unknown token is measured as the default family, in line with family().
        if (token >= families_.size()) token = 0;
        auto it = faces_.find(token);
        if (it != faces_.end()) return *it->second;
        auto f = std::make_unique<Face>();
        // A missing family falls back to the default one, as on the other builds.
        f->loaded = loadFamily(families_[token], *f) || (token != 0 && loadFamily(kDefaultFontFamily, *f));
        // A parse() that fails late may already have set the extent, so it is put back to 0.8 and
        // 0.2.
        if (!f->loaded) f->extent = FontExtent{};
        Face& ref = *f;
        // A face that failed to load is stored as well, so the search isn't repeated. The Face
        // stays at its heap address when its pointer moves into the map, which keeps `ref` valid.
        faces_.emplace(token, std::move(f));
        return ref;
    }

private:
    Fonts() {
        // The default family must be entered first, as its index is token 0.
        families_.push_back(kDefaultFontFamily);
        tokens_.emplace(kDefaultFontFamily, 0);
    }

    std::vector<std::string> families_;
    std::unordered_map<std::string, uint32_t> tokens_;
    std::unordered_map<uint32_t, std::unique_ptr<Face>> faces_;
};

// One UTF-8 sequence starting at i; a malformed byte stands for itself.
uint32_t decode(const TextStorage& t, size_t i, size_t& length) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(t.charAt(k)); };
    const unsigned char b = byte(i);
    size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 1;
    if (i + n > t.size()) n = 1;
    uint32_t cp = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
    for (size_t k = 1; k < n; ++k) {
        if ((byte(i + k) >> 6) != 0x2) {
            length = 1;
            return b;
        }
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    length = n;
    return cp;
}

}  // namespace

uint32_t fontToken(std::string_view family) { return Fonts::instance().token(family); }
std::string fontFamily(uint32_t token) { return Fonts::instance().family(token); }
std::string fontFile(uint32_t font) { return Fonts::instance().face(font).file; }
FontExtent fontExtent(uint32_t font) { return Fonts::instance().face(font).extent; }

GlyphMetrics glyphMetrics(uint32_t font, uint32_t codePoint) {
    Face& f = Fonts::instance().face(font);
    auto it = f.glyphs.find(codePoint);
    if (it != f.glyphs.end()) return it->second;
    GlyphMetrics m;
    // An unmapped character gets the advance of glyph 0; the half em is for a face without font
    // data.
    m.advance = f.loaded ? f.advance(codePoint) : 0.5f;
    f.glyphs.emplace(codePoint, m);
    return m;
}

std::vector<PlacedChar> layoutLine(const TextStorage& text) {
    std::vector<PlacedChar> out;
    out.reserve(text.size());
    float pen = 0;
    for (size_t i = 0; i < text.size();) {
        PlacedChar c;
        c.first = i;
        c.codePoint = decode(text, i, c.length);
        const CharStyle& cs = text.charStyleAt(i);
        const float hs = cs.horizontalScale / 100.0f;
        const float vs = cs.verticalScale / 100.0f;
        const FontExtent e = fontExtent(cs.font);
        c.x = pen;
        c.width = glyphMetrics(cs.font, c.codePoint).advance * cs.size * hs;
        // Tracking is not scaled horizontally and stays out of width: at 12 pt a half-em glyph is
        // 6 wide, and tracking 50 adds 0.6 for an advance of 6.6.
        c.advance = c.width + cs.tracking / 1000.0f * cs.size;
        c.baseline = cs.baselineShift;
        // The vertical scale applies to the font's extent, not to the baseline shift: ascent 0.8
        // at 10 pt and 50 percent with a shift of 3 gives 7.
        c.top = c.baseline + e.ascent * cs.size * vs;
        c.bottom = c.baseline - e.descent * cs.size * vs;
        pen += c.advance;
        out.push_back(c);
        i += c.length;
    }
    return out;
}

bool textBounds(const Art& art, RealRect& out) {
    out = RealRect{0, 0, 0, 0};
    if (!art.text() || art.text()->empty()) return false;
    const std::vector<PlacedChar> line = layoutLine(*art.text());
    float l = 0, r = 0, t = 0, b = 0;
    bool any = false;
    for (const PlacedChar& c : line) {
        // A negative scale turns the box round, so its sides are sorted. Using width leaves the
        // tracking after the last character out of the bounds.
        const float x0 = std::min(c.x, c.x + c.width), x1 = std::max(c.x, c.x + c.width);
        const float y0 = std::min(c.bottom, c.top), y1 = std::max(c.bottom, c.top);
        if (!any) {
            // The first box sets the bounds; starting from zeros would always pull the origin in.
            l = x0, r = x1, b = y0, t = y1;
            any = true;
        } else {
            l = std::min(l, x0), r = std::max(r, x1), b = std::min(b, y0), t = std::max(t, y1);
        }
    }
    const RealMatrix& m = art.geometry().matrix;
    // All four corners are mapped because a rotation or skew can make any of them the extreme. A
    // quarter turn (a 0, b 1, c -1, d 0) takes a box 0 to 10 by 0 to 2 to x -2 to 0, y 0 to 10.
    const RealPoint corners[4] = {{l, b}, {r, b}, {l, t}, {r, t}};
    for (int i = 0; i < 4; ++i) {
        const float x = m.a * corners[i].h + m.c * corners[i].v + m.tx;
        const float y = m.b * corners[i].h + m.d * corners[i].v + m.ty;
        if (i == 0) {
            out = RealRect{x, y, x, y};
        } else {
            out.left = std::min(out.left, x);
            out.right = std::max(out.right, x);
            // y grows upward, so top is the largest y and bottom the smallest.
            out.top = std::max(out.top, y);
            out.bottom = std::min(out.bottom, y);
        }
    }
    return true;
}

}  // namespace amb::host::text

#endif  // _WIN32
