// The preset reader of the command line: a filter line and dialog actions as
// text, read here without a names table (item ids only). Whatever it accepts is
// written back the way the command line saves a preset and must read back as
// the same actions.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "apps/ambrel/options.h"
#include "apps/ambrel/preset.h"
#include "host/adm/adm.h"

namespace {

bool same(const amb::host::ScriptDriver::Action& a, const amb::host::ScriptDriver::Action& b) {
    return a.type == b.type && a.item == b.item && a.value == b.value && a.left == b.left && a.top == b.top;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace amb;
    const std::string module = "amb_fuzz";
    const ambrel::ParamTable table;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    ambrel::Preset preset;
    try {
        preset = ambrel::readPreset(text, table, "preset", module);
    } catch (const ambrel::CliError&) {
        return 0;
    }
    std::string written;
    if (!ambrel::writePreset(module, preset.actions, written)) return 0;  // a value the format cannot hold
    const ambrel::Preset back = ambrel::readPreset(written, table, "preset", module);
    if (back.filter != module || back.actions.size() != preset.actions.size()) std::abort();
    for (size_t i = 0; i < back.actions.size(); ++i)
        if (!same(back.actions[i].action, preset.actions[i].action)) std::abort();
    return 0;
}
