// ambrel inkscape-extensions [DIR]: one Inkscape .inx per loaded filter, made
// from the parameters model of its dialogs (params.h), and the runner script
// they name, which hands Inkscape's arguments to `ambrel inkscape-run`
// (inkscape_run.cpp).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "apps/ambrel/command.h"
#include "apps/ambrel/files.h"
#include "apps/ambrel/inkscape.h"
#include "apps/ambrel/options.h"
#include "apps/ambrel/params.h"
#include "apps/ambrel/session.h"

namespace fs = std::filesystem;
using namespace amb::host;

namespace amb::ambrel {
namespace {

std::string xmlEscaped(std::string_view s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out += c;
        }
    }
    return out;
}

// A text for the shell between single quotes.
std::string shellQuoted(std::string_view s) {
    // A single quote cannot be escaped inside single quotes, so each one closes the string, adds
    // an escaped quote and opens the string again: it's becomes 'it'\''s'.
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Gives up to nine significant digits and no trailing zeros: 2.0 becomes "2" and 0.25 stays
// "0.25".
std::string number(double v) {
    std::ostringstream ss;
    ss.precision(9);
    ss << v;
    return ss.str();
}

// "Kinkwell..." as a menu entry or page: Inkscape adds the dots of a filter with a panel itself.
std::string withoutDots(std::string s) {
    while (!s.empty() && (s.back() == '.' || s.back() == ' ')) s.pop_back();
    return s;
}

// "bloat-mode" as "Bloat mode", for the popups no static text labels.
std::string fromName(const std::string& name) {
    std::string s = name;
    for (char& c : s)
        if (c == '-') c = ' ';
    if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = static_cast<char>(s[0] - 'a' + 'A');
    return s;
}

// The default extensions folder of the profile Inkscape itself would use.
std::string defaultFolder() {
    // A variable that is set but empty counts as unset, and the search goes on to the next one.
    if (const char* p = std::getenv("INKSCAPE_PROFILE_DIR"); p && *p) return (fs::path(p) / "extensions").string();
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x)
        return (fs::path(x) / "inkscape" / "extensions").string();
    const char* home = std::getenv("HOME");
    if (!home || !*home) throw CliError{"inkscape-extensions: no HOME to find ~/.config/inkscape/extensions; give DIR"};
    return (fs::path(home) / ".config" / "inkscape" / "extensions").string();
}

// Picks the parameters that become widgets. What passes has a non-null item of one of three kinds,
// and InxWriter::param() relies on both: it dereferences the item unchecked and writes whatever is
// neither an edit field nor a check box as a popup.
bool settable(const ParamInfo& p) {
    if (!p.item) return false;
    // The dialog's own Preview: Inkscape's live preview stands for it.
    if (p.param.name == "preview") return false;
    const ItemKind k = p.item->kind;
    return k == ItemKind::EditField || k == ItemKind::CheckBox || k == ItemKind::Popup;
}

// Appends widget markup to a string it holds by reference, so that string must outlive it. inx()
// keeps appending page tags to the same string between calls to rows(), which is how tags and
// widgets end up in the right order.
class InxWriter {
public:
    explicit InxWriter(std::string& out) : out_(out) {}

