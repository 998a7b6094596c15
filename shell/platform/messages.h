// The host's calls into a module: the message records, the callers and
// selectors of PluginMain and its export macro, and the two SP suites that
// come with every message: Basic, which acquires all the others, and Access.
// Shared types are in types.h; the other suites in the family headers beside
// it, all included by amb_platform.h.
#pragma once

#include "shell/platform/types.h"

#if defined(_WIN32)
#define AMB_EXPORT extern "C" __declspec(dllexport)
#else
#define AMB_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace amb {

// ---- Messages ---------------------------------------------------------------
struct BasicSuite;

// The head of every message. The host fills in the check word, the module's
// reference and the Basic suite on each call. The globals slot is the module's:
// what it leaves there comes back with its next call, also after an unload
// and reload.
struct HostMessage {
    int32_t check;
    PluginRef pluginRef;
    void* globals;
    const BasicSuite* basic;
};

// "AI Filter" calls. parameters: the filter's parameter record, null until the
// module makes one (MdMemory.newHandle) and leaves it here; the host then keeps
// it between uses, hands it back with every call, and disposes of it at
// shutdown.
struct FilterMessage {
    HostMessage d;
    FilterHandle filter;
    MdHandle parameters;
};

// Callers and selectors.
inline constexpr const char* kCallerAccess = "SP Access";
inline constexpr const char* kCallerInterface = "SP Interface";
inline constexpr const char* kCallerFilter = "AI Filter";
inline constexpr const char* kCallerMenu = "AI Menu";
inline constexpr const char* kSelectorUnload = "Unload";
inline constexpr const char* kSelectorReload = "Reload";
inline constexpr const char* kSelectorStartup = "Startup";
inline constexpr const char* kSelectorShutdown = "Shutdown";
inline constexpr const char* kSelectorAbout = "About";
inline constexpr const char* kSelectorGetParameters = "AI Get Parameters";
inline constexpr const char* kSelectorGo = "AI Go";
inline constexpr const char* kSelectorUpdate = "AI Update";

// PluginMain, the one export of a module: message is a HostMessage, or for
// "AI Filter" a FilterMessage, which begins with one; never null. The host
// takes the result as it is.
using PluginMainProc = ErrorCode (*)(const char* caller, const char* selector, void* message);

// ---- Suites -----------------------------------------------------------------
// Not acquired: it comes in every HostMessage.
struct BasicSuite {
    // *suite = the record of exactly this name and version, the host's and
    // valid for its life. Each success is counted and wants one releaseSuite.
    // An unknown name or version: kSuiteNotFoundErr.
    ErrorCode (*acquireSuite)(const char* name, int32_t version, const void** suite);
    // Gives back one acquisition. None outstanding: kBadParameterErr; an
    // unknown name or version: kSuiteNotFoundErr.
    ErrorCode (*releaseSuite)(const char* name, int32_t version);
    // 1 when both strings are equal byte for byte, else 0 (also when one is null).
    Boolean32 (*isEqual)(const char* a, const char* b);
};

struct AccessSuite {
    AMB_SUITE("SP Access Suite", 3)
    // The module's file as the host opened it (an absolute path) and a NUL. An
    // unknown plug-in reference: kBadHandleErr; maxLength not above the path's
    // length: kBadParameterErr, nothing written (no truncation).
    ErrorCode (*getPluginFileName)(PluginRef plugin, char* buffer, int32_t maxLength);
};

}  // namespace amb
