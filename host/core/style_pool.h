// The path styles of a document, each kept once (see StylePool below); the
// document (document.h) and its undo journal (journal.h) hold indices into it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "shell/platform/amb_platform.h"

namespace amb::host {

// The path styles of a document's art, each kept once: art and the undo
// journal refer to a style by index and hold a counted reference to it. Most
// documents have few distinct styles, so art stays small and restyling many
// objects reads and writes an index instead of the whole record. Addresses
// are stable (chunks); a slot whose last reference goes is reused.
class StylePool {
public:
    StylePool();
    // The index of a style with these bits, with one more reference to it.
    uint32_t intern(const PathStyle& style);
    void retain(uint32_t index) { ++refs_[index]; }
    void release(uint32_t index);
    const PathStyle& at(uint32_t index) const { return chunks_[index >> kChunkBits][index & kChunkMask]; }
    size_t live() const { return live_; }  // distinct styles referred to
    uint32_t refs(uint32_t index) const { return refs_[index]; }

private:
    static constexpr uint32_t kChunkBits = 8;
    static constexpr uint32_t kChunkMask = (1u << kChunkBits) - 1;
    PathStyle& slot(uint32_t index) { return chunks_[index >> kChunkBits][index & kChunkMask]; }
    void grow();
    std::vector<std::unique_ptr<PathStyle[]>> chunks_;
    std::vector<uint32_t> refs_;    // per index; 0: free
    std::vector<uint64_t> hashes_;  // per index
    std::vector<uint32_t> free_;
    std::vector<uint32_t> table_;   // open addressing: index + 1, 0 empty
    size_t live_ = 0;
    // Objects restyled alike come in runs: the last few styles are tried first.
    uint32_t recent_[4] = {UINT32_MAX, UINT32_MAX, UINT32_MAX, UINT32_MAX};
    uint32_t recentNext_ = 0;
};

}  // namespace amb::host
