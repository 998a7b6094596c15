// ambrel params FILTER [FILE]: every item a person can set in the filter's
// dialogs, nested ones too, with its name, label, kind, range, precision and
// value after init; as text or --json.
#include "apps/ambrel/params.h"

#include <iomanip>
#include <iostream>
#include <map>
#include <sstream>

#include "apps/ambrel/command.h"
#include "apps/ambrel/json.h"
#include "apps/ambrel/options.h"
#include "apps/ambrel/session.h"

using namespace amb::host;

namespace amb::ambrel {
namespace {

using Opened = std::map<int32_t, std::vector<ItemModel>>;

// Opens the filter's dialog on the document of `s`, every nested dialog from
// it, and cancels them all: the items of each right after its init.
Opened probe(Session& s, FilterEntry& f, const ParamTable& table) {
    select(s.doc(), "all");
    std::vector<CliAction> actions;
    // One press per nested dialog, in table order. run() opens the parents a press needs and
    // leaves a child once the next press is for a dialog outside it. An opener the tables do not
    // name has a null param, and its press goes to the topmost dialog.
    for (const res::ParamNames& t : table.tables()) {
        if (!t.openerDialog) continue;
        CliAction a;
        a.action = ScriptDriver::press(t.openerItem);
        a.param = table.byItem(t.openerDialog, t.openerItem);
        a.given = std::to_string(t.openerItem);
        actions.push_back(a);
    }
    // The driver needs a stream for its warnings; this one is never read.
    std::ostringstream quiet;
    CliDriver driver(actions, table, true, false, quiet);
    s.host.setDriver(&driver);
    size_t shown = s.host.shownDialogs().size();
    ErrorCode r = s.host.runFilter(f);
    // The driver is a local of this function, so the host must let go of it before the return.
    s.host.setDriver(nullptr);
    Opened out;
    // emplace ignores an id already present, so a dialog opened twice keeps the items of its first
    // opening.
    for (const auto& [id, items] : driver.opened()) out.emplace(id, items);
    // Tested before the driver's own error, so a run without dialog 16100 is reported with the
    // code the filter returned.
    if (!out.count(16100)) {
        reportDialogs(s.host, shown);
        throw CliError{f.title + ": no dialog opened (code " + codeText(r) + ")", kExitFilter};
    }
    if (!driver.error().empty()) throw CliError{f.title + ": " + driver.error(), kExitFilter};
    return out;
}

// Null if the dialog was not opened or lacks the item. The pointer leads into the map and is good
// only while that map is.
const ItemModel* find(const Opened& opened, int32_t dialog, int32_t item) {
    auto it = opened.find(dialog);
    if (it == opened.end()) return nullptr;
    for (const ItemModel& m : it->second)
        if (m.id == item) return &m;
    return nullptr;
}

}  // namespace

// activeEntry is an index into the entries, not an entry id; outside the list, as with -1, the
// text is empty. Buttons have no value and give an empty text too, which asText leaves out.
std::string valueText(const ItemModel& m) {
    if (m.kind == ItemKind::Popup)
        return m.activeEntry >= 0 && m.activeEntry < static_cast<int32_t>(m.entries.size())
                   ? entryText(m.entries[m.activeEntry].text)
                   : "";
    if (m.kind == ItemKind::CheckBox) return m.value ? "on" : "off";
    if (m.kind == ItemKind::EditField) return Adm::formatValue(m);
    return "";
}

namespace {

// Both fields are compared because a popup's choice is read from activeEntry and the other kinds'
// value from value.
bool sameValue(const ItemModel& a, const ItemModel& b) { return a.value == b.value && a.activeEntry == b.activeEntry; }

// The label as the dialog shows it after init: a label the dialog rewrites at
// run time ("Text1" becomes "Cyan") is shown rewritten. The items of a dialog
// stand in template order, so the template finds the label's place.
std::string labelShown(const res::ModuleResources* resources, const Opened& values, const Param& p) {
    // Drops every '&', so "&Width" becomes "Width". The labels of the names table are compared as
    // they stand, so only the dialog's texts go through this.
    auto strip = [](const std::string& s) {
        std::string t;
        for (char c : s)
            if (c != '&') t += c;
        return t;
    };
    auto it = values.find(p.dialog);
    const res::DialogTemplate* tpl = resources ? resources->dialog(p.dialog) : nullptr;
    // With no label to look for, no opened dialog or no template, the table's label is the best
    // there is.
    if (p.label.empty() || it == values.end() || !tpl) return p.label;
    const ItemModel* own = find(values, p.dialog, p.item);
    // A check box or button carries its label as its own text, so no search through the template
    // is needed.
    if (own && (own->kind == ItemKind::CheckBox || own->kind == ItemKind::PushButton ||
                own->kind == ItemKind::DefaultButton) && !own->text.empty())
        return strip(own->text);
    // The position links the two lists: if the template's item 4 reads "Text1", the text of item 4
    // after init is the label shown. The first match counts, and the shorter list sets the limit.
    for (size_t k = 0; k < tpl->items.size() && k < it->second.size(); ++k)
        if (strip(tpl->items[k].text) == p.label) return strip(it->second[k].text);
    return p.label;
}

std::string number(double v) {
    std::ostringstream ss;
    ss.precision(9);
    ss << v;
    return ss.str();
}

// describeParams does all the work with the filter; the two formatters only read its result, so
// text and JSON describe the same run.
class Params : public Command {
public:
    void addOptions(CLI::App& command) override {
        command.add_option("FILTER", filter_, "Module name (with or without amb_) or menu title")->required();
        command.add_option("FILE", in_, "Values after init on this document (default: a page with a square and a text)");
        command.add_flag("--json", json_, "Print JSON");
    }

