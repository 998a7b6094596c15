// ambrel apply FILTER IN -o OUT: the filter run on the file through its dialog, --set and --press in order.
#include "apps/ambrel/apply.h"

#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "apps/ambrel/command.h"
#include "apps/ambrel/options.h"
#include "apps/ambrel/preset.h"
#include "host/render/render.h"
#include "host/svg/svg_io.h"

namespace fs = std::filesystem;
using namespace amb::host;

namespace amb::ambrel {
namespace {

int32_t itemId(const std::string& text, const std::string& what) {
    size_t used = 0;
    int v = 0;
    try {
        v = std::stoi(text, &used);
    } catch (...) {
        used = 0;
    }
    if (used == 0 || used != text.size()) throw CliError{what + ": \"" + text + "\" is not an item id"};
    return v;
}

}  // namespace

std::vector<ScriptDriver::Action> orderedActions(int argc, char** argv) {
    std::vector<ScriptDriver::Action> out;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        std::string value;
        bool set = false, press = false;
        if (a == "--set" || a == "--press") {
            if (i + 1 >= argc) break;
            value = argv[++i];
            set = a == "--set";
            press = !set;
        } else if (a.rfind("--set=", 0) == 0) {
            value = a.substr(6);
            set = true;
        } else if (a.rfind("--press=", 0) == 0) {
            value = a.substr(8);
            press = true;
        }
        if (set) {
            size_t eq = value.find('=');
            if (eq == std::string::npos) throw CliError{"--set " + value + ": expected ID=VALUE"};
            out.push_back(ScriptDriver::set(itemId(value.substr(0, eq), "--set"), value.substr(eq + 1)));
        } else if (press) {
            out.push_back(ScriptDriver::press(itemId(value, "--press")));
        }
    }
    return out;
}

int apply(Session& s, const ApplyOptions& o, std::ostream& log) {
    if (o.out.empty() && !o.inPlace) throw CliError{"apply: -o OUT.svg is required (or --in-place)"};
    std::string outPath = o.inPlace ? o.in : o.out;
    if (!o.inPlace) {
        std::error_code ec;
        if (fs::exists(o.out) && fs::equivalent(o.in, o.out, ec))
            throw CliError{o.out + ": refusing to overwrite the input (use --in-place)"};
    }
    FilterEntry& f = s.filter(o.filter);
    s.load(o.in);
    std::vector<ScriptDriver::Action> actions;
    if (!o.preset.empty()) {
        std::ifstream in(o.preset);
        if (!in) throw CliError{o.preset + ": cannot open the preset"};
        std::stringstream ss;
        ss << in.rdbuf();
        try {
            actions = ambrel::readPreset(ss.str());
        } catch (const AdmActionError& e) {
            throw CliError{o.preset + ": " + e.what()};
        }
    }
    actions.insert(actions.end(), o.actions.begin(), o.actions.end());
    // Refused before anything is written: a preset that would not read back the same.
    std::string presetText;
    if (!o.savePreset.empty() && !ambrel::writePreset(actions, presetText))
        throw CliError{o.savePreset + ": a value with ';' or a line break cannot be saved in a preset"};
    select(s.doc(), o.select);
    if (o.hasSeed) s.host.core().setSeed(o.seed);
    ScriptDriver driver(actions, o.cancel);
    s.host.setDriver(&driver);
    size_t shownBefore = s.host.shownDialogs().size();
    ErrorCode r = s.host.runFilter(f);
    if (!driver.error().empty()) throw CliError{o.filter + ": " + driver.error()};
    if (r == kCanceledErr) {
        log << f.title << " cancelled: the document is written unchanged\n";
    } else if (r != kNoErr) {
        reportDialogs(s.host, shownBefore);
        throw CliError{f.title + " failed with code " + codeText(r), 2};
    } else {
        for (int i = 0; i < o.repeat; ++i) {
            ErrorCode rr = s.host.repeatLastFilter();
            if (rr != kNoErr) {
                reportDialogs(s.host, shownBefore);
                throw CliError{f.title + " repeat " + std::to_string(i + 1) + " failed with code " + codeText(rr), 2};
            }
        }
    }
    try {
        const std::string text = svg::writeSvg(s.doc(), s.source.get());
        // The picture first: a failing render leaves no SVG either.
        if (!o.png.empty()) render::renderPngFile(s.doc(), s.source.get(), o.width, o.png);
        svg::writeFileAtomically(outPath, text);
    } catch (const std::exception& e) {
        throw CliError{e.what()};
    }
    if (!o.savePreset.empty()) {
        try {
            svg::writeFileAtomically(o.savePreset, presetText);
        } catch (const std::exception& e) {
            throw CliError{e.what()};
        }
    }
    return 0;
}


namespace {

class Apply : public Command {
public:
    void addOptions(CLI::App& command) override {
        command.add_option("FILTER", o_.filter, "Module name (with or without amb_) or menu title")->required();
        command.add_option("IN", o_.in, "Input SVG")->required();
        command.add_option("-o,--output", o_.out, "Output SVG (never the input unless --in-place)");
        command.add_flag("--in-place", o_.inPlace, "Overwrite the input");
        command.add_option("--png", o_.png, "Also render the result to this PNG");
        command.add_option("--width", o_.width, "Width of the PNG in pixels")->check(CLI::Range(1, 20000));
        command.add_option("--select", o_.select, "all (default), none, or a comma list of #id and layer:NAME");
        // Bound only for the parser and --help: the actions are read from argv, in order.
        command.add_option("--set", sets_, "ID=VALUE on the topmost open dialog (in order with --press)");
        command.add_option("--press", presses_, "Press item ID on the topmost open dialog");
        command.add_flag("--cancel", o_.cancel, "Cancel the dialog after the actions instead of OK");
        seed_ = command.add_option("--seed", o_.seed, "Seed of the random numbers");
        command.add_option("--repeat", o_.repeat, "Repeat the filter N more times with the accepted values")
            ->check(CLI::Range(0, 1000));
        command.add_option("--preset", o_.preset, "Read the dialog actions from this file first");
        command.add_option("--save-preset", o_.savePreset, "Write the dialog actions to this file");
    }

    int run(const Invocation& call) override {
        o_.actions = orderedActions(call.argc, call.argv);
        o_.hasSeed = seed_->count() > 0;
        Session s(call.plugins);
        return apply(s, o_, std::cerr);
    }

private:
    ApplyOptions o_;
    std::vector<std::string> sets_, presses_;
    CLI::Option* seed_ = nullptr;
};

const Registration<Apply> kApply{"apply", "Apply a filter to an SVG file through its dialog", 50};

}  // namespace
}  // namespace amb::ambrel
