// ambrel apply FILTER IN -o OUT: the filter run on the file through its dialog, --set and --press in order.
#include "apps/ambrel/apply.h"

#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "apps/ambrel/command.h"
#include "apps/ambrel/files.h"
#include "apps/ambrel/progress.h"
#include "apps/ambrel/options.h"
#include "apps/ambrel/preset.h"
#include "host/render/render.h"
#include "host/svg/svg_io.h"

namespace fs = std::filesystem;
using namespace amb::host;

namespace amb::ambrel {
// Walks argv after the program name and keeps just the two options, so other options may stand
// between them. `--set a=1 --press=Reset` gives {false, "a=1"} then {true, "Reset"}; the text is
// not checked here, apply() resolves it against the filter's parameters.
std::vector<ActionSpec> orderedActions(int argc, char** argv) {
    std::vector<ActionSpec> out;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // The ++i takes the value along with its option, so a value that itself reads "--press" is
        // not taken for a second option.
        if ((a == "--set" || a == "--press") && i + 1 < argc) out.push_back({a == "--press", argv[++i]});
        else if (a.rfind("--set=", 0) == 0) out.push_back({false, a.substr(6)});
        else if (a.rfind("--press=", 0) == 0) out.push_back({true, a.substr(8)});
    }
    return out;
}

namespace {

// The text of the file the selection names that the reader kept as it is:
// no filter reaches it. `spec` loses the ids of such text, which the
// document does not hold.
std::vector<svg::KeptText> keptInSelection(const svg::SvgSource* source, std::string& spec) {
    std::vector<svg::KeptText> out;
    // With no source or nothing selected there is no kept text to tell of, and `spec` stays as
    // given.
    if (!source || spec == "none") return out;
    const std::vector<svg::KeptText> kept = svg::keptTexts(*source);
    if (kept.empty()) return out;
    // "all" stays in `spec`: it names no ids, so there is nothing to take out.
    if (spec == "all") return kept;
    std::stringstream ss(spec);
    std::string item, rest;
    while (std::getline(ss, item, ',')) {
        // Set by an id match alone. A layer that holds kept text may hold other objects too, so
        // its item stays in `spec` although its texts are collected.
        bool named = false;
        for (const svg::KeptText& k : kept) {
            if ((item.rfind("#", 0) == 0 && !k.id.empty() && item.substr(1) == k.id) ||
                (item.rfind("layer:", 0) == 0 && item.substr(6) == k.layer)) {
                out.push_back(k);
                named = named || item[0] == '#';
            }
        }
        // An item goes on to the new list unless it was the id of a kept text: with t kept,
        // "#a,#t" becomes "#a".
        if (!named) rest += (rest.empty() ? "" : ",") + item;
    }
    // When every item was a kept text, as "#t" alone, the selection becomes "none" rather than an
    // empty list.
    spec = rest.empty() ? "none" : rest;
    return out;
}

}  // namespace

