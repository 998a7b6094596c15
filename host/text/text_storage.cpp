// The text model of text_storage.h: the gap buffer of cells and the interned
// styles they refer to.
#include "host/text/text_storage.h"

#include <algorithm>
#include <cstring>

#include "host/text/utf8.h"

namespace amb::host::text {

namespace {

// Styles are interned and compared by their bits (so -0 differs from 0 and
// NaN equals NaN), as the document compares them.
template <class T>
std::string keyOf(const T& v) {
    return std::string(reinterpret_cast<const char*>(&v), sizeof(T));
}

template <class T>
bool bitsEqual(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

}  // namespace

Color blackLike(const Color& like) {
    Color c{};
    c.matrix = RealMatrix{1, 0, 0, 1, 0, 0};
    switch (like.kind) {
        case kFourColor: c.kind = kFourColor, c.c[3] = 1.0f; break;
        // All components zero is black for RGB, so nothing is set; process black is its fourth
        // component at 1, and grey counts 1 as black.
        case kThreeColor: c.kind = kThreeColor; break;
        default: c.kind = kGrayColor, c.c[0] = 1.0f; break;
    }
    return c;
}

PathStyle shownPaint(const PathStyle& ps) {
    PathStyle s = ps;
    // The fill is settled first and the stroke then looks at the result: with both on and both of
    // kind none, the fill becomes grey black and the stroke follows it. A paint that is off keeps
    // its kind none.
    if (s.fillPaint && s.fill.color.kind == kNoneColor) s.fill.color = blackLike(s.stroke.color);
    if (s.strokePaint && s.stroke.color.kind == kNoneColor) s.stroke.color = blackLike(s.fill.color);
    return s;
}

PathStyle heldPaint(const PathStyle& ps) {
    PathStyle s = ps;
    if (s.fill.color.kind == kNoneColor) {
        // Unlike shownPaint, this ignores whether the paint was on: kind none always ends as off.
        s.fillPaint = 0;
        s.fill.color = blackLike(s.stroke.color);
    }
    if (s.stroke.color.kind == kNoneColor) {
        s.strokePaint = 0;
        s.stroke.color = blackLike(s.fill.color);
    }
    return s;
}

CharStyle defaultCharStyle() {
    CharStyle cs{};
    cs.size = 12.0f;
    cs.leading = 14.4f;
    cs.horizontalScale = 100.0f;
    cs.verticalScale = 100.0f;
    cs.autoLeading = 1;
    return cs;
}

TextStorage::TextStorage() = default;

std::string TextStorage::text() const {
    std::string s;
    s.reserve(size());
    for (size_t i = 0; i < size(); ++i) appendUtf8(s, charAt(i));
    return s;
}

// Brings the unused cells, [gapStart_, gapEnd_), to pos by shifting the cells between across the
// gap. With a gap of 5 to 9 and pos 3, cells 3 and 4 go to 7 and 8 and the gap becomes 3 to 7.
// memmove is needed as the ranges overlap when more cells move than the gap holds.
void TextStorage::moveGap(size_t pos) {
    if (pos < gapStart_) {
        size_t n = gapStart_ - pos;
        std::memmove(&cells_[gapEnd_ - n], &cells_[pos], n * sizeof(Cell));
        gapStart_ = pos;
        gapEnd_ -= n;
    } else if (pos > gapStart_) {
        size_t n = pos - gapStart_;
        std::memmove(&cells_[gapStart_], &cells_[gapEnd_], n * sizeof(Cell));
        gapStart_ += n;
        gapEnd_ += n;
    }
}

void TextStorage::growGap(size_t need) {
    if (gapEnd_ - gapStart_ >= need) return;
    size_t used = size();
    // Doubling keeps repeated inserts cheap; the other term covers a large insert. An empty
    // storage needing 5 gets 21 cells.
    size_t cap = std::max(cells_.size() * 2, used + need + 16);
    std::vector<Cell> next(cap);
    size_t tail = cells_.size() - gapEnd_;
    std::copy(cells_.begin(), cells_.begin() + gapStart_, next.begin());
    // The cells after the gap go to the end of the new buffer, so gapStart_ stays and only gapEnd_
    // changes.
    std::copy(cells_.begin() + gapEnd_, cells_.end(), next.end() - tail);
    gapEnd_ = cap - tail;
    cells_ = std::move(next);
}

uint32_t TextStorage::intern(const CharStyle& cs) {
    // The size before the push is the index the new style will get. Styles are not dropped when
    // their last cell goes, so indices in cells stay valid.
    auto [it, fresh] = charIndex_.try_emplace(keyOf(cs), uint32_t(charStyles_.size()));
    if (fresh) charStyles_.push_back(cs);
    return it->second;
}

uint32_t TextStorage::intern(const PathStyle& ps) {
    auto [it, fresh] = paintIndex_.try_emplace(keyOf(ps), uint32_t(paintStyles_.size()));
    if (fresh) paintStyles_.push_back(ps);
    return it->second;
}

size_t TextStorage::insert(size_t pos, const char* utf8, size_t bytes, const CharStyle& cs, const PathStyle& ps) {
    const std::vector<uint32_t> chars = charsOf(std::string_view(utf8, bytes));
    insertChars(pos, chars.data(), chars.size(), cs, ps);
    return chars.size();
}

void TextStorage::insertChars(size_t pos, const uint32_t* chars, size_t n, const CharStyle& cs,
                              const PathStyle& ps) {
    // A position past the end appends.
    pos = std::min(pos, size());
    if (n == 0) return;
    uint32_t c = intern(cs), p = intern(ps);
    moveGap(pos);
    growGap(n);
    for (size_t i = 0; i < n; ++i) cells_[gapStart_ + i] = Cell{chars[i], c, p};
    gapStart_ += n;
}

void TextStorage::erase(size_t pos, size_t n) {
    if (pos >= size()) return;
    // The clamp keeps gapEnd_ within the buffer; the erased cells simply become part of the gap.
    n = std::min(n, size() - pos);
    moveGap(pos);
    gapEnd_ += n;
}

void TextStorage::setCharStyle(size_t pos, size_t n, const CharStyle& cs) {
    uint32_t c = intern(cs);
    // Cells take just the index; the range is cut at the end of the text.
    for (size_t i = pos; i < std::min(size(), pos + n); ++i) cell(i).charStyle = c;
}

void TextStorage::setPaintStyle(size_t pos, size_t n, const PathStyle& ps) {
    uint32_t p = intern(ps);
    for (size_t i = pos; i < std::min(size(), pos + n); ++i) cell(i).paintStyle = p;
}

void TextStorage::assign(const std::string& chars, const CharStyle& cs, const PathStyle& ps) {
    // The new storage would reset the anchor, so it is carried over. The style tables are replaced
    // before the insert reads its arguments, so cs and ps must not refer to this storage's own
    // styles.
    const Anchor a = anchor_;
    *this = TextStorage();
    anchor_ = a;
    insert(0, chars.data(), chars.size(), cs, ps);
}

bool TextStorage::operator==(const TextStorage& o) const {
    if (size() != o.size() || anchor_ != o.anchor_) return false;
    for (size_t i = 0; i < size(); ++i) {
        // Styles are compared by content, since equal styles can have different indices in two
        // storages that met them in another order.
        if (charAt(i) != o.charAt(i) || !bitsEqual(charStyleAt(i), o.charStyleAt(i)) ||
            !bitsEqual(paintStyleAt(i), o.paintStyleAt(i)))
            return false;
    }
    return true;
}

}  // namespace amb::host::text