    int run(const Invocation& call) override {
        const FilterParams f = describeParams(call.plugins, filter_, in_);
        std::cout << (json_ ? asJson(f) : asText(f));
        return 0;
    }

private:
    std::string asText(const FilterParams& f) const {
        std::ostringstream o;
        o << f.title << " (" << f.moduleName << "), values after init on "
          << (in_.empty() ? "a page with a square and a text" : in_) << "\n";
        // A heading is printed whenever the dialog id changes, which gives one per dialog because
        // the parameters come grouped by dialog. Starting from 0 makes the first dialog print its
        // heading as well.
        int32_t dialog = 0;
        for (const ParamInfo& info : f.params) {
            const Param& p = info.param;
            if (p.dialog != dialog) {
                dialog = p.dialog;
                o << "\ndialog " << dialog;
                if (!info.openedBy.empty()) o << " (opened by " << info.openedBy << ")";
                o << "\n";
            }
            o << "  " << std::left << std::setw(26) << p.name;
            // The text keeps a line for a parameter whose item the dialog lacks; asJson leaves
            // such a parameter out.
            if (!info.item) {
                o << "(not in the dialog)\n";
                continue;
            }
            const ItemModel& m = *info.item;
            o << std::setw(13) << paramKind(m);
            // The table's label decides whether one is printed, but the label after init is what
            // appears.
            if (!p.label.empty()) o << "  label \"" << info.label << "\"";
            if (m.kind == ItemKind::EditField) {
                o << "  " << number(m.minValue) << " to " << number(m.maxValue);
                if (m.floatValued) o << ", precision " << m.precision;
            }
            if (std::string v = valueText(m); !v.empty()) o << "  value " << v;
            if (info.dependsOnDrawing) o << " (depends on the drawing)";
            o << "\n";
            if (m.kind == ItemKind::Popup)
                for (const ListEntryModel& e : m.entries) o << "      " << e.id << "  " << entryText(e.text) << "\n";
        }
        return o.str();
    }

