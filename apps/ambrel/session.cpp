// The host of one command: loading the plug-in folder and the document,
// selecting, and telling the Error dialogs shown.
#include "apps/ambrel/session.h"

#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "apps/ambrel/files.h"
#include "apps/ambrel/options.h"

namespace fs = std::filesystem;
using namespace amb::host;

namespace amb::ambrel {

// The folder is checked before the loader sees it, so a mistyped path is reported by name.
Session::Session(const std::string& plugins) {
    host.makeCurrent();
    if (!fs::is_directory(plugins)) throw CliError{plugins + ": the plug-in folder does not exist"};
    reports = host.loadPluginFolder(plugins);
}

// The reference points at the host's own entry, so it must not be used after the session is gone.
// When nothing matches, the error lists the module names joined by commas, or "none" when no
// filter was loaded.
FilterEntry& Session::filter(const std::string& name) {
    if (FilterEntry* f = host.findFilter(name)) return *f;
    std::string known;
    for (const FilterEntry& f : host.filters()) known += (known.empty() ? "" : ", ") + f.moduleName;
    throw CliError{"no filter matches \"" + name + "\" (filters: " + (known.empty() ? "none" : known) + ")"};
}

// What the reader recovered from: the first few, then how many more.
void printWarnings(const svg::SvgSource& src) {
    // With 8 warnings, five are printed and then "3 more warnings"; with 6, the last line says "1
    // more warning".
    constexpr size_t kShown = 5;
    const size_t total = svg::warningCount(src);
    if (total == 0) return;
    const std::vector<std::string> lines = svg::readWarnings(src);
    for (size_t i = 0; i < lines.size() && i < kShown; ++i) std::cerr << "ambrel: warning: " << lines[i] << "\n";
    if (total > kShown)
        std::cerr << "ambrel: warning: " << total - kShown << " more warning" << (total - kShown == 1 ? "" : "s")
                  << " in the same file\n";
}

svg::SvgSourcePtr readDocument(const std::string& path, Document& doc) {
    refuseDirectory(path);
    svg::SvgSourcePtr src;
    try {
        // Standard input has no file name, so "<stdin>" is passed in its place. Only SvgError is
        // translated below; what readInput throws passes through as it is.
        src = path == "-" ? svg::readSvgText(readInput(path), "<stdin>", doc) : svg::readSvgFile(path, doc);
    } catch (const svg::SvgError& e) {
        throw CliError{e.what()};
    }
    printWarnings(*src);
    return src;
}

// The new document is handed to the host only after reading succeeds. When readDocument throws,
// the host's document and source both stay as they were.
void Session::load(const std::string& path) {
    auto doc = std::make_unique<Document>();
    source = readDocument(path, *doc);
    host.core().setDocument(std::move(doc));
}

void Session::sample(int variant) {
    auto doc = std::make_unique<Document>();
    // Any nonzero variant gives the second page: 500 by 300 with the square from 310,20 to
    // 410,120. Variant 0 centres the square on a 200 by 200 page, from 50,50 to 150,150.
    const float w = variant ? 500 : 200, h = variant ? 300 : 200, x = variant ? 310 : 50, y = variant ? 20 : 50;
    doc->setPageSize(w, h);
    Layer* l = doc->addLayer("Layer 1");
    Art* p = doc->addArt(l, kPathArt);
    // The three points of each segment coincide, so the sides are straight.
    doc->setSegments(p, {{{x, y}, {x, y}, {x, y}, 1},
                         {{x + 100, y}, {x + 100, y}, {x + 100, y}, 1},
                         {{x + 100, y + 100}, {x + 100, y + 100}, {x + 100, y + 100}, 1},
                         {{x, y + 100}, {x, y + 100}, {x, y + 100}, 1}});
    doc->setClosed(p, true);
    Art* t = doc->addArt(l, kTextArt);
    doc->setText(t, "Ambrel");
    doc->setMatrix(t, {1, 0, 0, 1, x, y - 15});
    host.core().setDocument(std::move(doc));
}

// Items add to the selection in the order given. When one is not found, the items before it are
// already selected and the old selection is gone.
void select(Document& doc, const std::string& spec) {
    doc.forEachArt([&](Art& a) {
        doc.setSelected(&a, false);
        return true;
    });
    if (spec == "none") return;
    // Selects an object together with everything nested in it.
    auto selectTree = [&](Art* a) { Document::forEachInTree(a, [&](Art& x) { doc.setSelected(&x, true); return true; }); };
    if (spec == "all") {
        for (Layer* l : doc.layers())
            for (Art* a = l->firstChild(); a; a = a->next()) selectTree(a);
        return;
    }
    std::stringstream ss(spec);
    std::string item;
    // Items are not trimmed, so "#a, #b" fails on " #b", and an empty item between two commas
    // fails too. An empty spec runs no pass and leaves nothing selected.
    while (std::getline(ss, item, ',')) {
        if (item.rfind("#", 0) == 0) {
            Art* a = doc.findById(item.substr(1));
            if (!a) throw CliError{"--select: no object with id \"" + item.substr(1) + "\""};
            selectTree(a);
        } else if (item.rfind("layer:", 0) == 0) {
            bool found = false;
            // The search goes on after a match, so layers sharing a title are all selected.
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

// A from at or past the number of dialogs shown gives an empty list, so a count taken before a run
// picks out just that run's dialogs.
std::vector<std::string> errorDialogTexts(Host& host, size_t from) {
    std::vector<std::string> out;
    auto shown = host.shownDialogs();
    for (size_t i = from; i < shown.size(); ++i) {
        const ShownDialog& d = shown[i];
        if (d.resourceId != 16051) continue;  // the Error dialog
        std::string text;
        // Item 1 and empty texts are left out and the rest joined by spaces: texts "", "Bad" and
        // "value" become "Bad value".
        for (const auto& [id, t] : d.itemTexts)
            if (!t.empty() && id != 1) text += (text.empty() ? "" : " ") + t;
        out.push_back(text);
    }
    return out;
}

void reportDialogs(Host& host, size_t from) {
    for (const std::string& text : errorDialogTexts(host, from)) std::cerr << "ambrel: error dialog: " << text << "\n";
}

}  // namespace amb::ambrel
