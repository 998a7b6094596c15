// The module resource readers: the .res image with every string table, dialog
// template and property list in it, and the ELF section reader the loader uses
// to find a module's .rsrc section before loading it.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "host/res/res.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace amb::host::res;
    std::span<const uint8_t> bytes(data, size);
    std::string error;

    // An ELF file with a .rsrc section: the section goes through the rest.
    std::vector<uint8_t> section;
    if (readElfSection(bytes, ".rsrc", section, &error)) bytes = section;

    std::vector<Resource> resources;
    if (parseRes(bytes, resources, &error)) {
        for (const Resource& r : resources) {
            Pipl pipl;
            if (parsePipl(r.data, pipl, &error)) {
                std::string reason;
                checkPipl(pipl, &reason);
            }
            DialogTemplate dialog;
            parseDialog(r.data, dialog, &error);
        }
    }
    if (auto m = ModuleResources::fromRes(bytes, &error)) {
        if (const Resource* p = m->pipl()) {
            Pipl pipl;
            parsePipl(p->data, pipl, &error);
        }
        for (uint32_t id : {16000u, 16001u, 16050u, 16051u}) (void)m->string(id);
        for (int32_t id : {16050, 16051, 16100, 16200}) (void)m->dialog(id);
    }
    return 0;
}
