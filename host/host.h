// The Ambrel host: the document core, the dialog toolkit and the suite registry
// composed, and the module loader that scans a plug-in folder, loads modules and
// sends them their messages.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/adm/adm.h"
#include "host/suite_registry.h"
#include "shell/platform/amb_platform.h"

namespace amb::host {

class Core;
namespace fault {
class FaultInjector;
}

// Host results of the loader's own (besides the modules' results).
inline constexpr ErrorCode kModuleNotFoundErr = fourCC("MOD?");
inline constexpr ErrorCode kModuleNotLoadedErr = fourCC("!LOD");
inline constexpr ErrorCode kModuleStillOpenErr = fourCC("OPEN");
inline constexpr ErrorCode kNothingToRepeatErr = fourCC("!REP");
inline constexpr ErrorCode kModuleBusyErr = fourCC("BUSY");  // unload while its PluginMain runs

struct LoadReport {
    std::string file;
    bool loaded = false;
    std::string reason;  // why the module was skipped, empty when loaded
};

struct FilterEntry {
    PluginRef plugin = 0;
    FilterHandle handle = 0;
    std::string moduleName;  // "amb_kinkwell"
    std::string filterName;  // as registered ("Kinked")
    std::string category;    // "Ambrel Pack 2"
    std::string title;       // "Kinkwell..."
    int32_t conditions[7] = {};  // Menu.updateMenuItemAutomatically: action, then the six masks
    MdHandle record = nullptr;   // the parameter record, kept between uses
};

class Host {
public:
    Host();
    ~Host();  // sends "Shutdown" to every loaded module and closes it
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    Core& core();
    Adm& adm();
    SuiteRegistry& suites();
    // Fault injection into the suites served to modules (off by default).
    fault::FaultInjector& faults();
    const BasicSuite* basicSuite() const;

    // Loads every module (*.so; *.dll on Windows) of the folder in name order;
    // one report per file.
    std::vector<LoadReport> loadPluginFolder(const std::string& dir);
    LoadReport loadModule(const std::string& path);

    std::vector<FilterEntry>& filters();
    // By module name with or without "amb_", filter name or menu title, any case.
    FilterEntry* findFilter(std::string_view nameOrTitle);
    // Whether the filter's menu item is enabled for the current document.
    bool filterEnabled(const FilterEntry& filter);

    void setDriver(DialogDriver* driver);

    // One invocation of a filter: "AI Get Parameters", then "AI Go" if it
    // returned 0. Returns the first non-zero result ('STOP' on Cancel); after
    // any non-zero result the document is as it was before the invocation.
    ErrorCode runFilter(FilterEntry& filter);
    // A lone "AI Go" of the last filter that completed with 0, as its own
    // invocation; taken back whole if it fails.
    ErrorCode repeatLastFilter();
    ErrorCode about(const std::string& moduleName);
    // "SP Access"/"Unload", then closes the module for real (checked).
    ErrorCode unload(const std::string& moduleName);
    // Opens the module again and hands back its globals with "SP Access"/"Reload".
    ErrorCode reload(const std::string& moduleName);
    // A raw message: the HostMessage part of `message` (which must start with one,
    // or be null for a fresh HostMessage) is filled in with the module's
    // reference, globals slot and Basic suite; the globals slot is kept after.
    ErrorCode send(const std::string& moduleName, const char* caller, const char* selector, void* message);
    void shutdown();

    // Module state for tests and front ends.
    struct ModuleInfo {
        std::string name;  // file name without extension
        std::string path;
        PluginRef plugin = 0;
        bool loaded = false;    // open in the process
        bool started = false;   // "Startup" succeeded, no "Shutdown" yet
        void* globals = nullptr;  // the globals slot the host keeps
    };
    std::vector<ModuleInfo> modules() const;
    const res::ModuleResources* resources(PluginRef plugin) const;

    // Dialogs shown by modules (error dialogs, About boxes, parameters dialogs).
    const std::vector<ShownDialog>& shownDialogs() const;
    void clearShownDialogs();

    // The host every suite function and module call acts on.
    static Host* current();
    void makeCurrent();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace amb::host
