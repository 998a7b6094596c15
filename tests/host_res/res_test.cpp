// The resource reader on windres output, on ELF section tables, and on
// truncated or damaged input (which must give errors, never crash).
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "host/res/res.h"

namespace amb::host::res {
namespace {

// A failed read is recorded but does not stop the caller, which then gets whatever bytes were
// read.
std::vector<uint8_t> fixture() {
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(readFile(AMB_SOURCE_DIR "/tests/host_res/data/fixture.res", bytes, &error)) << error;
    return bytes;
}

// May return null after recording the failure, which is why the tests assert the pointer before
// they use it.
std::shared_ptr<ModuleResources> fixtureResources() {
    std::string error;
    auto r = ModuleResources::fromRes(fixture(), &error);
    EXPECT_TRUE(r) << error;
    return r;
}

TEST(Res, ListsEveryResourceOfTheScript) {
    auto r = fixtureResources();
    ASSERT_TRUE(r);
    const Resource* pipl = r->pipl();
    ASSERT_TRUE(pipl);
    // A type or a name is either a number or a string; here the type is a string and the name is
    // the number 16000.
    EXPECT_EQ(pipl->type.name, "PIPL");
    EXPECT_TRUE(pipl->name.isOrdinal);
    EXPECT_EQ(pipl->name.ordinal, 16000);
    EXPECT_EQ(pipl->data.size(), 79u);
    EXPECT_TRUE(r->find(ResId::of("pipl"), ResId::of(16000))) << "type names match in any case";
    EXPECT_TRUE(r->find(ResId::of(kGroupIconType), ResId::of(16051)));
    EXPECT_TRUE(r->find(ResId::of(kIconType), ResId::of(1)));
    EXPECT_TRUE(r->find(ResId::of(kGroupCursorType), ResId::of(16000)));
    EXPECT_TRUE(r->find(ResId::of(kCursorType), ResId::of(1)));
    const Resource* version = r->find(ResId::of(kVersionType), ResId::of(1));
    ASSERT_TRUE(version);
    // VS_FIXEDFILEINFO follows the "VS_VERSION_INFO" key: file version 1.0.0.1.
    const uint8_t sig[] = {0xBD, 0x04, 0xEF, 0xFE};
    // The signature is searched for because a key and padding of their own length come before it.
    // Its bytes stand low byte first, as in the file.
    auto at = std::search(version->data.begin(), version->data.end(), std::begin(sig), std::end(sig));
    ASSERT_NE(at, version->data.end());
    size_t off = static_cast<size_t>(at - version->data.begin());
    // Makes sure the 16 bytes from the signature on exist before the copies below read the last
    // eight of them.
    ASSERT_LE(off + 16, version->data.size());
    uint32_t ms, ls;
    // Copied rather than read through a pointer, since the offset found need not be aligned.
    std::memcpy(&ms, &version->data[off + 8], 4);
    std::memcpy(&ls, &version->data[off + 12], 4);
    // The high half of each word is the earlier number: 0x00010000 is 1.0 and 0x00000001 is 0.1,
    // together 1.0.0.1.
    EXPECT_EQ(ms, 0x00010000u);
    EXPECT_EQ(ls, 0x00000001u);
    // An id that is not in the script gives null.
    EXPECT_FALSE(r->find(ResId::of(kDialogType), ResId::of(300)));
}

TEST(Res, StringTableEntriesByListIdPlusIndex) {
    auto r = fixtureResources();
    ASSERT_TRUE(r);
    // Strings are stored in blocks of 16 consecutive ids. As 16000 is 1000 * 16, it starts a block
    // that ends at 16015, and 16016 opens the next; both sides of that boundary are tried, and so
    // is 15999 just before it.
    struct Case {
        uint32_t id;
        const char* text;  // null: absent
    } cases[] = {
        {16000, "<First Mac index is 1>"},
        {16001, "Ambrel Pack 2"},
        {16002, "Fixture..."},
        {16003, nullptr},
        {16015, "last of block"},
        {16016, "first of next block"},
        {16050, "<Mac strings begin at index 1>"},
        {16051, "-108"},
        {16052, "Caf\xc3\xa9 cr\xc3\xa8me"},
        {16053, nullptr},
        {15999, nullptr},
    };
    for (const auto& c : cases) {
        const std::string* s = r->string(c.id);
        if (c.text) {
            ASSERT_TRUE(s) << c.id;
            // Windows stores these strings as UTF-16, and the accented entry expects UTF-8, so the
            // conversion is tested too.
            EXPECT_EQ(*s, c.text) << c.id;
        } else {
            // A gap inside a block must read as absent, not as an empty string.
            EXPECT_FALSE(s) << c.id;
        }
    }
}

TEST(Res, ExtendedDialogTemplate) {
    auto r = fixtureResources();
    ASSERT_TRUE(r);
    const DialogTemplate* d = r->dialog(100);
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->extended);
    EXPECT_EQ(d->caption, "Fixture Dialog");
    EXPECT_EQ(d->font, "MS Sans Serif");
    EXPECT_EQ(d->pointSize, 8);
    EXPECT_EQ(d->cx, 201);
    EXPECT_EQ(d->cy, 119);
    // Checks that these bits are set and lets others be set as well.
    EXPECT_EQ(d->style & 0x80C80080u, 0x80C80080u);
    // Asserted, not expected, because items up to index 13 are read below.
    ASSERT_EQ(d->items.size(), 14u);
    const auto& ok = d->items[0];
    EXPECT_EQ(ok.id, 1);
    // A window class is given by number for the standard controls and by name for others, such as
    // the slider below.
    EXPECT_TRUE(ok.windowClass.isOrdinal);
    EXPECT_EQ(ok.windowClass.ordinal, kButtonClass);
    EXPECT_EQ(ok.style & 0xF, 1u);  // BS_DEFPUSHBUTTON
    EXPECT_EQ(ok.text, "&OK");
    EXPECT_EQ(ok.x, 140);
    EXPECT_EQ(ok.y, 7);
    EXPECT_EQ(ok.cx, 50);
    EXPECT_EQ(ok.cy, 14);
    const auto& slider = d->items[4];
    EXPECT_EQ(slider.id, 6);
    EXPECT_FALSE(slider.windowClass.isOrdinal);
    // Compared through matches rather than by the raw string, so the test does not depend on how
    // the name is written.
    EXPECT_TRUE(slider.windowClass.matches(ResId::of("msctls_trackbar32")));
    EXPECT_EQ(slider.style, 0x50010000u);
    const auto& edit = d->items[3];
    EXPECT_EQ(edit.id, 4);
    EXPECT_EQ(edit.windowClass.ordinal, kEditClass);
    EXPECT_EQ(d->items[5].windowClass.ordinal, kComboBoxClass);
    EXPECT_EQ(d->items[13].id, 25);
    EXPECT_EQ(d->items[13].text, "R&eset");
}

TEST(Res, PlainDialogTemplate) {
    auto r = fixtureResources();
    ASSERT_TRUE(r);
    const DialogTemplate* d = r->dialog(200);
    ASSERT_TRUE(d);
    // The plain and extended layouts order and size their fields differently, so reading one as
    // the other would scramble the values checked below.
    EXPECT_FALSE(d->extended);
    EXPECT_EQ(d->caption, "Plug-in Error");
    EXPECT_EQ(d->x, 10);
    EXPECT_EQ(d->y, 20);
    EXPECT_EQ(d->cx, 185);
    EXPECT_EQ(d->cy, 92);
    EXPECT_EQ(d->font, "MS Sans Serif");
    ASSERT_EQ(d->items.size(), 4u);
    EXPECT_EQ(d->items[1].id, 2);
    EXPECT_EQ(d->items[1].text, "Message");
    EXPECT_EQ(d->items[1].windowClass.ordinal, kStaticClass);
    EXPECT_EQ(d->items[2].text, "Code");
    EXPECT_EQ(d->items[3].id, 4);
    // Only the low five bits are compared; the rest of the style is left open.
    EXPECT_EQ(d->items[3].style & 0x1F, 7u);
}

// ---- Property list ---------------------------------------------------------------
std::vector<uint8_t> piplBytes(const char* kind, uint32_t version, const char* entry, size_t entryLength = 12) {
    // Builds a list of three properties by hand. With the default length it has 10 bytes of
    // header, two properties of 20 and one of 16 + 13, 79 in all, the size of the fixture's own
    // list.
    std::vector<uint8_t> b;
    // Low byte first, whatever the machine running the test.
    auto u16 = [&](uint16_t v) { b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8)); };
    auto u32 = [&](uint32_t v) { u16(uint16_t(v)), u16(uint16_t(v >> 16)); };
    // Writes exactly n bytes: a shorter string is filled up with NULs, a longer one is cut.
    auto str = [&](const char* s, size_t n) {
        for (size_t i = 0; i < n; ++i) b.push_back(i < std::strlen(s) ? uint8_t(s[i]) : 0);
    };
    // The header puts the marker at bytes 0 and 1 and the count at bytes 6 to 9; the tests below
    // damage lists by these offsets.
    u16(1);
    u32(0);
    u32(3);
    // Four-letter codes are stored backwards, "dnik" for "kind", and the kind passed in has to be
    // reversed by the caller.
    str("EBDA", 4), str("dnik", 4), u32(0), u32(4), str(kind, 4);
    str("EBDA", 4), str("srvi", 4), u32(0), u32(4), u32(version);
    // One byte more is written than the length field states: a length of 12 is followed by 13
    // bytes, of which "PluginMain" fills 10.
    str("EBDA", 4), str("68xw", 4), u32(0), u32(uint32_t(entryLength)), str(entry, entryLength + 1);
    return b;
}

