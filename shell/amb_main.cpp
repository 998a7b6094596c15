// The entry point every module exports, the suite table with its nesting
// counter, the globals block and the life-cycle messages.
#include <array>
#include <cstring>

#include "shell/amb_module_tables.h"
#include "shell/amb_shell.h"
#include "shell/amb_text.h"

namespace amb {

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

template <class Suite>
const void** slot(const Suite** s) {
    return reinterpret_cast<const void**>(s);
}

const void** slotOf(SuiteId id) {
    switch (id) {
        case SuiteId::Blocks: return slot(&sBlocks);
        case SuiteId::Access: return slot(&sAccess);
        case SuiteId::MdMemory: return slot(&sMdMemory);
        case SuiteId::RealMath: return slot(&sRealMath);
        case SuiteId::Art: return slot(&sArt);
        case SuiteId::User: return slot(&sUser);
        case SuiteId::Undo: return slot(&sUndo);
        case SuiteId::Document: return slot(&sDocument);
        case SuiteId::MatchingArt: return slot(&sMatchingArt);
        case SuiteId::Path: return slot(&sPath);
        case SuiteId::PathStyle: return slot(&sPathStyle);
        case SuiteId::Random: return slot(&sRandom);
        case SuiteId::TransformArt: return slot(&sTransformArt);
        case SuiteId::TextStream: return slot(&sTextStream);
        case SuiteId::Tag: return slot(&sTag);
        case SuiteId::Layer: return slot(&sLayer);
        case SuiteId::Gradient: return slot(&sGradient);
        case SuiteId::Menu: return slot(&sMenu);
        case SuiteId::Filter: return slot(&sFilter);
        case SuiteId::AdmBasic: return slot(&sAdmBasic);
        case SuiteId::AdmDialog: return slot(&sAdmDialog);
        case SuiteId::AdmItem: return slot(&sAdmItem);
        case SuiteId::AdmIcon: return slot(&sAdmIcon);
        case SuiteId::AdmList: return slot(&sAdmList);
        case SuiteId::AdmEntry: return slot(&sAdmEntry);
        case SuiteId::AdmNotifier: return slot(&sAdmNotifier);
        case SuiteId::Count: break;
    }
    return nullptr;
}

// The longest table has 24 rows; shorter tables leave the tail unused.
constexpr size_t kMaxRows = 24;
using Rows = std::array<SuiteTableEntry, kMaxRows>;

Rows buildRows(const ModuleTable& t) {
    Rows rows{};
    for (int32_t i = 0; i < t.suiteCount && static_cast<size_t>(i) < kMaxRows; ++i) {
        const SuiteName n = suiteName(t.suites[i]);
        rows[static_cast<size_t>(i)] = {n.name, n.version, slotOf(t.suites[i])};
    }
    return rows;
}

const Rows kRows[kModuleCount] = {
    buildRows(kModuleTables[0]), buildRows(kModuleTables[1]), buildRows(kModuleTables[2]),
    buildRows(kModuleTables[3]), buildRows(kModuleTables[4]), buildRows(kModuleTables[5]),
    buildRows(kModuleTables[6]), buildRows(kModuleTables[7]), buildRows(kModuleTables[8]),
};

constexpr ModuleData moduleData(const ModuleTable& t, const Rows& rows) {
    return {t.moduleName,
            t.filterName,
            t.title,
            {t.menuConditions[0], t.menuConditions[1], t.menuConditions[2], t.menuConditions[3],
             t.menuConditions[4], t.menuConditions[5], t.menuConditions[6]},
            rows.data(),
            t.suiteCount,
            t.dialogName,
            t.selectionCheck,
            t.fixedCountedStrings,
            t.enableItemAfterUpdate};
}

}  // namespace

const ModuleData kModuleData[kModuleCount] = {
    moduleData(kModuleTables[0], kRows[0]), moduleData(kModuleTables[1], kRows[1]),
    moduleData(kModuleTables[2], kRows[2]), moduleData(kModuleTables[3], kRows[3]),
    moduleData(kModuleTables[4], kRows[4]), moduleData(kModuleTables[5], kRows[5]),
    moduleData(kModuleTables[6], kRows[6]), moduleData(kModuleTables[7], kRows[7]),
    moduleData(kModuleTables[8], kRows[8]),
};

namespace {

int16_t gAcquireDepth = 0;
PluginGlobals* gGlobals = nullptr;

static_assert(sizeof(PluginGlobals) <= 16, "the globals block is allocated with 16 bytes");

bool equal(const BasicSuite* basic, const char* a, const char* b) { return basic->isEqual(a, b) != 0; }

// Registers the module's one filter from the category/title pair of string
// list 16000. The bound of the loop is 2: one pair at most, whatever the list holds.
ErrorCode addFilters(HostMessage* message) {
    const ModuleData& m = thisModule();
    int32_t n = 0;
    for (int32_t p = 1; p < 2; p += 2) {
        char category[65] = {};
        char title[65] = {};
        if (sAdmBasic->getIndexString(message->pluginRef, 16000, p, category, 65) != kNoErr) category[0] = 0;
        category[64] = 0;
        if (category[0] == 0) break;
        if (sAdmBasic->getIndexString(message->pluginRef, 16000, p + 1, title, 65) != kNoErr) title[0] = 0;
        title[64] = 0;
        const unsigned char* countedCategory = toCounted(category);
        const unsigned char* countedTitle = toCounted(title);
        if (m.fixedCountedStrings) {
            countedCategory = kHexburrowCategory;
            countedTitle = kHexburrowTitle;
        }
        const FilterData data{countedCategory, countedTitle};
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
    gGlobals->filterCount = n;
    return kNoErr;
}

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

ErrorCode shutdown(HostMessage* message) {
    const BasicSuite* basic = message->basic;
    const ErrorCode result = basic->acquireSuite(BlocksSuite::kName, BlocksSuite::kVersion, slotOf(SuiteId::Blocks));
    if (result == kNoErr) {
        if (gGlobals && sBlocks) sBlocks->freeBlock(gGlobals);
        gGlobals = nullptr;
        basic->releaseSuite(BlocksSuite::kName, BlocksSuite::kVersion);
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

bool isOwnFilter(const FilterMessage* message) {
    return gGlobals && gGlobals->filterCount > 0 && message->filter == gGlobals->filterHandle;
}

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

ErrorCode acquireSuites(const BasicSuite* basic) {
    ErrorCode result = kNoErr;
    if (gAcquireDepth == 0) {
        const ModuleData& m = thisModule();
        for (int32_t i = 0; i < m.suiteCount; ++i) {
            const SuiteTableEntry& row = m.suites[i];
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
        const ModuleData& m = thisModule();
        for (int32_t i = 0; i < m.suiteCount; ++i) {
            const SuiteTableEntry& row = m.suites[i];
            if (!row.slot || !*row.slot) continue;
            if (ErrorCode err = basic->releaseSuite(row.name, row.version); err && first == kNoErr) first = err;
            *row.slot = nullptr;
        }
    }
    --gAcquireDepth;
    return first;
}

int32_t& cycleField(void* record, std::ptrdiff_t offset) {
    return *reinterpret_cast<int32_t*>(static_cast<char*>(record) + offset);
}

}  // namespace amb

AMB_EXPORT amb::ErrorCode PluginMain(const char* caller, const char* selector, void* message) {
    using namespace amb;
    auto* host = static_cast<HostMessage*>(message);
    if (!host || !host->basic || !caller || !selector) return kBadParameterErr;
    const BasicSuite* basic = host->basic;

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
    if (result > 1) reportError(host, result);
    releaseSuites(basic);
    return result;
}
