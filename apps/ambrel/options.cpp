// The options and error printing every ambrel command shares.
#include "apps/ambrel/options.h"

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>

namespace fs = std::filesystem;

namespace amb::ambrel {

std::string exeDir() {
    std::error_code ec;
    fs::path p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : p.parent_path().string();
}

std::string codeText(ErrorCode code) {
    std::string s = std::to_string(code);
    char cc[4] = {static_cast<char>((code >> 24) & 0xff), static_cast<char>((code >> 16) & 0xff),
                  static_cast<char>((code >> 8) & 0xff), static_cast<char>(code & 0xff)};
    bool printable = true;
    for (char c : cc) printable = printable && c >= 0x20 && c < 0x7f;
    if (printable) s += " ('" + std::string(cc, 4) + "')";
    return s;
}

SharedOptions::SharedOptions(CLI::App& app) {
    app.add_option("--plugins", plugins_, "Plug-in folder (default: AMBREL_PLUGIN_PATH, else next to ambrel)");
}

std::string SharedOptions::pluginDir() const {
    if (!plugins_.empty()) return plugins_;
    if (const char* env = std::getenv("AMBREL_PLUGIN_PATH"); env && *env) return env;
    fs::path next = fs::path(exeDir()) / "plugins";
    if (fs::is_directory(next)) return next.string();
    return exeDir();
}

int reportingErrors(const std::function<int()>& command) {
    try {
        return command();
    } catch (const CliError& e) {
        std::cerr << "ambrel: " << e.message << "\n";
        return e.code;
    } catch (const std::exception& e) {
        std::cerr << "ambrel: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace amb::ambrel
