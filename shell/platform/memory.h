// Memory the host lends to modules: blocks (SP Blocks) and memory handles (AI
// MdMemory). The host accounts for every live allocation, so what a module
// leaves behind can be listed. Shared types are in types.h; the parameter
// record a FilterMessage carries is in messages.h; the other suites are in the
// headers beside this one.
#pragma once

#include "shell/platform/types.h"

namespace amb {

struct BlocksSuite {
    AMB_SUITE("SP Blocks Suite", 2)
    // *block = size bytes, not cleared (size 0 is allowed), the caller's until
    // freeBlock; debugName (null: no name) names it in the host's leak list. A
    // negative size: kBadParameterErr; no memory: kOutOfMemoryErr.
    ErrorCode (*allocateBlock)(int32_t size, const char* debugName, void** block);
    // A block allocateBlock did not give, or that is freed already (a null
    // one too): kBadHandleErr.
    ErrorCode (*freeBlock)(void* block);
};

struct MdMemorySuite {
    AMB_SUITE("AI MdMemory Suite", 1)
    // *handle = a new handle to size bytes, contents not cleared, the caller's
    // until disposeHandle (a filter's parameter record passes to the host, see
    // FilterMessage). A negative size: kBadParameterErr; no memory:
    // kOutOfMemoryErr.
    ErrorCode (*newHandle)(int32_t size, MdHandle* handle);
    // Null: nothing to do, kNoErr. A handle never given or disposed already:
    // kBadHandleErr.
    ErrorCode (*disposeHandle)(MdHandle handle);
    // *size = the size the handle was made with. A handle not live (null too):
    // kBadHandleErr.
    ErrorCode (*getHandleSize)(MdHandle handle, int32_t* size);
};

}  // namespace amb
