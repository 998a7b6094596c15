// The shell every module links: suite slots, the entry point's dispatch and the
// parameter cycle. It names no module: each supplies its row (kModuleRow) and
// its FilterSpec (kFilter) from its own <f>_module.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "shell/platform/amb_platform.h"

namespace amb {

// ---- Suite slots: null between messages, set by the outermost acquisition ----
extern const BlocksSuite* sBlocks;
extern const AccessSuite* sAccess;
extern const MdMemorySuite* sMdMemory;
extern const RealMathSuite* sRealMath;
extern const ArtSuite* sArt;
extern const UserSuite* sUser;
extern const UndoSuite* sUndo;
extern const DocumentSuite* sDocument;
extern const MatchingArtSuite* sMatchingArt;
extern const PathSuite* sPath;
extern const PathStyleSuite* sPathStyle;
extern const RandomSuite* sRandom;
extern const TransformArtSuite* sTransformArt;
extern const TextStreamSuite* sTextStream;
extern const TagSuite* sTag;
extern const LayerSuite* sLayer;
extern const GradientSuite* sGradient;
extern const MenuSuite* sMenu;
extern const FilterSuite* sFilter;
extern const AdmBasicSuite* sAdmBasic;
extern const AdmDialogSuite* sAdmDialog;
extern const AdmItemSuite* sAdmItem;
extern const AdmIconSuite* sAdmIcon;
extern const AdmListSuite* sAdmList;
extern const AdmEntrySuite* sAdmEntry;
extern const AdmNotifierSuite* sAdmNotifier;

// One row of the suite table: the suite's name and version and the slot that
// receives it.
struct SuiteTableEntry {
    const char* name;
    int32_t version;
    const void** slot;
};

// The suites a module may list in its row, one per slot above; the shell maps
// each to its table entry.
enum class SuiteId : uint8_t {
    Blocks,
    Access,
    MdMemory,
    RealMath,
    Art,
    User,
    Undo,
    Document,
    MatchingArt,
    Path,
    PathStyle,
    Random,
    TransformArt,
    TextStream,
    Tag,
    Layer,
    Gradient,
    Menu,
    Filter,
    AdmBasic,
    AdmDialog,
    AdmItem,
    AdmIcon,
    AdmList,
    AdmEntry,
    AdmNotifier,
};

// ---- The module's row -------------------------------------------------------------
enum class SelectionCheck : int32_t {
    None,          // no check before the dialog
    TextArt,       // findSelectedArt over the text kinds 4, 5, 6
    PathArt,       // findSelectedArt over the path kinds 3, 2, 8
    SelectedPaths  // findSelectedPaths over 2, 8
};

// What the shell needs to register the module's filter, acquire its suites and
// open its parameters dialog. Each module defines one, kModuleRow, constexpr in
// its <f>_module.cpp, so it is constant data, initialised before any code runs.
struct ModuleRow {
    const char* filterName;             // passed to Filter.addFilter
    int32_t menuConditions[7];          // Menu.updateMenuItemAutomatically: action, then the six masks
    std::span<const SuiteId> suites;    // the suite table, in acquisition order
    const char* dialogName;             // name of the parameters dialog 16100
    SelectionCheck selectionCheck;      // before the dialog opens
    // Counted texts passed to Filter.addFilter in place of the category and
    // title read from string list 16000; null: the list's own.
    const unsigned char* fixedCategory = nullptr;
    const unsigned char* fixedTitle = nullptr;
    bool enableItemAfterUpdate = false;  // Menu.enableItem after the update
};

extern const ModuleRow kModuleRow;

// ---- What a filter supplies -------------------------------------------------------
// Byte offsets of the cycle's fields in the filter's record; a negative offset
// means the record has no such field (no remembered dialog place).
struct CycleFields {
    std::ptrdiff_t preview;
    std::ptrdiff_t goMode;
    std::ptrdiff_t previewApplied;
    std::ptrdiff_t dialogBounds;       // four int32
    std::ptrdiff_t dialogBoundsSaved;
};

struct FilterSpec {
    int32_t recordSize;
    CycleFields fields;
    // Writes the defaults into a new record (first use only). May call host
    // services; a non-zero result ends the get-parameters step.
    ErrorCode (*initRecord)(void* record, const FilterMessage* message);
    // Writes the defaults for the dialog's Reset (no host calls).
    void (*resetRecord)(void* record);
    AdmDialogInitProc dialogInit;
    ErrorCode (*effect)(MdHandle record);
};

// Defined once by each module, in <f>_module.cpp.
extern const FilterSpec kFilter;

inline const ModuleRow& thisModule() { return kModuleRow; }

template <class Record>
Record* recordFrom(MdHandle handle) {
    return handle ? static_cast<Record*>(*handle) : nullptr;
}

// Field access through the CycleFields offsets.
int32_t& cycleField(void* record, std::ptrdiff_t offset);

// ---- Entry and dispatch (PluginMain is exported by the shell) ------------------------
ErrorCode acquireSuites(const BasicSuite* basic);
ErrorCode releaseSuites(const BasicSuite* basic);
int16_t acquireDepth();

struct PluginGlobals {
    FilterHandle filterHandle;
    int32_t filterCount;
    const BasicSuite* basic;  // 16 bytes with the padding of a 64-bit build
};
PluginGlobals* globals();

// ---- Parameter cycle ------------------------------------------------------------------
ErrorCode getParameters(FilterMessage* message);
ErrorCode runGo(FilterMessage* message);

// Effect frame. beginEffect returns true when the effect must return *result at
// once (preview kept on "AI Go", or the undo failed).
bool beginEffect(void* record, ErrorCode* result);
// Redraws when the run was a preview.
void endEffect(void* record);

ErrorCode findSelectedArt(MdHandle* list, int32_t* count);
ErrorCode findSelectedPaths(MdHandle* list, int32_t* count, int32_t* pointTotal, Boolean32 firstOnly);

// ---- Error reporting and About --------------------------------------------------------
void reportError(HostMessage* message, ErrorCode code);
ErrorCode showErrorDialog(HostMessage* message, char* text);
ErrorCode showAboutBox(HostMessage* message);

}  // namespace amb
