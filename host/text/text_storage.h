// The text model: the characters of one text object, each with a character
// style and a paint style, the anchor its lines are laid out from, and the
// character style of text that has nothing to take one from. A character is a
// code point (utf8.h); a line break ('\n') ends a line. Below the document core: the document's text art holds one
// of these (host/core/document.h), the layout reads it (text_layout.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "shell/platform/amb_platform.h"

namespace amb::host::text {

// Where each line stands against the text's origin: its start, its middle or
// its end (SVG's text-anchor).
enum class Anchor : uint8_t { Start, Middle, End };

// Characters of a text object with a character style and a paint style each.
// A gap buffer: edits at a moving position (the way the text streams walk a
// text) cost O(1) amortised; styles are interned, so a cell is 12 bytes.
// Sizes and positions count characters, not bytes.
class TextStorage {
public:
    TextStorage();
    size_t size() const { return cells_.size() - gapEnd_ + gapStart_; }
    bool empty() const { return size() == 0; }
    uint32_t charAt(size_t i) const { return cell(i).ch; }
    const CharStyle& charStyleAt(size_t i) const { return charStyles_[cell(i).charStyle]; }
    const PathStyle& paintStyleAt(size_t i) const { return paintStyles_[cell(i).paintStyle]; }
    // The characters as UTF-8 (escaped bytes as they were).
    std::string text() const;
    Anchor anchor() const { return anchor_; }
    void setAnchor(Anchor a) { anchor_ = a; }

    // Inserts the characters of `bytes` bytes of UTF-8; the number inserted.
    size_t insert(size_t pos, const char* utf8, size_t bytes, const CharStyle& cs, const PathStyle& ps);
    void insertChars(size_t pos, const uint32_t* chars, size_t n, const CharStyle& cs, const PathStyle& ps);
    void erase(size_t pos, size_t n);
    void setCharStyle(size_t pos, size_t n, const CharStyle& cs);
    void setPaintStyle(size_t pos, size_t n, const PathStyle& ps);
    void assign(const std::string& chars, const CharStyle& cs, const PathStyle& ps);

    bool operator==(const TextStorage& o) const;

private:
    struct Cell {
        uint32_t ch;
        uint32_t charStyle;
        uint32_t paintStyle;
    };
    const Cell& cell(size_t i) const { return i < gapStart_ ? cells_[i] : cells_[i + gapEnd_ - gapStart_]; }
    Cell& cell(size_t i) { return i < gapStart_ ? cells_[i] : cells_[i + gapEnd_ - gapStart_]; }
    void moveGap(size_t pos);
    void growGap(size_t need);
    uint32_t intern(const CharStyle& cs);
    uint32_t intern(const PathStyle& ps);

    std::vector<Cell> cells_;
    size_t gapStart_ = 0;
    size_t gapEnd_ = 0;
    Anchor anchor_ = Anchor::Start;
    std::vector<CharStyle> charStyles_;
    std::vector<PathStyle> paintStyles_;
    std::unordered_map<std::string, uint32_t> charIndex_;
    std::unordered_map<std::string, uint32_t> paintIndex_;
};

// Black in the kind of `like` where that is grey, process or RGB, else grey.
Color blackLike(const Color& like);
// A character's paint as it shows: a fill or stroke that is on with no colour
// (a colour of kind none) paints black, in the kind of the other colour.
PathStyle shownPaint(const PathStyle& ps);
// A paint read for a character: a colour of kind none becomes black, off, so
// that a paint set on later has a colour to show and to change.
PathStyle heldPaint(const PathStyle& ps);

// The character style of characters that have no neighbour to take one from:
// 12 pt on 14.4 pt auto leading, unscaled.
CharStyle defaultCharStyle();

}  // namespace amb::host::text
