// Every module carries the one property list, and the native and Windows builds
// of a module carry the same resources. Each build reads its own modules the
// way its host does; the other build's modules, when they have been built, are
// read as plain files (ELF ".rsrc" section or PE resource tree).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "host/host.h"
#include "host/loader/module.h"
#include "host/res/res.h"
#include "tests/resources_parity/pe_resources.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace amb {
namespace {

namespace res = host::res;

// kind 'SPEA', interface version 2, Intel entry point "PluginMain".
const std::vector<uint8_t> kPipl = [] {
    std::vector<uint8_t> b;
    // The helpers write the low byte first, so u32(3) gives 03 00 00 00.
    auto u16 = [&](uint16_t v) { b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8)}); };
    auto u32 = [&](uint32_t v) { b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}); };
    // Takes the length explicitly because the entry point's text contains zero bytes, where strlen
    // would stop.
    auto text = [&](const char* s, size_t n) { b.insert(b.end(), s, s + n); };
    // The list's header takes 10 bytes and ends with the number of properties, 3.
    u16(1), u32(0), u32(3);
    // A property is a vendor tag, a key, an id and a length, 16 bytes in all, then its data. The
    // four-letter tags are stored as little-endian numbers and so read backwards: 'SPEA' is
    // written as "AEPS".
    text("EBDA", 4), text("dnik", 4), u32(0), u32(4), text("AEPS", 4);
    text("EBDA", 4), text("srvi", 4), u32(0), u32(4), u32(2);
    text("EBDA", 4), text("68xw", 4), u32(0), u32(12), text("PluginMain\0\0\0", 13);
    return b;
}();

// Splits the build's comma-separated list, keeping its order and dropping empty names such as a
// doubled comma leaves.
std::vector<std::string> modules() {
    std::vector<std::string> out;
    std::stringstream list(AMB_MODULE_LIST);
    for (std::string name; std::getline(list, name, ',');)
        if (!name.empty()) out.push_back(name);
    return out;
}

std::string ownPath(const std::string& name) { return std::string(AMB_PLUGIN_DIR) + "/" + name + host::kModuleSuffix; }

#ifdef _WIN32
// On Windows the peers are the native modules. Their resources sit in one ELF section, which is
// taken out first and then parsed.
std::string peerPath(const std::string& name) { return std::string(AMB_PEER_PLUGIN_DIR) + "/" + name + ".so"; }
bool readPeer(const std::string& path, std::vector<res::Resource>& out, std::string* error) {
    std::vector<uint8_t> section;
    if (!res::readElfSection(path, ".rsrc", section, error)) return false;
    return res::parseRes(section, out, error);
}
#else
// On other systems the peers are DLLs, read whole and handed to the PE parser. If the file can't
// be read, the parser is not called and the error stays that of the read.
std::string peerPath(const std::string& name) { return std::string(AMB_PEER_PLUGIN_DIR) + "/" + name + ".dll"; }
bool readPeer(const std::string& path, std::vector<res::Resource>& out, std::string* error) {
    std::vector<uint8_t> file;
    return res::readFile(path, file, error) && test::readPeResources(file, out, error);
}
#endif

using Key = std::tuple<std::string, std::string, uint16_t>;  // type, name, language
// Makes two builds comparable whatever order their resources are stored in. The language is part
// of the key, so the same dialog in two languages gives two entries; for a repeated key the last
// data wins.
std::map<Key, std::vector<uint8_t>> byKey(const std::vector<res::Resource>& all) {
    std::map<Key, std::vector<uint8_t>> out;
    for (const res::Resource& r : all) out[Key{r.type.text(), r.name.text(), r.language}] = r.data;
    return out;
}

TEST(ResourcesParity, EveryModuleCarriesTheSamePropertyList) {
    // Guards the expected bytes themselves before any module is compared with them: 10 for the
    // header, 20 for each of the first two properties and 29 for the entry point make 79.
    ASSERT_EQ(kPipl.size(), 79u);
    const auto names = modules();
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        std::string error;
        auto r = res::ModuleResources::fromModuleFile(ownPath(name), &error);
        ASSERT_TRUE(r) << name << ": " << error;
        const res::Resource* pipl = r->pipl();
        ASSERT_NE(pipl, nullptr) << name;
        EXPECT_EQ(pipl->type.text(), "PIPL") << name;
        // A numbered name is shown with a leading "#", while the type, which is a real name,
        // appears as plain "PIPL".
        EXPECT_EQ(pipl->name.text(), "#16000") << name;
        EXPECT_EQ(pipl->data, kPipl) << name;
        // The host's own scan accepts it.
        EXPECT_TRUE(host::inspectModule(ownPath(name), &error)) << name << ": " << error;
        // The shared string lists open with their fixed entries.
        ASSERT_NE(r->string(16000), nullptr) << name;
        EXPECT_EQ(*r->string(16000), "<First Mac index is 1>") << name;
        ASSERT_NE(r->string(16001), nullptr) << name;
        EXPECT_EQ(*r->string(16001), "Ambrel Pack 2") << name;
        ASSERT_NE(r->string(16050), nullptr) << name;
        EXPECT_EQ(*r->string(16050), "<Mac strings begin at index 1>") << name;
    }
}

