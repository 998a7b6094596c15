// The nine modules' fixed data: names, titles, menu conditions, dialog names,
// selection checks and suite tables (rows in acquisition order). The shell
// builds kModuleData from these; the data is kept free of slot addresses so it
// can be checked on its own.
#pragma once

#include <cstdint>

#include "shell/amb_shell.h"

namespace amb {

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
    Count
};

// Identifies a suite without its slot address, so it can be constant data.
struct SuiteName {
    const char* name;
    int32_t version;
};

// Needs a suite type with kName and kVersion: suiteNameOf<ArtSuite>() gives "AI Art Suite" and 4.
template <class Suite>
constexpr SuiteName suiteNameOf() {
    return {Suite::kName, Suite::kVersion};
}

// Follows the same id-to-suite mapping as suiteTableEntry, so a new suite needs a case in both.
// Being constexpr, it can be used in compile-time checks of the lists.
constexpr SuiteName suiteName(SuiteId id) {
    switch (id) {
        case SuiteId::Blocks: return suiteNameOf<BlocksSuite>();
        case SuiteId::Access: return suiteNameOf<AccessSuite>();
        case SuiteId::MdMemory: return suiteNameOf<MdMemorySuite>();
        case SuiteId::RealMath: return suiteNameOf<RealMathSuite>();
        case SuiteId::Art: return suiteNameOf<ArtSuite>();
        case SuiteId::User: return suiteNameOf<UserSuite>();
        case SuiteId::Undo: return suiteNameOf<UndoSuite>();
        case SuiteId::Document: return suiteNameOf<DocumentSuite>();
        case SuiteId::MatchingArt: return suiteNameOf<MatchingArtSuite>();
        case SuiteId::Path: return suiteNameOf<PathSuite>();
        case SuiteId::PathStyle: return suiteNameOf<PathStyleSuite>();
        case SuiteId::Random: return suiteNameOf<RandomSuite>();
        case SuiteId::TransformArt: return suiteNameOf<TransformArtSuite>();
        case SuiteId::TextStream: return suiteNameOf<TextStreamSuite>();
        case SuiteId::Tag: return suiteNameOf<TagSuite>();
        case SuiteId::Layer: return suiteNameOf<LayerSuite>();
        case SuiteId::Gradient: return suiteNameOf<GradientSuite>();
        case SuiteId::Menu: return suiteNameOf<MenuSuite>();
        case SuiteId::Filter: return suiteNameOf<FilterSuite>();
        case SuiteId::AdmBasic: return suiteNameOf<AdmBasicSuite>();
        case SuiteId::AdmDialog: return suiteNameOf<AdmDialogSuite>();
        case SuiteId::AdmItem: return suiteNameOf<AdmItemSuite>();
        case SuiteId::AdmIcon: return suiteNameOf<AdmIconSuite>();
        case SuiteId::AdmList: return suiteNameOf<AdmListSuite>();
        case SuiteId::AdmEntry: return suiteNameOf<AdmEntrySuite>();
        case SuiteId::AdmNotifier: return suiteNameOf<AdmNotifierSuite>();
        // Count is not a suite and ends at the null name below. With no default label, a compiler
        // can warn about an enumerator that lacks a case.
        case SuiteId::Count: break;
    }
    return {nullptr, 0};
}