TEST(Pipl, FixtureIsTheModulesPropertyList) {
    auto r = fixtureResources();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->pipl()->data, piplBytes("AEPS", 2, "PluginMain")) << "the 79 bytes";
    Pipl p;
    std::string error;
    ASSERT_TRUE(parsePipl(r->pipl()->data, p, &error)) << error;
    ASSERT_EQ(p.properties.size(), 3u);
    std::string reason;
    // parsePipl looks at the structure and checkPipl at the values, so a list can pass the first
    // and still be refused by the second.
    EXPECT_TRUE(checkPipl(p, &reason)) << reason;
}

TEST(Pipl, WrongListsAreRefusedWithTheReason) {
    // Each of these lists is well formed and wrong in one value, so the refusal has to come from
    // checkPipl.
    struct Case {
        std::vector<uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {piplBytes("SPEA", 2, "PluginMain"), "kind is 'AEPS', not 'SPEA'"},  // not reversed
        {piplBytes("AEPX", 2, "PluginMain"), "not 'SPEA'"},
        {piplBytes("AEPS", 3, "PluginMain"), "interface version 3, not 2"},
        {piplBytes("AEPS", 2, "Main", 4), "entry point is \"Main\""},
        {piplBytes("AEPS", 2, "PluginMainX", 12), "entry point is \"PluginMainX\""},
    };
    for (const auto& c : cases) {
        Pipl p;
        std::string error;
        ASSERT_TRUE(parsePipl(c.bytes, p, &error)) << error;
        std::string reason;
        EXPECT_FALSE(checkPipl(p, &reason)) << c.reason;
        // Looks for a part of the reason, so the wording around it may change.
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    }
    // A list without the entry property.
    auto noEntry = piplBytes("AEPS", 2, "PluginMain");
    // The low byte of the count, 3 made 2: the third property is no longer counted, and its 29
    // bytes trail behind without making the parse fail.
    noEntry[6] = 2;
    Pipl p;
    ASSERT_TRUE(parsePipl(noEntry, p, nullptr));
    std::string reason;
    EXPECT_FALSE(checkPipl(p, &reason));
    EXPECT_NE(reason.find("no Windows entry point"), std::string::npos) << reason;
    // Damaged headers.
    auto badMarker = piplBytes("AEPS", 2, "PluginMain");
    badMarker[0] = 7;
    EXPECT_FALSE(parsePipl(badMarker, p, &reason));
    EXPECT_NE(reason.find("marker"), std::string::npos) << reason;
    // So large a count cannot fit in 79 bytes; the parser has to refuse it rather than trust it.
    auto huge = piplBytes("AEPS", 2, "PluginMain");
    huge[9] = 0x7F;  // count 0x7F000003
    EXPECT_FALSE(parsePipl(huge, p, &reason));
}

