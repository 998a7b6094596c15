// Fault injection for the suites served to modules. When switched on for a
// host, every suite table a module acquires through Basic.acquireSuite is
// replaced by a table of trampolines that count the module's calls and can
// make one of them fail:
//
// - FailCall: the Nth call that returns an ErrorCode (Basic.acquireSuite and
//   Basic.releaseSuite included) returns the chosen code without reaching the
//   host;
// - NullHandle: the Nth MdMemory.newHandle call succeeds with a null handle;
// - FailOp: the Nth call of one operation ("setPathSegments"), counted from
//   the moment it is armed, returns the chosen code (a front end's tests arm
//   it while a dialog is open).
//
// Only module calls are counted: the host's own code uses the registry or the
// core directly and never sees the trampolines. Switched off (the default),
// modules get the host's tables themselves and nothing is counted.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/suite_registry.h"
#include "shell/platform/amb_platform.h"

namespace amb::host::fault {

enum class Role { Pass, Fallible, NewHandle };

// One counted call that returns an ErrorCode.
struct CallRecord {
    int64_t index = 0;        // 1-based among fallible calls
    int64_t handleIndex = 0;  // 1-based among MdMemory.newHandle calls, else 0
    const char* suite = "";   // "AI Art Suite", "Basic" for the message's Basic suite
    const char* op = "";      // "getArtType"
    std::string detail;       // the suite asked for, for acquireSuite and releaseSuite
    std::string selector;     // the message under way ("AI Go"), empty outside one
    int32_t dialogDepth = 0;  // modal dialogs open at the call
    bool injected = false;    // this call was made to fail
    ErrorCode result = kNoErr;  // what the module got
};

class FaultInjector {
public:
    FaultInjector() = default;
    ~FaultInjector();
    FaultInjector(const FaultInjector&) = delete;
    FaultInjector& operator=(const FaultInjector&) = delete;

    // Starts counting from zero with an empty trace and no fault armed.
    void enable();
    void disable();
    bool enabled() const { return enabled_; }

    // Arms one fault, counted from the last enable().
    void failCall(int64_t n, ErrorCode code);
    void nullHandle(int64_t n);
    void failOp(const char* op, int64_t n, ErrorCode code);

    int64_t calls() const { return calls_; }            // every counted call
    int64_t fallibleCalls() const { return fallible_; }  // those returning an ErrorCode
    int64_t newHandleCalls() const { return newHandles_; }
    bool injected() const { return injected_; }  // the armed fault has been made
    const CallRecord* injectedCall() const;
    const std::vector<CallRecord>& trace() const { return trace_; }

    // ---- Hooks of the host --------------------------------------------------------
    // Basic.acquireSuite and Basic.releaseSuite of a module while enabled.
    ErrorCode acquire(SuiteRegistry& registry, const char* name, int32_t version, const void** suite);
    ErrorCode release(SuiteRegistry& registry, const char* name, int32_t version);
    void beginMessage(const char* selector);
    void endMessage();

    // ---- Used by the trampolines ---------------------------------------------------
    struct Verdict {
        bool fail = false;
        bool nullHandle = false;
        ErrorCode code = kNoErr;
        int64_t index = 0;  // of the call in the trace, 0 for calls not traced
    };
    static FaultInjector* active() { return active_; }
    Verdict enter(const char* suite, const char* op, Role role, const char* detail = nullptr);
    void leave(int64_t index, ErrorCode result) {
        if (index > 0 && index <= static_cast<int64_t>(trace_.size())) trace_[static_cast<size_t>(index - 1)].result = result;
    }

    // The table of trampolines standing for `suite`, which is remembered as the
    // table the calls go on to; `suite` itself when the name is not a known suite.
    static const void* wrap(const char* name, int32_t version, const void* suite);

private:
    enum class Kind { None, FailCall, NullHandle, FailOp };
    static inline FaultInjector* active_ = nullptr;
    bool enabled_ = false;
    Kind kind_ = Kind::None;
    int64_t target_ = 0;
    ErrorCode code_ = kNoErr;
    std::string op_;      // FailOp: the operation, target_ counting down its calls
    int64_t calls_ = 0;
    int64_t fallible_ = 0;
    int64_t newHandles_ = 0;
    bool injected_ = false;
    std::vector<CallRecord> trace_;
    std::vector<std::string> selectors_;
};

// Marks the message a module is handling, at no cost while the injector is off.
class MessageScope {
public:
    MessageScope(FaultInjector& faults, const char* selector) : faults_(faults), on_(faults.enabled()) {
        if (on_) faults_.beginMessage(selector);
    }
    ~MessageScope() {
        if (on_) faults_.endMessage();
    }
    MessageScope(const MessageScope&) = delete;
    MessageScope& operator=(const MessageScope&) = delete;

private:
    FaultInjector& faults_;
    bool on_;
};

}  // namespace amb::host::fault