namespace tables {
using S = SuiteId;

// 22 suites. This is the one list with TextStream, in step with its row's TextArt check and
// kIfText condition.
inline constexpr SuiteId kGlyphscatter[] = {
    S::Blocks, S::Access, S::MdMemory, S::RealMath, S::Art, S::User, S::Undo, S::Document,
    S::MatchingArt, S::Path, S::Random, S::TransformArt, S::TextStream, S::Menu, S::Filter,
    S::AdmBasic, S::AdmDialog, S::AdmItem, S::AdmIcon, S::AdmList, S::AdmEntry, S::AdmNotifier};
// Orbitel and Tilecast hold the same 23 suites in the same order, but in arrays of their own, so a
// change here does not reach them.
inline constexpr SuiteId kSwellix[] = {
    S::Blocks, S::Access, S::MdMemory, S::RealMath, S::Art, S::User, S::Undo, S::Document,
    S::MatchingArt, S::Path, S::PathStyle, S::Random, S::TransformArt, S::Tag, S::Menu, S::Filter,
    S::AdmBasic, S::AdmDialog, S::AdmItem, S::AdmIcon, S::AdmList, S::AdmEntry, S::AdmNotifier};
// The one list without MatchingArt; its row has SelectionCheck::None and a layer condition instead
// of a text or path one.
inline constexpr SuiteId kHexburrow[] = {
    S::Blocks, S::Access, S::MdMemory, S::RealMath, S::Art, S::User, S::Undo, S::Document,
    S::Path, S::PathStyle, S::Random, S::Layer, S::Menu, S::Filter,
    S::AdmBasic, S::AdmDialog, S::AdmItem, S::AdmIcon, S::AdmNotifier, S::AdmList, S::AdmEntry};
inline constexpr SuiteId kOrbitel[] = {
    S::Blocks, S::Access, S::MdMemory, S::RealMath, S::Art, S::User, S::Undo, S::Document,
    S::MatchingArt, S::Path, S::PathStyle, S::Random, S::TransformArt, S::Tag, S::Menu, S::Filter,
    S::AdmBasic, S::AdmDialog, S::AdmItem, S::AdmIcon, S::AdmList, S::AdmEntry, S::AdmNotifier};
// The longest list, 24 suites. PathStyle comes after Layer here, not next to Path, and the order
// is part of the data.
inline constexpr SuiteId kStrewfield[] = {
    S::Blocks, S::Access, S::MdMemory, S::RealMath, S::Art, S::User, S::Undo, S::Document,
    S::MatchingArt, S::Path, S::Random, S::TransformArt, S::Tag, S::Layer, S::PathStyle, S::Menu,
    S::Filter, S::AdmBasic, S::AdmDialog, S::AdmItem, S::AdmIcon, S::AdmList, S::AdmEntry,
    S::AdmNotifier};
// Document comes before Undo and AdmNotifier before AdmList, unlike in kSwellix. It is the one
// list with Gradient, and it has no TransformArt.
inline constexpr SuiteId kInverso[] = {
    S::Blocks, S::Access, S::MdMemory, S::RealMath, S::Art, S::User, S::Document, S::Undo,
    S::MatchingArt, S::Path, S::PathStyle, S::Random, S::Tag, S::Gradient, S::Menu, S::Filter,
    S::AdmBasic, S::AdmDialog, S::AdmItem, S::AdmIcon, S::AdmNotifier, S::AdmList, S::AdmEntry};
inline constexpr SuiteId kTilecast[] = {
    S::Blocks, S::Access, S::MdMemory, S::RealMath, S::Art, S::User, S::Undo, S::Document,
    S::MatchingArt, S::Path, S::PathStyle, S::Random, S::TransformArt, S::Tag, S::Menu, S::Filter,
    S::AdmBasic, S::AdmDialog, S::AdmItem, S::AdmIcon, S::AdmList, S::AdmEntry, S::AdmNotifier};
// The suites of kSwellix without PathStyle and Tag, 21 in all.
inline constexpr SuiteId kStackmount[] = {
    S::Blocks, S::Access, S::MdMemory, S::RealMath, S::Art, S::User, S::Undo, S::Document,
    S::MatchingArt, S::Path, S::Random, S::TransformArt, S::Menu, S::Filter,
    S::AdmBasic, S::AdmDialog, S::AdmItem, S::AdmIcon, S::AdmList, S::AdmEntry, S::AdmNotifier};
// The shortest list, 20 suites. It keeps MatchingArt although its row asks for no selection check.
inline constexpr SuiteId kKinkwell[] = {
    S::Blocks, S::Access, S::MdMemory, S::RealMath, S::Art, S::User, S::Undo, S::Document,
    S::MatchingArt, S::Path, S::Random, S::Menu, S::Filter,
    S::AdmBasic, S::AdmDialog, S::AdmItem, S::AdmIcon, S::AdmNotifier, S::AdmList, S::AdmEntry};
}  // namespace tables

