// ambrel list: the filters of the plug-in folder, one a line, then the files skipped and why.
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "apps/ambrel/command.h"
#include "apps/ambrel/json.h"
#include "apps/ambrel/session.h"

namespace amb::ambrel {
namespace {

// The kinds of a condition mask in words: "paths", "text", "groups and paths".
std::string kinds(int32_t mask) {
    // The table fixes the order of the words, whatever the mask: one holding kIfText and kIfGroup
    // reads "groups or text". A bit that is not listed here adds nothing, so a mask of such bits
    // alone gives an empty string.
    static const std::pair<int32_t, const char*> names[] = {
        {kIfGroup, "groups"}, {kIfPath, "paths"}, {kIfCompoundPath, "compound paths"}, {kIfPlaced, "placed art"},
        {kIfText, "text"}};
    std::string out;
    for (const auto& [bit, name] : names)
        if (mask & bit) out += (out.empty() ? "" : " or ") + std::string(name);
    return out;
}

// When the filter's menu item is enabled, from its Menu.updateMenuItemAutomatically
// arguments: the action, then what must be (or not be) in the artwork, selected, true.
std::string conditionText(const int32_t (&c)[7]) {
    // The other six arguments are read only for this action; any other action gives "always"
    // without looking at them.
    if (c[0] != kMenuAutoEnable) return "always";
    std::vector<std::string> parts;
    if (c[1]) parts.push_back("needs " + kinds(c[1]) + " in the document");
    if (c[2]) parts.push_back("needs no " + kinds(c[2]) + " in the document");
    if (c[3]) parts.push_back("needs selected " + kinds(c[3]));
    if (c[4]) parts.push_back("needs no selected " + kinds(c[4]));
    // The last two arguments are tested for the single bit kIfCurrentLayerEditable, so other bits
    // set in them leave no trace in the text.
    if (c[5] & kIfCurrentLayerEditable) parts.push_back("needs an editable current layer");
    if (c[6] & kIfCurrentLayerEditable) parts.push_back("needs the current layer locked");
    // An automatic item whose arguments name no condition, such as six zeros after the action,
    // ends up here with no parts.
    if (parts.empty()) return "always";
    std::string out;
    for (const std::string& p : parts) out += (out.empty() ? "" : ", ") + p;
    return out;
}

// Both output forms read the same Session: its host's filters, then its load reports. The JSON is
// collected in one string and printed at the end, while the text goes out entry by entry.
class List : public Command {
public:
    void addOptions(CLI::App& command) override { command.add_flag("--json", json_, "Print JSON"); }

    int run(const Invocation& call) override {
        Session s(call.plugins);
        if (json_) {
            std::string o = "{\"filters\":[";
            bool first = true;
            for (const host::FilterEntry& f : s.host.filters()) {
                o += first ? "\n{\"module\":" : ",\n{\"module\":";
                first = false;
                jsonString(o, f.moduleName);
                o += ",\"filter\":";
                jsonString(o, f.filterName);
                o += ",\"category\":";
                jsonString(o, f.category);
                o += ",\"title\":";
                jsonString(o, f.title);
                o += ",\"condition\":";
                jsonString(o, conditionText(f.conditions));
                o += ",\"conditionCodes\":[";
                // The seven raw numbers stand beside the sentence because conditionText drops bits
                // it has no words for.
                for (int i = 0; i < 7; ++i) o += (i ? "," : "") + std::to_string(f.conditions[i]);
                o += "]}";
            }
            o += "],\"skipped\":[";
            // The flag is set again for the second array; left false, it would put a comma before
            // the first skipped file.
            first = true;
            for (const host::LoadReport& r : s.reports) {
                if (r.loaded) continue;
                o += first ? "\n{\"file\":" : ",\n{\"file\":";
                first = false;
                jsonString(o, r.file);
                o += ",\"reason\":";
                jsonString(o, r.reason);
                o += "}";
            }
            std::cout << o << "]}\n";
            return 0;
        }
        // Tabs separate the fields here, and names are written as they are, without the escaping
        // jsonString gives them above.
        for (const host::FilterEntry& f : s.host.filters())
            std::cout << f.moduleName << "\tfilter \"" << f.filterName << "\"\tcategory \"" << f.category
                      << "\"\ttitle \"" << f.title << "\"\t" << conditionText(f.conditions) << "\n";
        for (const host::LoadReport& r : s.reports)
            if (!r.loaded) std::cout << "skipped " << r.file << ": " << r.reason << "\n";
        return 0;
    }

private:
    bool json_ = false;
};

const Registration<List> kList{"list", "The modules of the plug-in folder, when each filter is enabled, the files skipped", 10};

}  // namespace
}  // namespace amb::ambrel
