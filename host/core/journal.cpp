// The journal of journal.h: its storage (chunks reused from one journal to the
// next through the document), the plain records of saved styles, tags and
// attributes, and the replay that undoes and redoes them with the entries.
#include "host/core/journal.h"

#include <cstring>

#include "host/core/parallel.h"

namespace amb::host {

namespace {
uint64_t nextGeneration() {
    static uint64_t gen = 0;
    return ++gen;
}
}  // namespace

Journal::Journal(Document& doc) : doc_(doc), generation_(nextGeneration()) {
    ops_.swap(doc.spareOps_);
    held_.swap(doc.spareHeld_);
    asRead_.swap(doc.spareAsRead_);
}

Journal::~Journal() { clear(); }

namespace {
// Entries wrapped from add(): the journal owns them through this.
struct OwnedEntry : Journal::Entry {
    std::unique_ptr<Journal::Entry> e;
    explicit OwnedEntry(std::unique_ptr<Journal::Entry> x) : e(std::move(x)) {}
    void undo(Document& d) override { e->undo(d); }
    void redo(Document& d) override { e->redo(d); }
};
constexpr size_t kJournalChunk = 64 * 1024;
}  // namespace

void Journal::add(std::unique_ptr<Entry> e) {
    if (e) emplace<OwnedEntry>(std::move(e));
}

void* Journal::allocate(size_t size, size_t align, bool small) {
    auto alignUp = [align](uintptr_t x) { return (x + align - 1) & ~uintptr_t(align - 1); };
    auto& chunks = small ? smallChunks_ : chunks_;
    size_t& used = small ? smallUsed_ : used_;
    // Chunks come from new[], aligned for any entry type.
    const size_t at = alignUp(used);
    if (!chunks.empty() && at + size <= kJournalChunk) {
        used = at + size;
        return chunks.back().get() + at;
    }
    return allocateSlow(size, align, small);
}

void* Journal::allocateSlow(size_t size, size_t align, bool small) {
    auto alignUp = [align](uintptr_t x) { return (x + align - 1) & ~uintptr_t(align - 1); };
    if (size + align > kJournalChunk) {
        bigChunks_.emplace_back(new unsigned char[size + align]);
        return reinterpret_cast<void*>(alignUp(reinterpret_cast<uintptr_t>(bigChunks_.back().get())));
    }
    auto& chunks = small ? smallChunks_ : chunks_;
    size_t& used = small ? smallUsed_ : used_;
    auto& spare = doc_.spareJournalChunks_;
    if (!spare.empty()) {
        chunks.push_back(std::move(spare.back()));
        spare.pop_back();
    } else {
        chunks.emplace_back(new unsigned char[kJournalChunk]);
    }
    used = size;
    return chunks.back().get();
}

namespace {
struct StyleRecord {
    Art* art;
    uint32_t saved;  // into the journal's distinct styles
};
struct TagRecord {
    Art* art;
    SharedTags saved;
};
struct AttrRecord {
    Art* art;
    int32_t saved;
};
template <class R>
R* recordOf(uintptr_t op) {
    return reinterpret_cast<R*>(op & ~uintptr_t(3));
}
}  // namespace

void Journal::hold(Art* art) {
    if (art->heldGen_ == generation_) return;
    art->heldGen_ = generation_;
    ++art->refs_;
    held_.push_back(art);
}

// The record takes over the art's reference to its style.
void Journal::saveStyle(Art* art) {
    const uint32_t saved = art->style_;
    push(new (allocate(sizeof(StyleRecord), alignof(StyleRecord), true)) StyleRecord{art, saved}, kStyleOp);
}

void Journal::saveTags(Art* art, SharedTags saved) {
    push(new (allocate(sizeof(TagRecord), alignof(TagRecord), true)) TagRecord{art, std::move(saved)}, kTagOp);
}

void Journal::saveAttr(Art* art) {
    push(new (allocate(sizeof(AttrRecord), alignof(AttrRecord), true)) AttrRecord{art, art->attr_}, kAttrOp);
}

// Records swap the saved state with the current one, so they go both ways.
inline void Journal::flip(uintptr_t op) {
    switch (op & kOpMask) {
    case kStyleOp: {
        auto* r = recordOf<StyleRecord>(op);
        std::swap(r->art->style_, r->saved);
        break;
    }
    case kTagOp: {
        auto* r = recordOf<TagRecord>(op);
        r->art->tags_.swap(r->saved);
        break;
    }
    case kAttrOp: {
        auto* r = recordOf<AttrRecord>(op);
        std::swap(r->art->attr_, r->saved);
        break;
    }
    default: break;
    }
}

namespace {
// Replays touch objects all over the document: the lines a record will
// swap are asked for a few records ahead, the record itself further ahead.
constexpr size_t kAhead = 24;

void prefetchRecord(uintptr_t op) { __builtin_prefetch(reinterpret_cast<const void*>(op & ~uintptr_t(3))); }
}  // namespace

// The callers ask for it: GCC drops a request made in a function that has
// no other effect.
inline const void* Journal::targetOf(uintptr_t op) {
    switch (op & kOpMask) {
    case kStyleOp: return &recordOf<StyleRecord>(op)->art->style_;
    case kTagOp: return &recordOf<TagRecord>(op)->art->tags_;
    case kAttrOp: return &recordOf<AttrRecord>(op)->art->attr_;
    default: return nullptr;
    }
}

void Journal::flipAsRead(bool keep) {
    const GeometrySource* source = doc_.geometrySource_.get();
    forEachIndex(asRead_.size(), 2048, [&](size_t i) {
        AsRead& r = asRead_[i];
        Art* a = r.art;
        if (r.saved) {
            a->segments_ = std::move(r.saved->segments);
            a->closed_ = r.saved->closed;
            r.saved.reset();
            a->asRead_ = false;
        } else if (!keep) {
            // Into the art's own buffer, which has room for the points as read
            // unless the count changed: no allocation here and no free there
            // (on another thread's heap). The points change only once read.
            source->restore(*a, a->segments_, a->closed_);
            a->asRead_ = true;
        } else {
            // Read back first: should that fail, the art keeps what it has.
            std::vector<PathSegment> segments;
            bool closed = false;
            source->restore(*a, segments, closed);
            r.saved.reset(new SavedPoints{std::move(a->segments_), a->closed_});
            a->segments_ = std::move(segments);
            a->closed_ = closed;
            a->asRead_ = true;
        }
        ++a->geomVersion_;
    });
}

void Journal::undo(bool keepRedo) {
    flipAsRead(keepRedo);
    const size_t n = ops_.size();
    for (size_t i = n; i-- > 0;) {
        if (i >= 2 * kAhead) prefetchRecord(ops_[i - 2 * kAhead]);
        if (i >= kAhead) __builtin_prefetch(targetOf(ops_[i - kAhead]), 1);
        const uintptr_t op = ops_[i];
        if ((op & kOpMask) == kEntryOp) reinterpret_cast<Entry*>(op)->undo(doc_);
        else flip(op);
    }
}


void Journal::redo() {
    const size_t n = ops_.size();
    for (size_t i = 0; i < n; ++i) {
        if (i + 2 * kAhead < n) prefetchRecord(ops_[i + 2 * kAhead]);
        if (i + kAhead < n) __builtin_prefetch(targetOf(ops_[i + kAhead]), 1);
        const uintptr_t op = ops_[i];
        if ((op & kOpMask) == kEntryOp) reinterpret_cast<Entry*>(op)->redo(doc_);
        else flip(op);
    }
    flipAsRead(true);
}

void Journal::clear() {
    // Newest first, so later entries let go before the ones they build on.
    for (auto it = ops_.rbegin(); it != ops_.rend(); ++it) {
        switch (*it & kOpMask) {
        case kEntryOp: reinterpret_cast<Entry*>(*it)->~Entry(); break;
        case kTagOp: recordOf<TagRecord>(*it)->~TagRecord(); break;
        case kStyleOp: doc_.styles_.release(recordOf<StyleRecord>(*it)->saved); break;
        default: break;  // attributes own nothing
        }
    }
    ops_.clear();
    asRead_.clear();
    // Oldest first: an undo just replayed the records newest first, so the
    // objects it touched last are the ones still in the cache.
    for (size_t i = 0, n = held_.size(); i < n; ++i) {
        // The objects are far apart: ask for them a little ahead.
        if (i + 12 < n) __builtin_prefetch(held_[i + 12], 1);
        Art* a = held_[i];
        if (a->heldGen_ == generation_) a->heldGen_ = 0;  // a later save takes a new reference
        doc_.release(a);
    }
    held_.clear();
    // Chunks and lists are kept for the next journal (chunks up to 64 MB).
    constexpr size_t kSpareLimit = 1024;
    for (auto* list : {&chunks_, &smallChunks_}) {
        for (auto& c : *list)
            if (doc_.spareJournalChunks_.size() < kSpareLimit) doc_.spareJournalChunks_.push_back(std::move(c));
        list->clear();
    }
    if (ops_.capacity() > doc_.spareOps_.capacity()) ops_.swap(doc_.spareOps_);
    if (held_.capacity() > doc_.spareHeld_.capacity()) held_.swap(doc_.spareHeld_);
    if (asRead_.capacity() > doc_.spareAsRead_.capacity()) asRead_.swap(doc_.spareAsRead_);
    bigChunks_.clear();
    used_ = 0;
    smallUsed_ = 0;
    doc_.collectGarbage();
}

}  // namespace amb::host
