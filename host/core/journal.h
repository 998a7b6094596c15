// The undo journal of one filter invocation (see Journal below): what the
// document's changes saved, replayed backward for undo and forward for redo.
// The entries each change records are in journal_entries.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "host/core/document.h"

namespace amb::host {

// The changes of one filter invocation, or of what is left of it after an
// undo inside it. Undo replays the entries backward, redo forward; each
// entry swaps the saved state with the current one, so it can go both ways.
class Journal {
public:
    explicit Journal(Document& doc);
    ~Journal();
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    bool empty() const { return ops_.empty() && asRead_.empty(); }
    size_t size() const { return ops_.size() + asRead_.size(); }
    uint64_t generation() const { return generation_; }
    // Back to the state when the journal started; unless `keepRedo`, the
    // journal is dropped next, and what it undid need not be kept for redo.
    void undo(bool keepRedo = true);
    void redo();  // forward again
    void clear(); // forget the entries (and let unreferenced art go)

    struct Entry {
        virtual ~Entry() = default;
        virtual void undo(Document& doc) = 0;
        virtual void redo(Document& doc) = 0;
    };
    void add(std::unique_ptr<Entry> e);
    // An entry built in the journal's own storage (no allocation of its own).
    template <class T, class... Args>
    void emplace(Args&&... args) {
        static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "journal chunks align as new[] does");
        void* p = allocate(sizeof(T), alignof(T));
        push(new (p) T(std::forward<Args>(args)...), kEntryOp);
    }

private:
    friend class Document;
    // The saved styles, tag maps and attributes, the bulk of a preview's
    // changes, are plain records in the chunks: undone by kind, with nothing
    // to tear down but a tag map's reference, and no reference each on its
    // art (the journal holds each such art once, see hold()).
    enum : uintptr_t { kEntryOp = 0, kStyleOp = 1, kTagOp = 2, kAttrOp = 3, kOpMask = 3 };
    // Small records (tags, attributes) have chunks of their own, so that
    // the passes over them read them densely, not between saved styles.
    void* allocate(size_t size, size_t align, bool small = false);
    void* allocateSlow(size_t size, size_t align, bool small);
    void push(void* record, uintptr_t kind) { ops_.push_back(reinterpret_cast<uintptr_t>(record) | kind); }
    void hold(Art* art);
    void saveStyle(Art* art);
    void saveTags(Art* art, SharedTags saved);
    void saveAttr(Art* art);
    // The points of art marked as read: the document's geometry source gives
    // them back, so only the art is noted.
    void saveAsRead(Art* art) { asRead_.push_back({art, nullptr}); }
    void flipAsRead(bool keep);
    void flip(uintptr_t op);
    static const void* targetOf(uintptr_t op);  // what a record's replay writes

    Document& doc_;
    uint64_t generation_;
    std::vector<uintptr_t> ops_;  // record address | kind, each built in chunks_
    std::vector<Art*> held_;      // art the records refer to, one reference each
    // Points saved as read. They are the art's points and closing alone, which
    // nothing else the journal replays reads or writes, so these flip apart
    // from the replay, on several threads when many.
    using AsRead = AsReadNote;
    using SavedPoints = AsReadNote::Saved;
    std::vector<AsRead> asRead_;
    std::vector<std::unique_ptr<unsigned char[]>> chunks_;     // of the standard size
    std::vector<std::unique_ptr<unsigned char[]>> bigChunks_;  // one entry each
    size_t used_ = 0;  // bytes used of the last chunk
    std::vector<std::unique_ptr<unsigned char[]>> smallChunks_;
    size_t smallUsed_ = 0;
};

}  // namespace amb::host