TEST(ResourcesParity, NativeAndWindowsModulesCarryTheSameResources) {
    // Counts the modules that had a peer, so that a run with nothing to compare is reported as
    // skipped and not as passed.
    int compared = 0;
    for (const std::string& name : modules()) {
        // A missing peer leaves out just that module; the others are still compared.
        if (!std::filesystem::exists(peerPath(name))) continue;
        std::string error;
        auto own = res::ModuleResources::fromModuleFile(ownPath(name), &error);
        ASSERT_TRUE(own) << name << ": " << error;
        std::vector<res::Resource> peer;
        ASSERT_TRUE(readPeer(peerPath(name), peer, &error)) << peerPath(name) << ": " << error;
        const auto mine = byKey(own->all()), theirs = byKey(peer);
        // This loop finds resources that are missing from the peer or differ in it; the next one
        // finds those that only the peer has.
        for (const auto& [key, data] : mine) {
            auto it = theirs.find(key);
            const std::string what = name + " " + std::get<0>(key) + "/" + std::get<1>(key);
            // Has to be fatal, because the next line dereferences the iterator.
            ASSERT_NE(it, theirs.end()) << what << " is missing from " << peerPath(name);
            EXPECT_EQ(it->second, data) << what << " differs";
        }
        for (const auto& entry : theirs) {
            const Key& key = entry.first;
            EXPECT_TRUE(mine.count(key)) << name << " " << std::get<0>(key) << "/" << std::get<1>(key)
                                         << " only in " << peerPath(name);
        }
        // And the parsed views agree: the same string lists and dialog templates.
        auto parsed = res::ModuleResources::fromResources(peer, &error);
        ASSERT_TRUE(parsed) << error;
        // The range takes in the lists at 16000 and 16050 along with the ids between them, most of
        // which may be absent.
        for (uint32_t id = 16000; id < 16100; ++id) {
            const std::string* a = own->string(id);
            const std::string* b = parsed->string(id);
            // Both sides must have the string or both must lack it. After this, testing a alone is
            // enough before dereferencing b.
            ASSERT_EQ(a == nullptr, b == nullptr) << name << " string " << id;
            if (a) {
                EXPECT_EQ(*a, *b) << name << " string " << id;
            }
        }
        // Not every module has 16200 and 16300, so a dialog absent from both builds is passed
        // over.
        for (int32_t id : {16050, 16051, 16100, 16200, 16300}) {
            const res::DialogTemplate* a = own->dialog(id);
            const res::DialogTemplate* b = parsed->dialog(id);
            ASSERT_EQ(a == nullptr, b == nullptr) << name << " dialog " << id;
            if (!a) continue;
            EXPECT_EQ(a->caption, b->caption);
            // The items are compared by position, so unequal counts must stop the test before
            // b->items[i] could run past its end.
            ASSERT_EQ(a->items.size(), b->items.size()) << name << " dialog " << id;
            for (size_t i = 0; i < a->items.size(); ++i) {
                EXPECT_EQ(a->items[i].id, b->items[i].id);
                EXPECT_EQ(a->items[i].text, b->items[i].text);
                EXPECT_EQ(a->items[i].style, b->items[i].style);
            }
        }
        ++compared;
    }
    if (compared == 0) GTEST_SKIP() << "the other build's modules are not in " << AMB_PEER_PLUGIN_DIR;
}

#ifdef _WIN32
// The length n counts UTF-16 units, and wchar_t has two bytes on Windows, hence n * 2 bytes. The
// text needs no terminator.
std::string narrow(const wchar_t* s, int n) {
    return res::utf16ToUtf8(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(s), size_t(n) * 2));
}