    void param(const ParamInfo& p, bool first, const std::string& indent) {
        const ItemModel& m = *p.item;
        // The labels are the dialog's own, in no catalogue of Inkscape's. The
        // later items of a row stand under the first one's label.
        out_ += indent + "<param name=\"" + xmlEscaped(p.param.name) + "\" translatable=\"no\"";
        const std::string text = p.label.empty() ? fromName(p.param.name) : p.label;
        out_ += " gui-text=\"" + (first ? xmlEscaped(text) : std::string()) + "\"";
        if (m.kind == ItemKind::EditField) {
            // Inkscape's own range would be 0 to 10; an unbounded field gets a wide one.
            const double lo = std::isfinite(m.minValue) ? m.minValue : -1e9;
            const double hi = std::isfinite(m.maxValue) ? m.maxValue : 1e9;
            if (m.floatValued) {
                out_ += " type=\"float\" precision=\"" + std::to_string(m.precision) + "\" min=\"" + number(lo) +
                        "\" max=\"" + number(hi) + "\">" + number(m.value) + "</param>\n";
            } else {
                // The bounds are rounded inwards, so that no whole number outside the dialog's
                // range is offered: 0.5 to 9.7 becomes 1 to 9.
                out_ += " type=\"int\" min=\"" + number(std::ceil(lo)) + "\" max=\"" + number(std::floor(hi)) + "\">" +
                        number(std::round(m.value)) + "</param>\n";
            }
        } else if (m.kind == ItemKind::CheckBox) {
            out_ += std::string(" type=\"bool\">") + (m.value ? "true" : "false") + "</param>\n";
        } else {
            // A choice is stored by its entry id: texts repeat and carry blanks.
            // Inkscape's default is the first option, so the dialog's comes first.
            out_ += " type=\"optiongroup\" appearance=\"combo\">\n";
            // Works on a copy, as the model is const. The rotation moves the active entry to the
            // front and keeps the others in order: with entry 2 active, a b c d becomes c a b d.
            // An active index of 0, or one outside the list, leaves the order alone.
            std::vector<ListEntryModel> entries = m.entries;
            if (m.activeEntry > 0 && m.activeEntry < static_cast<int32_t>(entries.size()))
                std::rotate(entries.begin(), entries.begin() + m.activeEntry, entries.begin() + m.activeEntry + 1);
            for (const ListEntryModel& e : entries)
                out_ += indent + "  <option translatable=\"no\" value=\"" + std::to_string(e.id) + "\">" + xmlEscaped(entryText(e.text)) +
                        "</option>\n";
            out_ += indent + "</param>\n";
        }
    }

    // Items one label names ("Centre (x,y)") share a row, as in the dialog; a
    // value the dialog takes from the drawing gets the check box that keeps it.
    void rows(const std::vector<const ParamInfo*>& items, const std::string& indent) {
        for (size_t i = 0; i < items.size();) {
            // The row runs from i up to, but not including, j. Only neighbours with the same label
            // join; items without a label stay apart, or unrelated ones would be merged.
            size_t j = i + 1;
            while (j < items.size() && !items[i]->label.empty() && items[j]->label == items[i]->label) ++j;
            // Collects the names the check box speaks for, each with a leading dot. Items x and y
            // give ".x.y", so the box is named ambrel-drawing.x.y, which inkscape-run splits at
            // the dots again.
            std::string drawing;
            for (size_t k = i; k < j; ++k)
                if (items[k]->dependsOnDrawing) drawing += "." + items[k]->param.name;
            // A single item also needs the box when its value comes from the drawing, since the
            // check box stands beside it.
            const bool row = j - i > 1 || !drawing.empty();
            const std::string inner = row ? indent + "  " : indent;
            if (row) out_ += indent + "<hbox>\n";
            for (size_t k = i; k < j; ++k) param(*items[k], k == i, inner);
            if (!drawing.empty())
                out_ += inner + "<param name=\"" + std::string(inkscape::kDrawing) + xmlEscaped(drawing) +
                        "\" type=\"bool\" translatable=\"no\" gui-text=\"from the drawing\" gui-description=\"On: the value the "
                        "filter's dialog takes from the drawing, whatever is entered here\">true</param>\n";
            if (row) out_ += indent + "</hbox>\n";
            i = j;
        }
    }

private:
    std::string& out_;
};

