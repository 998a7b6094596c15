// The table of ambrel's commands: each command file registers one entry, and
// main gives every entry a subcommand, parses, and runs the one given.
#pragma once

#include <CLI/CLI.hpp>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace amb::ambrel {

// What every command receives besides its own options.
struct Invocation {
    std::string plugins;  // the plug-in folder, resolved
    int argc;
    char** argv;
};

class Command {
public:
    virtual ~Command() = default;
    // Binds the command's options and arguments to its members.
    virtual void addOptions(CLI::App& command) = 0;
    // Runs once the command line is parsed; returns the exit code or throws CliError.
    virtual int run(const Invocation& call) = 0;
};

struct CommandEntry {
    const char* name;
    const char* description;
    int place;  // where the command stands in --help, lowest first
    std::unique_ptr<Command> (*make)();
};

// Every registered command, in --help order. A function-local table, so that
// registrations from other files' static initialisers find it built.
inline std::vector<CommandEntry>& commandTable() {
    static std::vector<CommandEntry> table;
    return table;
}

// One static object per command file: `const Registration<About> kAbout{...};`
template <class C>
struct Registration {
    Registration(const char* name, const char* description, int place) {
        auto& table = commandTable();
        CommandEntry entry{name, description, place, [] { return std::unique_ptr<Command>(new C); }};
        table.insert(std::upper_bound(table.begin(), table.end(), entry,
                                      [](const CommandEntry& a, const CommandEntry& b) { return a.place < b.place; }),
                     entry);
    }
};

}  // namespace amb::ambrel