// ---- Damaged input ----------------------------------------------------------------------
ParamNames namesOf(std::string_view text, bool* ok, std::string* error) {
    ParamNames n;
    // Set before parsing because the text does not carry the dialog's own id; the parser must
    // leave it as it is.
    n.dialog = 16200;
    *ok = parseParamNames({reinterpret_cast<const uint8_t*>(text.data()), text.size()}, n, error);
    return n;
}

TEST(ParamNames, ReadsItemsAndTheOpenerAndRefusesBadLines) {
    bool ok = false;
    std::string error;
    // The bytes as windres writes them: no terminator, padding NULs after.
    ParamNames n = namesOf(std::string_view("opened-by|16100|19\n40|virtual-bloat-radius|'Virtual' Bloat Radius\n"
                                            "39|bloat-mode|\n\0\0", 84),
                           &ok, &error);
    // The length of 84 is spelled out because the literal holds NULs, at the first of which a
    // plain C string would end: 81 characters of text and three NULs.
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(n.dialog, 16200);
    EXPECT_EQ(n.openerDialog, 16100);
    EXPECT_EQ(n.openerItem, 19);
    // The "opened-by" line fills the opener fields and is not counted as an item.
    ASSERT_EQ(n.items.size(), 2u);
    EXPECT_EQ(n.items[0].item, 40);
    EXPECT_EQ(n.items[0].label, "'Virtual' Bloat Radius");
    EXPECT_EQ(n.items[1].name, "bloat-mode");
    // An empty label is allowed, while an empty name is refused below.
    EXPECT_EQ(n.items[1].label, "");
    // The result points into items itself, and a name is matched whole: "bloat" does not find
    // "bloat-mode".
    EXPECT_EQ(n.find("bloat-mode"), &n.items[1]);
    EXPECT_EQ(n.find("bloat"), nullptr);

    struct Case {
        const char* text;
        const char* why;
    };
    for (const Case& c : {Case{"7|radius\n", "line 1: expected three fields"}, Case{"x|radius|R\n", "bad number"},
                          Case{"1|ok|\n7|Bloat-Factor|B\n", "line 2: \"Bloat-Factor\" is not lower case"},
                          Case{"7|bloat factor|B\n", "is not lower case"},
                          Case{"7||label\n", "empty name"}, Case{"opened-by|16100\n", "expected three fields"}}) {
        SCOPED_TRACE(c.text);
        // The names returned do not matter here, only ok and the error.
        namesOf(c.text, &ok, &error);
        EXPECT_FALSE(ok);
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
    }
}

