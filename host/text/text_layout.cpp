// The font table, the glyph metrics cache and the line layout, shared by both
// builds over the font backend.
#include "host/text/text_layout.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "host/text/font_backend.h"

namespace amb::host::text {

namespace {

struct Face {
    std::unique_ptr<FontFace> font;  // null: fixed half-em advances, default extent
    std::string file;
    FontExtent extent;
    std::unordered_map<uint32_t, GlyphMetrics> glyphs;
};

class Fonts {
public:
    static Fonts& instance() {
        static Fonts fonts;
        return fonts;
    }

    uint32_t token(std::string_view family) {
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
        if (token >= families_.size()) token = 0;
        auto it = faces_.find(token);
        if (it != faces_.end()) return *it->second;
        auto f = std::make_unique<Face>();
        LoadedFont loaded = loadFont(families_[token]);
        if (loaded.face) {
            f->font = std::move(loaded.face);
            f->file = std::move(loaded.file);
            f->extent = loaded.extent;
        }
        Face& ref = *f;
        faces_.emplace(token, std::move(f));
        return ref;
    }

private:
    Fonts() {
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
    m.advance = 0.5f;
    if (f.font)
        if (const std::optional<float> a = f.font->advance(codePoint)) m.advance = *a;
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
        c.advance = c.width + cs.tracking / 1000.0f * cs.size;
        c.baseline = cs.baselineShift;
        c.top = c.baseline + e.ascent * cs.size * vs;
        c.bottom = c.baseline - e.descent * cs.size * vs;
        pen += c.advance;
        out.push_back(c);
        i += c.length;
    }
    return out;
}

bool textBounds(const TextStorage& text, const RealMatrix& placement, RealRect& out) {
    out = RealRect{0, 0, 0, 0};
    if (text.empty()) return false;
    const std::vector<PlacedChar> line = layoutLine(text);
    float l = 0, r = 0, t = 0, b = 0;
    bool any = false;
    for (const PlacedChar& c : line) {
        const float x0 = std::min(c.x, c.x + c.width), x1 = std::max(c.x, c.x + c.width);
        const float y0 = std::min(c.bottom, c.top), y1 = std::max(c.bottom, c.top);
        if (!any) {
            l = x0, r = x1, b = y0, t = y1;
            any = true;
        } else {
            l = std::min(l, x0), r = std::max(r, x1), b = std::min(b, y0), t = std::max(t, y1);
        }
    }
    const RealMatrix& m = placement;
    const RealPoint corners[4] = {{l, b}, {r, b}, {l, t}, {r, t}};
    for (int i = 0; i < 4; ++i) {
        const float x = m.a * corners[i].h + m.c * corners[i].v + m.tx;
        const float y = m.b * corners[i].h + m.d * corners[i].v + m.ty;
        if (i == 0) {
            out = RealRect{x, y, x, y};
        } else {
            out.left = std::min(out.left, x);
            out.right = std::max(out.right, x);
            out.top = std::max(out.top, y);
            out.bottom = std::min(out.bottom, y);
        }
    }
    return true;
}

}  // namespace amb::host::text
