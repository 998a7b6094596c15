// The entry point every module exports, the suite slots with their nesting
// counter, the globals block and the life-cycle messages. The suite table, the
// names and conditions of the filter come from the module's row (kModuleRow).
#include <cstring>

#include "shell/amb_shell.h"
#include "shell/amb_text.h"

namespace amb {

// acquireSuites fills only the slots whose suites the module's row lists; the others stay null,
// except that shutdown acquires Blocks by itself. Code may call through a slot only if its module
// lists that suite.
const BlocksSuite* sBlocks = nullptr;
const AccessSuite* sAccess = nullptr;
const MdMemorySuite* sMdMemory = nullptr;
const RealMathSuite* sRealMath = nullptr;
const ArtSuite* sArt = nullptr;
const UserSuite* sUser = nullptr;
const UndoSuite* sUndo = nullptr;
const DocumentSuite* sDocument = nullptr;
const MatchingArtSuite* sMatchingArt = nullptr;
const PathSuite* sPath = nullptr;
const PathStyleSuite* sPathStyle = nullptr;
const RandomSuite* sRandom = nullptr;
const TransformArtSuite* sTransformArt = nullptr;
const TextStreamSuite* sTextStream = nullptr;
const TagSuite* sTag = nullptr;
const LayerSuite* sLayer = nullptr;
const GradientSuite* sGradient = nullptr;
const MenuSuite* sMenu = nullptr;
const FilterSuite* sFilter = nullptr;
const AdmBasicSuite* sAdmBasic = nullptr;
const AdmDialogSuite* sAdmDialog = nullptr;
const AdmItemSuite* sAdmItem = nullptr;
const AdmIconSuite* sAdmIcon = nullptr;
const AdmListSuite* sAdmList = nullptr;
const AdmEntrySuite* sAdmEntry = nullptr;
const AdmNotifierSuite* sAdmNotifier = nullptr;

namespace {

// Name and version come from the suite type, so a slot cannot be paired with another suite's
// identity: entry(&sArt) yields "AI Art Suite", 4 and the address of sArt in untyped form.
template <class Suite>
SuiteTableEntry entry(const Suite** slot) {
    return {Suite::kName, Suite::kVersion, reinterpret_cast<const void**>(slot)};
}

SuiteTableEntry suiteTableEntry(SuiteId id) {
    switch (id) {
        case SuiteId::Blocks: return entry(&sBlocks);
        case SuiteId::Access: return entry(&sAccess);
        case SuiteId::MdMemory: return entry(&sMdMemory);
        case SuiteId::RealMath: return entry(&sRealMath);
        case SuiteId::Art: return entry(&sArt);
        case SuiteId::User: return entry(&sUser);
        case SuiteId::Undo: return entry(&sUndo);
        case SuiteId::Document: return entry(&sDocument);
        case SuiteId::MatchingArt: return entry(&sMatchingArt);
        case SuiteId::Path: return entry(&sPath);
        case SuiteId::PathStyle: return entry(&sPathStyle);
        case SuiteId::Random: return entry(&sRandom);
        case SuiteId::TransformArt: return entry(&sTransformArt);
        case SuiteId::TextStream: return entry(&sTextStream);
        case SuiteId::Tag: return entry(&sTag);
        case SuiteId::Layer: return entry(&sLayer);
        case SuiteId::Gradient: return entry(&sGradient);
        case SuiteId::Menu: return entry(&sMenu);
        case SuiteId::Filter: return entry(&sFilter);
        case SuiteId::AdmBasic: return entry(&sAdmBasic);
        case SuiteId::AdmDialog: return entry(&sAdmDialog);
        case SuiteId::AdmItem: return entry(&sAdmItem);
        case SuiteId::AdmIcon: return entry(&sAdmIcon);
        case SuiteId::AdmList: return entry(&sAdmList);
        case SuiteId::AdmEntry: return entry(&sAdmEntry);
        case SuiteId::AdmNotifier: return entry(&sAdmNotifier);
    }
    // An id without a case ends here; acquireSuites and releaseSuites skip a row whose slot is
    // null.
    return {nullptr, 0, nullptr};
}

// Counts the messages in progress. An outer message takes it from 0 to 1 and a nested one from 1
// to 2; the nested release goes back to 1 without touching the suites the outer one still uses.
int16_t gAcquireDepth = 0;
// unload hands this address to the host and reload takes it back, because a module loaded again
// starts with fresh static data.
PluginGlobals* gGlobals = nullptr;

// startup allocates a literal 16 bytes but clears sizeof(PluginGlobals), so a larger struct would
// be written past the end of its block.
static_assert(sizeof(PluginGlobals) <= 16, "the globals block is allocated with 16 bytes");

bool equal(const BasicSuite* basic, const char* a, const char* b) { return basic->isEqual(a, b) != 0; }

// Registers the module's one filter from the category/title pair of string
// list 16000. The bound of the loop is 2: one pair at most, whatever the list holds.
ErrorCode addFilters(HostMessage* message) {
    const ModuleRow& m = thisModule();
    int32_t n = 0;
    for (int32_t p = 1; p < 2; p += 2) {
        char category[65] = {};
        char title[65] = {};
        if (sAdmBasic->getIndexString(message->pluginRef, 16000, p, category, 65) != kNoErr) category[0] = 0;
        category[64] = 0;
        // An empty or unreadable category registers nothing, and start-up still succeeds. This
        // holds even when the row has a fixedCategory, whereas an empty title does not stop the
        // registration.
        if (category[0] == 0) break;
        if (sAdmBasic->getIndexString(message->pluginRef, 16000, p + 1, title, 65) != kNoErr) title[0] = 0;
        title[64] = 0;
        // toCounted shifts the text up one byte in place: 64 characters and the length byte fill
        // all 65, so neither array may be read as NUL-terminated text from here on.
        const unsigned char* countedCategory = toCounted(category);
        const unsigned char* countedTitle = toCounted(title);
        const FilterData data{m.fixedCategory ? m.fixedCategory : countedCategory,
                              m.fixedTitle ? m.fixedTitle : countedTitle};
        if (ErrorCode err = sFilter->addFilter(message->pluginRef, m.filterName, &data, 0, &gGlobals->filterHandle))
            return err;
        MenuItemHandle menuItem = 0;
        if (ErrorCode err = sFilter->getFilterMenuItem(gGlobals->filterHandle, &menuItem)) return err;
        const int32_t* c = m.menuConditions;
        if (ErrorCode err = sMenu->updateMenuItemAutomatically(menuItem, c[0], c[1], c[2], c[3], c[4], c[5], c[6]))
            return err;
        if (m.enableItemAfterUpdate) sMenu->enableItem(menuItem);
        ++n;
    }
    // Set only after the steps above succeeded. After an earlier error return it keeps the 0 from
    // startup, so isOwnFilter refuses messages even if filterHandle was already written.
    gGlobals->filterCount = n;
    return kNoErr;
}

// The new block is obtained before the old one is freed, so a failed allocation leaves the earlier
// globals in place. addFilters comes last because it writes into the new block.
ErrorCode startup(HostMessage* message) {
    void* block = nullptr;
    if (ErrorCode err = sBlocks->allocateBlock(16, "globals", &block)) return err;
    if (!block) return kOutOfMemoryErr;
    // A repeated start-up without shut-down replaces the block instead of losing it.
    if (gGlobals) sBlocks->freeBlock(gGlobals);
    gGlobals = static_cast<PluginGlobals*>(block);
    std::memset(gGlobals, 0, sizeof(PluginGlobals));
    gGlobals->basic = message->basic;
    return addFilters(message);
}

// Blocks is acquired here separately, so the free does not depend on the module's suite list; the
// release below undoes just this acquisition. If acquiring fails, gGlobals is kept and the error
// returned.
ErrorCode shutdown(HostMessage* message) {
    const BasicSuite* basic = message->basic;
    const SuiteTableEntry blocks = suiteTableEntry(SuiteId::Blocks);
    const ErrorCode result = basic->acquireSuite(blocks.name, blocks.version, blocks.slot);
    if (result == kNoErr) {
        if (gGlobals && sBlocks) sBlocks->freeBlock(gGlobals);
        gGlobals = nullptr;
        basic->releaseSuite(blocks.name, blocks.version);
    }
    message->globals = nullptr;
    return result;
}

ErrorCode unload(HostMessage* message) {
    message->globals = gGlobals;
    return kNoErr;
}

ErrorCode reload(HostMessage* message) {
    gGlobals = static_cast<PluginGlobals*>(message->globals);
    gAcquireDepth = 0;
    return kNoErr;
}

// The count is tested before the handles: with no filter registered, filterHandle is 0 and could
// match a message that carries 0.
bool isOwnFilter(const FilterMessage* message) {
    return gGlobals && gGlobals->filterCount > 0 && message->filter == gGlobals->filterHandle;
}

// Unknown callers and selectors get kNoErr. The message may be read as a FilterMessage only once
// the caller has been matched.
ErrorCode dispatchFilterMessage(const BasicSuite* basic, const char* caller, const char* selector, void* message) {
    if (equal(basic, caller, kCallerFilter)) {
        auto* filterMessage = static_cast<FilterMessage*>(message);
        if (equal(basic, selector, kSelectorGetParameters))
            return isOwnFilter(filterMessage) ? getParameters(filterMessage) : kNoErr;
        // A "Go" for another module's filter would hand this effect a record
        // of a different layout: it is answered like a foreign Get Parameters.
        if (equal(basic, selector, kSelectorGo)) return isOwnFilter(filterMessage) ? runGo(filterMessage) : kNoErr;
        return kNoErr;
    }
    if (equal(basic, caller, kCallerMenu)) {
        if (equal(basic, selector, kSelectorGo)) return kBadSelectionErr;
        return kNoErr;
    }
    return kNoErr;
}

}  // namespace

int16_t acquireDepth() { return gAcquireDepth; }
PluginGlobals* globals() { return gGlobals; }

// The depth goes up even on failure, so every call needs its releaseSuites. If the third suite
// fails, the loop stops and the release gives back the two already acquired.
ErrorCode acquireSuites(const BasicSuite* basic) {
    ErrorCode result = kNoErr;
    if (gAcquireDepth == 0) {
        for (const SuiteId id : thisModule().suites) {
            const SuiteTableEntry row = suiteTableEntry(id);
            if (!row.slot) continue;
            result = basic->acquireSuite(row.name, row.version, row.slot);
            if (result != kNoErr) break;
        }
    }
    ++gAcquireDepth;
    return result;
}

// A release the host refuses still ends the module's hold on that suite: every
// slot is cleared and the depth goes down, so that the next message acquires
// afresh instead of calling through slots of which only some were cleared.
ErrorCode releaseSuites(const BasicSuite* basic) {
    ErrorCode first = kNoErr;
    if (gAcquireDepth == 1) {
        for (const SuiteId id : thisModule().suites) {
            const SuiteTableEntry row = suiteTableEntry(id);
            if (!row.slot || !*row.slot) continue;
            // Keeps the first error but goes on, so one refusal does not leave later suites held.
            if (ErrorCode err = basic->releaseSuite(row.name, row.version); err && first == kNoErr) first = err;
            *row.slot = nullptr;
        }
    }
    --gAcquireDepth;
    return first;
}

// The offset must not be negative: CycleFields marks a field the record lacks that way, and
// callers must rule it out first.
int32_t& cycleField(void* record, std::ptrdiff_t offset) {
    return *reinterpret_cast<int32_t*>(static_cast<char*>(record) + offset);
}

}  // namespace amb

