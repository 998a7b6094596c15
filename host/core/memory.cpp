/*
 * Hands out malloc'd blocks and handles and records each in a table keyed by its address. A handle
 * is a small heap cell pointing to its block, so it takes two allocations that are freed together.
 * Freeing looks the address up first, so one that is not in the table gives an error code and does
 * not reach free(). Both kinds draw their numbers from one counter, by which the listings sort the
 * unordered tables. Whatever is still recorded at the end is freed by the destructor.
 */
#include "host/core/memory.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace amb::host {

void releaseFreeMemory() {
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
}

Memory::~Memory() {
    for (auto& [h, info] : handles_) {
        std::free(*h);
        delete h;
    }
    for (auto& [b, info] : blocks_) std::free(const_cast<void*>(b));
}

MdHandle Memory::newHandle(int32_t size, std::string origin) {
    if (size < 0) return nullptr;
    // The extra byte avoids malloc(0), which may return null and would pass for a failure here.
    // The recorded size remains the one asked for.
    void* block = std::malloc(size_t(size) + 1);
    if (!block) return nullptr;
    MdHandle h = new void*(block);
    handles_.emplace(h, Allocation{h, size, std::move(origin), ++serial_});
    return h;
}

ErrorCode Memory::disposeHandle(MdHandle handle) {
    auto it = handles_.find(handle);
    if (it == handles_.end()) return kBadHandleErr;
    // The block goes before the cell, since its address is read from the cell.
    std::free(*handle);
    delete handle;
    handles_.erase(it);
    return kNoErr;
}

int32_t Memory::handleSize(MdHandle handle) const {
    auto it = handles_.find(handle);
    return it == handles_.end() ? -1 : it->second.size;
}

void* Memory::allocateBlock(int32_t size, std::string name) {
    if (size < 0) return nullptr;
    void* block = std::malloc(size_t(size) + 1);
    if (!block) return nullptr;
    blocks_.emplace(block, Allocation{block, size, std::move(name), ++serial_});
    return block;
}

ErrorCode Memory::freeBlock(void* block) {
    auto it = blocks_.find(block);
    if (it == blocks_.end()) return kBadHandleErr;
    std::free(block);
    blocks_.erase(it);
    return kNoErr;
}

namespace {
std::vector<Memory::Allocation> sorted(std::vector<Memory::Allocation> v) {
    std::sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return a.serial < b.serial; });
    return v;
}
}  // namespace

std::vector<Memory::Allocation> Memory::handles() const {
    std::vector<Allocation> v;
    for (const auto& [h, info] : handles_) v.push_back(info);
    return sorted(std::move(v));
}

std::vector<Memory::Allocation> Memory::blocks() const {
    std::vector<Allocation> v;
    for (const auto& [b, info] : blocks_) v.push_back(info);
    return sorted(std::move(v));
}

std::string Memory::describeOutstanding() const {
    std::ostringstream s;
    for (const auto& a : handles()) s << "handle " << a.address << " size " << a.size << " '" << a.name << "'\n";
    for (const auto& a : blocks()) s << "block " << a.address << " size " << a.size << " '" << a.name << "'\n";
    return s.str();
}

}  // namespace amb::host