// Builds the whole .inx text for one filter: identity and dependencies, then the parameters sorted
// into pages by dialog, then the menu entry and the command. It touches no file, and throws if a
// parameter name cannot be carried.
std::string inx(const FilterParams& f, const std::string& ambrel, const std::string& plugins) {
    // The id drops the prefix, so amb_foo becomes org.ambrel.foo; the hidden parameter below keeps
    // the full module name.
    std::string shortName = f.moduleName.rfind("amb_", 0) == 0 ? f.moduleName.substr(4) : f.moduleName;
    std::string o = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    o += "<!-- Written by ambrel inkscape-extensions: runs " + xmlEscaped(ambrel) + " with the modules of " +
         xmlEscaped(plugins) + ". -->\n";
    o += "<inkscape-extension xmlns=\"http://www.inkscape.org/namespace/inkscape/extension\">\n";
    o += "  <name>" + xmlEscaped(withoutDots(f.title)) + "</name>\n";
    o += "  <id>org.ambrel." + xmlEscaped(shortName) + "</id>\n";
    o += "  <dependency type=\"executable\" location=\"absolute\">" + xmlEscaped(ambrel) + "</dependency>\n";
    if (!f.modulePath.empty())
        o += "  <dependency type=\"file\" location=\"absolute\">" + xmlEscaped(f.modulePath) + "</dependency>\n";
    // This is how a run learns its filter: Inkscape passes the hidden value back, and inkscape-run
    // refuses to start without it.
    o += "  <param name=\"" + std::string(inkscape::kFilter) + "\" type=\"string\" gui-hidden=\"true\">" +
         xmlEscaped(f.moduleName) + "</param>\n";

    // One page per dialog, the main one first, in the order the model lists them.
    std::vector<int32_t> dialogs;
    // These run parallel to dialogs: index d gives one page's items, name and title, so every new
    // dialog must add one entry to each.
    std::vector<std::vector<const ParamInfo*>> items;
    std::vector<std::string> pageNames, pageTexts;
    for (const ParamInfo& p : f.params) {
        // A dot separates the names in the "from the drawing" parameter, so a name holding one
        // would be split in two on the way back. The check comes before settable(), so it covers
        // parameters that get no widget too.
        if (p.param.name.find('.') != std::string::npos)
            throw CliError{f.moduleName + ": parameter \"" + p.param.name + "\" cannot be named in an .inx"};
        if (!settable(p)) continue;
        // Compares with the last page alone, so the parameters of a dialog must stand together in
        // the model; one that came back later would start a second page. A dialog with nothing
        // settable gets no page.
        if (dialogs.empty() || dialogs.back() != p.param.dialog) {
            dialogs.push_back(p.param.dialog);
            items.emplace_back();
            if (p.openedBy.empty()) {
                pageNames.push_back("main");
                pageTexts.push_back(withoutDots(f.title));
            } else {
                pageNames.push_back(p.openedBy);
                std::string text = p.openedBy;
                // A nested page is titled with the label of the item that opens its dialog, or
                // with that item's name when it has no label.
                for (const ParamInfo& q : f.params)
                    if (q.param.name == p.openedBy && !q.label.empty()) text = q.label;
                pageTexts.push_back(withoutDots(text));
            }
        }
        // Points into f.params, which stays unchanged while the text is built.
        items.back().push_back(&p);
    }
    // Not part of the dialog model, so it is written by hand, once per .inx: on the first page, or
    // after the items when there is no notebook.
    const std::string seed = "<param name=\"" + std::string(inkscape::kSeed) +
                             "\" type=\"int\" min=\"0\" max=\"2147483647\" gui-text=\"Random seed\" "
                             "gui-description=\"The same seed gives the same random numbers\">1</param>\n";
    InxWriter w(o);
    // A notebook is worth its tabs from two dialogs on. Its own value comes back as a parameter as
    // well, and inkscape-run ignores it.
    if (dialogs.size() > 1) {
        o += "  <param name=\"" + std::string(inkscape::kPage) + "\" type=\"notebook\">\n";
        for (size_t d = 0; d < dialogs.size(); ++d) {
            o += "    <page name=\"" + xmlEscaped(pageNames[d]) + "\" gui-text=\"" + xmlEscaped(pageTexts[d]) + "\">\n";
            w.rows(items[d], "      ");
            if (d == 0) o += "      " + seed;
            o += "    </page>\n";
        }
        o += "  </param>\n";
    } else {
        // A filter with nothing to set has no pages at all, so items[0] must not be touched; it
        // still gets the seed.
        if (!items.empty()) w.rows(items[0], "  ");
        o += "  " + seed;
    }
    o += "  <effect needs-live-preview=\"true\">\n"
         "    <object-type>all</object-type>\n"
         "    <effects-menu>\n"
         "      <submenu name=\"" + xmlEscaped(f.category.empty() ? "Ambrel Pack 2" : f.category) + "\"/>\n"
         "    </effects-menu>\n"
         "  </effect>\n";
    o += "  <script>\n"
         "    <command location=\"inx\" interpreter=\"shell\">" + std::string(inkscape::kRunner) + "</command>\n"
         "  </script>\n"
         "</inkscape-extension>\n";
    return o;
}

