// Loading the text: the file's bytes into memory, and the XML parse with the
// quirks this reader resolves at the boundary. Takes a path or the text;
// gives an SvgSource whose xml holds the parsed tree, with the text kept for
// line numbers (errors name "file:line:col"). Refuses unreadable files and
// malformed XML; repeated attributes, which pugixml lets through, are refused
// per element by refuseRepeatedAttributes (reader_load.h), run ahead on the
// helpers of reader_geometry.cpp. The document is built from the tree by
// reader_build.cpp.
//
// pugixml parses in place, its nodes pointing into the buffer: a large one is
// mapped on its own (and offered large pages), and the text is copied into it
// on several threads.
#include "host/svg/reader_load.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <thread>
#include <vector>

#include <sys/mman.h>

#include "host/core/large_pages.h"

namespace amb::host::svg {

ParseBuffer::~ParseBuffer() {
    if (map_) ::munmap(map_, mapSize_);
}

char* ParseBuffer::allocate(size_t n) {
    constexpr size_t kHuge = size_t(2) << 20;
    if (n < 2 * kHuge) {
        small_.reset(new char[n + 1]);
        return small_.get();
    }
    mapSize_ = (n + 2 * kHuge) & ~(kHuge - 1);
    void* m = ::mmap(nullptr, mapSize_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) throw std::bad_alloc();
    map_ = m;
    adviseLargePages(m, mapSize_);
    return static_cast<char*>(m);
}

std::string SvgSource::where(pugi::xml_node node) const {
    std::string s = fileName;
    ptrdiff_t off = node ? node.offset_debug() : -1;
    if (off >= 0 && static_cast<size_t>(off) <= text.size()) {
        size_t line = 1, col = 1;
        for (ptrdiff_t i = 0; i < off; ++i) {
            if (text[static_cast<size_t>(i)] == '\n') { ++line; col = 1; }
            else ++col;
        }
        // offset_debug points at the name; the tag starts one before.
        s += ':' + std::to_string(line) + ':' + std::to_string(col > 1 ? col - 1 : col);
    }
    if (node) {
        s += ": <";
        s += node.name();
        if (const char* id = node.attribute("id").value(); *id) {
            s += " id=\"";
            s += id;
            s += '"';
        }
        s += '>';
    }
    return s;
}

void SvgSourceDeleter::operator()(SvgSource* s) const { delete s; }

namespace {

// A large text is copied in slices on several threads: the copy goes to
// fresh memory, and the system clears each page as it is first written.
void copyText(char* to, const std::string& text, unsigned threads) {
    constexpr size_t kSlice = size_t(1) << 20;
    const size_t n = text.size();
    const size_t slices = std::min<size_t>({threadsFor(threads), 4, n / kSlice});
    std::vector<std::jthread> copiers;
    size_t done = 0;
    if (slices > 1) {
        const size_t each = n / slices;
        try {
            for (size_t k = 1; k < slices; ++k) {
                const size_t from = n - k * each;
                copiers.emplace_back([=, &text] { std::memcpy(to + from, text.data() + from, each); });
                done += each;
            }
        } catch (const std::system_error&) {  // the rest on this thread
        }
    }
    std::memcpy(to, text.data(), n - done);
}

std::string lineCol(const std::string& text, ptrdiff_t off) {
    size_t line = 1, col = 1;
    for (ptrdiff_t i = 0; i < off && static_cast<size_t>(i) < text.size(); ++i) {
        if (text[static_cast<size_t>(i)] == '\n') { ++line; col = 1; }
        else ++col;
    }
    return std::to_string(line) + ':' + std::to_string(col);
}

}  // namespace

void loadText(SvgSource& src, std::string text, unsigned threads) {
    src.text = std::move(text);
    unsigned flags = pugi::parse_default | pugi::parse_comments | pugi::parse_pi | pugi::parse_declaration |
                     pugi::parse_doctype | pugi::parse_ws_pcdata;
    flags &= ~pugi::parse_wconv_attribute;
    // pugixml would copy the text for itself; it parses a copy we own in place.
    char* buf = src.parsed.allocate(src.text.size());
    copyText(buf, src.text, threads);
    pugi::xml_parse_result r = src.xml.load_buffer_inplace(buf, src.text.size(), flags, pugi::encoding_utf8);
    if (!r)
        throw SvgError(src.fileName + ":" + lineCol(src.text, r.offset) + ": malformed XML: " + r.description());
}

SvgSourcePtr readSvgFile(const std::string& path, Document& doc) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw SvgError(path + ": cannot open the file (" + std::strerror(errno) + ")");
    // Straight into one buffer of the file's size (the size is only a hint:
    // whatever follows is read too).
    std::string text;
    std::error_code ec;
    if (const auto size = std::filesystem::file_size(path, ec); !ec && size < text.max_size()) {
        text.resize(size_t(size));
        in.read(text.data(), std::streamsize(size));
        text.resize(size_t(in.gcount()));
    }
    if (!in.bad() && !in.eof()) {
        std::ostringstream rest;
        rest << in.rdbuf();
        text += std::move(rest).str();
    }
    if (in.bad()) throw SvgError(path + ": cannot read the file");
    return readSvgText(std::move(text), path, doc);
}

}  // namespace amb::host::svg
