// The shell every module links: suite slots, per-module data, the entry point's
// dispatch and the parameter cycle. A module supplies one FilterSpec (kFilter).
#pragma once

#include <cstddef>
#include <cstdint>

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

struct SuiteTableEntry {
    const char* name;
    int32_t version;
    const void** slot;
};

// ---- Per-module data ------------------------------------------------------------
enum class SelectionCheck : int32_t {
    None,          // no check before the dialog
    TextArt,       // findSelectedArt over the text kinds 4, 5, 6
    PathArt,       // findSelectedArt over the path kinds 3, 2, 8
    SelectedPaths  // findSelectedPaths over 2, 8
};

enum ModuleId : int32_t {
    kGlyphscatter,
    kSwellix,
    kHexburrow,
    kOrbitel,
    kStrewfield,
    kInverso,
    kTilecast,
    kStackmount,
    kKinkwell,
    kModuleCount
};

struct ModuleData {
    const char* moduleName;          // "amb_kinkwell"
    const char* filterName;          // passed to Filter.addFilter
    const char* title;               // entry 2 of string list 16000
    int32_t menuConditions[7];       // action, then the six condition masks
    const SuiteTableEntry* suites;   // rows in acquisition order
    int32_t suiteCount;
    const char* dialogName;          // name of the parameters dialog 16100
    SelectionCheck selectionCheck;
    bool fixedCountedStrings;        // registers built-in counted texts (hexburrow)
    bool enableItemAfterUpdate;      // calls Menu.enableItem after the update (hexburrow)
};

extern const ModuleData kModuleData[kModuleCount];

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
    ModuleId module;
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

// Defined once by each module.
extern const FilterSpec kFilter;

inline const ModuleData& thisModule() { return kModuleData[kFilter.module]; }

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
