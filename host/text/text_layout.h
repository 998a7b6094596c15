// Fonts and the layout of text objects with real font metrics: the host's font
// table (CharStyle::font tokens), glyph advances and heights from the font files
// (see font_backend.h; DejaVu Sans when a family is not installed, and for a
// character a font lacks the installed font fontconfig picks for it), runs
// shaped with their kerning, each character's place on its line, lines below
// one another from the text's anchor, and the bounds of a text object's
// characters (which the document core uses for the bounds of text art).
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

// A face the layout drew a character from: the font of its style or the
// fallback for the character. Ids are process-wide and stable.
struct FaceInfo {
    std::string file;    // empty: no font could be loaded
    std::string family;  // the family the file holds
};
FaceInfo faceInfo(uint32_t faceId);

// A further glyph of a cluster, from its character's pen.
struct ClusterGlyph {
    uint32_t glyph = 0;
    float dx = 0, dy = 0;
};

// One character of a laid-out text, in the text's own coordinates: the first
// line's baseline at y = 0, y growing upward. Characters the font shapes as
// one (a conjunct, a base and a mark it composes with) are a cluster: its
// first character holds the cluster's glyphs and advance, the others none.
struct PlacedChar {
    size_t index = 0;   // the character's place in the storage
    uint32_t codePoint = 0;
    uint32_t face = 0;  // faceInfo() id
    uint32_t glyph = 0; // the face's glyph, 0 when it has none
    uint32_t line = 0;
    float x = 0;        // pen position before the character, the line's anchor applied
    float y = 0;        // the line's baseline
    float dx = 0, dy = 0;  // the glyph's offset from the pen (marks)
    float advance = 0;  // with horizontal scale, kerning and the tracking after it
    float width = 0;    // the glyph's own advance with kerning (scaled), without tracking
    float baseline = 0; // y plus the baseline shift
    float top = 0;      // baseline + ascent, vertical scale applied
    float bottom = 0;   // baseline - descent
    uint32_t cluster = 1;  // characters shaped with this one (it first); 0 inside a cluster
    // Characters a renderer must be given together to draw them as laid out
    // (a cluster, or a run of right-to-left script), this one first; 0
    // inside such a piece. Its place is the leftmost of its characters'.
    uint32_t piece = 1;
    bool rightToLeft = false;  // of a run of right-to-left script
    std::vector<ClusterGlyph> more;  // the cluster's other glyphs
    bool breaks() const { return codePoint == '\n'; }
};
// The text from x = 0: each line's characters after one another, runs of one
// face shaped together (kerning across style changes too); a run of
// right-to-left script (Hebrew, Arabic) reads from its right end, in a line
// that reads left to right. Tracking
// (thousandths of an em) follows each character; sizes in points, scales in
// percent. A line break ends a line; the next line's baseline lies below by
// the largest leading on it (1.2 times the size where leading is automatic).
// A character with a place of its own starts there, and the characters after
// it follow (a chunk, as SVG's). Each line, and each chunk, is moved by its
// anchor: by its width for the end, half of it for the middle.
std::vector<PlacedChar> layoutText(const TextStorage& text);

// Bounds of a text object: the union of its characters' boxes, through its
// placement matrix. False (and a zero rectangle) for an empty text.
bool textBounds(const TextStorage& text, const RealMatrix& placement, RealRect& out);

}  // namespace amb::host::text
