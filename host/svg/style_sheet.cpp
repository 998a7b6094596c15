// CSS style sheets, as the <style> elements of SVG files carry them: the
// rules parsed, and matched against elements for the cascade
// (reader_style.cpp). Selectors: type, universal, id, class and attribute
// selectors, :first-child and :last-child, the descendant, child and sibling
// combinators and selector lists. A rule with a selector of another kind,
// and every at-rule (@media, @import, @font-face), is passed over whole: the
// rest of the sheet still applies. Declarations keep their text; the cascade
// reads the values.
//
// Each selector is filed under the id, class or type of its rightmost
// compound (or among those that have none), so an element tries only the
// few selectors that could match it: one walk of the document matches the
// whole sheet, instead of a query over the document per rule.
#include "host/svg/style_sheet.h"

#include <algorithm>
#include <cctype>

#include "host/svg/svg_number.h"
#include "host/svg/svg_style.h"

namespace amb::host::svg {

namespace {

// matchFrom goes one call deeper for each compound, so this limit also bounds its recursion. A
// selector of 32 compounds is kept; the 33rd makes parseSelector give up.
constexpr size_t kMaxCompounds = 32;  // beyond, a selector is passed over

// Digits are left out, so "#1a" has no name and its rule is dropped. Bytes from 0x80 up count as
// letters, which carries UTF-8 names through whole without decoding them.
bool identStart(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return std::isalpha(u) || c == '_' || c == '-' || u >= 0x80;
}
bool identChar(char c) { return identStart(c) || std::isdigit(static_cast<unsigned char>(c)); }

// Reads a name at p and moves p past it. When none starts there, the result is empty and p stays
// put; callers test for the empty result.
std::string_view ident(std::string_view s, size_t& p) {
    const size_t from = p;
    if (p < s.size() && identStart(s[p])) {
        ++p;
        while (p < s.size() && identChar(s[p])) ++p;
    }
    return s.substr(from, p - from);
}

// A quoted string from s[p] (the quote), escapes taken as the character they escape.
bool quoted(std::string_view s, size_t& p, std::string& out) {
    const char q = s[p++];
    while (p < s.size() && s[p] != q) {
        if (s[p] == '\\' && p + 1 < s.size()) ++p;
        out += s[p++];
    }
    // The text ran out before the closing quote, so the string and the selector holding it are
    // refused.
    if (p >= s.size()) return false;
    ++p;
    return true;
}

void skipBlanks(std::string_view s, size_t& p) {
    while (p < s.size() && isWsp(s[p])) ++p;
}

// Reads one [name], [name=value] or [name~=value] test, with p on the bracket. On success p is
// past the closing bracket; on failure p may stand anywhere, so callers must give up the selector
// rather than read on.
bool parseAttrTest(std::string_view s, size_t& p, CssAttrTest& t) {
    ++p;  // '['
    skipBlanks(s, p);
    t.name = ident(s, p);
    if (t.name.empty()) return false;
    if (p < s.size() && s[p] == ':') {  // a prefixed name, as XML writes it (xlink:href)
        ++p;
        std::string_view local = ident(s, p);
        if (local.empty()) return false;
        t.name = t.name + ':' + std::string(local);
    }
    skipBlanks(s, p);
    if (p >= s.size()) return false;
    // A bare [name] leaves op at its default, which attrMatches takes as a test for presence
    // alone.
    if (s[p] == ']') {
        ++p;
        return true;
    }
    if (s[p] == '=') {
        t.op = '=';
        ++p;
    } else if (std::string_view("~|^$*").find(s[p]) != std::string_view::npos && p + 1 < s.size() && s[p + 1] == '=') {
        t.op = s[p];
        p += 2;
    } else {
        return false;
    }
    skipBlanks(s, p);
    if (p >= s.size()) return false;
    if (s[p] == '"' || s[p] == '\'') {
        if (!quoted(s, p, t.value)) return false;
    } else {
        // An unquoted value may start with a digit here, unlike a name: [x=5] is read. It runs as
        // far as name characters go, so a case flag after it needs a blank in between.
        const size_t from = p;
        while (p < s.size() && (identChar(s[p]))) ++p;
        if (p == from) return false;
        t.value = s.substr(from, p - from);
    }
    skipBlanks(s, p);
    if (p < s.size() && (s[p] == 'i' || s[p] == 'I' || s[p] == 's' || s[p] == 'S')) {
        t.icase = s[p] == 'i' || s[p] == 'I';
        ++p;
        skipBlanks(s, p);
    }
    if (p >= s.size() || s[p] != ']') return false;
    ++p;
    return true;
}

// One compound from s[p]; false when there is none or it is not understood.
bool parseCompound(std::string_view s, size_t& p, CssCompound& c, uint32_t& a, uint32_t& b, uint32_t& t) {
    bool any = false;
    if (p < s.size() && s[p] == '*') {
        ++p;
        any = true;
    } else if (p < s.size() && identStart(s[p])) {
        c.type = ident(s, p);
        // The three counts run on over all compounds of the selector: ids in a, classes, attribute
        // tests and pseudo-classes in b, types in t. A "*" adds to none of them.
        ++t;
        any = true;
    }
    if (p < s.size() && s[p] == '|') return false;  // namespaces
    for (;;) {
        if (p >= s.size()) break;
        const char ch = s[p];
        if (ch == '#' || ch == '.') {
            ++p;
            std::string_view name = ident(s, p);
            if (name.empty()) return false;
            (ch == '#' ? c.ids : c.classes).emplace_back(name);
            ++(ch == '#' ? a : b);
        } else if (ch == '[') {
            CssAttrTest test;
            if (!parseAttrTest(s, p, test)) return false;
            c.attrs.push_back(std::move(test));
            ++b;
        } else if (ch == ':') {
            ++p;
            // A second colon, as in "::before", leaves this name empty, so pseudo-elements end in
            // the refusal below like any unknown pseudo-class.
            std::string_view name = ident(s, p);
            std::string lower(name);
            for (char& x : lower) x = static_cast<char>(std::tolower(static_cast<unsigned char>(x)));
            if (lower == "first-child") c.firstChild = true;
            else if (lower == "last-child") c.lastChild = true;
            else if (lower == "only-child") c.firstChild = c.lastChild = true;
            else return false;  // dynamic or unknown: the rule is passed over
            ++b;
        } else {
            break;
        }
        any = true;
    }
    return any;
}

// Reads compounds left to right, each taking the combinator found before it, then turns the list
// round for matching. For "g > .a rect" the stored order is rect (' '), .a ('>'), g. `out` is
// written only on success, and a successful parse leaves at least one part, which matchFrom relies
// on.
bool parseSelector(std::string_view s, CssSelector& out) {
    uint32_t a = 0, b = 0, t = 0;
    size_t p = 0;
    skipBlanks(s, p);
    std::vector<CssCompound> parts;
    char pending = 0;
    while (p < s.size()) {
        CssCompound c;
        if (!parts.empty()) c.combinator = pending ? pending : ' ';
        if (!parseCompound(s, p, c, a, b, t)) return false;
        parts.push_back(std::move(c));
        if (parts.size() > kMaxCompounds) return false;
        // Remembering p here tells a descendant combinator from junk: in "a b" the blanks move p
        // on, so the next compound gets ' ', while in "[x]rect" p does not move and the selector
        // is refused.
        const size_t before = p;
        skipBlanks(s, p);
        pending = 0;
        if (p < s.size() && (s[p] == '>' || s[p] == '+' || s[p] == '~')) {
            pending = s[p++];
            skipBlanks(s, p);
            if (p >= s.size()) return false;  // a combinator with nothing after it
        } else if (p < s.size() && p == before) {
            return false;  // something after the compound that is neither a blank nor a combinator
        }
    }
    if (parts.empty()) return false;
    // Stored rightmost first; each keeps the combinator that joins it to the
    // compound on its left, which is the next one stored.
    std::reverse(parts.begin(), parts.end());
    out.parts = std::move(parts);
    // Each count gets ten bits, so capping at 1023 keeps many classes from carrying into the id
    // field. "#a .b rect" gives 1 << 20 | 1 << 10 | 1 = 1049601, and comparing the packed numbers
    // compares ids first, then classes, then types.
    auto cap = [](uint32_t v) { return std::min<uint32_t>(v, 1023); };
    out.specificity = cap(a) << 20 | cap(b) << 10 | cap(t);
    return true;
}

// Where a block, a string or a parenthesis opened at s[p] ends (one past it).
size_t skipNested(std::string_view s, size_t p) {
    const char open = s[p];
    if (open == '"' || open == '\'') {
        for (++p; p < s.size() && s[p] != open; ++p)
            if (s[p] == '\\') ++p;
        // A backslash as the last character takes p past the end, hence the min. An unclosed
        // string ends with the text.
        return std::min(p + 1, s.size());
    }
    const char close = open == '{' ? '}' : open == '(' ? ')' : ']';
    // Inner brackets and strings are skipped by recursion, so a closing character inside them does
    // not end the outer one: in `{a:"}"}` the quoted brace is passed over. A closer of another
    // kind is stepped over as plain text.
    for (++p; p < s.size();) {
        const char c = s[p];
        if (c == close) return p + 1;
        if (c == '{' || c == '(' || c == '[' || c == '"' || c == '\'') p = skipNested(s, p);
        else ++p;
    }
    return s.size();
}

bool hasBlanksOnly(std::string_view s) {
    return std::all_of(s.begin(), s.end(), isWsp);
}

// A selector list split at its top-level commas.
std::vector<std::string_view> splitList(std::string_view s) {
    std::vector<std::string_view> out;
    size_t from = 0;
    for (size_t p = 0; p < s.size();) {
        const char c = s[p];
        if (c == '[' || c == '(' || c == '"' || c == '\'') {
            p = skipNested(s, p);
        } else if (c == ',') {
            out.push_back(s.substr(from, p - from));
            from = ++p;
        } else {
            ++p;
        }
    }
    out.push_back(s.substr(from));
    return out;
}

// "!important" at the end of a value: taken off.
bool takeImportant(std::string_view& v) {
    size_t bang = v.rfind('!');
    if (bang == std::string_view::npos) return false;
    std::string_view rest = trimWsp(v.substr(bang + 1));
    if (rest.size() != 9) return false;
    for (size_t i = 0; i < 9; ++i)
        if (std::tolower(static_cast<unsigned char>(rest[i])) != "important"[i]) return false;
    v = trimWsp(v.substr(0, bang));
    return true;
}

// Compares whole blank-separated words, so "ab cd" holds "cd" but not "c".
bool hasToken(std::string_view list, std::string_view word) {
    size_t p = 0;
    while (p < list.size()) {
        while (p < list.size() && isWsp(list[p])) ++p;
        size_t q = p;
        while (q < list.size() && !isWsp(list[q])) ++q;
        if (q > p && list.substr(p, q - p) == word) return true;
        p = q;
    }
    return false;
}

bool equalsCase(std::string_view a, std::string_view b, bool icase) {
    if (!icase) return a == b;
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool attrMatches(const CssAttrTest& t, pugi::xml_node node) {
    pugi::xml_attribute at = node.attribute(t.name.c_str());
    // A missing attribute fails every test, while one present but empty still passes [name] and an
    // = test against an empty value.
    if (!at) return false;
    const std::string_view v = at.value();
    const std::string_view w = t.value;
    const size_t n = w.size();
    switch (t.op) {
        case 0: return true;
        case '=': return equalsCase(v, w, t.icase);
        case '~': return !w.empty() && hasToken(v, w);
        // Matches the value itself or the value followed by a hyphen: [lang|=en] takes "en" and
        // "en-GB" but not "english".
        case '|': return equalsCase(v, w, t.icase) || (v.size() > n && v[n] == '-' && equalsCase(v.substr(0, n), w, t.icase));
        // An empty value would be a prefix, suffix and substring of everything, so for these three
        // operators it matches nothing.
        case '^': return n && v.size() >= n && equalsCase(v.substr(0, n), w, t.icase);
        case '$': return n && v.size() >= n && equalsCase(v.substr(v.size() - n), w, t.icase);
        case '*': {
            if (!n) return false;
            for (size_t i = 0; i + n <= v.size(); ++i)
                if (equalsCase(v.substr(i, n), w, t.icase)) return true;
            return false;
        }
    }
    return false;
}

// Text and comment nodes between elements are stepped over, so they affect neither the sibling
// combinators nor :first-child and :last-child.
pugi::xml_node prevElement(pugi::xml_node n) {
    for (n = n.previous_sibling(); n && n.type() != pugi::node_element; n = n.previous_sibling()) {}
    return n;
}
pugi::xml_node nextElement(pugi::xml_node n) {
    for (n = n.next_sibling(); n && n.type() != pugi::node_element; n = n.next_sibling()) {}
    return n;
}
// Above the root element stands the document node, which is no element; returning null there ends
// the climb in matchFrom.
pugi::xml_node parentElement(pugi::xml_node n) {
    n = n.parent();
    return n && n.type() == pugi::node_element ? n : pugi::xml_node();
}

bool compoundMatches(const CssCompound& c, pugi::xml_node node) {
    if (!c.type.empty() && localName(node.name()) != c.type) return false;
    if (!c.ids.empty()) {
        // An element without an id gives "" here, which equals no wanted id, as parsed ids are
        // never empty. Two different ids in one compound can never both match.
        const std::string_view id = node.attribute("id").value();
        for (const std::string& want : c.ids)
            if (id != want) return false;
    }
    if (!c.classes.empty()) {
        const std::string_view cls = node.attribute("class").value();
        for (const std::string& want : c.classes)
            if (!hasToken(cls, want)) return false;
    }
    for (const CssAttrTest& t : c.attrs)
        if (!attrMatches(t, node)) return false;
    if (c.firstChild && prevElement(node)) return false;
    if (c.lastChild && nextElement(node)) return false;
    return true;
}

// Matches part i against node, then looks for a node to fit the next part on the left. The
// leftmost part returns before its combinator is read, since nothing stands to its left.
bool matchFrom(const CssSelector& s, size_t i, pugi::xml_node node) {
    if (!compoundMatches(s.parts[i], node)) return false;
    if (i + 1 == s.parts.size()) return true;
    switch (s.parts[i].combinator) {
        case '>': {
            pugi::xml_node p = parentElement(node);
            return p && matchFrom(s, i + 1, p);
        }
        case '+': {
            pugi::xml_node p = prevElement(node);
            return p && matchFrom(s, i + 1, p);
        }
        case '~':
            for (pugi::xml_node p = prevElement(node); p; p = prevElement(p))
                if (matchFrom(s, i + 1, p)) return true;
            return false;
        default:
            // Every ancestor is tried, not just the nearest that fits. For "a > b c" on a c inside
            // b inside b inside a, the inner b fails because its parent is not a, and the outer b
            // then succeeds. The '~' case goes back over earlier siblings in the same way.
            for (pugi::xml_node p = parentElement(node); p; p = parentElement(p))
                if (matchFrom(s, i + 1, p)) return true;
            return false;
    }
}

}  // namespace

// Tests one selector on its own, without the index that match() uses; `node` is the element its
// rightmost compound must fit.
bool selectorMatches(const CssSelector& s, pugi::xml_node node) { return matchFrom(s, 0, node); }

std::string withoutComments(std::string_view css) {
    std::string out;
    out.reserve(css.size());
    for (size_t p = 0; p < css.size();) {
        const char c = css[p];
        if (c == '"' || c == '\'') {
            const size_t end = skipNested(css, p);
            out.append(css.substr(p, end - p));
            p = end;
        } else if (c == '/' && p + 1 < css.size() && css[p + 1] == '*') {
            const size_t end = css.find("*/", p + 2);
            p = end == std::string_view::npos ? css.size() : end + 2;
            out += ' ';
        } else {
            out += c;
            ++p;
        }
    }
    return out;
}

void StyleSheet::addRule(std::string_view prelude, std::string_view body) {
    // All selectors are parsed before anything is stored, so a refused rule leaves no trace in the
    // index or in important_.
    std::vector<CssSelector> list;
    for (std::string_view one : splitList(prelude)) {
        CssSelector s;
        if (!parseSelector(trimWsp(one), s)) return;  // one selector not understood: the whole rule goes
        list.push_back(std::move(s));
    }
    CssRule rule;
    forEachStyleDecl(body, [&](std::string_view name, std::string_view value) {
        CssDecl d;
        d.important = takeImportant(value);
        // Leaves out just this declaration, such as "fill: !important", and before its name can be
        // noted as important.
        if (value.empty()) return;
        d.name = name;
        for (char& x : d.name) x = static_cast<char>(std::tolower(static_cast<unsigned char>(x)));
        d.value = value;
        if (d.important && std::find(important_.begin(), important_.end(), d.name) == important_.end())
            important_.push_back(d.name);
        rule.decls.push_back(std::move(d));
    });
    if (rule.decls.empty()) return;
    // Rules are numbered in the order they are added, and a further parse() continues the count,
    // so a later sheet's rules rank after an earlier one's of equal specificity.
    const uint32_t r = static_cast<uint32_t>(rules_.size());
    rules_.push_back(std::move(rule));
    for (CssSelector& s : list) {
        s.rule = r;
        const uint32_t k = static_cast<uint32_t>(selectors_.size());
        const CssCompound& right = s.parts.front();
        // A selector is filed under one key only, the first id, else the first class, else the
        // type. For ".a.b" that is "a": an element that fits must carry it, and matchFrom checks
        // the rest. Compounds with just attribute tests or pseudo-classes go to universal_, as "*"
        // does.
        if (!right.ids.empty()) byId_[right.ids.front()].push_back(k);
        else if (!right.classes.empty()) byClass_[right.classes.front()].push_back(k);
        else if (!right.type.empty()) byType_[right.type].push_back(k);
        else universal_.push_back(k);
        selectors_.push_back(std::move(s));
    }
}

void StyleSheet::parse(std::string_view text) {
    // This copy lives only until parse returns, so whatever addRule keeps must hold its own text.
    const std::string css = withoutComments(text);
    const std::string_view s = css;
    size_t p = 0;
    while (p < s.size()) {
        while (p < s.size() && isWsp(s[p])) ++p;
        if (p >= s.size()) break;
        // The marks that hide a sheet from old HTML readers are skipped where they stand between
        // rules.
        if (s.compare(p, 4, "<!--") == 0) {
            p += 4;
            continue;
        }
        if (s.compare(p, 3, "-->") == 0) {
            p += 3;
            continue;
        }
        // A rule or an at-rule runs to its block's end; an at-rule without a block to its ';'.
        const bool at = s[p] == '@';
        size_t q = p;
        // Only an at-rule may end at a ';'. In an ordinary rule it stays in the prelude, where the
        // selector parser refuses it. Brackets and strings are jumped, so the brace in `[id="{"]`
        // opens no block.
        while (q < s.size() && s[q] != '{' && !(at && s[q] == ';')) {
            if (s[q] == '"' || s[q] == '\'' || s[q] == '(' || s[q] == '[') q = skipNested(s, q);
            else ++q;
        }
        // Text at the end with no block is dropped.
        if (q >= s.size()) break;
        if (s[q] == ';') {
            p = q + 1;
            continue;
        }
        const size_t end = skipNested(s, q);
        if (!at) {
            const std::string_view prelude = s.substr(p, q - p);
            // A block cut off by the end of the text has no closing brace to remove, so its
            // declarations are still read: "a{fill:red" gives the body "fill:red".
            const size_t bodyEnd = end > q + 1 && s[end - 1] == '}' ? end - 1 : end;
            if (!hasBlanksOnly(prelude)) addRule(prelude, s.substr(q + 1, bodyEnd - q - 1));
        }
        p = end;
    }
}

// Fills `out` with the indexes of the selectors that fit, weakest first. id and cls must be the
// node's own attribute values: they pick which lists are tried, while the test itself reads the
// attributes from the node.
void StyleSheet::match(pugi::xml_node node, std::string_view id, std::string_view cls,
                       std::vector<uint32_t>& out) const {
    out.clear();
    auto tryAll = [&](const std::vector<uint32_t>& list) {
        for (uint32_t k : list)
            if (matchFrom(selectors_[k], 0, node)) out.push_back(k);
    };
    auto tryIn = [&](const Index& index, std::string_view key) {
        if (index.empty() || key.empty()) return;
        auto it = index.find(key);
        if (it != index.end()) tryAll(it->second);
    };
    tryIn(byId_, id);
    if (!byClass_.empty()) {
        size_t p = 0;
        while (p < cls.size()) {
            while (p < cls.size() && isWsp(cls[p])) ++p;
            size_t q = p;
            while (q < cls.size() && !isWsp(cls[q])) ++q;
            if (q > p) tryIn(byClass_, cls.substr(p, q - p));
            p = q;
        }
    }
    tryIn(byType_, localName(node.name()));
    tryAll(universal_);
    if (out.size() > 1) {
        // Specificity decides, then the rule's place in the sheets. The index comes last so that
        // repeats of one selector end up side by side, as unique needs.
        std::sort(out.begin(), out.end(), [&](uint32_t x, uint32_t y) {
            const CssSelector& a = selectors_[x];
            const CssSelector& b = selectors_[y];
            return a.specificity != b.specificity ? a.specificity < b.specificity : a.rule != b.rule ? a.rule < b.rule : x < y;
        });
        // A rule may still be listed more than once, through different selectors of its list.
        out.erase(std::unique(out.begin(), out.end()), out.end());  // class="a a"
    }
}

// Tells whether a stored rule declares the property !important, whichever elements it selects.
// Names are stored in lower case, so `name` must be too.
bool StyleSheet::anyImportant(std::string_view name) const {
    return std::find(important_.begin(), important_.end(), name) != important_.end();
}

}  // namespace amb::host::svg