AMB_EXPORT amb::ErrorCode PluginMain(const char* caller, const char* selector, void* message) {
    using namespace amb;
    // The record is read as a HostMessage whatever its caller, so a FilterMessage must have basic
    // at the same place.
    auto* host = static_cast<HostMessage*>(message);
    if (!host || !host->basic || !caller || !selector) return kBadParameterErr;
    const BasicSuite* basic = host->basic;

    // Answered before acquireSuites because reload sets the depth to 0. Between acquire and
    // release the depth would go 1, 0, -1, and the next message, not finding 0, would acquire
    // nothing.
    if (equal(basic, caller, kCallerAccess)) {
        if (equal(basic, selector, kSelectorUnload)) return unload(host);
        if (equal(basic, selector, kSelectorReload)) return reload(host);
        return kNoErr;
    }

    ErrorCode result = acquireSuites(basic);
    if (result == kNoErr) {
        if (equal(basic, caller, kCallerInterface)) {
            if (equal(basic, selector, kSelectorStartup))
                result = startup(host);
            else if (equal(basic, selector, kSelectorAbout))
                result = showAboutBox(host);
            else if (equal(basic, selector, kSelectorShutdown))
                result = shutdown(host);
        } else {
            result = dispatchFilterMessage(basic, caller, selector, message);
        }
    }
    // Only codes above 1 are shown to the user. The report comes before releaseSuites, while
    // acquired slots such as sUser are still set.
    if (result > 1) reportError(host, result);
    releaseSuites(basic);
    return result;
}