// ModuleData without the slot addresses.
struct ModuleTable {
    const char* moduleName;
    // Cannot be derived from moduleName or title: amb_inverso has "Tintshift Filter" and
    // amb_kinkwell has "Kinked".
    const char* filterName;
    const char* title;
    // The action comes first, then six masks. The text and path rows set their mask at index 3,
    // Hexburrow's row at index 5.
    int32_t menuConditions[7];
    const SuiteId* suites;
    // Must equal the length of the array behind suites, since the pointer carries none; AMB_ROWS
    // fills both from one array.
    int32_t suiteCount;
    const char* dialogName;
    SelectionCheck selectionCheck;
    // True just for Hexburrow, whose counted category and title stand at the end of this header.
    bool fixedCountedStrings;
    bool enableItemAfterUpdate;
};

// Takes the array by reference so that N is deduced; a plain pointer would not compile. For
// tables::kGlyphscatter it gives 22.
template <size_t N>
constexpr int32_t countOf(const SuiteId (&)[N]) {
    return static_cast<int32_t>(N);
}

// Expands to two initialisers, suites and suiteCount, so a pointer and its length cannot come from
// different lists.
#define AMB_ROWS(t) tables::t, countOf(tables::t)
// Values are matched to ModuleTable's fields by position, with AMB_ROWS standing for two of them.
// The two closing flags are both bool, so swapping them would still compile.
inline constexpr ModuleTable kModuleTables[kModuleCount] = {
    {"amb_glyphscatter", "Glyphscatter Filter", "Glyphscatter...", {1, 0, 0, kIfText, 0, 0, 0},
     AMB_ROWS(kGlyphscatter), "Ambrel Glyphscatter Plugin", SelectionCheck::TextArt, false, false},
    {"amb_swellix", "Swellix Filter", "Swellix...", {1, 0, 0, kIfPath, 0, 0, 0}, AMB_ROWS(kSwellix),
     "Ambrel swellix Plugin", SelectionCheck::PathArt, false, false},
    {"amb_hexburrow", "Hexburrow Filter", "Hexburrow...", {1, 0, 0, 0, 0, kIfCurrentLayerEditable, 0},
     AMB_ROWS(kHexburrow), "hexburrow", SelectionCheck::None, true, true},
    {"amb_orbitel", "Orbitel Filter", "Orbitel...", {1, 0, 0, kIfPath, 0, 0, 0}, AMB_ROWS(kOrbitel),
     "Ambrel Orbitel Plugin", SelectionCheck::PathArt, false, false},
    {"amb_strewfield", "strewpick Filter", "Strewfield...", {1, 0, 0, kIfPath, 0, 0, 0},
     AMB_ROWS(kStrewfield), "Ambrel strewpick Plugin", SelectionCheck::PathArt, false, false},
    {"amb_inverso", "Tintshift Filter", "Inverso...", {1, 0, 0, kIfPath, 0, 0, 0}, AMB_ROWS(kInverso),
     "Ambrel inverso Plugin", SelectionCheck::SelectedPaths, false, false},
    {"amb_tilecast", "Tilecast Filter", "Tilecast...", {1, 0, 0, kIfPath, 0, 0, 0}, AMB_ROWS(kTilecast),
     "Ambrel Tilecast Plugin", SelectionCheck::PathArt, false, false},
    {"amb_stackmount", "Stackmount Filter", "Stackmount...", {1, 0, 0, kIfPath, 0, 0, 0},
     AMB_ROWS(kStackmount), "Ambrel Stackmount Plugin", SelectionCheck::PathArt, false, false},
    {"amb_kinkwell", "Kinked", "Kinkwell...", {1, 0, 0, kIfPath, 0, 0, 0}, AMB_ROWS(kKinkwell), "Kinked",
     SelectionCheck::None, false, false},
};
#undef AMB_ROWS

// Hexburrow's built-in counted category and title.
inline constexpr unsigned char kHexburrowCategory[] = "\x0D" "Ambrel Pack 2";
// The first byte counts the text after it, 9 letters and 3 dots, so 12 or 0x0C, and must change
// with the text. It sits in a literal of its own because a hex escape swallows hex digits that
// follow, as it would the A of the category above.
inline constexpr unsigned char kHexburrowTitle[] = "\x0C" "Hexburrow...";

}  // namespace amb