// Goes from checks to loading, resolving the actions, selecting, the dialog run, the repeats and
// the outputs, in that order. Each failure leaves by a throw before commit(), so the files on disk
// change at the very end or not at all.
int apply(Session& s, const ApplyOptions& o, std::ostream& log) {
    // These option checks carry kExitUsage, which applyBatch passes on at once instead of trying
    // the next file, since the same options would fail there too.
    if (o.inPlace && !o.out.empty())
        throw CliError{"apply: --in-place writes the input; it cannot be given with -o", kExitUsage};
    if (o.inPlace && o.in == "-") throw CliError{"apply: --in-place needs a file, not standard input", kExitUsage};
    if (o.out.empty() && !o.inPlace) throw CliError{"apply: -o OUT.svg is required (or --in-place)", kExitUsage};
    if (o.out == "-" && o.png == "-")
        throw CliError{"apply: only one of -o and --png can be standard output", kExitUsage};
    std::string outPath = o.inPlace ? o.in : o.out;
    // Compares the files themselves, not the path strings, so a second name or a link to the input
    // is caught as well. An output that does not exist yet cannot be the input, and an error of
    // equivalent() counts as "not the same".
    if (!o.inPlace && o.in != "-" && o.out != "-") {
        std::error_code ec;
        if (fs::exists(o.out) && fs::equivalent(o.in, o.out, ec))
            throw CliError{o.out + ": refusing to overwrite the input (use --in-place)"};
    }
    FilterEntry& f = s.filter(o.filter);
    Progress::stage("reading " + o.in);
    s.load(o.in);
    const ParamTable table = s.params(f);
    std::vector<CliAction> actions;
    if (!o.preset.empty()) {
        std::ifstream in(o.preset);
        if (!in) throw CliError{o.preset + ": cannot open the preset"};
        std::stringstream ss;
        ss << in.rdbuf();
        Preset preset = ambrel::readPreset(ss.str(), table, o.preset, f.moduleName);
        actions = std::move(preset.actions);
    }
    // The preset's actions come first and the command line's follow, so a --set of an item the
    // preset also sets is handed to the driver after it.
    for (const ActionSpec& a : o.actions) actions.push_back(a.press ? pressAction(table, a.text) : setAction(table, a.text));
    // Refused before anything is written: a preset that would not read back the same.
    std::string presetText;
    // The text is made from the merged list, so a saved preset also holds what --preset brought
    // in. It waits in presetText until the outputs are staged.
    if (!o.savePreset.empty() && !ambrel::writePreset(f.moduleName, actions, presetText))
        throw CliError{o.savePreset + ": a value with a line break cannot be saved in a preset"};
    // A copy, because keptInSelection shortens it and `o` is const; it has to run before select(),
    // which gets the shortened list.
    std::string selection = o.select;
    const std::vector<svg::KeptText> kept = keptInSelection(s.source.get(), selection);
    select(s.doc(), selection);
    // Asked by hasSeed and not by the value, so that 0 can be given as a seed.
    if (o.hasSeed) s.host.core().setSeed(o.seed);
    s.host.core().setKeepHistory(false);  // nothing is undone once the dialog is closed
    // Cleared so that the question sayWhyKept asks after the run is answered by this run alone.
    s.host.core().clearMatchedText();
    // Said once the filter has shown that it works on text.
    auto sayWhyKept = [&] {
        if (!s.host.core().matchedText()) return;
        // A menu title may end in dots, which would read badly inside the sentence: "Post..." is
        // told as "Post".
        std::string name = f.title;
        while (!name.empty() && name.back() == '.') name.pop_back();
        for (const svg::KeptText& k : kept)
            log << "ambrel: warning: " << k.where << ": kept as it is, out of " << name << "'s reach: " << k.why
                << "\n";
    };
    // The driver lives on this stack frame and the host holds a bare pointer to it, hence the
    // reset to nullptr right after runFilter. The repeats below run without it.
    CliDriver driver(actions, table, o.cancel, o.strict, log);
    driver.setSkipHidden(o.skipHidden);
    s.host.setDriver(&driver);
    // The count before the run lets reportDialogs tell this run's dialogs from those shown earlier
    // in the session.
    size_t shownBefore = s.host.shownDialogs().size();
    Progress::stage(f.title);
    ErrorCode r = s.host.runFilter(f);
    s.host.setDriver(nullptr);
    // Looked at before `r`, so an action that went wrong is reported with its own message and code
    // whatever the filter returned.
    if (!driver.error().empty()) throw CliError{o.filter + ": " + driver.error(), driver.errorCode()};
    sayWhyKept();
    // A cancel is no failure: the repeats are skipped, but the outputs are still written and the
    // exit code is 0.
    if (r == kCanceledErr) {
        log << f.title << " cancelled: the document is written unchanged\n";
    } else if (r != kNoErr) {
        reportDialogs(s.host, shownBefore);
        throw CliError{f.title + " failed with code " + codeText(r), 2};
    } else {
        // Counts the runs after the dialog's own: --repeat 3 makes four runs in all, 0 just the
        // one.
        for (int i = 0; i < o.repeat; ++i) {
            Progress::stage(f.title + " repeat " + std::to_string(i + 1) + " of " + std::to_string(o.repeat));
            ErrorCode rr = s.host.repeatLastFilter();
            if (rr != kNoErr) {
                reportDialogs(s.host, shownBefore);
                throw CliError{f.title + " repeat " + std::to_string(i + 1) + " failed with code " + codeText(rr), 2};
            }
        }
    }
    // Every output is staged first and renamed only when all are ready.
    Outputs outputs;
    // If any stage throws, `outputs` goes out of scope uncommitted and its destructor removes the
    // temporary files made so far.
    try {
        Progress::stage("writing " + outPath);
        outputs.stageSvg(outPath, s.doc(), s.source.get());
        if (!o.png.empty()) Progress::stage("rendering " + o.png);
        if (!o.png.empty()) outputs.stage(o.png, render::renderPng(s.doc(), s.source.get(), o.width, o.png));
        if (!o.savePreset.empty()) outputs.stage(o.savePreset, presetText);
    } catch (const CliError&) {
        // Passed on untouched to keep its exit code; the handler below turns other exceptions into
        // a CliError.
        throw;
    } catch (const std::exception& e) {
        throw CliError{e.what()};
    }
    outputs.commit();
    return 0;
}