TEST(Res, TruncatedAndDamagedInputGivesErrorsNotCrashes) {
    auto bytes = fixture();
    // An empty fixture would make the loops below meaningless and the modulo by its size
    // undefined.
    ASSERT_FALSE(bytes.empty());
    size_t failures = 0;
    for (size_t n = 0; n < bytes.size(); ++n) {
        std::string error;
        // A cut that falls between two resources can leave a valid shorter file, so success is
        // allowed here and failures are counted instead.
        auto r = ModuleResources::fromRes(std::span(bytes.data(), n), &error);
        if (!r) {
            ++failures;
            EXPECT_FALSE(error.empty()) << n;
        }
    }
    EXPECT_GT(failures, bytes.size() / 2) << "most prefixes cut a resource";
    // The seed is fixed, so each run damages the same bytes and a failure can be repeated.
    std::mt19937 rng(7);
    for (int round = 0; round < 3000; ++round) {
        auto damaged = bytes;
        for (int k = 0; k < 4; ++k)
            damaged[rng() % damaged.size()] = static_cast<uint8_t>(rng());
        std::string error;
        auto r = ModuleResources::fromRes(damaged, &error);
        // Either outcome is accepted. What still reads is parsed further, to take the damage into
        // the inner parser; its results are ignored, as only a crash or a bad access would count.
        if (r) {
            for (const auto& res : r->all()) {
                Pipl p;
                if (parsePipl(res.data, p, nullptr)) checkPipl(p, nullptr);
            }
        }
    }
    // Every prefix of each dialog template and of the property list.
    auto r = fixtureResources();
    ASSERT_TRUE(r);
    for (const auto& res : r->all()) {
        // Stops one short of the full size, so each piece lacks at least its last byte.
        for (size_t n = 0; n < res.data.size(); ++n) {
            std::span<const uint8_t> cut(res.data.data(), n);
            DialogTemplate d;
            Pipl p;
            std::string error;
            if (res.type.isOrdinal && res.type.ordinal == kDialogType) {
                // Unlike a prefix of the whole file, a cut dialog must always fail, because its
                // last item is incomplete.
                EXPECT_FALSE(parseDialog(cut, d, &error)) << "dialog cut at " << n;
                EXPECT_FALSE(error.empty());
            }
            if (!res.type.isOrdinal) parsePipl(cut, p, &error);
        }
    }
}

