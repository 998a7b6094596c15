// The Windows font backend: fonts found through GDI, metrics read from the
// font file's own tables (GetFontData).
#ifdef _WIN32

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cwctype>
#include <string_view>
#include <vector>

#include "host/text/font_backend.h"

namespace amb::host::text {

namespace {

// Big-endian reads of a font file; out of range reads give 0.
struct FontBytes {
    std::vector<uint8_t> b;
    uint32_t u8(size_t at) const { return at < b.size() ? b[at] : 0; }
    uint32_t u16(size_t at) const { return (u8(at) << 8) | u8(at + 1); }
    uint32_t u32(size_t at) const { return (u16(at) << 16) | u16(at + 2); }
    int32_t s16(size_t at) const { return static_cast<int16_t>(u16(at)); }
    // Offset of a table (0 when absent).
    size_t table(const char (&tag)[5]) const {
        const uint32_t want = (uint32_t(uint8_t(tag[0])) << 24) | (uint32_t(uint8_t(tag[1])) << 16) |
                              (uint32_t(uint8_t(tag[2])) << 8) | uint32_t(uint8_t(tag[3]));
        const uint32_t n = u16(4);
        for (uint32_t i = 0; i < n; ++i) {
            const size_t rec = 12 + size_t{i} * 16;
            if (u32(rec) == want) return u32(rec + 8);
        }
        return 0;
    }
};

// A TrueType face read from its own tables, in font units as FreeType reports
// them with FT_LOAD_NO_SCALE, so both builds measure a font alike.
class TrueTypeFace final : public FontFace {
public:
    FontExtent extent;
    FontBytes font;
    uint32_t unitsPerEm = 0;
    uint32_t metricsCount = 0;  // hhea numberOfHMetrics
    size_t hmtx = 0;
    size_t cmap = 0;  // the chosen subtable
    uint32_t cmapFormat = 0;

