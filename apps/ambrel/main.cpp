// ambrel: the filters of the plug-in folder applied to SVG files, as a person
// would through their dialogs; pictures of the results; the demo page. Each
// command is a file of its own that registers itself in the command table
// (command.h); this file gives each a subcommand and runs the one given.
#include <CLI/CLI.hpp>

#include <memory>
#include <utility>
#include <vector>

#include "apps/ambrel/command.h"
#include "apps/ambrel/options.h"

using namespace amb::ambrel;

int main(int argc, char** argv) {
    CLI::App app{"ambrel: the Ambrel Pack 2 filters applied to SVG files"};
    app.require_subcommand(1);
    SharedOptions shared(app);
    std::vector<std::pair<CLI::App*, std::unique_ptr<Command>>> commands;
    for (const CommandEntry& entry : commandTable()) {
        CLI::App* sub = app.add_subcommand(entry.name, entry.description);
        std::unique_ptr<Command> command = entry.make();
        command->addOptions(*sub);
        commands.emplace_back(sub, std::move(command));
    }

    CLI11_PARSE(app, argc, argv);

    for (auto& [sub, command] : commands)
        if (sub->parsed()) return reportingErrors([&] { return command->run({shared.pluginDir(), argc, argv}); });
    return 0;
}
