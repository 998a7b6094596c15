// ambrel demo: every built filter run on the bundled examples, drawn before and after, with index.html.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "apps/ambrel/apply.h"
#include "apps/ambrel/command.h"
#include "apps/ambrel/options.h"
#include "host/core/document.h"
#include "host/render/render.h"
#include "host/svg/svg_io.h"

namespace fs = std::filesystem;
using namespace amb::host;

namespace amb::ambrel {
namespace {

// One row per demonstrated filter run: add a row when a filter lands.
struct DemoRow {
    // Full name with its four-character amb_ prefix, which demo() cuts off by length to name the
    // output files.
    const char* module;
    // File name within the examples folder. Rows that share an example also share its "before"
    // picture and its folder of dialog pictures.
    const char* example;
    // Written as separate command-line words, because they serve twice: orderedActions() reads
    // them like an argv, and the command shown on the page is put together from them.
    std::vector<std::string> args;
    const char* note;
};
// The order here is the order on the page and sets the numbers in the output names, so a row put
// in the middle renames the files of those after it.
const DemoRow kDemo[] = {
    {"amb_kinkwell", "shapes.svg", {}, "defaults: every handle pulled onto its anchor"},
    {"amb_kinkwell", "shapes.svg", {"--set", "out-v=150", "--set", "link-out-in=on"}, "linked handles at 150 %"},
    {"amb_kinkwell", "stars.svg", {"--set", "skip=1", "--set", "process=2", "--set", "out-v=-100", "--set", "out-h=200"},
     "skip 1 / process 2, mirrored and stretched handles"},
    {"amb_swellix", "stars.svg", {}, "defaults: every path bloated round its own centre"},
    {"amb_swellix", "stars.svg",
     {"--set", "bloat-mode=Alternate Bloat", "--set", "radius-shape=Angled", "--set", "bloat-factor=60", "--set",
      "repeats=2"},
     "alternate bloat, angled radius, two repeats"},
    {"amb_tilecast", "copies.svg",
     {"--select", "#seed", "--set", "vertical=5", "--set", "horizontal=6", "--set", "start-angle=15"},
     "5 rows by 6 columns, each copy turned 15 degrees further"},
    {"amb_tilecast", "copies.svg",
     {"--select", "#seed", "--set", "display-pattern=Clockwise 1", "--set", "vertical=4", "--set", "horizontal=4",
      "--set", "random-fill=on"},
     "clockwise display pattern with random fill"},
    {"amb_orbitel", "copies.svg", {"--select", "#tile", "--set", "copies=12", "--set", "pass=2"}, "two rings of twelve copies"},
    {"amb_stackmount", "copies.svg",
     {"--select", "#seed", "--set", "base=6", "--set", "horizontal-interval=55", "--set", "vertical-interval=55"},
     "a stack on six copies"},
    {"amb_strewfield", "copies.svg",
     {"--select", "#tile", "--set", "copies=16", "--set", "placement=Radially", "--set", "scale-x-from=40", "--set",
      "scale-y-from=40"},
     "sixteen copies radially round the original, smaller"},
    {"amb_hexburrow", "shapes.svg", {}, "defaults: a closed polygon in the middle of the page"},
    {"amb_hexburrow", "shapes.svg", {"--set", "points=5", "--set", "plus-radius=-50", "--set", "random-fill=on"},
     "five-pointed stars, randomly filled"},
    {"amb_inverso", "shapes.svg", {}, "defaults: plain negatives of fill and stroke"},
    {"amb_inverso", "shapes.svg", {"--set", "mode=Halfway Negative"}, "halfway negative of CMYK fills"},
    {"amb_glyphscatter", "type.svg",
     {"--set", "size-value=10", "--set", "shift-value=4", "--set", "scaling-h=on", "--set", "scaling-h-value=60",
      "--set", "colour-model=RGB", "--set", "fill=on", "--set", "fill-mode=Gradient Based On Copies Randomised",
      "--set", "fill-1=255", "--set", "fill-2=0", "--set", "fill-3=200"},
     "random size, shift and width per character, fill rising along the text"},
};

// Goes through the text one character at a time, so the ampersand of an entity just written is not
// escaped again. A single quote is left alone, so the result fits element text and attributes in
// double quotes, not attributes in single quotes.
std::string htmlEscape(const std::string& s) {
    std::string o;
    for (char c : s) {
        if (c == '<') o += "&lt;";
        else if (c == '>') o += "&gt;";
        else if (c == '&') o += "&amp;";
        else if (c == '"') o += "&quot;";
        else o += c;
    }
    return o;
}

std::string shellQuoted(const std::string& s) {
#ifdef _WIN32
    return "\"" + s + "\"";
#else
    std::string o = "'";
    // Nothing can be escaped inside single quotes, so a quote in the text closes the string, adds
    // an escaped quote and opens the string again: it's becomes 'it'\''s'.
    for (char c : s) o += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return o + "'";
#endif
}

// The studio's pictures of every filter's dialog over one example, when the
// studio is built beside this program (its --shots, offscreen): the folder
// they are in, or empty.
std::string dialogPictures(const std::string& plugins, const std::string& example, const std::string& outDir) {
#ifdef _WIN32
    const fs::path studio = fs::path(exeDir()) / "ambrel-studio.exe";
#else
    const fs::path studio = fs::path(exeDir()) / "ambrel-studio";
#endif
    std::error_code ec;
    // The studio is optional: when it is missing or cannot be examined, the empty result makes
    // demo() leave the dialog pictures out.
    if (!fs::is_regular_file(studio, ec)) return {};
    // shapes.svg gives "dialogs-shapes". The name is kept relative because index.html, in the same
    // output folder, links to the pictures through it.
    const std::string dir = "dialogs-" + fs::path(example).stem().string();
    std::string cmd = shellQuoted(studio.string()) + " --plugins " + shellQuoted(plugins) + " --shots " +
                      shellQuoted((fs::path(outDir) / dir).string()) + " " + shellQuoted(example);
#ifndef _WIN32
    cmd += " >/dev/null 2>&1";
#endif
    // A studio that ends with an error counts like a missing one: the caller gets an empty name
    // and the demo goes on.
    return std::system(cmd.c_str()) == 0 ? dir : std::string();
}

// Takes the rows of kDemo one by one: runs the filter through apply(), draws the example once as
// the "before" picture, and adds a section to the page text. The page is written only after the
// last row, so an exception from any row leaves the pictures made so far but no new index.html.
int demo(const std::string& plugins, const std::string& outDir, const std::string& examples, int width) {
    fs::create_directories(outDir);
    std::map<std::string, std::string> dialogs;  // example -> its folder of dialog pictures
    std::string html =
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Ambrel Pack 2 demo</title>"
        "<style>body{font-family:sans-serif}figure{display:inline-block;margin:4px}img{border:1px solid #ccc;"
        "max-width:420px}code{background:#eee;padding:2px}</style></head><body>\n<h1>Ambrel Pack 2</h1>\n";
    int n = 0, skipped = 0;
    std::set<std::string> rendered;
    for (const DemoRow& row : kDemo) {
        // A new session for each row, so that no row starts from the document the row before it
        // changed.
        Session s(plugins);
        // Tested before `n` is raised, so a filter that is not built takes no number and the files
        // stay numbered without gaps.
        if (!s.host.findFilter(row.module)) {
            ++skipped;
            continue;
        }
        ++n;
        std::string in = (fs::path(examples) / row.example).string();
        // For the first run, amb_kinkwell gives "1-kinkwell". The number keeps apart the rows that
        // use the same filter.
        std::string base = std::to_string(n) + "-" + std::string(row.module).substr(4);
        ApplyOptions o;
        o.filter = row.module;
        o.in = in;
        o.out = (fs::path(outDir) / (base + ".svg")).string();
        o.png = (fs::path(outDir) / (base + ".png")).string();
        o.width = width;
        // A fixed seed makes the random fills and placements start alike each time the demo is
        // built, and it agrees with the --seed 1 in the command shown.
        o.hasSeed = true;
        o.seed = 1;
        // orderedActions() begins at index 1, so a program name has to fill index 0. The casts
        // only fit its argv type: it copies the texts and writes to none, and the strings belong
        // to the row, which outlives the vector.
        std::vector<char*> argv{const_cast<char*>("ambrel")};
        for (const auto& a : row.args) argv.push_back(const_cast<char*>(a.c_str()));
        o.actions = orderedActions(static_cast<int>(argv.size()), argv.data());
        // Takes the warnings apply() would tell the user; the text is dropped at the end of the
        // row.
        std::ostringstream log;
        apply(s, o, log);
        std::string before = std::string(row.example) + ".png";
        // insert() reports true only the first time, so shapes.svg is drawn once as shapes.svg.png
        // however many rows use it. It is read afresh from the file, because the session's
        // document has already been through the filter.
        if (rendered.insert(before).second) {
            Document original;
            svg::SvgSourcePtr src = svg::readSvgFile(in, original);
            render::renderPngFile(original, src.get(), width, (fs::path(outDir) / before).string());
        }
        std::string cmd = "ambrel apply " + std::string(row.module) + " examples/" + row.example + " -o " + base +
                          ".svg --png " + base + ".png --seed 1";
        // Quotes an argument that holds a space, which would split it, or a #, which can start a
        // shell comment: '#seed' and 'bloat-mode=Alternate Bloat' are quoted, copies=12 is not.
        for (const auto& a : row.args) cmd += " " + (a.find_first_of(" #") == std::string::npos ? a : "'" + a + "'");
        // Cannot be null here: the same lookup in the same session succeeded at the top of the
        // loop.
        FilterEntry* f = s.host.findFilter(row.module);
        // The studio draws every filter's dialog in one go, so it is run once for an example. An
        // empty result is stored too, and count() finds it, so a studio that failed is not started
        // again for the next row.
        if (!dialogs.count(row.example)) dialogs[row.example] = dialogPictures(plugins, in, outDir);
        std::string dialog;
        if (const std::string& d = dialogs[row.example]; !d.empty()) {
            const std::string picture = d + "/" + row.module + "-dialog.png";
            // Checked for each module, since the folder may exist without a picture for this
            // filter; the section then simply has no dialog figure.
            if (fs::is_regular_file(fs::path(outDir) / picture))
                dialog = "<figure><img src=\"" + picture + "\"><figcaption>dialog</figcaption></figure>";
        }
        // Titles, notes and commands are escaped, but the file names go in as they are, so the
        // module and example names in kDemo must stay free of markup characters.
        html += "<section><h2>" + htmlEscape(f->title) + " — " + htmlEscape(row.note) + "</h2>\n<figure><img src=\"" +
                before + "\"><figcaption>before</figcaption></figure><figure><img src=\"" + base +
                ".png\"><figcaption>after</figcaption></figure>" + dialog + "\n<p><code>" + htmlEscape(cmd) +
                "</code></p></section>\n";
    }
    html += "</body></html>\n";
    svg::writeFileAtomically((fs::path(outDir) / "index.html").string(), html);
    std::cout << "demo: " << n << " runs written to " << outDir << "/index.html";
    if (skipped) std::cout << " (" << skipped << " skipped: filter not built)";
    std::cout << "\n";
    return 0;
}

// Next to the program in its build folder; under share/ambrel once installed.
std::string defaultExamples() {
    const fs::path exe = exeDir();
    // The build folder is tried first. For a program in /usr/local/bin the second candidate is
    // /usr/local/share/ambrel/examples.
    for (fs::path p : {exe / "examples", exe.parent_path() / "share" / "ambrel" / "examples"})
        if (fs::is_directory(p)) return p.string();
    // Neither folder exists, so the name is left relative to the current directory; it is not
    // checked here, and a wrong one shows only when the first example is read.
    return "examples";
}

class Demo : public Command {
public:
    void addOptions(CLI::App& command) override {
        command.add_option("-o,--output", dir_, "Output folder (default: demo)");
        command.add_option("--examples", examples_, "Folder of the example files");
        command.add_option("--width", width_, "Width of the pictures")->check(CLI::Range(1, 20000));
    }

    int run(const Invocation& call) override { return demo(call.plugins, dir_, examples_, width_); }

private:
    std::string dir_ = "demo";
    // Worked out when the command object is made, before parsing, so a folder given with
    // --examples replaces it.
    std::string examples_ = defaultExamples();
    int width_ = 480;
};

const Registration<Demo> kDemoCommand{"demo", "Every built filter on the bundled examples, with index.html", 70};

}  // namespace
}  // namespace amb::ambrel
