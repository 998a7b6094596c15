// The font table, the faces and their glyph metrics, and the layout, shared by
// both builds over the font backend.
#include "host/text/text_layout.h"

#include <algorithm>
#include <map>
#include <memory>
#include <unordered_map>

#include "host/text/font_backend.h"

namespace amb::host::text {

namespace {

struct Face {
    std::unique_ptr<FontFace> font;  // null: fixed half-em advances, default extent
    FaceInfo info;
    FontExtent extent;
    std::unordered_map<uint32_t, GlyphMetrics> glyphs;
    std::unordered_map<uint32_t, uint32_t> indices;

    GlyphMetrics metrics(uint32_t codePoint) {
        auto it = glyphs.find(codePoint);
        if (it != glyphs.end()) return it->second;
        GlyphMetrics m;
        m.advance = 0.5f;
        if (font)
            if (const std::optional<float> a = font->advance(codePoint)) m.advance = *a;
        glyphs.emplace(codePoint, m);
        return m;
    }
    uint32_t glyphIndex(uint32_t codePoint) {
        if (!font) return 0;
        auto [it, fresh] = indices.try_emplace(codePoint, 0);
        if (fresh) it->second = font->glyphIndex(codePoint);
        return it->second;
    }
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

    // The face id of a font token.
    uint32_t primary(uint32_t token) {
        if (token >= families_.size()) token = 0;
        auto it = primary_.find(token);
        if (it != primary_.end()) return it->second;
        const uint32_t id = add(loadFont(families_[token]));
        primary_.emplace(token, id);
        return id;
    }

    // The face a character of a font token is drawn from: the token's own
    // where it has the glyph (or where nothing is drawn), else fontconfig's
    // pick for the character, else the token's own (its missing glyph).
    uint32_t faceFor(uint32_t token, uint32_t codePoint) {
        const uint32_t own = primary(token);
        if (codePoint <= 0x20 || !faces_[own]->font || faces_[own]->glyphIndex(codePoint) != 0) return own;
        if (token >= families_.size()) token = 0;
        const auto key = std::make_pair(token, codePoint);
        auto it = fallback_.find(key);
        if (it != fallback_.end()) return it->second;
        LoadedFont f = loadFallbackFont(families_[token], codePoint);
        const uint32_t id = f.face ? add(std::move(f)) : own;
        fallback_.emplace(key, id);
        return id;
    }

    Face& face(uint32_t id) { return *faces_[id < faces_.size() ? id : 0]; }

private:
    Fonts() {
        families_.push_back(kDefaultFontFamily);
        tokens_.emplace(kDefaultFontFamily, 0);
    }

    // One face per file, whichever name led to it.
    uint32_t add(LoadedFont loaded) {
        if (loaded.face) {
            auto it = byFile_.find(loaded.file);
            if (it != byFile_.end()) return it->second;
        }
        auto f = std::make_unique<Face>();
        if (loaded.face) {
            f->font = std::move(loaded.face);
            f->info = FaceInfo{loaded.file, loaded.family};
            f->extent = loaded.extent;
        }
        const uint32_t id = static_cast<uint32_t>(faces_.size());
        if (f->font) byFile_.emplace(f->info.file, id);
        faces_.push_back(std::move(f));
        return id;
    }