namespace {

// Parsing fills o_ and the other members, then run() completes o_ with what the parser cannot
// give: the ordered actions and whether a seed was given. It then hands o_ to apply() for one
// input or to applyBatch() for several.
class Apply : public Command {
public:
    // CLI11 keeps references to the bound members and writes to them while parsing, so this object
    // has to outlive the parse.
    void addOptions(CLI::App& command) override {
        command.add_option("FILTER", o_.filter, "Module name (with or without amb_) or menu title")->required();
        command.add_option("IN", ins_, "Input SVG (- for standard input); several with --out-dir")->required();
        command.add_option("--out-dir", outDir_, "Write each input to DIR/NAME.svg (a batch)");
        command.add_option("-j,--jobs", jobs_, "Worker processes of a batch (default: one per core)")
            ->check(CLI::Range(1, 1024))
            ->default_str("cores");
        command.add_option("-o,--output", o_.out, "Output SVG (- for standard output; never the input)");
        command.add_flag("--in-place", o_.inPlace, "Replace the input, keeping its mode and any link to it");
        command.add_option("--png", o_.png, "Also render the result to this PNG (- for standard output)");
        command.add_option("--width", o_.width, "Width of the PNG in pixels")->check(CLI::Range(1, 20000));
        command.add_option("--select", o_.select, "all, none, or a comma list of #id and layer:NAME");
        // Bound only for the parser and --help: the actions are read from argv, in order.
        command.add_option("--set", sets_,
                           "NAME=VALUE: a parameter by name, label or item id (see ambrel params); a choice "
                           "by its entry text; in order with --press")
            ->default_str("");
        command.add_option("--press", presses_, "Press a button by name, label or item id")->default_str("");
        command.add_flag("--strict", o_.strict, "A value outside its item's range is an error, not clamped");
        command.add_flag("--cancel", o_.cancel, "Cancel the dialog after the actions instead of OK");
        // The option is kept because its count, not the value, tells run() whether a seed was
        // given.
        seed_ = command.add_option("--seed", o_.seed, "Seed of the random numbers")->default_str("from the clock");
        command.add_option("--repeat", o_.repeat, "Repeat the filter N more times with the accepted values")
            ->check(CLI::Range(0, 1000));
        command.add_option("--preset", o_.preset, "Read the dialog actions from this file first");
        command.add_option("--save-preset", o_.savePreset, "Write the filter and the dialog actions to this file");
        command.footer(
            "Examples:\n"
            "  ambrel params swellix                      # the names, ranges and values to set\n"
            "  ambrel apply swellix in.svg -o out.svg --set bloat-factor=60 --set \"bloat-mode=Alternate Bloat\"\n"
            "  ambrel apply swellix in.svg -o out.svg --set \"Bloat Factor=60\"   # by the dialog's label\n"
            "  ambrel apply hexburrow in.svg -o out.svg --set twirl-factor=30    # in the Post... dialog\n"
            "  ambrel apply kinkwell in.svg -o out.svg --set out-v=150 --set link-out-in=on --save-preset k.preset\n"
            "  ambrel apply orbitel a.svg b.svg c.svg --out-dir out --set copies=12 --seed 7   # a batch");
    }

    int run(const Invocation& call) override {
        o_.actions = orderedActions(call.argc, call.argv);
        o_.hasSeed = seed_->count() > 0;
        // One input with --out-dir is a batch too; several inputs without it also go to
        // applyBatch, which refuses them with a usage error.
        if (ins_.size() > 1 || !outDir_.empty()) {
            // hardware_concurrency() may return 0 when the number is unknown; max makes that one
            // worker.
            const int jobs = jobs_ > 0 ? jobs_ : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
            return applyBatch(call.plugins, o_, ins_, outDir_, jobs);
        }
        o_.in = ins_.front();
        Session s(call.plugins);
        return apply(s, o_, std::cerr);
    }

private:
    ApplyOptions o_;
    std::vector<std::string> ins_, sets_, presses_;
    std::string outDir_;
    // 0 means not given, one worker per core; the range check keeps a given value at 1 or more.
    int jobs_ = 0;
    CLI::Option* seed_ = nullptr;
};

const Registration<Apply> kApply{"apply", "Apply a filter to an SVG file through its dialog", 50};

}  // namespace
}  // namespace amb::ambrel
