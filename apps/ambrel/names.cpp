// Parameters by name: resolving, the actions of --set and --press, and the
// driver that plays them on the dialogs.
#include "apps/ambrel/names.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "apps/ambrel/options.h"

using namespace amb::host;

namespace amb::ambrel {
namespace {

// A text of nothing but blanks and tabs, or an empty one, gives an empty string: both searches
// then return npos, which must not reach substr. For "  ab " b is 2 and e is 3, so two characters
// are kept. Line breaks are not trimmed.
std::string trimmed(std::string_view s) {
    size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
    return b == std::string_view::npos ? std::string() : std::string(s.substr(b, e - b + 1));
}

// Lower-cases one byte at a time. The cast to unsigned char is needed because tolower is undefined
// for a negative char.
std::string folded(std::string_view s) {
    std::string t = trimmed(s);
    for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return t;
}

// Succeeds only if the number fills the trimmed text: "-12" passes, "12x" and "1.5" do not. On
// failure *out keeps its old value.
bool wholeNumber(std::string_view s, int32_t* out) {
    std::string t = trimmed(s);
    if (t.empty()) return false;
    char* end = nullptr;
    long v = std::strtol(t.c_str(), &end, 10);
    if (*end || v < INT32_MIN || v > INT32_MAX) return false;
    *out = static_cast<int32_t>(v);
    return true;
}

// The number of inserted, deleted or replaced characters that turn a into b, kept in a single row
// of the usual table: "with" to "width" is 1. With an empty a the first row, b's length at its
// end, is the answer.
size_t editDistance(const std::string& a, const std::string& b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            // The old value is saved before it is overwritten, since the next column needs it as
            // its diagonal.
            size_t up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = up;
        }
    }
    return row[b.size()];
}

// Up to ten significant digits without trailing zeros, so a bound of 100.0 reads "100" in the
// range messages.
std::string number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.10g", v);
    return buf;
}

bool isButton(ItemKind k) { return k == ItemKind::PushButton || k == ItemKind::DefaultButton; }

}  // namespace

std::string entryText(const std::string& text) { return trimmed(text); }

std::string paramKind(const ItemModel& item) {
    switch (item.kind) {
        case ItemKind::EditField: return item.floatValued ? "number" : "whole number";
        case ItemKind::Popup: return "choice";
        case ItemKind::CheckBox: return "check box";
        case ItemKind::PushButton:
        case ItemKind::DefaultButton: return "button";
        default: return "";
    }
}

// A module without resources leaves both lists empty; CliDriver::run then treats every dialog as
// one the actions may be for.
ParamTable::ParamTable(const res::ModuleResources* resources) {
    if (!resources) return;
    tables_ = resources->paramNames();
    for (const res::ParamNames& t : tables_)
        for (const res::ParamName& n : t.items) params_.push_back({n.name, n.label, t.dialog, n.item});
}

// The comparison is exact. resolve() passes lower-cased text, so it finds a name here only if the
// table holds it in lower case. The pointer leads into params_ and lives no longer than this
// table.
const Param* ParamTable::byName(std::string_view name) const {
    for (const Param& p : params_)
        if (p.name == name) return &p;
    return nullptr;
}

// The dialog is part of the key because the same item id can occur in several dialogs.
const Param* ParamTable::byItem(int32_t dialog, int32_t item) const {
    for (const Param& p : params_)
        if (p.dialog == dialog && p.item == item) return &p;
    return nullptr;
}

std::pair<int32_t, int32_t> ParamTable::opener(int32_t dialog) const {
    for (const res::ParamNames& t : tables_)
        if (t.dialog == dialog) return {t.openerDialog, t.openerItem};
    return {0, 0};
}

