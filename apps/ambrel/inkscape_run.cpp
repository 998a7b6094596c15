// ambrel inkscape-run ARGS...: one run of a filter's Inkscape extension, as its
// runner script passes Inkscape's arguments: --id=ID per selected object, one
// --NAME=VALUE per parameter of the .inx (inkscape.h names the extension's own),
// the document last. The filter runs as `ambrel apply` runs it, the result goes
// to standard output; a failure is one line on standard error.
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "apps/ambrel/apply.h"
#include "apps/ambrel/command.h"
#include "apps/ambrel/inkscape.h"
#include "apps/ambrel/options.h"
#include "apps/ambrel/session.h"

using namespace amb::host;

namespace amb::ambrel {
namespace {

bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

bool isOn(std::string_view v) { return v == "true" || v == "1" || v == "on"; }

// Inkscape's arguments as apply's options.
ApplyOptions readArguments(const std::vector<std::string>& args) {
    ApplyOptions o;
    o.out = "-";
    std::string ids;
    std::vector<std::pair<std::string, std::string>> values;
    std::vector<std::string> fromDrawing;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (!startsWith(a, "--")) {
            if (i + 1 != args.size()) throw CliError{"inkscape-run: \"" + a + "\" before the document", kExitUsage};
            o.in = a;
            continue;
        }
        const size_t eq = a.find('=');
        if (eq == std::string::npos) throw CliError{"inkscape-run: " + a + ": expected --NAME=VALUE", kExitUsage};
        const std::string name = a.substr(2, eq - 2), value = a.substr(eq + 1);
        if (name == "id") {
            ids += (ids.empty() ? "#" : ",#") + value;
        } else if (name == "selected-nodes" || name == inkscape::kPage) {
            // The node tool's selection and the open notebook page: nothing a dialog sets.
        } else if (name == inkscape::kFilter) {
            o.filter = value;
        } else if (name == inkscape::kSeed) {
            o.hasSeed = true;
            try {
                o.seed = static_cast<uint32_t>(std::stoul(value));
            } catch (const std::exception&) {
                throw CliError{"inkscape-run: the seed \"" + value + "\" is not a whole number", kExitUsage};
            }
        } else if (startsWith(name, std::string(inkscape::kDrawing) + ".")) {
            if (!isOn(value)) continue;
            std::stringstream list(name.substr(inkscape::kDrawing.size() + 1));
            for (std::string item; std::getline(list, item, '.');) fromDrawing.push_back(item);
        } else if (startsWith(name, inkscape::kPrefix)) {
            throw CliError{"inkscape-run: unknown parameter --" + name, kExitUsage};
        } else {
            values.emplace_back(name, value);
        }
    }
    if (o.in.empty()) throw CliError{"inkscape-run: no document given", kExitUsage};
    if (o.filter.empty()) throw CliError{"inkscape-run: no --" + std::string(inkscape::kFilter) + "=FILTER", kExitUsage};
    // The dialog's Preview off first: no preview run per value, so the result
    // hangs on the values and the seed alone, not on how many were passed.
    o.actions.push_back({false, "preview=off"});
    for (const auto& [name, value] : values) {
        bool kept = false;
        for (const std::string& d : fromDrawing) kept = kept || d == name;
        if (!kept) o.actions.push_back({false, name + "=" + value});
    }
    // Inkscape passes every value of the panel, some for items the values
    // before them hide (Inverso's fourth level for an RGB channel).
    o.skipHidden = true;
    // No ids: the whole drawing, as --select all.
    o.select = ids.empty() ? "all" : ids;
    return o;
}

// What the filter's run writes to standard error (reader warnings, Error
// dialogs) is held back: Inkscape shows any of it to the person, so only the
// one line of a failure reaches it.
class HeldErrors {
public:
    HeldErrors() : saved_(std::cerr.rdbuf(held_.rdbuf())) {}
    ~HeldErrors() { std::cerr.rdbuf(saved_); }
    HeldErrors(const HeldErrors&) = delete;
    HeldErrors& operator=(const HeldErrors&) = delete;

private:
    std::ostringstream held_;
    std::streambuf* saved_;
};

class InkscapeRun : public Command {
public:
    void addOptions(CLI::App& command) override {
        // Every argument after the command is Inkscape's, to be read as data.
        command.prefix_command();
        command.fallthrough(false);
    }

    int run(const Invocation& call) override {
        std::vector<std::string> args;
        bool after = false;
        for (int i = 1; i < call.argc; ++i) {
            if (after) args.emplace_back(call.argv[i]);
            else after = std::string_view(call.argv[i]) == "inkscape-run";
        }
        const ApplyOptions o = readArguments(args);
        Session s(call.plugins);
        const size_t shown = s.host.shownDialogs().size();
        try {
            HeldErrors held;
            std::ostringstream log;
            return apply(s, o, log);
        } catch (const CliError& e) {
            // The Error dialog's text says it best: "The selection is not valid for this filter."
            const std::vector<std::string> texts = errorDialogTexts(s.host, shown);
            if (texts.empty()) throw;
            const FilterEntry* f = s.host.findFilter(o.filter);
            std::string title = f ? f->title : o.filter;
            while (!title.empty() && title.back() == '.') title.pop_back();
            throw CliError{title + ": " + texts.front(), e.code};
        }
    }
};

const Registration<InkscapeRun> kInkscapeRun{
    "inkscape-run", "What the Inkscape extensions' runner calls: Inkscape's arguments, the document last", 76};

}  // namespace
}  // namespace amb::ambrel
