// ambrel: the filters of the plug-in folder applied to SVG files, as a person
// would through their dialogs; pictures of the results; the demo page. Each
// command is a file of its own that registers itself in the command table
// (command.h); this file gives each a subcommand and runs the one given.
#include <CLI/CLI.hpp>
#include <unistd.h>

#include <iostream>
#include <memory>
#include <utility>
#include <vector>

#include "apps/ambrel/command.h"
#include "apps/ambrel/options.h"
#include "apps/ambrel/progress.h"
#include "host/core/large_pages.h"

using namespace amb::ambrel;

namespace {

const char* kExitCodes =
    "Exit codes:\n"
    "  0   success\n"
    "  1   bad input or a file error\n"
    "  2   a filter refused or failed\n"
    "  64  a usage error (unknown option, bad value)\n";

}  // namespace

int main(int argc, char** argv) {
    amb::host::keepLargeBuffersMapped();
    CLI::App app{"ambrel: the Ambrel Pack 2 filters applied to SVG files"};
    app.require_subcommand(1);
    app.set_version_flag("--version", "ambrel 1.0.0.1 (Ambrel Pack 2)");
    app.footer(kExitCodes);
    // --help shows every option's default; the subcommands inherit this.
    app.option_defaults()->always_capture_default();
    bool quiet = false;
    app.add_flag("-q,--quiet", quiet, "No progress line (it shows only on a terminal, for work over a second)");
    // The options above may also follow the command.
    app.fallthrough();
    SharedOptions shared(app);
    std::vector<std::pair<CLI::App*, std::unique_ptr<Command>>> commands;
    for (const CommandEntry& entry : commandTable()) {
        CLI::App* sub = app.add_subcommand(entry.name, entry.description);
        std::unique_ptr<Command> command = entry.make();
        command->addOptions(*sub);
        commands.emplace_back(sub, std::move(command));
    }

    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& e) {
        return app.exit(e);  // --help, --version
    } catch (const CLI::ParseError& e) {
        std::cerr << "ambrel: " << e.what() << "\n";
        return kExitUsage;
    }

    for (auto& [sub, command] : commands)
        if (sub->parsed()) {
            Progress::enable(!quiet && ::isatty(2));
            return reportingErrors([&] {
                ProgressScope progress;  // cleared before an error is printed
                return command->run({shared.pluginDir(), argc, argv});
            });
        }
    return 0;
}