// Tries a name, then an item id, then a label, so digits are never looked up as a label. Null is
// returned for whole numbers only; any other text that does not lead to one parameter throws.
const Param* ParamTable::resolve(std::string_view text, const std::string& what) const {
    const std::string key = folded(text);
    if (const Param* p = byName(key)) return p;
    int32_t id = 0;
    if (wholeNumber(text, &id)) {
        const Param* found = nullptr;
        for (const Param& p : params_)
            if (p.item == id) {
                if (found) return nullptr;  // in two dialogs: the topmost decides
                found = &p;
            }
        return found;
    }
    std::vector<const Param*> byLabel;
    for (const Param& p : params_)
        if (!p.label.empty() && folded(p.label) == key) byLabel.push_back(&p);
    if (byLabel.size() == 1) return byLabel.front();
    std::string list;
    if (!byLabel.empty()) {
        for (const Param* p : byLabel) list += (list.empty() ? "" : ", ") + p->name;
        throw CliError{what + ": \"" + trimmed(text) + "\" is the label of " + list + ": give one of these names",
                       kExitUsage};
    }
    // Close candidates: a small edit distance to a name or a label, or a name
    // that holds the text.
    std::vector<std::pair<size_t, const Param*>> near;
    // The distance is the smaller of those to the name and to the label. A name that contains the
    // key counts as 1 at most: "row" is six insertions from "row-count" but still ranks as close.
    for (const Param& p : params_) {
        size_t d = editDistance(key, p.name);
        if (!p.label.empty()) d = std::min(d, editDistance(key, folded(p.label)));
        if (!key.empty() && p.name.find(key) != std::string::npos) d = std::min<size_t>(d, 1);
        // Two edits are allowed for short texts and a third of the length for longer ones: 2 for
        // three characters, 4 for twelve.
        if (d <= std::max<size_t>(2, key.size() / 3)) near.emplace_back(d, &p);
    }
    // Sorting before the cut to six keeps the nearest ones, and the stable sort leaves equals in
    // table order.
    std::stable_sort(near.begin(), near.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    if (near.size() > 6) near.resize(6);
    for (const auto& [d, p] : near) list += (list.empty() ? "" : ", ") + p->name;
    std::string message = what + ": no parameter \"" + trimmed(text) + "\"";
    message += list.empty() ? " (see ambrel params FILTER)" : " (did you mean " + list + "?)";
    throw CliError{message, kExitUsage};
}

// The split is at the first '=', so "a=b=c" sets a to "b=c". The value is passed on untrimmed and
// may be empty.
CliAction setAction(const ParamTable& table, const std::string& spec) {
    size_t eq = spec.find('=');
    if (eq == std::string::npos) throw CliError{"--set " + spec + ": expected NAME=VALUE", kExitUsage};
    const std::string target = spec.substr(0, eq);
    CliAction a;
    a.given = trimmed(target);
    a.param = table.resolve(target, "--set");
    int32_t id = 0;
    // A null param means the target was a whole number without one definite dialog, so the id is
    // read from the text again.
    if (a.param) id = a.param->item;
    else if (!wholeNumber(target, &id)) throw CliError{"--set " + spec + ": no such parameter", kExitUsage};
    a.action = ScriptDriver::set(id, spec.substr(eq + 1));
    return a;
}

CliAction pressAction(const ParamTable& table, const std::string& spec) {
    CliAction a;
    a.given = trimmed(spec);
    a.param = table.resolve(spec, "--press");
    int32_t id = 0;
    if (a.param) id = a.param->item;
    else if (!wholeNumber(spec, &id)) throw CliError{"--press " + spec + ": no such item", kExitUsage};
    a.action = ScriptDriver::press(id);
    return a;
}

// The table and the warnings stream are held by reference, and each named action points into a
// table, so all of these must outlive the driver.
CliDriver::CliDriver(std::vector<CliAction> actions, const ParamTable& table, bool cancelAtEnd, bool strict,
                     std::ostream& warnings)
    : actions_(std::move(actions)), table_(table), cancelAtEnd_(cancelAtEnd), strict_(strict), warnings_(warnings) {}

// The first error is kept, and later ones are dropped. A non-empty error_ is also the signal run()
// checks to stop, so the message must not be empty.
void CliDriver::fail(const std::string& message, int code) {
    if (!error_.empty()) return;
    error_ = message;
    errorCode_ = code;
}

// If dialog 30 opens from 20 and 20 from 10, the step from 10 towards 30 is 20. The climb ends
// with 0 when a dialog has no opener, and the guard ends it after 16 steps if the tables form a
// loop.
int32_t CliDriver::stepTowards(int32_t from, int32_t target) const {
    // Walk up from the target; the dialog whose opener stands in `from` is the step.
    for (int32_t d = target, guard = 0; d && guard < 16; ++guard) {
        auto [parent, item] = table_.opener(d);
        if (parent == from) return d;
        d = parent;
    }
    return 0;
}

// Runs once per dialog and nests: pressing an opener enters run() again for the child before the
// press returns. All levels share next_, error_ and opened_, so a child takes up the actions where
// its parent stopped and the parent goes on after the last one it consumed. The items are copied
// first, before any action can change them.
void CliDriver::run(DialogModel& dialog) {
    opened_.emplace_back(dialog.resourceId(), dialog.items());
    descriptions_.push_back(describe(dialog));
    const int32_t here = dialog.resourceId();
    // A dialog no names table lists (an Error dialog, the About box) is none
    // the actions are for: it is confirmed, and they wait for theirs.
    const auto& tables = table_.tables();
    // Without tables every dialog would count as unlisted and no action would ever be played,
    // hence the test for empty.
    if (!tables.empty() && std::none_of(tables.begin(), tables.end(), [&](const auto& t) { return t.dialog == here; })) {
        const ItemModel* ok = dialog.item(1);
        if (ok && ok->visible && isButton(ok->kind)) dialog.press(1);
        if (dialog.isOpen()) dialog.close(1);
        return;
    }
    while (dialog.isOpen()) {
        // An error set in a child is seen by each outer run() in turn, so the whole stack of
        // dialogs is closed with 2.
        if (!error_.empty()) {
            dialog.close(2);
            break;
        }
        const bool more = next_ < actions_.size();
        const CliAction* a = more ? &actions_[next_] : nullptr;
        // An action without a param belongs to whichever dialog is on top when its turn comes.
        const int32_t target = a && a->param ? a->param->dialog : here;
        // next_ is not advanced when a nested dialog is left, so the outer run() meets the same
        // action again. At depth 0 there is nowhere to go back to, and an unreachable target falls
        // through to the error below.
        if (!more || (target != here && dialog.depth() > 0 && !stepTowards(here, target))) {
            // Done here: the actions ran out, or the next one is for a dialog outside this one.
            const int32_t finish = !more && cancelAtEnd_ ? 2 : 1;
            // Item 2 is used only when the actions have run out and cancelAtEnd_ is set; leaving
            // for an action elsewhere confirms with 1. The button is pressed if the dialog shows
            // one, else the dialog is closed directly.
            const ItemModel* i = dialog.item(finish);
            if (i && i->visible && isButton(i->kind)) dialog.press(finish);
            else dialog.close(finish);
            break;  // if the press did not close it, the toolkit cancels it
        }
        if (target != here) {
            const int32_t child = stepTowards(here, target);
            if (!child) {
                fail(a->given + ": its dialog " + std::to_string(target) + " cannot be opened from dialog " +
                         std::to_string(here), kExitUsage);
                continue;
            }
            // Press the button that opens it, for the person; the nested run takes the actions.
            const size_t before = opened_.size();
            try {
                dialog.press(table_.opener(child).second);
            } catch (const AdmActionError& e) {
                fail(a->given + ": " + e.what(), kExitUsage);
            }
            // Every run() adds to opened_, so an unchanged size means no dialog appeared. Without
            // this error next_ would stay put and the loop would press the same button again. If
            // the press threw, the earlier message is kept.
            if (opened_.size() == before)
                fail(a->given + ": pressing item " + std::to_string(table_.opener(child).second) +
                         " did not open dialog " + std::to_string(child), kExitFilter);
            continue;
        }
        // Advanced before the action is played: a press may open a dialog whose nested run() would
        // otherwise find this same action and repeat it.
        ++next_;
        perform(dialog, *a);
    }
}

// Works on a copy of the action, so replacing a popup's text by an id leaves actions_ as given.
// Errors from the dialog are recorded through fail() and not thrown on; run() acts on them at its
// next pass.
void CliDriver::perform(DialogModel& dialog, const CliAction& a) {
    const std::string who = a.param ? a.param->name : "item " + a.given;
    ScriptDriver::Action act = a.action;
    try {
        if (act.type == ScriptDriver::Action::Type::SetValue) {
            if (ItemModel* item = dialog.item(act.item)) {
                // This comes before the range check so that a dropped value causes no warning and
                // no --strict error.
                if (skipHidden_ && !item->visible) return;
                if (item->kind == ItemKind::EditField || item->kind == ItemKind::Slider) {
                    char* end = nullptr;
                    const std::string t = trimmed(act.value);
                    double v = std::strtod(t.c_str(), &end);
                    // Only a complete, finite number is compared with the range; other text goes
                    // on to setValue as it is. With a maximum of 100, "250" gives a warning and is
                    // still passed on as "250", while --strict records an error and sets nothing.
                    if (!t.empty() && !*end && std::isfinite(v) && (v < item->minValue || v > item->maxValue)) {
                        const bool low = v < item->minValue;
                        const std::string bound = number(low ? item->minValue : item->maxValue);
                        const std::string text = who + ": " + t + " is " + (low ? "below the minimum " : "above the maximum ") + bound;
                        if (strict_) {
                            fail(text + " (--strict)", kExitUsage);
                            return;
                        }
                        warnings_ << "ambrel: warning: " << text << "; " << bound << " is used\n";
                    }
                } else if (item->kind == ItemKind::Popup) {
                    // An entry by its text without the blanks around it, case ignored.
                    const std::string want = folded(act.value);
                    // The first entry that matches is replaced by its id in digits. Without a
                    // match the typed text reaches setValue unchanged.
                    for (const ListEntryModel& e : item->entries)
                        if (folded(e.text) == want) {
                            act.value = std::to_string(e.id);
                            break;
                        }
                }
            }
        }
        switch (act.type) {
            case ScriptDriver::Action::Type::SetValue: dialog.setValue(act.item, act.value); break;
            case ScriptDriver::Action::Type::Press: dialog.press(act.item); break;
            case ScriptDriver::Action::Type::Move: dialog.moveTo(act.left, act.top); break;
            case ScriptDriver::Action::Type::Close: dialog.close(act.item); break;
        }
    } catch (const AdmActionError& e) {
        fail((a.param ? a.param->name + ": " : std::string()) + "dialog " + std::to_string(dialog.resourceId()) +
                 ": " + e.what(), kExitUsage);
    }
}

}  // namespace amb::ambrel
