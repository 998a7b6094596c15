// The Windows module backend: modules are DLLs opened with LoadLibrary, their
// resources read with the system's resource functions from the file mapped as
// an image resource (no code of it runs), so the PIPL scan happens before any
// module is loaded.
#ifdef _WIN32

#include <windows.h>

#include <string>
#include <vector>

#include "host/loader/module.h"
#include "host/res/res.h"

namespace amb::host {

namespace {

std::wstring widen(const std::string& s) {
    // MultiByteToWideChar treats a length of 0 as an error, so empty text is answered here.
    if (s.empty()) return {};
    // The first call only measures. As the length is passed explicitly, no terminator is counted,
    // and n is exactly the size of the result.
    const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring w(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
    return w;
}

// A file system path as the loader wants it: backslashes only.
std::wstring nativePath(const std::string& path) {
    std::wstring w = widen(path);
    for (wchar_t& c : w)
        if (c == L'/') c = L'\\';
    return w;
}

std::string errorText(DWORD code) {
    wchar_t* buf = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and stores its address in buf, hence the
    // cast of &buf; the caller must release it with LocalFree.
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, 0, reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
    std::string text;
    if (n && buf) {
        // n counts UTF-16 units, while the converter takes bytes, so it is doubled. System
        // messages end in a line break, which the loop below strips.
        text = res::utf16ToUtf8(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(buf), size_t{n} * 2));
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    }
    if (buf) LocalFree(buf);
    // The number is always given, so a code without a system text still reads as, for example,
    // "error 5".
    return text.empty() ? "error " + std::to_string(code) : text + " (error " + std::to_string(code) + ")";
}

res::ResId resId(const wchar_t* id) {
    // A numeric identifier is packed into the pointer value itself and must not be read as a
    // string; only real pointers get past this test.
    if (IS_INTRESOURCE(id)) return res::ResId::of(static_cast<uint16_t>(reinterpret_cast<uintptr_t>(id)));
    std::wstring_view name(id);
    return res::ResId::of(
        res::utf16ToUtf8(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(name.data()), name.size() * 2)));
}

// The enumeration callbacks hand back type and name pointers that are only
// valid during the call: each level copies what it needs at once.
struct Walk {
    HMODULE module = nullptr;
    // Belongs to the caller and must outlive the enumeration.
    std::vector<res::Resource>* out = nullptr;
    // Doubles as the stop signal: once it is set, each callback level returns FALSE and the walk
    // ends.
    std::string error;
};

BOOL CALLBACK onLanguage(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language, LONG_PTR param) {
    Walk& w = *reinterpret_cast<Walk*>(param);
    HRSRC info = FindResourceExW(module, type, name, language);
    HGLOBAL loaded = info ? LoadResource(module, info) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes) {
        w.error = "cannot read resource " + resId(type).text() + "/" + resId(name).text() + ": " + errorText(GetLastError());
        return FALSE;
    }
    // LockResource gives no length, so the size has to be asked for separately.
    const DWORD size = SizeofResource(module, info);
    res::Resource r;
    r.type = resId(type);
    r.name = resId(name);
    r.language = language;
    const auto* p = static_cast<const uint8_t*>(bytes);
    // The bytes lie in the mapped image and vanish with FreeLibrary, so they are copied here.
    r.data.assign(p, p + size);
    w.out->push_back(std::move(r));
    return TRUE;
}

BOOL CALLBACK onName(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR param) {
    // The return value is not examined; a failure met in onLanguage travels up through
    // Walk::error.
    EnumResourceLanguagesW(module, type, name, onLanguage, param);
    return reinterpret_cast<Walk*>(param)->error.empty();
}

BOOL CALLBACK onType(HMODULE module, LPWSTR type, LONG_PTR param) {
    EnumResourceNamesW(module, type, onName, param);
    return reinterpret_cast<Walk*>(param)->error.empty();
}

}  // namespace

std::shared_ptr<res::ModuleResources> res::ModuleResources::fromModuleFile(const std::string& path, std::string* error) {
    const std::wstring file = nativePath(path);
    if (GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES) {
        if (error) *error = "cannot open " + path + ": " + errorText(GetLastError());
        return nullptr;
    }
    // Mapped as data, the file gets no DllMain call and its imports are not resolved, so a module
    // with missing dependencies can still be inspected.
    HMODULE image = LoadLibraryExW(file.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!image) {
        if (error) *error = "not a Windows module: " + errorText(GetLastError());
        return nullptr;
    }
    std::vector<Resource> resources;
    Walk walk{image, &resources, {}};
    // The enumeration also returns FALSE when a callback stopped it. In that case walk.error
    // already holds the more exact reason and is kept.
    if (!EnumResourceTypesW(image, onType, reinterpret_cast<LONG_PTR>(&walk)) && walk.error.empty()) {
        // Read before FreeLibrary, which could overwrite the thread's last error.
        const DWORD code = GetLastError();
        // A module without any resources fails the enumeration with this code.
        if (code != ERROR_RESOURCE_DATA_NOT_FOUND && code != ERROR_RESOURCE_TYPE_NOT_FOUND)
            walk.error = "cannot list resources: " + errorText(code);
    }
    // Released ahead of the checks, so every return below leaves the image unmapped; the resources
    // are copies by now.
    FreeLibrary(image);
    if (!walk.error.empty()) {
        if (error) *error = walk.error;
        return nullptr;
    }
    // Reached when the enumeration found nothing, including the two codes let through above.
    if (resources.empty()) {
        if (error) *error = "no resources";
        return nullptr;
    }
    std::string why;
    auto m = fromResources(std::move(resources), &why);
    if (!m && error) *error = "bad resources: " + why;
    return m;
}

ModuleLibrary::~ModuleLibrary() { close(); }

bool ModuleLibrary::open(const std::string& path, std::string* reason) {
    // An object holds one library at a time, so one opened earlier is released first.
    close();
    HMODULE h = LoadLibraryW(nativePath(path).c_str());
    if (!h) {
        if (reason) *reason = "cannot load: " + errorText(GetLastError());
        return false;
    }
    FARPROC sym = GetProcAddress(h, "PluginMain");
    if (!sym) {
        // The handle is not stored yet, so close() would not release it.
        FreeLibrary(h);
        if (reason) *reason = "no PluginMain export";
        return false;
    }
    handle_ = h;
    entry_ = reinterpret_cast<PluginMainProc>(reinterpret_cast<void*>(sym));
    path_ = path;
    return true;
}

bool ModuleLibrary::close() {
    if (!handle_) return true;
    FreeLibrary(static_cast<HMODULE>(handle_));
    handle_ = nullptr;
    entry_ = nullptr;
    // FreeLibrary lowers a count, and the DLL stays loaded until it reaches zero; path_ is kept so
    // this can be tested.
    return !isMapped(path_);
}

bool ModuleLibrary::isMapped(const std::string& path) {
    // GetModuleHandleW adds no reference, so there is nothing to free after the test.
    return GetModuleHandleW(nativePath(path).c_str()) != nullptr;
}

}  // namespace amb::host

#endif  // _WIN32
