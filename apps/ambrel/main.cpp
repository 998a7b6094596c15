// ambrel: the filters of the plug-in folder applied to SVG files, as a person
// would through their dialogs; pictures of the results; the demo page.
#include <CLI/CLI.hpp>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <set>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "apps/ambrel/preset.h"
#include "host/core/core.h"
#include "host/host.h"
#include "host/render/render.h"
#include "host/svg/svg_io.h"

namespace fs = std::filesystem;
using namespace amb;
using namespace amb::host;

namespace {

// A failure reported as one line on stderr; nothing is written.
struct CliError {
    std::string message;
    int code = 1;
};

std::string exeDir() {
    std::error_code ec;
    fs::path p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : p.parent_path().string();
}

std::string pluginDir(const std::string& option) {
    if (!option.empty()) return option;
    if (const char* env = std::getenv("AMBREL_PLUGIN_PATH"); env && *env) return env;
    fs::path next = fs::path(exeDir()) / "plugins";
    if (fs::is_directory(next)) return next.string();
    return exeDir();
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

struct Session {
    Host host;
    std::vector<LoadReport> reports;
    svg::SvgSourcePtr source;

    explicit Session(const std::string& plugins) {
        host.makeCurrent();
        if (!fs::is_directory(plugins)) throw CliError{plugins + ": the plug-in folder does not exist"};
        reports = host.loadPluginFolder(plugins);
    }

    FilterEntry& filter(const std::string& name) {
        if (FilterEntry* f = host.findFilter(name)) return *f;
        std::string known;
        for (const FilterEntry& f : host.filters()) known += (known.empty() ? "" : ", ") + f.moduleName;
        throw CliError{"no filter matches \"" + name + "\" (filters: " + (known.empty() ? "none" : known) + ")"};
    }

    void load(const std::string& path) {
        auto doc = std::make_unique<Document>();
        try {
            source = svg::readSvgFile(path, *doc);
        } catch (const svg::SvgError& e) {
            throw CliError{e.what()};
        }
        host.core().setDocument(std::move(doc));
    }

    // A small page with one selected square, for dialogs shown without a file.
    void sample() {
        auto doc = std::make_unique<Document>();
        doc->setPageSize(200, 200);
        Layer* l = doc->addLayer("Layer 1");
        Art* p = doc->addArt(l, kPathArt);
        doc->setSegments(p, {{{50, 50}, {50, 50}, {50, 50}, 1},
                             {{150, 50}, {150, 50}, {150, 50}, 1},
                             {{150, 150}, {150, 150}, {150, 150}, 1},
                             {{50, 150}, {50, 150}, {50, 150}, 1}});
        doc->setClosed(p, true);
        host.core().setDocument(std::move(doc));
    }

    Document& doc() { return host.core().document(); }
};

// ---- selection --------------------------------------------------------------

void select(Document& doc, const std::string& spec) {
    doc.forEachArt([&](Art& a) {
        doc.setSelected(&a, false);
        return true;
    });
    if (spec == "none") return;
    auto selectTree = [&](Art* a) { Document::forEachInTree(a, [&](Art& x) { doc.setSelected(&x, true); return true; }); };
    if (spec == "all") {
        for (Layer* l : doc.layers())
            for (Art* a = l->firstChild(); a; a = a->next()) selectTree(a);
        return;
    }
    std::stringstream ss(spec);
    std::string item;
    while (std::getline(ss, item, ',')) {
        if (item.rfind("#", 0) == 0) {
            Art* a = doc.findById(item.substr(1));
            if (!a) throw CliError{"--select: no object with id \"" + item.substr(1) + "\""};
            selectTree(a);
        } else if (item.rfind("layer:", 0) == 0) {
            bool found = false;
            for (Layer* l : doc.layers())
                if (l->title() == item.substr(6)) {
                    found = true;
                    for (Art* a = l->firstChild(); a; a = a->next()) selectTree(a);
                }
            if (!found) throw CliError{"--select: no layer named \"" + item.substr(6) + "\""};
        } else {
            throw CliError{"--select: \"" + item + "\" is not all, none, #id or layer:NAME"};
        }
    }
}

// ---- inspect ----------------------------------------------------------------

void jsonString(std::string& out, std::string_view s) {
    out += '"';
    for (char c : s) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

void jsonNumber(std::string& out, double v) {
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    std::ostringstream ss;
    ss.precision(9);
    ss << v;
    out += ss.str();
}

const char* kindName(int32_t k) {
    switch (k) {
        case kGrayColor: return "gray";
        case kFourColor: return "cmyk";
        case kPatternColor: return "pattern";
        case kCustomColor: return "custom";
        case kGradientColor: return "gradient";
        case kThreeColor: return "rgb";
        case kNoneColor: return "none";
        default: return "unknown";
    }
}

void jsonColor(std::string& out, const Color& c) {
    out += "{\"kind\":";
    jsonString(out, kindName(c.kind));
    out += ",\"kindCode\":" + std::to_string(c.kind) + ",\"components\":[";
    int n = c.kind == kGrayColor ? 1 : c.kind == kFourColor ? 4 : c.kind == kThreeColor ? 3 : 0;
    for (int i = 0; i < n; ++i) {
        if (i) out += ',';
        jsonNumber(out, c.c[i]);
    }
    out += "]}";
}

void jsonStyle(std::string& out, const PathStyle& s) {
    out += "{\"fillPaint\":" + std::string(s.fillPaint ? "true" : "false") + ",\"fill\":";
    jsonColor(out, s.fill.color);
    out += ",\"strokePaint\":" + std::string(s.strokePaint ? "true" : "false") + ",\"stroke\":";
    jsonColor(out, s.stroke.color);
    out += ",\"strokeWidth\":";
    jsonNumber(out, s.stroke.width);
    out += ",\"evenOdd\":" + std::string(s.evenOdd ? "true" : "false") + "}";
}

void jsonPoint(std::string& out, RealPoint p) {
    out += '[';
    jsonNumber(out, p.h);
    out += ',';
    jsonNumber(out, p.v);
    out += ']';
}

std::string inspectJson(const Document& doc) {
    std::string out = "{\"page\":{\"width\":";
    jsonNumber(out, doc.setup().width);
    out += ",\"height\":";
    jsonNumber(out, doc.setup().height);
    out += "},\"layers\":[";
    bool firstLayer = true;
    for (Layer* l : doc.layers()) {
        if (!firstLayer) out += ',';
        firstLayer = false;
        out += "\n{\"title\":";
        jsonString(out, l->title());
        out += ",\"visible\":" + std::string(l->visible() ? "true" : "false") +
               ",\"locked\":" + std::string(l->locked() ? "true" : "false") + ",\"art\":[";
        // Iterative: one stack entry per open container.
        struct Open {
            Art* next;
            bool first;
        };
        std::vector<Open> stack{{l->firstChild(), true}};
        while (!stack.empty()) {
            Open& o = stack.back();
            if (!o.next) {
                stack.pop_back();
                out += stack.empty() ? "]" : "]}";
                continue;
            }
            Art* a = o.next;
            o.next = a->next();
            if (!o.first) out += ',';
            o.first = false;
            out += "\n{\"type\":" + std::to_string(a->type()) + ",\"id\":";
            jsonString(out, a->id());
            out += ",\"selected\":" + std::string(a->selected() ? "true" : "false");
            if (!a->tags().empty()) {
                out += ",\"tags\":{";
                bool ft = true;
                for (const auto& [name, tv] : a->tags()) {
                    if (!ft) out += ',';
                    ft = false;
                    jsonString(out, name);
                    out += ':';
                    jsonString(out, tv.value);
                }
                out += '}';
            }
            if (a->type() != kGroupArt) {
                out += ",\"style\":";
                jsonStyle(out, a->style());
            }
            if (a->hasSegments()) {
                out += ",\"closed\":" + std::string(a->closed() ? "true" : "false") + ",\"segments\":[";
                bool fs2 = true;
                for (const PathSegment& s : a->segments()) {
                    if (!fs2) out += ',';
                    fs2 = false;
                    out += "{\"p\":";
                    jsonPoint(out, s.p);
                    out += ",\"in\":";
                    jsonPoint(out, s.in);
                    out += ",\"out\":";
                    jsonPoint(out, s.out);
                    out += ",\"corner\":" + std::string(s.corner ? "true" : "false") + "}";
                }
                out += ']';
            }
            if (const TextStorage* t = a->text()) {
                out += ",\"characters\":[";
                for (size_t i = 0; i < t->size(); ++i) {
                    if (i) out += ',';
                    out += "{\"char\":";
                    jsonString(out, std::string(1, t->charAt(i)));
                    const CharStyle& cs = t->charStyleAt(i);
                    out += ",\"size\":";
                    jsonNumber(out, cs.size);
                    out += ",\"baselineShift\":";
                    jsonNumber(out, cs.baselineShift);
                    out += ",\"tracking\":";
                    jsonNumber(out, cs.tracking);
                    out += ",\"horizontalScale\":";
                    jsonNumber(out, cs.horizontalScale);
                    out += ",\"verticalScale\":";
                    jsonNumber(out, cs.verticalScale);
                    out += ",\"paint\":";
                    jsonStyle(out, t->paintStyleAt(i));
                    out += '}';
                }
                out += ']';
            }
            if (a->isContainer()) {
                out += ",\"children\":[";
                stack.push_back({a->firstChild(), true});
            } else {
                out += '}';
            }
        }
        out += '}';
    }
    out += "]}\n";
    return out;
}

// ---- apply --------------------------------------------------------------------

struct ApplyOptions {
    std::string filter, in, out, png, select = "all", preset, savePreset;
    int width = 800;
    bool cancel = false, inPlace = false, hasSeed = false;
    uint32_t seed = 0;
    int repeat = 0;
    std::vector<ScriptDriver::Action> actions;  // --set / --press, in the order given
};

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

// --set and --press act in the order given, so they are read from argv itself.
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

void reportDialogs(Host& host, size_t from) {
    auto shown = host.shownDialogs();
    for (size_t i = from; i < shown.size(); ++i) {
        const ShownDialog& d = shown[i];
        if (d.resourceId != 16051) continue;  // the Error dialog
        std::string text;
        for (const auto& [id, t] : d.itemTexts)
            if (!t.empty() && id != 1) text += (text.empty() ? "" : " ") + t;
        std::cerr << "error dialog: " << text << "\n";
    }
}

// Runs one apply; returns the exit code. Used by the demo too.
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
        if (!o.png.empty()) render::renderPngFile(text, o.width, o.png);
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

// ---- demo -------------------------------------------------------------------------

// One row per demonstrated filter run: add a row when a filter lands.
struct DemoRow {
    const char* module;
    const char* example;
    std::vector<std::string> args;
    const char* note;
};
const DemoRow kDemo[] = {
    {"amb_kinkwell", "shapes.svg", {}, "defaults: every handle pulled onto its anchor"},
    {"amb_kinkwell", "shapes.svg", {"--set", "8=150", "--set", "16=1"}, "linked handles at 150 %"},
    {"amb_kinkwell", "stars.svg", {"--set", "4=1", "--set", "5=2", "--set", "8=-100", "--set", "10=200"},
     "skip 1 / process 2, mirrored and stretched handles"},
    {"amb_swellix", "stars.svg", {}, "defaults: every path bloated round its own centre"},
    {"amb_swellix", "stars.svg", {"--set", "4=2", "--set", "5=2", "--set", "9=60", "--set", "17=2"},
     "alternate bloat, angled radius, two repeats"},
    {"amb_tilecast", "copies.svg", {"--select", "#seed", "--set", "8=5", "--set", "13=6", "--set", "17=15"},
     "5 rows by 6 columns, each copy turned 15 degrees further"},
    {"amb_tilecast", "copies.svg", {"--select", "#seed", "--set", "4=10", "--set", "8=4", "--set", "13=4", "--set", "20=1"},
     "clockwise display pattern with random fill"},
    {"amb_orbitel", "copies.svg", {"--select", "#tile", "--set", "12=12", "--set", "8=2"}, "two rings of twelve copies"},
    {"amb_stackmount", "copies.svg", {"--select", "#seed", "--set", "5=6", "--set", "7=55", "--set", "12=55"},
     "a stack on six copies"},
    {"amb_strewfield", "copies.svg", {"--select", "#tile", "--set", "4=16", "--set", "6=11", "--set", "7=40", "--set", "11=40"},
     "sixteen copies radially round the original, smaller"},
    {"amb_hexburrow", "shapes.svg", {}, "defaults: a closed polygon in the middle of the page"},
    {"amb_hexburrow", "shapes.svg", {"--set", "9=5", "--set", "11=-50", "--set", "17=1"}, "five-pointed stars, randomly filled"},
    {"amb_inverso", "shapes.svg", {}, "defaults: plain negatives of fill and stroke"},
    {"amb_inverso", "shapes.svg", {"--set", "5=2"}, "halfway negative of CMYK fills"},
    {"amb_glyphscatter", "type.svg",
     { "--set", "5=10", "--set", "9=4", "--set", "16=1", "--set", "17=60", "--press", "28",
      "--set", "102=1", "--set", "103=1", "--set", "104=7", "--set", "105=255", "--set", "107=0", "--set", "109=200",
      "--press", "1"},
     "random size, shift and width per character, fill rising along the text"},
};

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

int demo(const std::string& plugins, const std::string& outDir, const std::string& examples, int width) {
    fs::create_directories(outDir);
    std::string html =
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Ambrel Pack 2 demo</title>"
        "<style>body{font-family:sans-serif}figure{display:inline-block;margin:4px}img{border:1px solid #ccc;"
        "max-width:420px}code{background:#eee;padding:2px}</style></head><body>\n<h1>Ambrel Pack 2</h1>\n";
    int n = 0, skipped = 0;
    std::set<std::string> rendered;
    for (const DemoRow& row : kDemo) {
        Session s(plugins);
        if (!s.host.findFilter(row.module)) {
            ++skipped;
            continue;
        }
        ++n;
        std::string in = (fs::path(examples) / row.example).string();
        std::string base = std::to_string(n) + "-" + std::string(row.module).substr(4);
        ApplyOptions o;
        o.filter = row.module;
        o.in = in;
        o.out = (fs::path(outDir) / (base + ".svg")).string();
        o.png = (fs::path(outDir) / (base + ".png")).string();
        o.width = width;
        o.hasSeed = true;
        o.seed = 1;
        std::vector<char*> argv{const_cast<char*>("ambrel")};
        for (const auto& a : row.args) argv.push_back(const_cast<char*>(a.c_str()));
        o.actions = orderedActions(static_cast<int>(argv.size()), argv.data());
        std::ostringstream log;
        apply(s, o, log);
        std::string before = std::string(row.example) + ".png";
        if (rendered.insert(before).second) {
            std::ifstream f(in, std::ios::binary);
            std::stringstream ss;
            ss << f.rdbuf();
            render::renderPngFile(ss.str(), width, (fs::path(outDir) / before).string());
        }
        std::string cmd = "ambrel apply " + std::string(row.module) + " examples/" + row.example + " -o " + base +
                          ".svg --png " + base + ".png --seed 1";
        for (const auto& a : row.args) cmd += " " + a;
        FilterEntry* f = s.host.findFilter(row.module);
        html += "<section><h2>" + htmlEscape(f->title) + " — " + htmlEscape(row.note) + "</h2>\n<figure><img src=\"" +
                before + "\"><figcaption>before</figcaption></figure><figure><img src=\"" + base +
                ".png\"><figcaption>after</figcaption></figure>\n<p><code>" + htmlEscape(cmd) +
                "</code></p></section>\n";
    }
    html += "</body></html>\n";
    svg::writeFileAtomically((fs::path(outDir) / "index.html").string(), html);
    std::cout << "demo: " << n << " runs written to " << outDir << "/index.html";
    if (skipped) std::cout << " (" << skipped << " skipped: filter not built)";
    std::cout << "\n";
    return 0;
}

std::string defaultExamples() {
    for (fs::path p : {fs::path(exeDir()) / "examples", fs::path(AMB_SOURCE_DIR) / "examples"})
        if (fs::is_directory(p)) return p.string();
    return "examples";
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"ambrel: the Ambrel Pack 2 filters applied to SVG files"};
    app.require_subcommand(1);
    std::string plugins;
    app.add_option("--plugins", plugins, "Plug-in folder (default: AMBREL_PLUGIN_PATH, else next to ambrel)");

    auto* list = app.add_subcommand("list", "The modules of the plug-in folder and the files skipped");

    std::string filterName, in, out;
    auto* about = app.add_subcommand("about", "The About box's texts of a filter");
    about->add_option("FILTER", filterName, "Module name (with or without amb_) or menu title")->required();

    auto* dialog = app.add_subcommand("dialog", "The parameters dialog after its init, as text");
    dialog->add_option("FILTER", filterName, "Module name or menu title")->required();
    dialog->add_option("IN", in, "Document to open the dialog on (default: a page with one square)");

    auto* inspect = app.add_subcommand("inspect", "The document as the host holds it, as JSON");
    inspect->add_option("IN", in, "SVG file")->required();

    ApplyOptions ao;
    std::vector<std::string> sets, presses;
    auto* applyCmd = app.add_subcommand("apply", "Apply a filter to an SVG file through its dialog");
    applyCmd->add_option("FILTER", ao.filter, "Module name (with or without amb_) or menu title")->required();
    applyCmd->add_option("IN", ao.in, "Input SVG")->required();
    applyCmd->add_option("-o,--output", ao.out, "Output SVG (never the input unless --in-place)");
    applyCmd->add_flag("--in-place", ao.inPlace, "Overwrite the input");
    applyCmd->add_option("--png", ao.png, "Also render the result to this PNG");
    applyCmd->add_option("--width", ao.width, "Width of the PNG in pixels")->check(CLI::Range(1, 20000));
    applyCmd->add_option("--select", ao.select, "all (default), none, or a comma list of #id and layer:NAME");
    applyCmd->add_option("--set", sets, "ID=VALUE on the topmost open dialog (in order with --press)");
    applyCmd->add_option("--press", presses, "Press item ID on the topmost open dialog");
    applyCmd->add_flag("--cancel", ao.cancel, "Cancel the dialog after the actions instead of OK");
    auto* seedOpt = applyCmd->add_option("--seed", ao.seed, "Seed of the random numbers");
    applyCmd->add_option("--repeat", ao.repeat, "Repeat the filter N more times with the accepted values")
        ->check(CLI::Range(0, 1000));
    applyCmd->add_option("--preset", ao.preset, "Read the dialog actions from this file first");
    applyCmd->add_option("--save-preset", ao.savePreset, "Write the dialog actions to this file");

    int width = 800;
    auto* renderCmd = app.add_subcommand("render", "Render an SVG file to PNG");
    renderCmd->add_option("IN", in, "SVG file")->required();
    renderCmd->add_option("-o,--output", out, "PNG file")->required();
    renderCmd->add_option("--width", width, "Width in pixels")->check(CLI::Range(1, 20000));

    std::string demoDir = "demo";
    std::string examples = defaultExamples();
    int demoWidth = 480;
    auto* demoCmd = app.add_subcommand("demo", "Every built filter on the bundled examples, with index.html");
    demoCmd->add_option("-o,--output", demoDir, "Output folder (default: demo)");
    demoCmd->add_option("--examples", examples, "Folder of the example files");
    demoCmd->add_option("--width", demoWidth, "Width of the pictures")->check(CLI::Range(1, 20000));

    CLI11_PARSE(app, argc, argv);

    try {
        std::string dir = pluginDir(plugins);
        if (list->parsed()) {
            Session s(dir);
            for (const FilterEntry& f : s.host.filters()) {
                std::cout << f.moduleName << "\tfilter \"" << f.filterName << "\"\tcategory \"" << f.category
                          << "\"\ttitle \"" << f.title << "\"\tmenu condition";
                for (int32_t c : f.conditions) std::cout << ' ' << c;
                std::cout << "\n";
            }
            for (const LoadReport& r : s.reports)
                if (!r.loaded) std::cout << "skipped " << r.file << ": " << r.reason << "\n";
            return 0;
        }
        if (about->parsed()) {
            Session s(dir);
            FilterEntry& f = s.filter(filterName);
            s.host.clearShownDialogs();
            ErrorCode r = s.host.about(f.moduleName);
            for (const ShownDialog& d : s.host.shownDialogs()) {
                std::cout << d.title << "\n";
                // One line per text, ID<tab>TEXT; the further lines of a text of
                // several lines begin with a tab, so each line still tells its item.
                for (const auto& [id, t] : d.itemTexts) {
                    if (t.empty()) continue;
                    std::string shown = t;
                    for (size_t at = shown.find('\n'); at != std::string::npos; at = shown.find('\n', at + 2))
                        shown.insert(at + 1, "\t");
                    std::cout << id << "\t" << shown << "\n";
                }
            }
            if (r != kNoErr) throw CliError{"about failed with code " + codeText(r), 2};
            return 0;
        }
        if (dialog->parsed()) {
            Session s(dir);
            FilterEntry& f = s.filter(filterName);
            if (in.empty()) s.sample();
            else s.load(in);
            select(s.doc(), "all");
            ScriptDriver driver({}, true);
            s.host.setDriver(&driver);
            ErrorCode r = s.host.runFilter(f);
            if (driver.openedDescriptions().empty()) {
                reportDialogs(s.host, 0);
                throw CliError{f.title + ": no dialog opened (code " + codeText(r) + ")", 2};
            }
            std::cout << driver.openedDescriptions().front();
            return 0;
        }
        if (inspect->parsed()) {
            Document doc;
            try {
                auto src = svg::readSvgFile(in, doc);
            } catch (const svg::SvgError& e) {
                throw CliError{e.what()};
            }
            std::cout << inspectJson(doc);
            return 0;
        }
        if (applyCmd->parsed()) {
            ao.actions = orderedActions(argc, argv);
            ao.hasSeed = seedOpt->count() > 0;
            Session s(dir);
            return apply(s, ao, std::cerr);
        }
        if (renderCmd->parsed()) {
            Document doc;
            svg::SvgSourcePtr src;
            try {
                src = svg::readSvgFile(in, doc);
                render::renderPngFile(svg::writeSvg(doc, src.get()), width, out);
            } catch (const std::exception& e) {
                throw CliError{e.what()};
            }
            return 0;
        }
        if (demoCmd->parsed()) return demo(dir, demoDir, examples, demoWidth);
    } catch (const CliError& e) {
        std::cerr << "ambrel: " << e.message << "\n";
        return e.code;
    } catch (const std::exception& e) {
        std::cerr << "ambrel: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
