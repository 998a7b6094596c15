// Loading the text: the file's bytes into memory, the internal entities
// expanded, and the XML parse with the quirks this reader resolves at the
// boundary. Takes a path or the text; gives an SvgSource whose xml holds the
// parsed tree, with the text kept for line numbers (errors and warnings name
// "file:line:col" in the file as read). Refuses unreadable files, malformed
// XML, references to entities never declared and entities that would
// expand without bound; repeated attributes, which pugixml lets through, are refused
// per element by refuseRepeatedAttributes (reader_load.h), run ahead on the
// helpers of reader_geometry.cpp. The document is built from the tree by
// reader_build.cpp.
//
// pugixml parses in place, its nodes pointing into the buffer: a large one is
// mapped on its own (and offered large pages), and the text is copied into it
// on several threads.
#include "host/svg/reader_load.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

#include <sys/mman.h>

#include "host/core/large_pages.h"

namespace amb::host::svg {

ParseBuffer::~ParseBuffer() {
    if (map_) ::munmap(map_, mapSize_);
}

char* ParseBuffer::allocate(size_t n) {
    constexpr size_t kHuge = size_t(2) << 20;
    if (map_) {  // allocated again (the text changed): the old one goes
        ::munmap(map_, mapSize_);
        map_ = nullptr;
    }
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

std::string SvgSource::place(ptrdiff_t offset) const {
    if (offset < 0 || static_cast<size_t>(offset) > text.size()) return {};
    size_t off = static_cast<size_t>(offset);
    if (text.folded()) {
        const auto [line, col] = text.lineCol(off);
        return std::to_string(line) + ':' + std::to_string(col);
    }
    const std::string* in = &static_cast<const std::string&>(text);
    if (!pieces.empty()) {
        auto it = std::upper_bound(pieces.begin(), pieces.end(), off,
                                   [](size_t o, const TextPiece& p) { return o < p.parsed; });
        // An expansion to nothing shares its place with the text after it: the reference counts.
        --it;
        while (it != pieces.begin() && std::prev(it)->parsed == it->parsed && off == it->parsed) --it;
        const TextPiece& p = *it;
        off = p.file + (p.copied ? off - p.parsed : 0);
        in = &fileText;
    }
    size_t line = 1, col = 1;
    for (size_t i = 0; i < off && i < in->size(); ++i) {
        if ((*in)[i] == '\n') { ++line; col = 1; }
        else ++col;
    }
    return std::to_string(line) + ':' + std::to_string(col);
}

// ---- The folded text. Where pugixml ends a name or a value in place it
// writes a 0 over the byte after it; the byte is guessed back from what
// follows: a quote follows an attribute name's end ('='), blanks, '/', '>'
// or '?' follow a value's closing quote, and a name follows the '<' after
// character data or the blank after an element's name. Whatever else the
// parse changed (references it replaced, line ends it joined) is kept as
// it was, byte by byte.

char SourceText::guess(size_t i) const {
    const char b = parsed_[i];
    if (b != 0) return b;
    const char next = i + 1 < size_ ? parsed_[i + 1] : 0;
    const char prev = i ? parsed_[i - 1] : 0;
    if (next == '"' || next == '\'') return '=';
    if (isWsp(next) || next == '/' || next == '>' || next == '?') return '"';
    if (isWsp(prev) || prev == '>') return '<';
    return ' ';
}

void SourceText::fold(const char* parsed) {
    parsed_ = parsed;
    size_ = whole_.size();
    const char* t = whole_.data();
    const size_t n = size_;
    fixAt_.clear();
    fixByte_.clear();
    // Eight bytes at a time: most words are the same in both and hold no 0.
    auto hasZero = [](uint64_t v) { return ((v - 0x0101010101010101ull) & ~v & 0x8080808080808080ull) != 0; };
    size_t i = 0;
    while (i < n) {
        if (i + 8 <= n) {
            uint64_t a, b;
            std::memcpy(&a, t + i, 8);
            std::memcpy(&b, parsed + i, 8);
            if (a == b && !hasZero(b)) {
                i += 8;
                continue;
            }
        }
        const size_t end = std::min(n, i + 8);
        for (; i < end; ++i)
            if ((parsed[i] != t[i] || parsed[i] == 0) && guess(i) != t[i]) {
                fixAt_.push_back(i);
                fixByte_ += t[i];
            }
    }
    fixAt_.shrink_to_fit();
    fixByte_.shrink_to_fit();
    std::string().swap(whole_);
    folded_ = true;
}

char SourceText::at(size_t i) const {
    if (!folded_) return whole_[i];
    auto it = std::lower_bound(fixAt_.begin(), fixAt_.end(), i);
    if (it != fixAt_.end() && *it == i) return fixByte_[static_cast<size_t>(it - fixAt_.begin())];
    return guess(i);
}

void SourceText::copy(size_t from, size_t to, std::string& out) const {
    if (!folded_) {
        out.append(whole_, from, to - from);
        return;
    }
    const size_t base = out.size();
    out.append(parsed_ + from, to - from);
    char* o = out.data() + base;
    for (char* z = o; (z = static_cast<char*>(std::memchr(z, 0, static_cast<size_t>(o + (to - from) - z))));
         ++z)
        *z = guess(from + static_cast<size_t>(z - o));
    for (auto it = std::lower_bound(fixAt_.begin(), fixAt_.end(), from); it != fixAt_.end() && *it < to; ++it)
        o[*it - from] = fixByte_[static_cast<size_t>(it - fixAt_.begin())];
}

std::pair<size_t, size_t> SourceText::lineCol(size_t off) const {
    off = std::min(off, size());
    if (!folded_) {
        const std::string_view t(whole_.data(), off);
        const size_t nl = t.rfind('\n');
        return {1 + static_cast<size_t>(std::count(t.begin(), t.end(), '\n')),
                nl == std::string_view::npos ? off + 1 : off - nl};
    }
    // The buffer's line ends, corrected where a kept byte differs from it (a
    // guessed byte is never a line end).
    size_t line = 1 + static_cast<size_t>(std::count(parsed_, parsed_ + off, '\n'));
    for (size_t k = 0; k < fixAt_.size() && fixAt_[k] < off; ++k)
        line += size_t(fixByte_[k] == '\n') - size_t(parsed_[fixAt_[k]] == '\n');
    // The line starts after the buffer's last line end before off, unless a
    // kept byte after it is one, or a kept byte says it is none.
    const std::string_view buffer(parsed_, off);
    for (size_t end = off;;) {
        const size_t p = buffer.rfind('\n', end ? end - 1 : 0);
        const bool found = end && p != std::string_view::npos;
        const auto lo = std::lower_bound(fixAt_.begin(), fixAt_.end(), found ? p : 0);
        const auto hi = std::lower_bound(lo, fixAt_.end(), off);
        for (auto it = hi; it != lo;) {
            --it;
            if ((!found || *it != p) && fixByte_[static_cast<size_t>(it - fixAt_.begin())] == '\n')
                return {line, off - *it};
        }
        if (!found) return {line, off + 1};
        if (lo == hi || *lo != p || fixByte_[static_cast<size_t>(lo - fixAt_.begin())] == '\n')
            return {line, off - p};
        end = p;  // not a line end in the text: the one before it
    }
}

void SvgSource::foldText() {
    if (!pieces.empty() || text.folded()) return;
    // Raw bytes the reader noted point into the text: found again on demand.
    for (NodeInfo& i : arts) {
        i.raw = nullptr;
        i.rawLength = 0;
    }
    text.fold(parsed.data());
}

std::string_view SvgSource::rawFolded(pugi::xml_node node, size_t start) const {
    thread_local std::string copy;
    for (size_t w = 512;; w *= 2) {
        const size_t to = std::min(text.size(), start + w);
        copy.clear();
        text.copy(start, to, copy);
        const size_t n = emptyElementLength(copy, 0, node.name());
        if (n == 0) return {};
        if (n != std::string_view::npos) return std::string_view(copy).substr(0, n);
        if (to == text.size()) return {};
    }
}

std::string_view SvgSource::rawValue(pugi::xml_attribute a) const {
    const char* v = a.value();
    const char* base = parsed.data();
    if (!base || v < base || v >= base + text.size()) return {};
    const size_t off = static_cast<size_t>(v - base);
    const char quote = off ? text.at(off - 1) : 0;
    if (quote != '"' && quote != '\'') return {};
    if (!text.folded()) {
        const std::string& t = text;
        const size_t end = t.find(quote, off);
        if (end == std::string::npos) return {};
        return std::string_view(t).substr(off, end - off);
    }
    thread_local std::string copy;
    for (size_t w = 256;; w *= 2) {
        const size_t to = std::min(text.size(), off + w);
        copy.clear();
        text.copy(off, to, copy);
        if (const size_t end = copy.find(quote); end != std::string::npos) return std::string_view(copy).substr(0, end);
        if (to == text.size()) return {};
    }
}

std::string SvgSource::where(pugi::xml_node node) const {
    std::string s = fileName;
    ptrdiff_t off = node ? node.offset_debug() : -1;
    // offset_debug points at the name; the tag starts one before.
    if (off >= 0 && static_cast<size_t>(off) <= text.size()) s += ':' + place(off > 0 ? off - 1 : off);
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

std::vector<std::string> readWarnings(const SvgSource& source) {
    std::vector<std::string> out;
    out.reserve(source.warnings.size());
    for (const ReadWarning& w : source.warnings)
        out.push_back((w.node ? source.where(w.node) : source.fileName + ':' + source.place(w.offset)) + ": " + w.what);
    return out;
}

size_t warningCount(const SvgSource& source) { return source.warningTotal; }

namespace {

// ---- Entities. pugixml leaves references to entities it does not know as
// text; the internal subset's own are expanded here, before the parse, into
// the text pugixml reads. External entities are never read (no file or
// network access from a document). Expansion is bounded by kMaxEntityWork:
// each byte it produces counts one and each reference it follows 16, so that
// nested entities ("billion laughs") are refused before they can take the
// machine's memory or time, as are references to entities never declared
// (no XML reader would read them).

constexpr size_t kMaxEntityWork = size_t(32) << 20;
constexpr int kMaxEntityDepth = 64;

bool isNameChar(char c) {
    return !(isWsp(c) || c == ';' || c == '&' || c == '<' || c == '>' || c == '"' || c == '\'' || c == '%' ||
             c == '=' || c == '/' || c == '[' || c == ']');
}

bool startsAt(std::string_view t, size_t i, std::string_view lit) {
    return i <= t.size() && t.substr(i).starts_with(lit);
}

bool predefined(std::string_view n) { return n == "amp" || n == "lt" || n == "gt" || n == "quot" || n == "apos"; }

// A character reference (the text after "&#", up to ';') as UTF-8; false when malformed.
bool charRef(std::string_view digits, std::string& out) {
    unsigned long v = 0;
    const bool hex = !digits.empty() && digits[0] == 'x';
    if (hex) digits.remove_prefix(1);
    if (digits.empty() || digits.size() > 8) return false;
    for (char c : digits) {
        int d = isDigit(c) ? c - '0' : hex && std::isxdigit(static_cast<unsigned char>(c)) ? (std::tolower(c) - 'a' + 10) : -1;
        if (d < 0) return false;
        v = v * (hex ? 16 : 10) + static_cast<unsigned long>(d);
    }
    if (v == 0 || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return false;
    if (v < 0x80) out += static_cast<char>(v);
    else if (v < 0x800) { out += static_cast<char>(0xC0 | (v >> 6)); out += static_cast<char>(0x80 | (v & 0x3F)); }
    else if (v < 0x10000) {
        out += static_cast<char>(0xE0 | (v >> 12));
        out += static_cast<char>(0x80 | ((v >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (v & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (v >> 18));
        out += static_cast<char>(0x80 | ((v >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((v >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (v & 0x3F));
    }
    return true;
}

// Where the internal subset of the document type declaration lies, if the
// prolog has one: [open, close) between its brackets. Stops at the root
// element, so a file without one costs a look at its first bytes.
bool findInternalSubset(const std::string& t, size_t& open, size_t& close) {
    const size_t n = t.size();
    size_t i = startsAt(t, 0, "\xEF\xBB\xBF") ? 3 : 0;
    auto skipPast = [&](size_t from, const char* end) {
        const size_t e = t.find(end, from);
        return e == std::string::npos ? n : e + std::strlen(end);
    };
    while (i < n) {
        if (isWsp(t[i])) { ++i; continue; }
        if (startsAt(t, i, "<?")) { i = skipPast(i + 2, "?>"); continue; }
        if (startsAt(t, i, "<!--")) { i = skipPast(i + 4, "-->"); continue; }
        if (!startsAt(t, i, "<!DOCTYPE")) return false;
        char quote = 0;
        for (i += 9; i < n; ++i) {
            const char c = t[i];
            if (quote) { if (c == quote) quote = 0; }
            else if (c == '"' || c == '\'') quote = c;
            else if (c == '>') return false;
            else if (c == '[') break;
        }
        if (i >= n) return false;
        open = ++i;
        // Declarations, comments, processing instructions and parameter
        // entity references, up to the closing bracket.
        while (i < n && t[i] != ']') {
            if (startsAt(t, i, "<!--")) i = skipPast(i + 4, "-->");
            else if (startsAt(t, i, "<?")) i = skipPast(i + 2, "?>");
            else if (t[i] == '<') {
                quote = 0;
                for (++i; i < n; ++i) {
                    const char c = t[i];
                    if (quote) { if (c == quote) quote = 0; }
                    else if (c == '"' || c == '\'') quote = c;
                    else if (c == '>') break;
                }
                ++i;
            } else ++i;
        }
        if (i >= n) return false;  // the parse names the fault
        close = i;
        return true;
    }
    return false;
}

struct Entity {
    std::string text;  // the replacement text, character references expanded
    size_t declared = 0;  // offset of its declaration
    bool external = false;
    bool expanding = false;
};

class EntityExpander {
public:
    EntityExpander(SvgSource& src, const std::string& file) : src_(src), t_(file) {}

    // The declarations of the internal subset [open, close), walked one by
    // one as XML allows them (markup declarations, comments, processing
    // instructions, parameter entity references and blanks between): what
    // is none of those is refused, as a parser that took it otherwise would
    // see another document than this one.
    void declare(size_t open, size_t close) {
        size_t i = open;
        auto past = [&](size_t from, std::string_view end) {
            const size_t e = t_.find(end, from);
            if (e == std::string::npos || e + end.size() > close)
                refuse(i, "malformed XML: the document type declaration is not closed");
            return e + end.size();
        };
        while (i < close) {
            if (isWsp(t_[i])) { ++i; continue; }
            if (startsAt(t_, i, "<!--")) { i = past(i + 4, "-->"); continue; }
            if (startsAt(t_, i, "<?")) { i = past(i + 2, "?>"); continue; }
            if (t_[i] == '%') {
                size_t e = i + 1;
                while (e < close && isNameChar(t_[e])) ++e;
                if (e == i + 1 || e >= close || t_[e] != ';')
                    refuse(i, "malformed XML: a parameter entity reference is not understood");
                i = e + 1;
                continue;
            }
            if (!startsAt(t_, i, "<!"))
                refuse(i, "malformed XML: the document type declaration holds text outside its declarations");
            const size_t at = i;
            char quote = 0;
            for (i += 2; i < close; ++i) {
                const char c = t_[i];
                if (quote) { if (c == quote) quote = 0; }
                else if (c == '"' || c == '\'') quote = c;
                else if (c == '>') break;
            }
            if (i >= close) refuse(at, "malformed XML: a declaration of the document type is not closed");
            if (startsAt(t_, at, "<!ENTITY")) entity(at, i);
            ++i;
        }
        size_t j = close + 1;
        while (j < t_.size() && isWsp(t_[j])) ++j;
        if (j >= t_.size() || t_[j] != '>') refuse(close, "malformed XML: the document type declaration is not closed");
    }

    // The text from `from` on with every reference to a declared entity
    // replaced, into out (the text before `from` copied as it is).
    void expand(size_t from, std::string& out) {
        out.reserve(t_.size() + t_.size() / 8);
        out.append(t_, 0, from);
        src_.pieces.push_back({0, 0, true});
        const size_t n = t_.size();
        enum { Content, Tag, Value } state = Content;
        char quote = 0;
        size_t i = from;
        auto copyPast = [&](const char* end) {
            size_t e = t_.find(end, i);
            e = e == std::string::npos ? n : e + std::strlen(end);
            out.append(t_, i, e - i);
            i = e;
        };
        while (i < n) {
            const char c = t_[i];
            if (state == Content && c == '<') {
                if (startsAt(t_, i, "<!--")) { copyPast("-->"); continue; }
                if (startsAt(t_, i, "<![CDATA[")) { copyPast("]]>"); continue; }
                if (startsAt(t_, i, "<?")) { copyPast("?>"); continue; }
                state = Tag;
            } else if (state == Tag && (c == '"' || c == '\'')) {
                state = Value;
                quote = c;
            } else if (state == Tag && c == '>') {
                state = Content;
            } else if (state == Value && c == quote) {
                state = Tag;
            } else if (c == '&' && state != Tag) {
                size_t e = i + 1;
                while (e < n && e - i < 256 && isNameChar(t_[e])) ++e;
                std::string_view name(t_.data() + i + 1, e - i - 1);
                if (e < n && t_[e] == ';' && !name.empty() && name[0] != '#' && !predefined(name)) {
                    const size_t before = out.size();
                    src_.pieces.push_back({before, i, false});
                    outer_ = name;
                    reference(name, i, state == Value ? quote : 0, 0, out);
                    src_.pieces.push_back({out.size(), e + 1, true});
                    i = e + 1;
                    continue;
                }
            }
            out += c;
            ++i;
        }
    }

private:
    // One entity declaration [at, end) (end at its '>'): an internal one
    // with its value, an external one (SYSTEM or PUBLIC) noted, never read.
    void entity(size_t at, size_t end) {
        size_t i = at + 8;
        auto ws = [&] { while (i < end && isWsp(t_[i])) ++i; };
        ws();
        const bool parameter = i < end && t_[i] == '%';
        if (parameter) { ++i; ws(); }
        const size_t nameStart = i;
        while (i < end && isNameChar(t_[i])) ++i;
        std::string name = t_.substr(nameStart, i - nameStart);
        ws();
        Entity e;
        e.declared = at;
        if (i < end && (t_[i] == '"' || t_[i] == '\'')) {
            const char q = t_[i++];
            const size_t close = t_.find(q, i);  // before end: the walk kept quotes together
            literal(std::string_view(t_).substr(i, close - i), at, e.text);
            i = close + 1;
        } else if (startsAt(t_, i, "SYSTEM") || startsAt(t_, i, "PUBLIC")) {
            e.external = true;
        } else {
            refuse(at, "malformed XML: the declaration of entity " + name + " is not understood");
        }
        if (name.empty()) refuse(at, "malformed XML: an entity declaration has no name");
        if (!parameter) entities_.emplace(std::move(name), std::move(e));  // the first wins
    }
    [[noreturn]] void refuse(size_t at, const std::string& what) {
        throw SvgError(src_.fileName + ':' + lineColIn(at) + ": " + what);
    }
    std::string lineColIn(size_t off) const {
        size_t line = 1, col = 1;
        for (size_t i = 0; i < off && i < t_.size(); ++i) {
            if (t_[i] == '\n') { ++line; col = 1; }
            else ++col;
        }
        return std::to_string(line) + ':' + std::to_string(col);
    }
    void spend(size_t n, size_t at) {
        work_ += n;
        if (work_ > kMaxEntityWork)
            refuse(at, "entity &" + std::string(outer_) + "; expands past " + std::to_string(kMaxEntityWork >> 20) +
                           " MB (entities within entities): the file is refused");
    }
    // An entity value as declared: character references expanded, the rest
    // (entity references included) as it is, read again where it is used.
    void literal(std::string_view v, size_t at, std::string& out) {
        for (size_t i = 0; i < v.size(); ++i) {
            if (v[i] == '&' && i + 1 < v.size() && v[i + 1] == '#') {
                const size_t semi = v.find(';', i);
                if (semi != std::string_view::npos && charRef(v.substr(i + 2, semi - i - 2), out)) {
                    i = semi;
                    continue;
                }
                refuse(at, "malformed XML: a character reference in an entity is not understood");
            }
            out += v[i];
        }
    }
    // The replacement text of entity `name` (referred to at `at`) into out,
    // its own references expanded; in an attribute value (quote set) its
    // quotes escaped so that they stay inside it.
    void reference(std::string_view name, size_t at, char quote, int depth, std::string& out) {
        auto it = entities_.find(name);
        if (it == entities_.end())
            refuse(at, "malformed XML: entity &" + std::string(name) + "; is not declared");
        Entity& e = it->second;
        if (e.external) {
            src_.warnAt(static_cast<ptrdiff_t>(src_.pieces.back().parsed),
                        "external entity &" + std::string(name) + "; is not read (left out)");
            return;
        }
        if (e.expanding) refuse(at, "malformed XML: entity &" + std::string(name) + "; refers to itself");
        if (depth >= kMaxEntityDepth)
            refuse(at, "entities nested deeper than " + std::to_string(kMaxEntityDepth) + ": the file is refused");
        spend(16, at);
        e.expanding = true;
        const std::string& v = e.text;
        for (size_t i = 0; i < v.size(); ++i) {
            const char c = v[i];
            if (c == '&') {
                size_t j = i + 1;
                while (j < v.size() && isNameChar(v[j])) ++j;
                std::string_view inner(v.data() + i + 1, j - i - 1);
                if (j < v.size() && v[j] == ';' && !inner.empty() && inner[0] != '#' && !predefined(inner)) {
                    reference(inner, at, quote, depth + 1, out);
                    i = j;
                    continue;
                }
            }
            if (quote && c == '<')
                refuse(at, "malformed XML: entity &" + std::string(name) + "; puts '<' in an attribute value");
            if (quote && (c == '"' || c == '\'')) {
                out += c == '"' ? "&quot;" : "&apos;";
                spend(6, at);
            } else {
                out += c;
                spend(1, at);
            }
        }
        e.expanding = false;
    }

    SvgSource& src_;
    const std::string& t_;
    std::unordered_map<std::string, Entity, ViewHash, std::equal_to<>> entities_;
    size_t work_ = 0;
    std::string_view outer_;  // the reference in the text being expanded
};

// A reference that is neither predefined nor a character reference (to an
// entity, which a file without an internal subset cannot declare) starting
// in [from, to) of t.
bool mayReferToEntity(const std::string& t, size_t from, size_t to) {
    const char* p = t.data() + from;
    const char* stop = t.data() + to;
    const char* e = t.data() + t.size();
    while ((p = static_cast<const char*>(std::memchr(p, '&', static_cast<size_t>(stop - p))))) {
        const char* q = ++p;
        while (q != e && q - p < 256 && isNameChar(*q)) ++q;
        std::string_view name(p, static_cast<size_t>(q - p));
        if (q != e && *q == ';' && !name.empty() && name[0] != '#' && !predefined(name)) return true;
    }
    return false;
}

// A large text is copied in slices on several threads: the copy goes to
// fresh memory, and the system clears each page as it is first written.
// Each slice is looked through for references to entities on the way (so
// that a file without them pays nothing for the look on a large text).
bool copyText(char* to, const std::string& text, unsigned threads) {
    constexpr size_t kSlice = size_t(1) << 20;
    const size_t n = text.size();
    const size_t slices = std::min<size_t>({threadsFor(threads), 4, n / kSlice});
    std::vector<std::jthread> copiers;
    std::vector<char> refers(std::max<size_t>(slices, 1), 0);
    size_t done = 0;
    if (slices > 1) {
        const size_t each = n / slices;
        try {
            for (size_t k = 1; k < slices; ++k) {
                const size_t from = n - k * each;
                copiers.emplace_back([=, &text, &refers] {
                    std::memcpy(to + from, text.data() + from, each);
                    refers[k] = mayReferToEntity(text, from, from + each);
                });
                done += each;
            }
        } catch (const std::system_error&) {  // the rest on this thread
        }
    }
    std::memcpy(to, text.data(), n - done);
    refers[0] = mayReferToEntity(text, 0, n - done);
    copiers.clear();
    return std::any_of(refers.begin(), refers.end(), [](char r) { return r != 0; });
}

// Expands the file's entities into src.text (keeping the file as read in
// src.fileText) and copies the text pugixml parses into src.parsed.
char* expandAndCopy(SvgSource& src, std::string text, unsigned threads) {
    std::string& parsedText = src.text.whole();
    size_t open = 0, close = 0;
    const bool subset = findInternalSubset(text, open, close);
    if (!subset) {
        parsedText = std::move(text);
        char* buf = src.parsed.allocate(parsedText.size());
        if (!copyText(buf, parsedText, threads)) return buf;
        text = std::move(parsedText);  // a reference, perhaps in a comment: looked at closely
        parsedText.clear();
    }
    src.fileText = std::move(text);
    EntityExpander x(src, src.fileText);
    if (subset) x.declare(open, close);
    x.expand(subset ? close : 0, parsedText);
    char* buf = src.parsed.allocate(parsedText.size());
    copyText(buf, parsedText, threads);
    return buf;
}

}  // namespace

void loadText(SvgSource& src, std::string text, unsigned threads) {
    unsigned flags = pugi::parse_default | pugi::parse_comments | pugi::parse_pi | pugi::parse_declaration |
                     pugi::parse_doctype | pugi::parse_ws_pcdata;
    flags &= ~pugi::parse_wconv_attribute;
    // pugixml would copy the text for itself; it parses a copy we own in place.
    char* buf = expandAndCopy(src, std::move(text), threads);
    pugi::xml_parse_result r = src.xml.load_buffer_inplace(buf, src.text.size(), flags, pugi::encoding_utf8);
    if (!r)
        throw SvgError(src.fileName + ":" + src.place(r.offset) + ": malformed XML: " + r.description());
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
