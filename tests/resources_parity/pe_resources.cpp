/*
 * Reads the resources of a Windows module straight from its bytes, without the Windows loader. The
 * headers lead to the section table and to the address of the resource directory; a walker then
 * descends through type, name and language and copies out the data of each leaf. Header and tree
 * fields are read through one bounds-checked reader that throws, and the entry function turns such
 * exceptions into a false result with a message.
 */
#include "tests/resources_parity/pe_resources.h"

#include <algorithm>
#include <stdexcept>

namespace amb::test {

namespace {

// Little-endian reader over bytes it does not own, so the file's buffer must outlive it. The bytes
// 4D 5A read as 0x5A4D.
struct Bytes {
    std::span<const uint8_t> b;
    uint32_t u8(size_t at) const {
        if (at >= b.size()) throw std::runtime_error("read past the end at " + std::to_string(at));
        return b[at];
    }
    uint32_t u16(size_t at) const { return u8(at) | (u8(at + 1) << 8); }
    uint32_t u32(size_t at) const { return u16(at) | (u16(at + 2) << 16); }
};

// Where a section lies in memory (rva) and where its bytes start in the file.
struct Section {
    uint32_t rva, size, file;
};

class Tree {
public:
    // root_ is computed by offset(), which searches sections_, so sections_ must stay declared
    // before root_.
    Tree(Bytes f, std::vector<Section> sections, uint32_t rootRva)
        : f_(f), sections_(std::move(sections)), root_(offset(rootRva)) {}

    // Appends to out as it goes; resources found before a throw stay there.
    void walk(std::vector<host::res::Resource>& out) {
        entries(root_, [&](const host::res::ResId& type, uint32_t typeDir, bool typeIsDir) {
            if (!typeIsDir) throw std::runtime_error("type entry without a directory");
            entries(root_ + typeDir, [&](const host::res::ResId& name, uint32_t nameDir, bool nameIsDir) {
                if (!nameIsDir) throw std::runtime_error("name entry without a directory");
                entries(root_ + nameDir, [&](const host::res::ResId& lang, uint32_t dataEntry, bool isDir) {
                    if (isDir || !lang.isOrdinal) throw std::runtime_error("bad language entry");
                    const size_t e = root_ + dataEntry;
                    // Directory offsets count from the root, but a leaf holds a memory address
                    // that must be mapped through the sections.
                    const size_t at = offset(f_.u32(e));
                    const uint32_t size = f_.u32(e + 4);
                    // Size is tested first so that the subtraction cannot wrap, and no sum is
                    // formed that could overflow.
                    if (size > f_.b.size() || at > f_.b.size() - size) throw std::runtime_error("data out of range");
                    host::res::Resource r;
                    r.type = type;
                    r.name = name;
                    r.language = lang.ordinal;
                    r.data.assign(f_.b.begin() + static_cast<std::ptrdiff_t>(at),
                                  f_.b.begin() + static_cast<std::ptrdiff_t>(at + size));
                    out.push_back(std::move(r));
                });
            });
        });
    }

private:
    size_t offset(uint32_t rva) const {
        for (const Section& s : sections_)
            if (rva >= s.rva && rva - s.rva < s.size) return s.file + (rva - s.rva);
        throw std::runtime_error("address outside every section");
    }

    template <class F>
    void entries(size_t dir, F&& each) {
        if (++depth_ > 3) throw std::runtime_error("resource tree too deep");
        // A directory has a 16-byte header with separate counts of named and numbered entries,
        // then 8 bytes per entry.
        const uint32_t count = f_.u16(dir + 12) + f_.u16(dir + 14);
        for (uint32_t i = 0; i < count; ++i) {
            const size_t e = dir + 16 + size_t{i} * 8;
            const uint32_t name = f_.u32(e), target = f_.u32(e + 4);
            host::res::ResId id;
            // The high bit marks a named entry: the rest is an offset from the root to a 16-bit
            // length and that many UTF-16 units.
            if (name & 0x80000000u) {
                const size_t s = root_ + (name & 0x7FFFFFFFu);
                const uint32_t n = f_.u16(s);
                std::vector<uint8_t> utf16;
                for (uint32_t k = 0; k < n * 2; ++k) utf16.push_back(static_cast<uint8_t>(f_.u8(s + 2 + k)));
                id = host::res::ResId::of(host::res::utf16ToUtf8(utf16));
            } else {
                id = host::res::ResId::of(static_cast<uint16_t>(name));
            }
            each(id, target & 0x7FFFFFFFu, (target & 0x80000000u) != 0);
        }
        --depth_;
    }

    Bytes f_;
    std::vector<Section> sections_;
    size_t root_;
    int depth_ = 0;
};

}  // namespace

bool readPeResources(std::span<const uint8_t> file, std::vector<host::res::Resource>& out, std::string* error) {
    try {
        Bytes f{file};
        if (f.u16(0) != 0x5A4D) throw std::runtime_error("not a PE file");
        const size_t pe = f.u32(0x3C);
        if (f.u32(pe) != 0x00004550) throw std::runtime_error("no PE signature");
        const size_t coff = pe + 4;
        const uint32_t sectionCount = f.u16(coff + 2);
        const uint32_t optionalSize = f.u16(coff + 16);
        const size_t opt = coff + 20;
        const uint32_t magic = f.u16(opt);
        // The 64-bit format (0x20B) has a longer optional header before its data directories. Each
        // directory entry takes 8 bytes, and the resource one has index 2.
        const size_t dirs = opt + (magic == 0x20B ? 112 : 96);
        const uint32_t rsrcRva = f.u32(dirs + 2 * 8);
        if (rsrcRva == 0) throw std::runtime_error("no resource directory");
        std::vector<Section> sections;
        for (uint32_t i = 0; i < sectionCount; ++i) {
            // Section headers of 40 bytes each follow the optional header, whose length the file
            // itself gives.
            const size_t s = opt + optionalSize + size_t{i} * 40;
            sections.push_back(Section{f.u32(s + 12), std::max(f.u32(s + 8), f.u32(s + 16)), f.u32(s + 20)});
        }
        Tree(f, std::move(sections), rsrcRva).walk(out);
        return true;
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return false;
    }
}

}  // namespace amb::test
