// The text model: the characters of one text object, each with a character
// style and a paint style, and the character style of text that has nothing
// to take one from. Below the document core: the document's text art holds one
// of these (host/core/document.h), the layout reads it (text_layout.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "shell/platform/amb_platform.h"

namespace amb::host::text {

// Characters of a text object with a character style and a paint style each.
// A gap buffer: edits at a moving position (the way the text streams walk a
// text) cost O(1) amortised; styles are interned, so a cell is 12 bytes.
class TextStorage {
public:
    TextStorage();
    size_t size() const { return cells_.size() - gapEnd_ + gapStart_; }
    bool empty() const { return size() == 0; }
    char charAt(size_t i) const { return cell(i).ch; }
    const CharStyle& charStyleAt(size_t i) const { return charStyles_[cell(i).charStyle]; }
    const PathStyle& paintStyleAt(size_t i) const { return paintStyles_[cell(i).paintStyle]; }
    std::string text() const;

    void insert(size_t pos, const char* chars, size_t n, const CharStyle& cs, const PathStyle& ps);
    void erase(size_t pos, size_t n);
    void setCharStyle(size_t pos, size_t n, const CharStyle& cs);
    void setPaintStyle(size_t pos, size_t n, const PathStyle& ps);
    void assign(const std::string& chars, const CharStyle& cs, const PathStyle& ps);

    bool operator==(const TextStorage& o) const;

private:
    struct Cell {
        char ch;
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
    std::vector<CharStyle> charStyles_;
    std::vector<PathStyle> paintStyles_;
    std::unordered_map<std::string, uint32_t> charIndex_;
    std::unordered_map<std::string, uint32_t> paintIndex_;
};

// The character style of characters that have no neighbour to take one from:
// 12 pt on 14.4 pt auto leading, unscaled.
CharStyle defaultCharStyle();

}  // namespace amb::host::text
