// The table of explicit art ids (see IdTable below). Fresh ids ("art" and a
// number) are not in it: the document finds those by their number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace amb::host {

class Art;

// The explicit ids of a document's art: open addressing over the objects
// themselves (an entry's key is its object's id), so an entry costs no
// allocation and no copy of the id.
class IdTable {
public:
    Art* find(std::string_view id) const;
    bool insert(Art* art);  // false when the id is present
    // Where an id of this hash is first looked for (null: nowhere yet).
    const void* slotFor(size_t h) const { return slots_.empty() ? nullptr : &slots_[h & (slots_.size() - 1)]; }
    // Ids are short: eight bytes at a time, each mixed in by a multiplication,
    // then the final mix of splitmix64, whose low bits pick the slot.
    static size_t hash(std::string_view id) {
        auto mix = [](uint64_t x) {
            x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
            x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
            return x ^ (x >> 31);
        };
        uint64_t h = 0x9e3779b97f4a7c15ull ^ id.size();
        const char* p = id.data();
        size_t n = id.size();
        for (; n >= 8; p += 8, n -= 8) {
            uint64_t w;
            std::memcpy(&w, p, 8);
            h = (h ^ w) * 0x9e3779b97f4a7c15ull;
            h ^= h >> 32;
        }
        if (n) {
            uint64_t w = 0;
            std::memcpy(&w, p, n);
            h ^= w;
        }
        return static_cast<size_t>(mix(h));
    }
    void erase(Art* art);   // only when art is the entry for its id
    void reserve(size_t count);
    size_t size() const { return count_; }

private:
    struct Slot {
        Art* art = nullptr;
        size_t hash = 0;
    };
    void rehash(size_t capacity);
    std::vector<Slot> slots_;
    size_t count_ = 0;
};

}  // namespace amb::host
