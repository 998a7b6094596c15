// What every ambrel command shares: the plug-in folder option, the error that
// ends a command with one line on stderr, and the printing of that line.
#pragma once

#include <CLI/CLI.hpp>

#include <functional>
#include <string>

#include "host/host.h"

namespace amb::ambrel {

// The exit codes, as --help and the README list them.
inline constexpr int kExitOk = 0;
inline constexpr int kExitInput = 1;   // bad input or a file error
inline constexpr int kExitFilter = 2;  // a filter refused or failed
inline constexpr int kExitUsage = 64;  // unknown option, bad value

// A failure reported as one line on stderr; nothing is written.
struct CliError {
    std::string message;
    int code = kExitInput;
};

// The folder of the running executable ("." when it cannot be told).
std::string exeDir();

// An error code as its number, with its four characters when they are printable.
std::string codeText(ErrorCode code);

// The options given before the command.
class SharedOptions {
public:
    explicit SharedOptions(CLI::App& app);
    // host::pluginFolder of --plugins.
    std::string pluginDir() const;

private:
    std::string plugins_;
};

// Runs `command`; a CliError or any other exception becomes "ambrel: MESSAGE"
// on stderr and the exit code (the error's own, else 1).
int reportingErrors(const std::function<int()>& command);

}  // namespace amb::ambrel
