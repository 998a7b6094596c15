/*
 * Stands between a module and the host's suites, counting calls and putting an error or a null
 * handle in place of a chosen one. acquire() gets the real table from the registry, and wrap()
 * remembers it in gOriginal and hands back a static table of the same type filled with
 * trampolines. A trampoline asks the active injector through enter(), then returns the injected
 * outcome or calls the real operation and records its result with leave(). The active injector and
 * the real tables are global, so calls go to the injector that last ran enable, acquire or
 * release.
 */
#include "host/fault/fault.h"

#include <cstring>
#include <tuple>

#include "host/adm/adm.h"

namespace amb::host::fault {

namespace {

// A string literal as a template argument: the operation's name.
template <size_t N>
struct Name {
    // Public and fixed in size, as a class type used as a template argument requires. The
    // terminating zero is copied too, so text works as a C string.
    char text[N];
    constexpr Name(const char (&s)[N]) {
        for (size_t i = 0; i < N; ++i) text[i] = s[i];
    }
};

// The table a wrapped suite's calls go on to, per suite type.
template <class S>
const S* gOriginal = nullptr;

// Left undefined: only members that are plain function pointers match the specialization below,
// and anything else fails to compile.
template <Name OpName, auto Member, Role R, class Type = decltype(Member)>
struct Trampoline;

template <Name OpName, auto Member, Role R, class S, class Result, class... Args>
struct Trampoline<OpName, Member, R, Result (*S::*)(Args...)> {
    // Static, so its address has the same type as the suite's entry and can be stored in the
    // table.
    static Result call(Args... args) {
        const S* original = gOriginal<S>;
        FaultInjector* f = FaultInjector::active();
        // A module may still hold this table after disable(); its calls then pass straight
        // through, uncounted.
        if (!f || !f->enabled()) return (original->*Member)(args...);
        const FaultInjector::Verdict v = f->enter(S::kName, OpName.text, R);
        // A Pass operation is counted but cannot fail. The other branch is discarded for it at
        // compile time, so its result need not be an ErrorCode.
        if constexpr (R == Role::Pass) {
            return (original->*Member)(args...);
        } else {
            if (v.fail) {
                f->leave(v.index, v.code);
                return v.code;
            }
            if constexpr (R == Role::NewHandle) {
                if (v.nullHandle) {
                    // Picks the second argument of newHandle, where the new handle is stored.
                    MdHandle* out = std::get<1>(std::tie(args...));
                    if (out) *out = nullptr;
                    // No leave() is needed, since the record's result already starts as kNoErr.
                    return kNoErr;
                }
            }
            const Result result = (original->*Member)(args...);
            // A call may end a dialog's run and the injector with it: look again.
            if (FaultInjector* g = FaultInjector::active(); g == f && g->enabled()) g->leave(v.index, result);
            return result;
        }
    }
};

// Both macros rely on the S and t declared inside AMB_WRAPPED. The operation's name serves as the
// recorded string and as the member to fill.
#define AMB_P(op) t.op = &Trampoline<#op, &S::op, Role::Pass>::call
#define AMB_F(op) t.op = &Trampoline<#op, &S::op, Role::Fallible>::call
// Defines wrapped() for one suite, with a table built once on first use. The assertion compares
// the suite's size with count, not with the assignments, so an operation left out of the list
// stays null. The list is variadic because the template arguments of newHandle contain commas.
#define AMB_WRAPPED(Suite, count, ...)                                        \
    template <>                                                              \
    const Suite& wrapped<Suite>() {                                          \
        using S = Suite;                                                     \
        static_assert(sizeof(S) == (count) * sizeof(void (*)()), "every operation of " #Suite); \
        static const S table = [] {                                          \
            S t{};                                                           \
            __VA_ARGS__;                                                     \
            return t;                                                        \
        }();                                                                 \
        return table;                                                        \
    }

// Has no general body, so a suite named in wrap() needs its own AMB_WRAPPED entry below.
template <class S>
const S& wrapped();

// AMB_F is for operations that return an ErrorCode, since an injected failure returns one in place
// of the result. AMB_P takes the rest. A new operation needs both its entry here and a higher
// count.
AMB_WRAPPED(BlocksSuite, 2, AMB_F(allocateBlock); AMB_F(freeBlock))
AMB_WRAPPED(AccessSuite, 1, AMB_F(getPluginFileName))
AMB_WRAPPED(MdMemorySuite, 3, t.newHandle = &Trampoline<"newHandle", &S::newHandle, Role::NewHandle>::call;
            AMB_F(disposeHandle); AMB_F(getHandleSize))
AMB_WRAPPED(RealMathSuite, 12, AMB_P(realDiv); AMB_P(realSin); AMB_P(realCos); AMB_P(realATan);
            AMB_P(degreeToRadian); AMB_P(realPointAngle); AMB_P(realPointLength); AMB_P(matrixSetIdentity);
            AMB_P(matrixSetTranslate); AMB_P(matrixConcatTranslate); AMB_P(matrixConcatScale);
            AMB_P(matrixConcatRotate))
AMB_WRAPPED(ArtSuite, 10, AMB_F(newArt); AMB_F(disposeArt); AMB_F(duplicateArt); AMB_F(getArtType);
            AMB_F(getArtUserAttr); AMB_F(setArtUserAttr); AMB_F(getArtParent); AMB_F(getArtFirstChild);
            AMB_F(getArtSibling); AMB_F(getArtBounds))
AMB_WRAPPED(UserSuite, 2, AMB_F(realToString); AMB_F(stringToReal))
AMB_WRAPPED(UndoSuite, 1, AMB_F(undoChanges))
AMB_WRAPPED(DocumentSuite, 2, AMB_F(getDocumentSetup); AMB_F(redrawDocument))
AMB_WRAPPED(MatchingArtSuite, 1, AMB_F(getMatchingArt))
AMB_WRAPPED(PathSuite, 6, AMB_F(getPathSegmentCount); AMB_F(setPathSegmentCount); AMB_F(getPathSegments);
            AMB_F(setPathSegments); AMB_F(getPathClosed); AMB_F(setPathClosed))
AMB_WRAPPED(PathStyleSuite, 2, AMB_F(getPathStyle); AMB_F(setPathStyle))
AMB_WRAPPED(RandomSuite, 1, AMB_P(floatRnd))
AMB_WRAPPED(TransformArtSuite, 1, AMB_F(transformArt))
AMB_WRAPPED(TextStreamSuite, 12, AMB_F(isEmpty); AMB_F(newStream); AMB_F(disposeStream); AMB_F(seek);
            AMB_F(tell); AMB_F(readChars); AMB_F(deleteChars); AMB_F(writeChars); AMB_F(getCharStyle);
            AMB_F(setCharStyle); AMB_F(getPaintStyle); AMB_F(setPaintStyle))
AMB_WRAPPED(TagSuite, 2, AMB_F(setTag); AMB_F(getTag))
AMB_WRAPPED(LayerSuite, 4, AMB_F(insertLayer); AMB_F(setLayerTitle); AMB_F(getLayerTitle); AMB_F(countLayers))
AMB_WRAPPED(GradientSuite, 1, AMB_F(countGradients))
AMB_WRAPPED(MenuSuite, 2, AMB_F(updateMenuItemAutomatically); AMB_F(enableItem))
AMB_WRAPPED(FilterSuite, 2, AMB_F(addFilter); AMB_F(getFilterMenuItem))
AMB_WRAPPED(AdmBasicSuite, 2, AMB_F(getIndexString); AMB_P(messageAlert))
AMB_WRAPPED(AdmDialogSuite, 5, AMB_P(modal); AMB_P(getUserData); AMB_P(getItem); AMB_P(getBoundsRect);
            AMB_P(setBoundsRect))
AMB_WRAPPED(AdmItemSuite, 26, AMB_P(setNotifyProc); AMB_P(defaultNotify); AMB_P(sendNotify); AMB_P(getDialog);
            AMB_P(getID); AMB_P(getList); AMB_P(show); AMB_P(isVisible); AMB_P(activate); AMB_P(selectAll);
            AMB_P(setText); AMB_P(getText); AMB_P(setUnits); AMB_P(setPrecision); AMB_P(setMinIntValue);
            AMB_P(setMaxIntValue); AMB_P(setMinFloatValue); AMB_P(setMaxFloatValue); AMB_P(setSmallIncrement);
            AMB_P(setLargeIncrement); AMB_P(setBooleanValue); AMB_P(getBooleanValue); AMB_P(setIntValue);
            AMB_P(getIntValue); AMB_P(setFloatValue); AMB_P(getFloatValue))
AMB_WRAPPED(AdmIconSuite, 1, AMB_P(getIconFromResource))
AMB_WRAPPED(AdmListSuite, 4, AMB_P(insertEntry); AMB_P(indexEntry); AMB_P(getActiveEntry);
            AMB_P(numberOfEntries))
AMB_WRAPPED(AdmEntrySuite, 5, AMB_P(setText); AMB_P(getText); AMB_P(setID); AMB_P(getID); AMB_P(select))
AMB_WRAPPED(AdmNotifierSuite, 1, AMB_P(isNotifierType))

#undef AMB_WRAPPED
#undef AMB_F
#undef AMB_P

template <class... Suites>
const void* wrapOne(const char* name, int32_t version, const void* suite) {
    // Stays the answer when no suite matches both name and version, so such a table is used
    // unwrapped and its calls are not counted. The fold stops at the first match, and sets
    // gOriginal before the wrapped table is handed out.
    const void* out = suite;
    ((std::strcmp(name, Suites::kName) == 0 && version == Suites::kVersion
          ? (gOriginal<Suites> = static_cast<const Suites*>(suite), out = &wrapped<Suites>(), true)
          : false) ||
     ...);
    return out;
}

constexpr const char* kBasic = "Basic";

}  // namespace

FaultInjector::~FaultInjector() {
    // Another injector may have become active since, and must stay so.
    if (active_ == this) active_ = nullptr;
}

// Clears any armed fault, so arming comes after this call.
void FaultInjector::enable() {
    enabled_ = true;
    active_ = this;
    kind_ = Kind::None;
    target_ = 0;
    code_ = kNoErr;
    calls_ = fallible_ = newHandles_ = 0;
    injected_ = false;
    trace_.clear();
    selectors_.clear();
}

// Counts and trace stay readable until the next enable().
void FaultInjector::disable() { enabled_ = false; }

// Compared with the running number of fallible calls, so an n already passed does not fire.
void FaultInjector::failCall(int64_t n, ErrorCode code) {
    kind_ = Kind::FailCall;
    target_ = n;
    code_ = code;
}

// Here n must be 1 or more, because records of other operations carry handleIndex 0.
void FaultInjector::nullHandle(int64_t n) {
    kind_ = Kind::NullHandle;
    target_ = n;
    code_ = kNoErr;
}

void FaultInjector::failOp(const char* op, int64_t n, ErrorCode code) {
    kind_ = Kind::FailOp;
    op_ = op;
    target_ = n;
    code_ = code;
    // Lets a fault be armed again after an earlier one was made, without a new enable().
    injected_ = false;
}

// Gives the first injected record even if failOp was armed again later. The pointer goes stale
// once another call is traced or enable() clears the trace.
const CallRecord* FaultInjector::injectedCall() const {
    for (const CallRecord& r : trace_)
        if (r.injected) return &r;
    return nullptr;
}

// Calling acquireSuite, realSin and newHandle in turn leaves calls_ at 3, fallible_ at 2 and
// newHandles_ at 1.
FaultInjector::Verdict FaultInjector::enter(const char* suite, const char* op, Role role, const char* detail) {
    ++calls_;
    Verdict v;
    // The index stays 0 here, which leave() ignores.
    if (role == Role::Pass) return v;
    CallRecord r;
    r.index = ++fallible_;
    if (role == Role::NewHandle) r.handleIndex = ++newHandles_;
    r.suite = suite;
    r.op = op;
    if (detail) r.detail = detail;
    // Messages can nest; the innermost one is recorded.
    if (!selectors_.empty()) r.selector = selectors_.back();
    if (Adm* adm = Adm::current()) r.dialogDepth = static_cast<int32_t>(adm->openDialogs().size());
    v.index = r.index;
    if (!injected_) {
        // The name is tested before the countdown, so only calls of that operation lower target_.
        // Armed with 2, the first call leaves 1 and the second reaches 0 and fails.
        if ((kind_ == Kind::FailCall && r.index == target_) ||
            (kind_ == Kind::FailOp && op_ == op && --target_ == 0)) {
            v.fail = true;
            v.code = code_;
        } else if (kind_ == Kind::NullHandle && r.handleIndex == target_) {
            v.nullHandle = true;
        }
        injected_ = r.injected = v.fail || v.nullHandle;
    }
    // Each fallible call adds one record, so the record with index n sits at n - 1, where leave()
    // looks for it.
    trace_.push_back(std::move(r));
    return v;
}

ErrorCode FaultInjector::acquire(SuiteRegistry& registry, const char* name, int32_t version, const void** suite) {
    // Makes later trampoline calls of the module report to this injector.
    active_ = this;
    const Verdict v = enter(kBasic, "acquireSuite", Role::Fallible, name);
    if (v.fail) {
        leave(v.index, v.code);
        return v.code;
    }
    ErrorCode r = registry.acquire(name, version, suite);
    // Wraps only a table the registry really gave; on failure *suite is left as the registry left
    // it.
    if (r == kNoErr) *suite = wrap(name, version, *suite);
    leave(v.index, r);
    return r;
}

ErrorCode FaultInjector::release(SuiteRegistry& registry, const char* name, int32_t version) {
    active_ = this;
    const Verdict v = enter(kBasic, "releaseSuite", Role::Fallible, name);
    // An injected failure returns before the registry hears of the release.
    if (v.fail) {
        leave(v.index, v.code);
        return v.code;
    }
    const ErrorCode r = registry.release(name, version);
    leave(v.index, r);
    return r;
}

// A null selector is pushed as an empty string, so the matching endMessage() still has an entry to
// remove.
void FaultInjector::beginMessage(const char* selector) { selectors_.emplace_back(selector ? selector : ""); }

void FaultInjector::endMessage() {
    // enable() empties the stack even while a message is under way, so its end may find nothing to
    // pop.
    if (!selectors_.empty()) selectors_.pop_back();
}

const void* FaultInjector::wrap(const char* name, int32_t version, const void* suite) {
    // A null name cannot be compared, and a null table has nothing to forward to.
    if (!name || !suite) return suite;
    return wrapOne<BlocksSuite, AccessSuite, MdMemorySuite, RealMathSuite, ArtSuite, UserSuite, UndoSuite,
                   DocumentSuite, MatchingArtSuite, PathSuite, PathStyleSuite, RandomSuite, TransformArtSuite,
                   TextStreamSuite, TagSuite, LayerSuite, GradientSuite, MenuSuite, FilterSuite, AdmBasicSuite,
                   AdmDialogSuite, AdmItemSuite, AdmIconSuite, AdmListSuite, AdmEntrySuite, AdmNotifierSuite>(
        name, version, suite);
}

}  // namespace amb::host::fault
