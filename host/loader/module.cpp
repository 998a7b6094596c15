/*
 * Checks a module's resources and property list, and opens and closes its shared library through
 * the dynamic loader. A close succeeds only if the file is really gone from the process, which is
 * tested by path after the handle is released.
 */
#include "host/loader/module.h"

#ifndef _WIN32
#include <dlfcn.h>
#endif

#include <cctype>

namespace amb::host {

std::shared_ptr<const res::ModuleResources> inspectModule(const std::string& path, std::string* reason) {
    std::string why;
    auto resources = res::ModuleResources::fromModuleFile(path, &why);
    if (!resources) {
        if (reason) *reason = "no resources: " + why;
        return nullptr;
    }
    const res::Resource* piplRes = resources->pipl();
    if (!piplRes) {
        if (reason) *reason = "no PIPL resource";
        return nullptr;
    }
    res::Pipl pipl;
    if (!res::parsePipl(piplRes->data, pipl, &why)) {
        if (reason) *reason = "bad PIPL: " + why;
        return nullptr;
    }
    if (!res::checkPipl(pipl, &why)) {
        if (reason) *reason = "wrong PIPL: " + why;
        return nullptr;
    }
    return resources;
}

#ifndef _WIN32  // the Windows backend is module_win32.cpp
ModuleLibrary::~ModuleLibrary() { close(); }

bool ModuleLibrary::open(const std::string& path, std::string* reason) {
    close();
    // Clears any older error, so the text read after a failed dlopen belongs to it.
    dlerror();
    void* h = dlopen(path.c_str(), RTLD_LOCAL | RTLD_NOW);
    if (!h) {
        const char* e = dlerror();
        if (reason) *reason = std::string("cannot load: ") + (e ? e : "unknown error");
        return false;
    }
    void* sym = dlsym(h, "PluginMain");
    if (!sym) {
        dlclose(h);
        if (reason) *reason = "no PluginMain export";
        return false;
    }
    handle_ = h;
    entry_ = reinterpret_cast<PluginMainProc>(sym);
    path_ = path;
    return true;
}

bool ModuleLibrary::close() {
    if (!handle_) return true;
    dlclose(handle_);
    handle_ = nullptr;
    entry_ = nullptr;
    // dlclose only drops one reference; the library stays mapped while another holder has it.
    return !isMapped(path_);
}

bool ModuleLibrary::isMapped(const std::string& path) {
    // RTLD_NOLOAD loads nothing, but a hit adds a reference, which the dlclose below must give
    // back.
    void* h = dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (!h) return false;
    dlclose(h);
    return true;
}
#endif

std::string codeText(ErrorCode code) {
    uint32_t u = static_cast<uint32_t>(code);
    char c[4] = {static_cast<char>(u >> 24), static_cast<char>(u >> 16), static_cast<char>(u >> 8),
                 static_cast<char>(u)};
    // All four bytes must be printable: 0x53544F50 gives "'STOP'", while 5 has zero high bytes and
    // gives "5".
    bool printable = (u >> 16) != 0;
    for (char ch : c) printable = printable && std::isprint(static_cast<unsigned char>(ch));
    if (printable) return "'" + std::string(c, 4) + "'";
    return std::to_string(code);
}

}  // namespace amb::host
