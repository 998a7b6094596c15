/*
 * Works out the executable's own folder from Linux's /proc/self/exe and probes for plug-in folders
 * relative to it.
 */
#include "host/loader/plugin_folder.h"

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace amb::host {

std::string executableDir() {
    std::error_code ec;
    fs::path p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : p.parent_path().string();
}

std::string pluginFolder(const std::string& given) {
    if (!given.empty()) return given;
    // A variable that is set but empty counts as not set.
    if (const char* env = std::getenv("AMBREL_PLUGIN_PATH"); env && *env) return env;
    fs::path next = fs::path(executableDir()) / "plugins";
    if (fs::is_directory(next)) return next.string();
    // Installed: PREFIX/bin/ambrel finds PREFIX/lib/ambrel/plugins.
    fs::path installed = fs::path(executableDir()) / ".." / "lib" / "ambrel" / "plugins";
    // Folds `bin/..` away in the text alone: /opt/bin/../lib becomes /opt/lib.
    if (fs::is_directory(installed)) return installed.lexically_normal().string();
    return executableDir();
}

}  // namespace amb::host