TEST(Res, HeaderSizesPointingOutsideAreRefused) {
    auto bytes = fixture();
    // Second resource (the PIPL) at offset 32: header size, then data size.
    auto bigHeader = bytes;
    // Low byte first, this makes the header size 0x7FFFFFFF.
    bigHeader[32 + 4] = 0xFF, bigHeader[32 + 5] = 0xFF, bigHeader[32 + 6] = 0xFF, bigHeader[32 + 7] = 0x7F;
    std::string error;
    EXPECT_FALSE(ModuleResources::fromRes(bigHeader, &error));
    EXPECT_NE(error.find("header size"), std::string::npos) << error;
    // Starts again from the undamaged bytes, so that the data size is the only thing wrong.
    auto bigData = bytes;
    // The data size becomes 0xFFFFFFF0. Adding a header of 16 bytes or more to it wraps around in
    // 32 bits, so a careless bounds check would let it through.
    bigData[32] = 0xF0, bigData[33] = 0xFF, bigData[34] = 0xFF, bigData[35] = 0xFF;
    EXPECT_FALSE(ModuleResources::fromRes(bigData, &error));
    EXPECT_NE(error.find("past the end"), std::string::npos) << error;
    // An unterminated type name running to the end.
    std::vector<uint8_t> name = {0, 0, 0, 0, 0x20, 0, 0, 0};
    // With these 24 bytes the buffer is 32 long, just the 0x20 the header claims. The sizes are
    // thus consistent, and the fault left is a name without a terminator.
    for (int i = 0; i < 24; ++i) name.push_back('A');
    EXPECT_FALSE(ModuleResources::fromRes(name, &error));
}

// ---- ELF sections -------------------------------------------------------------------------
struct Section {
    std::string name;
    std::vector<uint8_t> data;
    uint32_t type = 1;  // SHT_PROGBITS
};

// A minimal relocatable ELF file: header, section data, name table, section headers.
std::vector<uint8_t> makeElf(bool is64, bool big, const std::vector<Section>& sections) {
    // The file is written front to back. The offset of the section headers is not known until the
    // data and names are in place, so it is first written as 0 and patched later.
    std::vector<uint8_t> f;
    // Appends n bytes in the chosen order: 62 in two bytes is 3E 00 when little-endian and 00 3E
    // when big-endian.
    auto put = [&](uint64_t v, int n) {
        for (int i = 0; i < n; ++i) f.push_back(uint8_t(v >> (8 * (big ? n - 1 - i : i))));
    };
    // Does the same over bytes that already exist.
    auto putAt = [&](size_t at, uint64_t v, int n) {
        for (int i = 0; i < n; ++i) f[at + size_t(i)] = uint8_t(v >> (8 * (big ? n - 1 - i : i)));
    };
    // Addresses, offsets and sizes are 8 bytes wide in a 64-bit file and 4 in a 32-bit one.
    int w = is64 ? 8 : 4;
    size_t ehsize = is64 ? 64 : 52, shentsize = is64 ? 64 : 40;
    f = {0x7F, 'E', 'L', 'F', uint8_t(is64 ? 2 : 1), uint8_t(big ? 2 : 1), 1};
    f.resize(16, 0);
    put(1, 2), put(62, 2), put(1, 4), put(0, w), put(0, w);
    // Remembered for the patch once the table's place is known.
    size_t shoffAt = f.size();
    put(0, w), put(0, 4), put(ehsize, 2), put(0, 2), put(0, 2), put(shentsize, 2);
    // Two sections give a count of 4 and put the name table at index 3.
    put(sections.size() + 2, 2), put(sections.size() + 1, 2);  // null section, ..., names
    // Starts with a NUL so that name offset 0 is the empty name, which the null section uses.
    std::string names(1, '\0');
    std::vector<std::pair<size_t, size_t>> place;
    std::vector<size_t> nameAt;
    for (const auto& s : sections) {
        // Taken before the name is appended: ".text" lands at 1 and a following ".rsrc" at 7.
        nameAt.push_back(names.size());
        names += s.name + '\0';
        place.emplace_back(f.size(), s.data.size());
        f.insert(f.end(), s.data.begin(), s.data.end());
    }
    size_t namesAt = f.size(), shstrName = names.size();
    names += ".shstrtab";
    names += '\0';
    f.insert(f.end(), names.begin(), names.end());
    while (f.size() % 8) f.push_back(0);
    // The names were padded to a multiple of 8, so the table starts aligned, and its real offset
    // now replaces the 0.
    putAt(shoffAt, f.size(), w);
    // The fields add up to shentsize: 16 bytes of fixed fields and six of width w, which is 40 or
    // 64.
    auto header = [&](uint32_t name, uint32_t type, uint64_t off, uint64_t size) {
        put(name, 4), put(type, 4), put(0, w), put(0, w), put(off, w), put(size, w);
        put(0, 4), put(0, 4), put(1, w), put(0, w);
    };
    header(0, 0, 0, 0);
    for (size_t i = 0; i < sections.size(); ++i)
        header(uint32_t(nameAt[i]), sections[i].type, place[i].first, place[i].second);
    // Type 3 marks a string table; it must come last to match the index given in the file header.
    header(uint32_t(shstrName), 3, namesAt, names.size());
    return f;
}

