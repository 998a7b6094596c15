// Memory handles and blocks the host gives out, with leak accounting: every
// live allocation is known by address, size and name, so a test can list what
// a module left behind.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "shell/platform/amb_platform.h"

namespace amb::host {

// Gives what the allocator holds free back to the system, where it can
// (glibc keeps freed small blocks, and the pages they fill, for itself).
void releaseFreeMemory();

class Memory {
public:
    Memory() = default;
    ~Memory();
    Memory(const Memory&) = delete;
    Memory& operator=(const Memory&) = delete;

    struct Allocation {
        const void* address;  // the handle (MdHandle) or the block
        int32_t size;
        std::string name;     // block name, or the handle's origin ("plug-in", "matching art")
        uint64_t serial;      // allocation order
    };

    // Handles: *handle is the block. Null on a negative size.
    MdHandle newHandle(int32_t size, std::string origin = "plug-in");
    ErrorCode disposeHandle(MdHandle handle);  // kBadHandleErr for a handle not live
    bool isHandle(MdHandle handle) const { return handles_.count(handle) != 0; }
    int32_t handleSize(MdHandle handle) const;  // -1 for a handle not live

    // Blocks.
    void* allocateBlock(int32_t size, std::string name);
    ErrorCode freeBlock(void* block);
    bool isBlock(const void* block) const { return blocks_.count(block) != 0; }

    size_t outstandingHandles() const { return handles_.size(); }
    size_t outstandingBlocks() const { return blocks_.size(); }
    std::vector<Allocation> handles() const;  // in allocation order
    std::vector<Allocation> blocks() const;
    std::string describeOutstanding() const;  // one line per live allocation

private:
    std::unordered_map<MdHandle, Allocation> handles_;
    std::unordered_map<const void*, Allocation> blocks_;
    uint64_t serial_ = 0;
};

}  // namespace amb::host
