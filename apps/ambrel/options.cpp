// The options and error printing every ambrel command shares.
#include "apps/ambrel/options.h"

#include <exception>
#include <iostream>

#include "host/loader/plugin_folder.h"

namespace amb::ambrel {

std::string exeDir() { return host::executableDir(); }

// The four bytes are taken from the highest down: 0x41424344 gives "1094861636 ('ABCD')". One
// unprintable byte is enough to leave the number alone, as for a small code like 5.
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
    // The option is bound to plugins_ itself, so this object must stay in place until parsing is
    // over, and pluginDir() is meant for after it.
    app.add_option("--plugins", plugins_, "Plug-in folder (default: AMBREL_PLUGIN_PATH, else next to ambrel)");
}

std::string SharedOptions::pluginDir() const {
    return host::pluginFolder(plugins_);
}

int reportingErrors(const std::function<int()>& command) {
    try {
        // CliError does not derive from std::exception and so needs its own handler to keep its
        // exit code.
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
