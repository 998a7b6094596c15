// The id table of id_table.h: linear probing keyed by each object's own id,
// removal by backward shift.
#include "host/core/id_table.h"

#include <algorithm>

#include "host/core/document.h"
#include "host/core/large_pages.h"

namespace amb::host {

Art* IdTable::find(std::string_view id) const {
    if (count_ == 0) return nullptr;
    size_t h = hash(id), mask = slots_.size() - 1;
    // Ends because insert keeps at least half the slots empty.
    for (size_t i = h & mask;; i = (i + 1) & mask) {
        const Slot& s = slots_[i];
        if (!s.art) return nullptr;
        if (s.hash == h && s.art->id_ == id) return s.art;
    }
}

bool IdTable::insert(Art* art) {
    // Runs before the duplicate check, so a refused insert can also rehash. With 16 slots, the
    // ninth entry doubles them; the mask needs a power of two.
    if ((count_ + 1) * 2 > slots_.size()) rehash(std::max<size_t>(16, slots_.size() * 2));
    size_t h = hash(art->id_), mask = slots_.size() - 1;
    size_t i = h & mask;
    for (; slots_[i].art; i = (i + 1) & mask)
        if (slots_[i].hash == h && slots_[i].art->id_ == art->id_) return false;
    slots_[i] = Slot{art, h};
    ++count_;
    return true;
}

void IdTable::erase(Art* art) {
    if (count_ == 0) return;
    size_t mask = slots_.size() - 1;
    // The id must still be the one art was inserted under, or the probe starts at the wrong slot.
    size_t i = hash(art->id_) & mask;
    while (slots_[i].art != art) {
        if (!slots_[i].art) return;
        i = (i + 1) & mask;
    }
    // Backward shift: later entries of the run move up, so no tombstones.
    for (size_t j = (i + 1) & mask; slots_[j].art; j = (j + 1) & mask) {
        size_t home = slots_[j].hash & mask;
        // An entry may fill the hole only if its home is not past it. With the hole at 5 and an
        // entry at 6, home 5 moves (1 >= 1) and home 6 stays (0 >= 1 fails). Masking keeps the
        // distances right across the wrap.
        if (((j - home) & mask) >= ((j - i) & mask)) {
            slots_[i] = slots_[j];
            i = j;
        }
    }
    slots_[i] = Slot{};
    --count_;
}

void IdTable::reserve(size_t count) {
    size_t cap = 16;
    while (cap < count * 2) cap *= 2;
    if (cap > slots_.size()) rehash(cap);
}

void IdTable::rehash(size_t capacity) {
    std::vector<Slot> old;
    reserveLarge(old, capacity);
    old.resize(capacity);
    old.swap(slots_);
    size_t mask = capacity - 1;
    for (const Slot& s : old) {
        if (!s.art) continue;
        // Stored hashes suffice here, and the ids are already distinct, so no object is read.
        size_t i = s.hash & mask;
        while (slots_[i].art) i = (i + 1) & mask;
        slots_[i] = s;
    }
}

}  // namespace amb::host
