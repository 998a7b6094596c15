#include "apps/ambrel/preset.h"

namespace amb::ambrel {

using Action = host::ScriptDriver::Action;

std::vector<Action> readPreset(std::string_view text) { return host::ScriptDriver::parse(text); }

bool writePreset(const std::vector<Action>& actions, std::string& out) {
    out.clear();
    for (const Action& a : actions) {
        switch (a.type) {
            case Action::Type::SetValue:
                if (a.value.find_first_of(";\n") != std::string::npos) return false;
                if (!a.value.empty() && a.value.back() == '\r') return false;
                out += std::to_string(a.item) + "=" + a.value;
                break;
            case Action::Type::Press: out += "press " + std::to_string(a.item); break;
            case Action::Type::Close: out += "close " + std::to_string(a.item); break;
            case Action::Type::Move: out += "move " + std::to_string(a.left) + "," + std::to_string(a.top); break;
        }
        out += '\n';
    }
    return true;
}

}  // namespace amb::ambrel
