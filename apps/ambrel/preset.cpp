/*
 * Turns preset text into dialog actions, and actions back into preset text. The reader first looks
 * for a filter line, because its presence decides how the rest is split: with one, a line is a
 * single action and may contain semicolons; without one, a semicolon ends an action. The writer
 * puts a filter line first, so its output is read in the first way.
 */
#include "apps/ambrel/preset.h"

#include "apps/ambrel/options.h"

namespace amb::ambrel {

using Action = host::ScriptDriver::Action;

namespace {

// The result is a view into the caller's text, not a copy. A '\r' is cut from the end only, which
// lets lines of a CRLF file read like others.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

}  // namespace

Preset readPreset(std::string_view text, const ParamTable& table, const std::string& path, const std::string& module) {
    Preset preset;
    std::vector<std::string_view> lines;
    // Runs once more when at equals the size: empty text gives one empty line, and "a\n" gives "a"
    // and "".
    for (size_t at = 0; at <= text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    // Stops at the first line that is neither blank nor a comment, so the filter name is taken
    // only from a line ahead of the actions.
    for (std::string_view raw : lines) {
        std::string_view l = trim(raw);
        if (l.rfind("filter ", 0) == 0) {
            preset.filter = std::string(trim(l.substr(7)));
            break;
        }
        if (!l.empty() && l.front() != '#') break;
    }
    if (!preset.filter.empty() && preset.filter != module)
        throw CliError{path + ": the preset is for " + preset.filter + ", not " + module};
    int number = 0;
    for (std::string_view raw : lines) {
        ++number;
        std::string_view l = trim(raw);
        if (l.empty() || l.front() == '#' || l.rfind("filter ", 0) == 0) continue;
        // The older form may hold several actions a line.
        std::vector<std::string_view> parts{l};
        if (preset.filter.empty()) {
            parts.clear();
            for (size_t at = 0; at <= l.size();) {
                // Without a further semicolon find gives npos, which min turns into the end of the
                // line: "5=1;;press 3" yields "5=1" and "press 3".
                size_t end = std::min(l.find(';', at), l.size());
                if (!trim(l.substr(at, end - at)).empty()) parts.push_back(trim(l.substr(at, end - at)));
                at = end + 1;
            }
        }
        for (std::string_view p : parts) {
            try {
                // Tested before '=', so that a button name containing one is still a press.
                if (p.rfind("press ", 0) == 0) {
                    preset.actions.push_back(pressAction(table, std::string(trim(p.substr(6)))));
                } else if (p.find('=') != std::string_view::npos) {
                    preset.actions.push_back(setAction(table, std::string(p)));
                } else {
                    for (const Action& a : host::ScriptDriver::parse(p)) {
                        CliAction c;
                        c.action = a;
                        c.given = std::string(p);
                        preset.actions.push_back(std::move(c));
                    }
                }
            } catch (const CliError& e) {
                // The number counts blank and comment lines too, so it is the line's position in
                // the file.
                throw CliError{path + ":" + std::to_string(number) + ": " + e.message, kExitInput};
            } catch (const host::AdmActionError& e) {
                throw CliError{path + ":" + std::to_string(number) + ": " + e.what(), kExitInput};
            }
        }
    }
    return preset;
}

bool writePreset(const std::string& filter, const std::vector<CliAction>& actions, std::string& out) {
    out = "filter " + filter + "\n";
    for (const CliAction& c : actions) {
        const Action& a = c.action;
        const std::string target = c.param ? c.param->name : std::to_string(a.item);
        switch (a.type) {
            case Action::Type::SetValue:
                // A line break would split the value, and its rest would be read as a line of its
                // own.
                if (a.value.find('\n') != std::string::npos) return false;
                if (!a.value.empty() && a.value.back() == '\r') return false;
                out += target + "=" + a.value;
                break;
            case Action::Type::Press: out += "press " + target; break;
            case Action::Type::Close: out += "close " + std::to_string(a.item); break;
            case Action::Type::Move: out += "move " + std::to_string(a.left) + "," + std::to_string(a.top); break;
        }
        out += '\n';
    }
    return true;
}

}  // namespace amb::ambrel