    uint32_t glyphIndex(uint32_t cp) const {
        const FontBytes& f = font;
        if (cmapFormat == 4) {
            if (cp > 0xFFFF) return 0;
            const uint32_t segs = f.u16(cmap + 6) / 2;
            const size_t ends = cmap + 14, starts = ends + segs * 2 + 2, deltas = starts + segs * 2,
                         ranges = deltas + segs * 2;
            for (uint32_t i = 0; i < segs; ++i) {
                if (cp > f.u16(ends + i * 2)) continue;
                const uint32_t start = f.u16(starts + i * 2);
                if (cp < start) return 0;
                const uint32_t delta = f.u16(deltas + i * 2), range = f.u16(ranges + i * 2);
                if (range == 0) return (cp + delta) & 0xFFFF;
                const uint32_t g = f.u16(ranges + i * 2 + range + (cp - start) * 2);
                return g ? (g + delta) & 0xFFFF : 0;
            }
            return 0;
        }
        if (cmapFormat == 12) {
            const uint32_t groups = f.u32(cmap + 12);
            for (uint32_t i = 0; i < groups; ++i) {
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
        if (!head || !hhea || !hmtx || !cmapTable) return false;
        unitsPerEm = font.u16(head + 18);
        if (unitsPerEm == 0) return false;
        metricsCount = font.u16(hhea + 34);
        int32_t ascender = font.s16(hhea + 4), descender = font.s16(hhea + 6);
        const size_t os2 = font.table("OS/2");
        if (ascender == 0 && descender == 0 && os2) ascender = font.s16(os2 + 68), descender = font.s16(os2 + 70);
        extent.ascent = static_cast<float>(ascender) / static_cast<float>(unitsPerEm);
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
            if (rank > best) best = rank, cmap = sub, cmapFormat = format;
        }
        return best > 0 && metricsCount > 0;
    }

    std::optional<float> advance(uint32_t cp) override {
        uint32_t g = glyphIndex(cp);
        if (g >= metricsCount) g = metricsCount - 1;
        return static_cast<float>(font.u16(hmtx + size_t{g} * 4)) / static_cast<float>(unitsPerEm);
    }
};

std::wstring widen(const std::string& s) {
    if (s.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring w(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
    return w;
}

bool sameName(const std::wstring& a, const std::wstring& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) { return std::towlower(x) == std::towlower(y); });
}

bool sameWord(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// A font name in fontconfig's form: the family, then ":"-separated weight and
// slant constants ("bold", "weight=bold", "italic", "slant=oblique"; others
// are ignored). A backslash takes the next character literally.
struct FontRequest {
    std::string family;
    std::string style;  // the name from its first ':' on, to name the face chosen
    LONG weight = FW_NORMAL;
    bool italic = false;
};

void styleElement(std::string_view e, FontRequest& r) {
    struct Constant {
        const char* name;
        LONG weight;  // 0: a slant
        bool italic;
    };
    static constexpr Constant kConstants[] = {
        {"thin", FW_THIN, false},         {"extralight", FW_EXTRALIGHT, false}, {"ultralight", FW_EXTRALIGHT, false},
        {"light", FW_LIGHT, false},       {"demilight", 350, false},            {"semilight", 350, false},
        {"book", FW_NORMAL, false},       {"regular", FW_NORMAL, false},        {"normal", FW_NORMAL, false},
        {"medium", FW_MEDIUM, false},     {"demibold", FW_SEMIBOLD, false},     {"semibold", FW_SEMIBOLD, false},
        {"bold", FW_BOLD, false},         {"extrabold", FW_EXTRABOLD, false},   {"ultrabold", FW_EXTRABOLD, false},
        {"black", FW_HEAVY, false},       {"heavy", FW_HEAVY, false},           {"roman", 0, false},
        {"italic", 0, true},              {"oblique", 0, true},
    };
    const size_t eq = e.find('=');
    const std::string_view object = eq == std::string_view::npos ? std::string_view() : e.substr(0, eq);
    const std::string_view value = eq == std::string_view::npos ? e : e.substr(eq + 1);
    for (const Constant& c : kConstants) {
        if (!sameWord(value, c.name)) continue;
        const bool slant = c.weight == 0;
        if (!object.empty() && !sameWord(object, slant ? "slant" : "weight")) return;
        if (slant)
            r.italic = c.italic;
        else
            r.weight = c.weight;
        return;
    }
}

FontRequest parseName(const std::string& name) {
    FontRequest r;
    std::string* word = &r.family;
    std::string element;
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '\\' && i + 1 < name.size()) {
            *word += name[++i];
        } else if (name[i] == ':') {
            if (word == &r.family) {
                r.style = name.substr(i);
                word = &element;
            } else {
                styleElement(element, r);
                element.clear();
            }
        } else {
            *word += name[i];
        }
    }
    if (word == &element) styleElement(element, r);
    return r;
}

// The face of a family in the requested style as GDI selects it; null when
// GDI substitutes another family or cannot give the data.
std::unique_ptr<TrueTypeFace> loadFamily(const std::string& family, const FontRequest& request) {
    const std::wstring name = widen(family);
    if (name.empty() || name.size() >= LF_FACESIZE) return nullptr;
    LOGFONTW lf{};
    lf.lfHeight = -1000;
    lf.lfWeight = request.weight;
    lf.lfItalic = request.italic ? TRUE : FALSE;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfOutPrecision = OUT_TT_ONLY_PRECIS;
    std::copy(name.begin(), name.end(), lf.lfFaceName);
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = dc ? CreateFontIndirectW(&lf) : nullptr;
    auto face = std::make_unique<TrueTypeFace>();
    bool ok = false;
    if (font) {
        HGDIOBJ old = SelectObject(dc, font);
        wchar_t chosen[LF_FACESIZE] = {};
        GetTextFaceW(dc, LF_FACESIZE, chosen);
        if (sameName(chosen, name)) {
            const DWORD size = GetFontData(dc, 0, 0, nullptr, 0);
            if (size != GDI_ERROR && size > 12) {
                face->font.b.resize(size);
                ok = GetFontData(dc, 0, 0, face->font.b.data(), size) == size && face->parse();
            }
        }
        SelectObject(dc, old);
        DeleteObject(font);
    }
    if (dc) DeleteDC(dc);
    if (!ok) face.reset();
    return face;
}

}  // namespace

LoadedFont loadFont(const std::string& name) {
    const FontRequest request = parseName(name);
    LoadedFont out;
    std::unique_ptr<TrueTypeFace> face = loadFamily(request.family, request);
    std::string family = request.family;
    // A missing family falls back to the default one in the same style, as
    // fontconfig's match does.
    if (!face && request.family != kDefaultFontFamily) {
        family = kDefaultFontFamily;
        face = loadFamily(family, request);
    }
    if (face) {
        out.extent = face->extent;
        out.file = family + request.style;
        out.face = std::move(face);
    }
    return out;
}

// GDI finds no fallback of its own here: a character the face lacks shows
// the face's missing glyph.
LoadedFont loadFallbackFont(const std::string&, uint32_t) { return {}; }

}  // namespace amb::host::text

#endif  // _WIN32