// Both paths are fixed in the script when it is written, so moving the program or the modules
// means writing the extensions again.
std::string runner(const std::string& ambrel, const std::string& plugins) {
    return "#!/bin/sh\n"
           "# Runs an Ambrel Pack 2 filter for Inkscape: the .inx files beside this one\n"
           "# name it. Every argument Inkscape passes reaches ambrel unchanged, one\n"
           "# argument each; ambrel writes the result to standard output, or one line\n"
           "# to standard error and a non-zero exit. Written by ambrel inkscape-extensions.\n"
           "exec " + shellQuoted(ambrel) + " --quiet --plugins " + shellQuoted(plugins) + " inkscape-run \"$@\"\n";
}

// Writes one .inx per filter plus the shared runner. All texts are staged before the first rename,
// so a filter that cannot be described leaves the folder's files as they were.
class InkscapeExtensions : public Command {
public:
    void addOptions(CLI::App& command) override {
        command.add_option("DIR", dir_, "Folder to write into (default: the Inkscape profile's extensions folder)")
            ->default_str("~/.config/inkscape/extensions");
    }

    int run(const Invocation& call) override {
        const std::string dir = dir_.empty() ? defaultFolder() : dir_;
        std::error_code ec;
        const std::string ambrel = fs::weakly_canonical(fs::path(exeDir()) / "ambrel", ec).string();
        const std::string plugins = fs::weakly_canonical(fs::absolute(call.plugins), ec).string();
        std::vector<std::string> names;
        {
            // The names are copied out and the session ends with this block, before the filters
            // are described one by one below.
            Session s(plugins);
            for (const FilterEntry& f : s.host.filters()) names.push_back(f.moduleName);
        }
        if (names.empty()) throw CliError{plugins + ": no filters to write extensions for"};
        fs::create_directories(dir, ec);
        if (ec) throw CliError{dir + ": cannot create the folder (" + ec.message() + ")"};
        Outputs outputs;
        for (const std::string& name : names) {
            const FilterParams f = describeParams(plugins, name, "");
            outputs.stage((fs::path(dir) / (f.moduleName + ".inx")).string(), inx(f, ambrel, plugins));
        }
        const std::string script = (fs::path(dir) / inkscape::kRunner).string();
        outputs.stage(script, runner(ambrel, plugins));
        outputs.commit();
        // Has to follow commit(): a new script was staged with 0666 less the umask, which has no
        // execute bit. The result is 0755.
        fs::permissions(script, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec, ec);
        std::cout << "wrote " << names.size() << " extensions and " << inkscape::kRunner << " to " << dir << "\n";
        return 0;
    }

private:
    std::string dir_;
};

const Registration<InkscapeExtensions> kInkscapeExtensions{
    "inkscape-extensions", "Write an Inkscape extension (.inx) for every filter, with its runner", 75};

}  // namespace
}  // namespace amb::ambrel