    std::vector<std::string> families_;
    std::unordered_map<std::string, uint32_t> tokens_;
    std::vector<std::unique_ptr<Face>> faces_;
    std::unordered_map<uint32_t, uint32_t> primary_;
    std::unordered_map<std::string, uint32_t> byFile_;
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> fallback_;
};

// Advances (ems), glyphs and mark offsets of the characters [a, b), all of
// one face, one line and one direction; `visual` gets, for a right-to-left
// run, each character's offset from the run's left end (ems).
void shapeRun(Face& face, const std::vector<uint32_t>& cps, size_t a, size_t b, bool rtl, std::vector<PlacedChar>& out,
              std::vector<float>& visual) {
    const std::vector<ShapedGlyph> shaped =
        face.font ? face.font->shape(&cps[a], b - a, rtl) : std::vector<ShapedGlyph>();
    if (shaped.empty()) {
        for (size_t i = a; i < b; ++i) {
            out[i].glyph = face.glyphIndex(cps[i]);
            out[i].width = face.metrics(cps[i]).advance;
        }
        float pen = 0;  // unshaped right to left: the last character leftmost
        if (rtl)
            for (size_t i = b; i-- > a;) visual[i] = pen, pen += out[i].width;
        return;
    }
    // The characters of each cluster: from its value to the next one above.
    std::vector<uint32_t> starts;
    for (const ShapedGlyph& g : shaped) starts.push_back(g.cluster);
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    const auto clusterEnd = [&](uint32_t c0) {
        auto it = std::upper_bound(starts.begin(), starts.end(), c0);
        return it == starts.end() ? static_cast<uint32_t>(b - a) : *it;
    };
    // A glyph of one character takes its shaped place; the glyphs of a
    // cluster of several go to its first character.
    float seen = 0;  // the pen in the order the glyphs are seen
    for (size_t g = 0; g < shaped.size();) {
        const uint32_t c0 = shaped[g].cluster;
        size_t g1 = g;
        float sum = 0;
        while (g1 < shaped.size() && shaped[g1].cluster == c0) sum += shaped[g1++].advance;
        const uint32_t c1 = std::min(clusterEnd(c0), static_cast<uint32_t>(b - a));
        PlacedChar& first = out[a + c0];
        if (rtl) visual[a + c0] = seen;
        seen += sum;
        first.glyph = shaped[g].glyph;
        first.dx = shaped[g].dx;
        first.dy = shaped[g].dy;
        first.width = sum;
        if (g1 - g > 1 || c1 > c0 + 1) {
            first.cluster = c1 - c0;
            first.piece = c1 - c0;
            float pen = shaped[g].advance;
            for (size_t k = g + 1; k < g1; ++k) {
                first.more.push_back({shaped[k].glyph, pen + shaped[k].dx, shaped[k].dy});
                pen += shaped[k].advance;
            }
            for (uint32_t c = c0 + 1; c < c1; ++c) {
                out[a + c].glyph = 0;
                out[a + c].width = 0;
                out[a + c].cluster = 0;
                out[a + c].piece = 0;
                if (rtl) visual[a + c] = visual[a + c0];
            }
        }
        g = g1;
    }
}

// Which way a character reads: right to left for the scripts written so
// (Hebrew, Arabic and their kin), none of its own for white space,
// punctuation, symbols and marks (they take their neighbours'), else left
// to right.
enum class Way : uint8_t { Ltr, Rtl, Neutral };
Way wayOf(uint32_t cp) {
    if ((cp >= 0x0590 && cp <= 0x08FF) || (cp >= 0xFB1D && cp <= 0xFDFF) || (cp >= 0xFE70 && cp <= 0xFEFF) ||
        (cp >= 0x10800 && cp <= 0x10FFF) || (cp >= 0x1E800 && cp <= 0x1EFFF))
        return Way::Rtl;
    if (cp < 0x80) return (cp | 0x20) >= 'a' && (cp | 0x20) <= 'z' ? Way::Ltr : cp >= '0' && cp <= '9' ? Way::Ltr : Way::Neutral;
    if ((cp >= 0x80 && cp <= 0xBF) || (cp >= 0x0300 && cp <= 0x036F) || (cp >= 0x2000 && cp <= 0x2BFF) ||
        (cp >= 0x3000 && cp <= 0x303F) || cp == 0xD7 || cp == 0xF7)
        return Way::Neutral;
    return Way::Ltr;
}

}  // namespace

uint32_t fontToken(std::string_view family) { return Fonts::instance().token(family); }
std::string fontFamily(uint32_t token) { return Fonts::instance().family(token); }
std::string fontFile(uint32_t font) {
    Fonts& f = Fonts::instance();
    return f.face(f.primary(font)).info.file;
}
FontExtent fontExtent(uint32_t font) {
    Fonts& f = Fonts::instance();
    return f.face(f.primary(font)).extent;
}
FaceInfo faceInfo(uint32_t faceId) { return Fonts::instance().face(faceId).info; }

GlyphMetrics glyphMetrics(uint32_t font, uint32_t codePoint) {
    Fonts& f = Fonts::instance();
    return f.face(f.primary(font)).metrics(codePoint);
}

std::vector<PlacedChar> layoutText(const TextStorage& text) {
    Fonts& fonts = Fonts::instance();
    const size_t n = text.size();
    std::vector<PlacedChar> out(n);
    std::vector<uint32_t> cps(n);
    for (size_t i = 0; i < n; ++i) {
        cps[i] = text.charAt(i);
        out[i].index = i;
        out[i].codePoint = cps[i];
        out[i].face = fonts.faceFor(text.charStyleAt(i).font, cps[i]);
    }
    // Right to left: characters of such scripts, and what has no way of its
    // own between two of them on a line.
    for (size_t i = 0; i < n;) {
        const Way w = out[i].breaks() ? Way::Ltr : wayOf(cps[i]);
        if (w != Way::Neutral) {
            out[i].rightToLeft = w == Way::Rtl;
            ++i;
            continue;
        }
        size_t j = i;
        while (j < n && !out[j].breaks() && wayOf(cps[j]) == Way::Neutral) ++j;
        const bool between = i > 0 && out[i - 1].rightToLeft && j < n && !out[j].breaks() && wayOf(cps[j]) == Way::Rtl;
        for (size_t k = i; k < j; ++k) out[k].rightToLeft = between;
        i = j;
    }
    // Runs of one face and one way within a line, shaped in ems.
    std::vector<float> visual(n, 0.0f);
    for (size_t a = 0; a < n;) {
        if (out[a].breaks()) {
            ++a;
            continue;
        }
        // Paint, tracking and shift leave the glyphs as they are; a size or a
        // scale of its own is a font of its own.
        const CharStyle& first = text.charStyleAt(a);
        const auto sameFont = [&](size_t i) {
            const CharStyle& cs = text.charStyleAt(i);
            return cs.size == first.size && cs.horizontalScale == first.horizontalScale &&
                   cs.verticalScale == first.verticalScale && !cs.placed;
        };
        size_t b = a + 1;
        while (b < n && out[b].face == out[a].face && !out[b].breaks() && sameFont(b) &&
               out[b].rightToLeft == out[a].rightToLeft)
            ++b;
        shapeRun(fonts.face(out[a].face), cps, a, b, out[a].rightToLeft, out, visual);
        if (out[a].rightToLeft) {
            out[a].piece = static_cast<uint32_t>(b - a);
            for (size_t i = a + 1; i < b; ++i) out[i].piece = 0;
        }
        a = b;
    }
    // Lines: pens from 0 (or a character's own place), then each chunk moved by
    // its anchor.
    const float anchor = text.anchor() == Anchor::End ? 1.0f : text.anchor() == Anchor::Middle ? 0.5f : 0.0f;
    float y = 0;
    uint32_t line = 0;
    for (size_t start = 0; start <= n;) {
        size_t end = start;
        while (end < n && !out[end].breaks()) ++end;
        if (start > 0) {
            // Below the previous line by the largest leading on this one (an
            // empty line: its break's, or the one that opened it).
            const auto leadingOf = [&](size_t i) {
                const CharStyle& cs = text.charStyleAt(i);
                return cs.autoLeading ? 1.2f * cs.size : cs.leading;
            };
            float leading = leadingOf(end < n ? end : start - 1);
            if (end > start) {
                leading = leadingOf(start);
                for (size_t i = start + 1; i < end; ++i) leading = std::max(leading, leadingOf(i));
            }
            y -= leading;
        }
        // Chunks of the line: from its start, and from each character with a
        // place of its own; each chunk is moved by the anchor.
        float pen = 0, extent = 0;
        size_t chunk = start;
        const auto anchorChunk = [&](size_t to) {
            if (anchor == 0 || to <= chunk) return;
            const float shift = anchor * (extent - out[chunk].x);
            for (size_t i = chunk; i < to; ++i) out[i].x -= shift;
        };
        // One character at pen x: its metrics scaled by its style.
        const auto place = [&](size_t i, float x) {
            PlacedChar& c = out[i];
            const CharStyle& cs = text.charStyleAt(i);
            const float hs = cs.horizontalScale / 100.0f;
            const float vs = cs.verticalScale / 100.0f;
            const FontExtent e = fonts.face(c.face).extent;
            c.line = line;
            c.x = x;
            c.y = y;
            if (c.breaks() || c.cluster == 0) {
                c.width = c.advance = 0;  // a cluster's tracking follows it once
            } else {
                c.width *= cs.size * hs;
                c.advance = c.width + cs.tracking / 1000.0f * cs.size;
            }
            c.dx *= cs.size * hs;
            c.dy *= cs.size * vs;
            for (ClusterGlyph& m : c.more) {
                m.dx *= cs.size * hs;
                m.dy *= cs.size * vs;
            }
            c.baseline = y + cs.baselineShift;
            c.top = c.baseline + e.ascent * cs.size * vs;
            c.bottom = c.baseline - e.descent * cs.size * vs;
        };
        const size_t stop = std::min(end + 1, n);
        for (size_t i = start; i < stop; ++i) {
            const CharStyle& cs = text.charStyleAt(i);
            if (cs.placed & (kPlacedX | kPlacedY)) {
                anchorChunk(i);
                chunk = i;
                if (cs.placed & kPlacedX) pen = cs.placeX;
                if (cs.placed & kPlacedY) y = cs.placeY;
                extent = pen;
            }
            if (out[i].rightToLeft) {
                // A right-to-left run, up to the line's end or a character with
                // a place of its own: its characters from its left end, in the
                // order they are seen, each with its tracking after it. It may
                // be shaped in several pieces (faces, sizes): the last piece
                // leftmost.
                size_t to = i + 1;
                while (to < stop && out[to].rightToLeft && !out[to].breaks() &&
                       !(text.charStyleAt(to).placed & (kPlacedX | kPlacedY)))
                    ++to;
                std::vector<size_t> pieces;  // where each shaped piece starts
                for (size_t k = i; k < to; k += std::max<size_t>(out[k].piece, 1)) pieces.push_back(k);
                std::vector<size_t> seen;
                for (size_t p = pieces.size(); p-- > 0;) {
                    const size_t from = seen.size();
                    const size_t pieceEnd = p + 1 < pieces.size() ? pieces[p + 1] : to;
                    for (size_t k = pieces[p]; k < pieceEnd; ++k) seen.push_back(k);
                    std::stable_sort(seen.begin() + static_cast<ptrdiff_t>(from), seen.end(),
                                     [&](size_t l, size_t r) { return visual[l] < visual[r]; });
                }
                for (size_t k : seen) {
                    place(k, pen);
                    if (out[k].cluster != 0) extent = pen + out[k].width;
                    pen += out[k].advance;
                }
                // The rest of a cluster stands at its first's place.
                for (size_t k = i + 1, first = i; k < to; ++k) {
                    if (out[k].cluster != 0) first = k;
                    else out[k].x = out[first].x;
                }
                i = to - 1;
                continue;
            }
            place(i, pen);
            if (!out[i].breaks() && out[i].cluster != 0) extent = pen + out[i].width;
            pen += out[i].advance;
        }
        anchorChunk(std::min(end + 1, n));
        if (end >= n) break;
        start = end + 1;
        ++line;
    }
    return out;
}

bool textBounds(const TextStorage& text, const RealMatrix& placement, RealRect& out) {
    out = RealRect{0, 0, 0, 0};
    if (text.empty()) return false;
    const std::vector<PlacedChar> placed = layoutText(text);
    float l = 0, r = 0, t = 0, b = 0;
    bool any = false;
    for (const PlacedChar& c : placed) {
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