// The system's own string and resource lookups give what the host indexed.
TEST(ResourcesParity, WindowsResourceFunctionsAgreeWithTheHostsIndex) {
    for (const std::string& name : modules()) {
        std::string error;
        auto r = res::ModuleResources::fromModuleFile(ownPath(name), &error);
        ASSERT_TRUE(r) << error;
        const std::string file = ownPath(name);
        // Widens byte by byte, which is right for ASCII paths only.
        std::wstring path(file.begin(), file.end());
        // LoadLibraryExW wants backslashes, while ownPath joins the parts with a forward slash.
        for (wchar_t& c : path)
            if (c == L'/') c = L'\\';
        // Mapped as data, the module runs no code and its imports are not resolved; only its
        // resources can be reached.
        HMODULE m = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(m, nullptr) << name;
        for (UINT id = 16000; id < 16100; ++id) {
            const wchar_t* text = nullptr;
            // With a buffer size of 0, LoadStringW stores a pointer to the text inside the module
            // and returns its length. The text is not zero-terminated and is valid only until
            // FreeLibrary.
            const int n = LoadStringW(m, id, reinterpret_cast<LPWSTR>(&text), 0);
            const std::string* mine = r->string(id);
            if (n == 0) {
                EXPECT_EQ(mine, nullptr) << name << " string " << id;
            } else {
                ASSERT_NE(mine, nullptr) << name << " string " << id;
                EXPECT_EQ(narrow(text, n), *mine) << name << " string " << id;
            }
        }
        HRSRC pipl = FindResourceW(m, MAKEINTRESOURCEW(16000), L"PIPL");
        ASSERT_NE(pipl, nullptr) << name;
        const auto* bytes = static_cast<const uint8_t*>(LockResource(LoadResource(m, pipl)));
        ASSERT_NE(bytes, nullptr);
        EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + SizeofResource(m, pipl)), kPipl) << name;
        // Type 5 is the dialog type. Only the size of the Error Dialog is compared here, not its
        // bytes.
        HRSRC dialog = FindResourceW(m, MAKEINTRESOURCEW(16051), MAKEINTRESOURCEW(5));
        ASSERT_NE(dialog, nullptr) << name;
        const res::Resource* mineDialog = r->find(res::ResId::of(uint16_t{5}), res::ResId::of(uint16_t{16051}));
        ASSERT_NE(mineDialog, nullptr);
        EXPECT_EQ(SizeofResource(m, dialog), mineDialog->data.size());
        FreeLibrary(m);
    }
}

// The Windows loader: DLLs of the folder load, a file that is no module is
// skipped with its reason, and an unloaded module is really unmapped.
TEST(ResourcesParity, WindowsLoaderLoadsTheDllsAndSkipsOthers) {
    namespace fs = std::filesystem;
    const std::string dir = std::string(AMB_BINARY_DIR) + "/parity_plugins";
    // Leftovers of an interrupted run would add reports and upset the count of two expected below.
    fs::remove_all(dir);
    fs::create_directories(dir);
    const auto names = modules();
    ASSERT_FALSE(names.empty());
    const std::string first = names.front();
    fs::copy_file(ownPath(first), dir + "/" + first + ".dll");
    {
        FILE* f = std::fopen((dir + "/not_a_module.dll").c_str(), "wb");
        ASSERT_TRUE(f);
        std::fputs("not a module", f);
        std::fclose(f);
    }
    {
        // The block ends the host's life before the folder is removed, since Windows will not
        // delete a DLL that is still mapped.
        host::Host h;
        auto reports = h.loadPluginFolder(dir);
        // One report per file, including the one that fails to load. The checks take the module's
        // report as the first and the text file's as the second.
        ASSERT_EQ(reports.size(), 2u);
        EXPECT_TRUE(reports[0].loaded) << reports[0].reason;
        EXPECT_FALSE(reports[1].loaded);
        EXPECT_NE(reports[1].reason.find("not a Windows module"), std::string::npos) << reports[1].reason;
        const std::string path = dir + "/" + first + ".dll";
        EXPECT_TRUE(host::ModuleLibrary::isMapped(path));
        // The mapping is checked around each step, so a zero result alone does not pass: unload
        // must remove the DLL from the process and reload must bring it back.
        EXPECT_EQ(h.unload(first), 0);
        EXPECT_FALSE(host::ModuleLibrary::isMapped(path));
        EXPECT_EQ(h.reload(first), 0);
        EXPECT_TRUE(host::ModuleLibrary::isMapped(path));
    }
    fs::remove_all(dir);
}
#endif

}  // namespace
}  // namespace amb