    std::string asJson(const FilterParams& f) const {
        std::string o = "{\"filter\":";
        jsonString(o, f.moduleName);
        o += ",\"title\":";
        jsonString(o, f.title);
        o += ",\"document\":";
        if (in_.empty()) o += "null";
        else jsonString(o, in_);
        o += ",\"parameters\":[";
        bool first = true;
        for (const ParamInfo& info : f.params) {
            if (!info.item) continue;
            const Param& p = info.param;
            const ItemModel& m = *info.item;
            // The comma depends on what has been written, not on the position, since parameters
            // before this one may have been skipped.
            o += first ? "" : ",";
            first = false;
            o += "{\"name\":";
            jsonString(o, p.name);
            o += ",\"label\":";
            jsonString(o, info.label);
            o += ",\"dialog\":" + std::to_string(p.dialog) + ",\"id\":" + std::to_string(p.item) + ",\"openedBy\":";
            if (info.openedBy.empty()) o += "null";
            else jsonString(o, info.openedBy);
            o += ",\"kind\":";
            jsonString(o, paramKind(m));
            if (m.kind == ItemKind::EditField) {
                o += ",\"min\":";
                jsonNumber(o, m.minValue);
                o += ",\"max\":";
                jsonNumber(o, m.maxValue);
                // A whole-number field reports precision 0, whatever its item holds.
                o += ",\"precision\":" + std::to_string(m.floatValued ? m.precision : 0) + ",\"value\":";
                jsonNumber(o, m.value);
            } else if (m.kind == ItemKind::CheckBox) {
                o += m.value ? ",\"value\":true" : ",\"value\":false";
            } else if (m.kind == ItemKind::Popup) {
                o += ",\"value\":";
                jsonString(o, valueText(m));
                o += ",\"entries\":[";
                for (size_t i = 0; i < m.entries.size(); ++i) {
                    o += i ? ",{\"id\":" : "{\"id\":";
                    o += std::to_string(m.entries[i].id) + ",\"text\":";
                    jsonString(o, entryText(m.entries[i].text));
                    o += "}";
                }
                o += "]";
            }
            o += info.dependsOnDrawing ? ",\"dependsOnDrawing\":true}" : ",\"dependsOnDrawing\":false}";
        }
        return o + "]}\n";
    }

    std::string filter_, in_;
    bool json_ = false;
};

}  // namespace

// Opens the filter's dialogs on three documents: the first gives the labels, ranges and values to
// report, the other two only show which values change with the drawing. A module without named
// parameters is refused before any document is loaded.
FilterParams describeParams(const std::string& plugins, const std::string& filter, const std::string& file) {
    Session s(plugins);
    FilterEntry& f = s.filter(filter);
    const ParamTable table = s.params(f);
    if (table.all().empty()) throw CliError{f.moduleName + ": its module names no parameters"};
    if (file.empty()) s.sample();
    else s.load(file);
    const Opened values = probe(s, f, table);
    // Which values come from the drawing: the same dialogs on two other pages.
    Session a(plugins), b(plugins);
    a.sample(0);
    b.sample(1);
    // The filter is looked up again in each session because an entry belongs to the host that
    // loaded it. The table can be shared, since it holds only names and ids.
    const Opened onA = probe(a, a.filter(filter), table), onB = probe(b, b.filter(filter), table);
    FilterParams out{f.moduleName, f.title, f.category, "", {}};
    for (const Host::ModuleInfo& m : s.host.modules())
        if (m.plugin == f.plugin) out.modulePath = m.path;
    for (const Param& p : table.all()) {
        ParamInfo info{p, labelShown(s.host.resources(f.plugin), values, p), "", std::nullopt, false};
        // A dialog that is not nested has the opener {0, 0}, for which byItem normally finds
        // nothing, so openedBy stays empty.
        auto [parent, opener] = table.opener(p.dialog);
        if (const Param* by = table.byItem(parent, opener)) info.openedBy = by->name;
        // The item is copied because the probed values are gone once this function returns.
        if (const ItemModel* m = find(values, p.dialog, p.item)) info.item = *m;
        const ItemModel *x = find(onA, p.dialog, p.item), *y = find(onB, p.dialog, p.item);
        // 72 on one page and 36 on the other makes this true. It stays false if either page lacks
        // the item, and the value on the user's own document plays no part.
        info.dependsOnDrawing = x && y && !sameValue(*x, *y);
        out.params.push_back(std::move(info));
    }
    return out;
}

namespace {

const Registration<Params> kParams{"params", "Every parameter of a filter's dialogs: name, label, kind, range, value",
                                   40};

}  // namespace
}  // namespace amb::ambrel
