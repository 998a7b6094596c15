// The preset reader of the command line: dialog actions as text. Whatever it
// accepts is written back the way the command line saves a preset and must
// read back as the same actions.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "apps/ambrel/preset.h"
#include "host/adm/adm.h"

namespace {

bool same(const amb::host::ScriptDriver::Action& a, const amb::host::ScriptDriver::Action& b) {
    return a.type == b.type && a.item == b.item && a.value == b.value && a.left == b.left && a.top == b.top;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace amb;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<host::ScriptDriver::Action> actions;
    try {
        actions = ambrel::readPreset(text);
    } catch (const host::AdmActionError&) {
        return 0;
    }
    std::string written;
    if (!ambrel::writePreset(actions, written)) return 0;  // a value the format cannot hold
    const std::vector<host::ScriptDriver::Action> back = ambrel::readPreset(written);
    if (back.size() != actions.size()) std::abort();
    for (size_t i = 0; i < back.size(); ++i)
        if (!same(back[i], actions[i])) std::abort();
    return 0;
}
