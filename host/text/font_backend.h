// The font backend under the text layout: finds the face of a font name and
// reads its metrics. One implementation per build: FreeType with fontconfig
// (font_freetype.cpp), GDI with the font file's own tables (font_win32.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "host/text/text_layout.h"

namespace amb::host::text {

class FontFace {
public:
    virtual ~FontFace() = default;
    // The glyph advance of a code point in ems; empty when the face cannot
    // give one.
    virtual std::optional<float> advance(uint32_t codePoint) = 0;
};

struct LoadedFont {
    std::unique_ptr<FontFace> face;  // null when no font could be loaded
    std::string file;                // what the name resolved to
    FontExtent extent;
};

// The face of a font name in fontconfig's form ("Family", "Family:bold:italic"),
// a missing family replaced by an installed one (in the end the default family).
LoadedFont loadFont(const std::string& name);

}  // namespace amb::host::text
