// The font backend under the text layout: finds the face of a font name (and
// of a character the face lacks), reads its metrics and shapes runs of
// characters. One implementation per build: FreeType with fontconfig and
// HarfBuzz (font_freetype.cpp), GDI with the font file's own tables
// (font_win32.cpp, which shapes nothing: nominal glyphs and advances).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/text/text_layout.h"

namespace amb::host::text {

// One glyph of a shaped run, in ems; `cluster` is the index, in the run, of
// the first character it stands for.
struct ShapedGlyph {
    uint32_t glyph = 0;
    uint32_t cluster = 0;
    float advance = 0;
    float dx = 0, dy = 0;  // offset from the pen (marks over their base)
};

class FontFace {
public:
    virtual ~FontFace() = default;
    // The glyph advance of a code point in ems; empty when the face cannot
    // give one.
    virtual std::optional<float> advance(uint32_t codePoint) = 0;
    // The face's glyph for a code point; 0 when it has none.
    virtual uint32_t glyphIndex(uint32_t) { return 0; }
    // The run shaped with its kerning, no ligatures (each character keeps a
    // glyph of its own where the font allows), left to right or, for
    // `rightToLeft`, right to left: the glyphs then come in the order they
    // are seen, the last character's first. Empty when the backend does not
    // shape.
    virtual std::vector<ShapedGlyph> shape(const uint32_t*, size_t, bool /*rightToLeft*/) { return {}; }
};

struct LoadedFont {
    std::unique_ptr<FontFace> face;  // null when no font could be loaded
    std::string file;                // what the name resolved to
    std::string family;              // the family the file holds
    FontExtent extent;
};

// The face of a font name in fontconfig's form ("Family", "Family:bold:italic"),
// a missing family replaced by an installed one (in the end the default family).
LoadedFont loadFont(const std::string& name);
// The face fontconfig picks, nearest to the name, for a character the name's
// own face lacks; no face when no installed font has it.
LoadedFont loadFallbackFont(const std::string& name, uint32_t codePoint);

}  // namespace amb::host::text
