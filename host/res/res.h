// Windows resources as windres writes them in the 32-bit .res format, read from
// a file, from the ".rsrc" section of an ELF module, or from memory. Every read
// of outside bytes is bounds-checked: bad input gives an error text, never a
// crash.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace amb::host::res {

// Standard resource types (ordinals).
inline constexpr uint16_t kCursorType = 1;
inline constexpr uint16_t kIconType = 3;
inline constexpr uint16_t kDialogType = 5;
inline constexpr uint16_t kStringType = 6;
inline constexpr uint16_t kGroupCursorType = 12;
inline constexpr uint16_t kGroupIconType = 14;
inline constexpr uint16_t kVersionType = 16;

// A resource type or name: an ordinal or a string (kept as UTF-8).
struct ResId {
    bool isOrdinal = true;
    uint16_t ordinal = 0;
    std::string name;

    static ResId of(uint16_t n) { return ResId{true, n, {}}; }
    static ResId of(std::string_view s) { return ResId{false, 0, std::string(s)}; }
    // Ordinals match by number; names case-insensitively, as Windows does.
    bool matches(const ResId& other) const;
    std::string text() const;  // "#5" or the name
};

struct Resource {
    ResId type;
    ResId name;
    uint16_t language = 0;
    uint32_t version = 0;
    uint32_t characteristics = 0;
    std::vector<uint8_t> data;
};

// UTF-16LE to UTF-8.
std::string utf16ToUtf8(std::span<const uint8_t> utf16le);

// Parses a .res image (sequence of RESOURCEHEADER + data, DWORD-aligned).
// Returns false with *error set on malformed input.
bool parseRes(std::span<const uint8_t> bytes, std::vector<Resource>& out, std::string* error);

// Reads a named section of an ELF32/ELF64 file (either byte order) without
// loading it. Returns false with *error set when the file cannot be read, is not
// ELF, is malformed or has no such section.
bool readElfSection(const std::string& path, std::string_view section, std::vector<uint8_t>& out,
                    std::string* error);
bool readElfSection(std::span<const uint8_t> file, std::string_view section, std::vector<uint8_t>& out,
                    std::string* error);

bool readFile(const std::string& path, std::vector<uint8_t>& out, std::string* error);

// ---- Dialog templates ----------------------------------------------------------
// Predefined control classes (ordinals in a template).
inline constexpr uint16_t kButtonClass = 0x0080;
inline constexpr uint16_t kEditClass = 0x0081;
inline constexpr uint16_t kStaticClass = 0x0082;
inline constexpr uint16_t kListBoxClass = 0x0083;
inline constexpr uint16_t kScrollBarClass = 0x0084;
inline constexpr uint16_t kComboBoxClass = 0x0085;

struct DialogItemTemplate {
    int32_t id = 0;
    // The control class: an ordinal above, or a registered class name
    // ("MSCTLS_TRACKBAR32"; compare case-insensitively).
    ResId windowClass;
    uint32_t style = 0;
    uint32_t exStyle = 0;
    uint32_t helpId = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    std::string text;
    std::optional<uint16_t> textOrdinal;  // e.g. an icon resource id
    std::vector<uint8_t> creationData;
};

struct DialogTemplate {
    bool extended = false;  // DLGTEMPLATEEX
    uint32_t style = 0;
    uint32_t exStyle = 0;
    uint32_t helpId = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    ResId menu;
    ResId windowClass;
    std::string caption;
    uint16_t pointSize = 0;  // with the DS_SETFONT style
    uint16_t weight = 0;
    uint8_t italic = 0;
    uint8_t charset = 0;
    std::string font;
    std::vector<DialogItemTemplate> items;
};

bool parseDialog(std::span<const uint8_t> bytes, DialogTemplate& out, std::string* error);

// ---- Plug-in property list -------------------------------------------------------
struct PiplProperty {
    std::string vendor;  // as stored ("EBDA")
    std::string key;     // as stored ("dnik")
    uint32_t id = 0;
    std::vector<uint8_t> data;
};

struct Pipl {
    uint16_t marker = 0;
    uint32_t version = 0;
    std::vector<PiplProperty> properties;
    const PiplProperty* find(std::string_view storedKey) const;
};

bool parsePipl(std::span<const uint8_t> bytes, Pipl& out, std::string* error);
// Checks what the host needs to load the module: kind 'SPEA', interface
// version 2 and the entry point "PluginMain". *reason says what is wrong.
bool checkPipl(const Pipl& pipl, std::string* reason);

// ---- Parameter names -------------------------------------------------------------
// The names the command line, presets and extensions give a dialog's settable
// items: a resource of the custom type "PNAM" named by the dialog's id, which
// the drawing application never reads. Its bytes are text lines:
//   ID|NAME|LABEL             an item: control id, its name (lower case, '-'),
//                             the dialog's own text that labels it (may be empty)
//   opened-by|DIALOG|ITEM     a nested dialog: the button that opens it
// Names are fixed by hand, so a change of layout never renames a parameter.
struct ParamName {
    int32_t item = 0;
    std::string name;
    std::string label;
};

struct ParamNames {
    int32_t dialog = 0;
    int32_t openerDialog = 0, openerItem = 0;  // 0: the filter's own dialog
    std::vector<ParamName> items;              // in the table's order
    const ParamName* find(std::string_view name) const;
};

bool parseParamNames(std::span<const uint8_t> bytes, ParamNames& out, std::string* error);

// ---- A module's resources ---------------------------------------------------------
class ModuleResources {
public:
    // Parses a .res image; on failure returns null with *error set.
    static std::shared_ptr<ModuleResources> fromRes(std::span<const uint8_t> bytes, std::string* error);
    // Indexes resources read by other means (a Windows module's own).
    static std::shared_ptr<ModuleResources> fromResources(std::vector<Resource> resources, std::string* error);
    // Reads the ".rsrc" section of a module file; on Windows, the module's
    // resources through the system's resource functions (loader backend).
    static std::shared_ptr<ModuleResources> fromModuleFile(const std::string& path, std::string* error);

    const std::vector<Resource>& all() const { return resources_; }
    const Resource* find(const ResId& type, const ResId& name) const;

    // String-table entry by its full id (list id + index).
    const std::string* string(uint32_t id) const;
    // Parsed dialog template by id (null if absent or malformed).
    const DialogTemplate* dialog(int32_t id) const;
    // The first "PIPL" resource (id 16000 by convention).
    const Resource* pipl() const;
    // Every names table, by dialog id (a module without one has none).
    const std::vector<ParamNames>& paramNames() const { return names_; }
    const ParamNames* paramNames(int32_t dialogId) const;

private:
    std::vector<Resource> resources_;
    std::unordered_map<uint32_t, std::string> strings_;
    std::unordered_map<int32_t, DialogTemplate> dialogs_;
    std::vector<ParamNames> names_;
};

}  // namespace amb::host::res