TEST(Elf, FindsTheSectionInEveryClassAndByteOrder) {
    std::vector<uint8_t> payload = {1, 2, 3, 4, 5};
    for (bool is64 : {false, true}) {
        for (bool big : {false, true}) {
            // The wanted section is the second one, so the reader has to resolve names and pass
            // over another section first.
            auto f = makeElf(is64, big, {{".text", {9, 9}}, {".rsrc", payload}});
            std::vector<uint8_t> out;
            std::string error;
            ASSERT_TRUE(readElfSection(f, ".rsrc", out, &error)) << error << " 64=" << is64 << " big=" << big;
            EXPECT_EQ(out, payload);
            EXPECT_FALSE(readElfSection(f, ".rsr", out, &error)) << "names match whole";
            EXPECT_EQ(error, "no .rsr section");
        }
    }
}

TEST(Elf, DamagedFilesGiveErrors) {
    auto good = makeElf(true, false, {{".rsrc", std::vector<uint8_t>(40, 7)}});
    std::vector<uint8_t> out;
    std::string error;
    // The section headers stand at the very end of the file, so any cut damages the table, and no
    // prefix may succeed.
    for (size_t n = 0; n < good.size(); ++n) {
        EXPECT_FALSE(readElfSection(std::span(good.data(), n), ".rsrc", out, &error)) << n;
        EXPECT_FALSE(error.empty());
    }
    std::mt19937 rng(3);
    for (int round = 0; round < 3000; ++round) {
        auto f = good;
        for (int k = 0; k < 3; ++k) f[rng() % f.size()] = uint8_t(rng());
        // Damage can miss whatever matters, so success is allowed; the section returned must still
        // not be larger than the file.
        if (readElfSection(f, ".rsrc", out, &error)) {
            EXPECT_LE(out.size(), f.size());
        }
    }
    // A section of type 8 occupies no bytes in the file, so it must be refused even though its
    // name matches.
    auto nobits = makeElf(false, false, {{".rsrc", {1, 2}, 8}});
    EXPECT_FALSE(readElfSection(nobits, ".rsrc", out, &error));
    std::vector<uint8_t> notElf = {'M', 'Z', 0, 0};
    EXPECT_FALSE(readElfSection(notElf, ".rsrc", out, &error));
    EXPECT_EQ(error, "not an ELF file");
    // This overload takes a path and opens the file itself.
    EXPECT_FALSE(readElfSection("/nonexistent/file.so", ".rsrc", out, &error));
    EXPECT_NE(error.find("cannot open"), std::string::npos);
}

TEST(Elf, ReadsTheResourcesOfAModuleFileWithoutLoadingIt) {
    // The fixture's bytes become the .rsrc section as they stand. The file has no program headers,
    // so a reader that tried to load it as a module would fail.
    auto f = makeElf(true, false, {{".text", {0xC3}}, {".rsrc", fixture()}});
    std::string path = AMB_BINARY_DIR "/host_res_module.so";
    {
        FILE* out = std::fopen(path.c_str(), "wb");
        ASSERT_TRUE(out);
        std::fwrite(f.data(), 1, f.size(), out);
        // Closed before the file is read back, so that the buffered bytes have been written out.
        std::fclose(out);
    }
    std::string error;
    auto r = ModuleResources::fromModuleFile(path, &error);
    ASSERT_TRUE(r) << error;
    // Asserted first because the next line dereferences the pointer.
    ASSERT_TRUE(r->string(16001));
    EXPECT_EQ(*r->string(16001), "Ambrel Pack 2");
    EXPECT_TRUE(r->dialog(100));
    std::remove(path.c_str());
}

}  // namespace
}  // namespace amb::host::res
