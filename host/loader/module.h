// One plug-in module file: its resources and property list checked before
// loading, and the shared library opened and closed for real.
#pragma once

#include <memory>
#include <string>

#include "host/res/res.h"
#include "shell/platform/amb_platform.h"

namespace amb::host {

// The file name extension of modules on this platform.
#ifdef _WIN32
inline constexpr const char* kModuleSuffix = ".dll";
#else
inline constexpr const char* kModuleSuffix = ".so";
#endif

// Reads the module's resources (from its ".rsrc" section; on Windows through
// the system's resource functions) and checks its property list. On failure returns null with *reason set.
std::shared_ptr<const res::ModuleResources> inspectModule(const std::string& path, std::string* reason);

class ModuleLibrary {
public:
    ModuleLibrary() = default;
    ~ModuleLibrary();
    ModuleLibrary(const ModuleLibrary&) = delete;
    ModuleLibrary& operator=(const ModuleLibrary&) = delete;

    // Opens the library (RTLD_LOCAL | RTLD_NOW; LoadLibrary on Windows) and
    // finds PluginMain.
    bool open(const std::string& path, std::string* reason);
    // Closes it; false if the library is still mapped afterwards.
    bool close();
    bool isOpen() const { return handle_ != nullptr; }
    PluginMainProc entry() const { return entry_; }
    // Whether the file is mapped in the process (by anyone).
    static bool isMapped(const std::string& path);

private:
    void* handle_ = nullptr;
    PluginMainProc entry_ = nullptr;
    std::string path_;
};

// "'!sel'" for a printable four-character code, else the decimal number.
std::string codeText(ErrorCode code);

}  // namespace amb::host
