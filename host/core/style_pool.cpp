// The style pool of style_pool.h: open addressing over the styles' hashes,
// with the last few styles interned tried first.
#include "host/core/style_pool.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace amb::host {

namespace {
size_t styleHash(const PathStyle& s) {
    static_assert(sizeof(PathStyle) % 8 == 0, "styles hash as whole words");
    uint64_t w[sizeof(PathStyle) / 8];
    std::memcpy(w, &s, sizeof w);
    // Four lanes, so the multiplications do not wait on each other.
    uint64_t h[4] = {0x9E3779B97F4A7C15ull, 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull, 0x27D4EB2F165667C5ull};
    for (size_t i = 0; i < std::size(w); ++i) h[i & 3] = (h[i & 3] ^ w[i]) * 0xFF51AFD7ED558CCDull;
    uint64_t x = h[0] ^ (h[1] >> 7) ^ (h[2] << 11) ^ (h[3] >> 17);
    return size_t(x ^ (x >> 29));
}

// Bit equality, inline: styles of other kinds mostly differ in the first
// word; past it, the words are compared without a branch each.
bool sameStyleBits(const PathStyle& a, const PathStyle& b) {
    const auto* pa = reinterpret_cast<const unsigned char*>(&a);
    const auto* pb = reinterpret_cast<const unsigned char*>(&b);
    uint64_t x, y;
    std::memcpy(&x, pa, 8);
    std::memcpy(&y, pb, 8);
    if (x != y) return false;
    uint64_t diff = 0;
    for (size_t i = 8; i < sizeof(PathStyle); i += 8) {
        std::memcpy(&x, pa + i, 8);
        std::memcpy(&y, pb + i, 8);
        diff |= x ^ y;
    }
    return diff == 0;
}
}  // namespace

StylePool::StylePool() = default;

void StylePool::grow() {
    // Room for live_ + 1 at a load of at most one half.
    if ((live_ + 1) * 2 <= table_.size()) return;
    table_.assign(std::max<size_t>(64, table_.size() * 2), 0);
    const size_t mask = table_.size() - 1;
    for (uint32_t k = 0; k < refs_.size(); ++k) {
        if (!refs_[k]) continue;
        size_t i = hashes_[k] & mask;
        while (table_[i]) i = (i + 1) & mask;
        table_[i] = k + 1;
    }
}

uint32_t StylePool::intern(const PathStyle& s) {
    for (uint32_t r : recent_) {
        if (r < refs_.size() && refs_[r] && sameStyleBits(at(r), s)) {
            ++refs_[r];
            return r;
        }
    }
    grow();
    const uint64_t h = styleHash(s);
    const size_t mask = table_.size() - 1;
    size_t i = h & mask;
    uint32_t found;
    for (;; i = (i + 1) & mask) {
        const uint32_t v = table_[i];
        if (!v) break;
        if (hashes_[v - 1] == h && sameStyleBits(at(v - 1), s)) {
            found = v - 1;
            ++refs_[found];
            recent_[recentNext_++ & 3] = found;
            return found;
        }
    }
    if (!free_.empty()) {
        found = free_.back();
        free_.pop_back();
    } else {
        found = uint32_t(refs_.size());
        if ((found & kChunkMask) == 0) chunks_.emplace_back(new PathStyle[kChunkMask + 1]);
        refs_.push_back(0);
        hashes_.push_back(0);
    }
    slot(found) = s;
    refs_[found] = 1;
    hashes_[found] = h;
    table_[i] = found + 1;
    ++live_;
    recent_[recentNext_++ & 3] = found;
    return found;
}

void StylePool::release(uint32_t index) {
    if (--refs_[index]) return;
    --live_;
    free_.push_back(index);
    // Out of the table, shifting later entries of the run back into the gap
    // (linear probing without tombstones).
    const size_t mask = table_.size() - 1;
    size_t i = hashes_[index] & mask;
    while (table_[i] != index + 1) i = (i + 1) & mask;
    for (size_t j = (i + 1) & mask;; j = (j + 1) & mask) {
        const uint32_t v = table_[j];
        if (!v) break;
        const size_t home = hashes_[v - 1] & mask;
        // v may fill the gap at i when its home is not in (i, j].
        if (((j - home) & mask) >= ((j - i) & mask)) {
            table_[i] = v;
            i = j;
        }
    }
    table_[i] = 0;
}

}  // namespace amb::host
