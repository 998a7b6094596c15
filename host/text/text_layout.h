// Fonts and the layout of text objects with real font metrics: the host's font
// table (CharStyle::font tokens), glyph advances and heights from the font files
// (see font_backend.h; DejaVu Sans when a family is not installed), each
// character's place on its line, and the bounds of a text object's characters
// (which the document core uses for the bounds of text art).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/text/text_storage.h"
#include "shell/platform/amb_platform.h"

namespace amb::host::text {

inline constexpr const char* kDefaultFontFamily = "DejaVu Sans";

// Tokens are process-wide and stable; token 0 is the default family.
uint32_t fontToken(std::string_view family);
std::string fontFamily(uint32_t token);

// Metrics of one font in ems (multiply by the size in points).
struct GlyphMetrics {
    float advance = 0;  // horizontal advance
};
struct FontExtent {
    float ascent = 0.8f;    // above the baseline, positive
    float descent = 0.2f;   // below the baseline, positive
};
GlyphMetrics glyphMetrics(uint32_t font, uint32_t codePoint);
FontExtent fontExtent(uint32_t font);
// The file the family resolved to (on Windows the family and style GDI
// gave); empty when no font could be loaded, the metrics are then a fixed
// half-em advance.
std::string fontFile(uint32_t font);

// One character of a laid-out line, in the text's own coordinates: the
// baseline at y = 0, y growing upward. A character spans the bytes
// [first, first + length) of the storage (one UTF-8 sequence).
struct PlacedChar {
    size_t first = 0;
    size_t length = 1;
    uint32_t codePoint = 0;
    float x = 0;        // pen position before the character
    float advance = 0;  // with horizontal scale, tracking after it included
    float width = 0;    // the glyph's own advance (scaled), without tracking
    float baseline = 0; // baseline shift
    float top = 0;      // baseline + ascent, vertical scale applied
    float bottom = 0;   // baseline - descent
};
// Point text on one line from x = 0. Tracking (thousandths of an em) follows
// each character; sizes in points, scales in percent.
std::vector<PlacedChar> layoutLine(const TextStorage& text);

// Bounds of a text object: the union of its characters' boxes, through its
// placement matrix. False (and a zero rectangle) for an empty text.
bool textBounds(const TextStorage& text, const RealMatrix& placement, RealRect& out);

}  // namespace amb::host::text
