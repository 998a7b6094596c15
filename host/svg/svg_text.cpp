#include "host/svg/svg_text.h"

#include <pugixml.hpp>

#include <charconv>
#include <cmath>
#include <algorithm>
#include <cstring>
#include <string_view>

#include "host/core/document.h"
#include "host/svg/svg_number.h"
#include "host/svg/svg_style.h"
#include "host/text/text_layout.h"
#include "host/text/text_storage.h"
#include "host/text/utf8.h"

namespace amb::host::text {

namespace {

using svg::Affine;

constexpr const char* kCharAttr = "ambrel:char";
constexpr const char* kRunsAttr = "ambrel:text";
constexpr const char* kMatrixAttr = "ambrel:matrix";
constexpr const char* kBytesAttr = "ambrel:bytes";
constexpr const char* kAnchorAttr = "ambrel:anchor";

size_t utf8At(std::string_view s, size_t i, uint32_t& cp) { return validUtf8At(s, i, cp); }

// Whether XML 1.0 can carry the character at all (not even a character
// reference stands for the others).
bool xmlChar(uint32_t cp) {
    return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) || (cp >= 0xE000 && cp <= 0xFFFD) ||
           cp >= 0x10000;
}

// Valid UTF-8 of characters XML 1.0 allows.
bool xmlText(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c < 0x80) {
            ++i;
            continue;
        }
        uint32_t cp = 0;
        const size_t n = utf8At(s, i, cp);
        if (n == 0 || !xmlChar(cp)) return false;
        i += n;
    }
    return true;
}

// Held text as the file shows it: what XML cannot carry (and bytes that are
// no UTF-8) as U+FFFD, tabs and line breaks as the spaces a reader makes of
// them. Where it differs, the exact bytes go to kBytesAttr.
std::string shownText(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        uint32_t cp = 0;
        const size_t n = utf8At(s, i, cp);
        if (n == 0 || !xmlChar(cp)) out += "\xEF\xBF\xBD";
        else if (cp == '\t' || cp == '\n' || cp == '\r') out += ' ';
        else out.append(s, i, n);
        i += n ? n : 1;
    }
    return out;
}

std::string hexText(std::string_view s) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(s.size() * 2);
    for (char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

bool parseHex(std::string_view s, std::string& out) {
    if (s.size() % 2) return false;
    const auto digit = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    };
    out.clear();
    out.reserve(s.size() / 2);
    for (size_t i = 0; i < s.size(); i += 2) {
        const int hi = digit(s[i]), lo = digit(s[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out += static_cast<char>(hi << 4 | lo);
    }
    return true;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

std::string_view localName(const char* name) {
    std::string_view n(name);
    const size_t colon = n.find(':');
    return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

// A property from the style attribute, else the presentation attribute.
std::string property(pugi::xml_node node, const char* name) {
    if (const char* st = node.attribute("style").value(); *st)
        for (const auto& [k, v] : svg::parseStyleAttr(st))
            if (k == name) return v;
    return node.attribute(name).value();
}

bool parseNumber(std::string_view s, double& out) {
    s = trim(s);
    if (s.empty()) return false;
    const char* end = s.data() + s.size();
    auto r = std::from_chars(s.data(), end, out);
    return r.ec == std::errc() && r.ptr == end && std::isfinite(out);
}

// A length relative to a font size for em and percentages.
bool fontLength(std::string_view v, double em, double& out) {
    v = trim(v);
    if (v.size() > 2 && v.substr(v.size() - 2) == "em") {
        double n = 0;
        if (!parseNumber(v.substr(0, v.size() - 2), n)) return false;
        out = n * em;
        return true;
    }
    return svg::parseLength(v, out, em);
}

// The numbers of an x or y attribute, a place for each character in turn;
// false when a list holds one that cannot be read.
bool coordinateList(pugi::xml_node node, const char* name, std::vector<double>& out) {
    out.clear();
    std::string_view v = trim(node.attribute(name).value());
    if (v.find_first_of(" ,") == std::string_view::npos) return true;
    while (!v.empty()) {
        const size_t end = v.find_first_of(" ,\t\n\r");
        const std::string_view item = v.substr(0, end);
        double read = 0;
        if (!item.empty()) {
            if (!svg::parseLength(item, read)) return false;
            out.push_back(read);
        }
        if (end == std::string_view::npos) break;
        v.remove_prefix(end + 1);
    }
    return true;
}

// The first number of an x or y attribute; false when a list holds one that
// cannot be read. A lone one that cannot be read counts as not given
// (unreadValues warns of it).
bool singleCoordinate(pugi::xml_node node, const char* name, double& out, bool& present) {
    std::string_view v = trim(node.attribute(name).value());
    present = !v.empty();
    if (!present) return true;
    if (v.find_first_of(" ,") != std::string_view::npos) {
        std::vector<double> list;
        if (!coordinateList(node, name, list)) return false;
        present = !list.empty();
        if (present) out = list.front();
        return true;
    }
    double read = 0;
    present = svg::parseLength(v, read);
    if (present) out = read;
    return true;
}

// The y a text goes on with after an element: the last of its y list.
void lastY(pugi::xml_node node, double& lineY) {
    std::vector<double> ys;
    double y = 0;
    bool hy = false;
    if (coordinateList(node, "y", ys) && !ys.empty()) lineY = ys.back();
    else if (singleCoordinate(node, "y", y, hy) && hy) lineY = y;
}

double baselineShiftOf(pugi::xml_node node, double fontSize) {
    const std::string v = std::string(trim(property(node, "baseline-shift")));
    if (v.empty() || v == "baseline") return 0;
    if (v == "super") return 0.4 * fontSize;
    if (v == "sub") return -0.2 * fontSize;
    double out = 0;
    return fontLength(v, fontSize, out) ? out : 0;
}

// Properties a modelled text may carry: those the text objects hold, and
// others only at a value that changes nothing.
struct KnownProperty {
    const char* name;
    const char* const* neutral;  // null: any value is modelled
};
constexpr const char* kAnchors[] = {"start", "middle", "end", nullptr};
// text-align moves no SVG text (only flowed text, which is not modelled).
constexpr const char* kAlign[] = {"start", "left", "center", "end", "right", "justify", nullptr};
constexpr const char* kHorizontal[] = {"lr", "lr-tb", "horizontal-tb", nullptr};
constexpr const char* kLtr[] = {"ltr", nullptr};
constexpr const char* kNormal[] = {"normal", nullptr};
constexpr const char* kNormalOrZero[] = {"normal", "0", "0px", nullptr};
constexpr const char* kNone[] = {"none", nullptr};
constexpr const char* kOne[] = {"1", "100%", nullptr};
constexpr const char* kVisible[] = {"visible", nullptr};
constexpr const char* kInline[] = {"inline", "none", nullptr};
constexpr const char* kButt[] = {"butt", nullptr};
constexpr const char* kMiter[] = {"miter", nullptr};
constexpr const char* kFour[] = {"4", nullptr};
constexpr const char* kZero[] = {"0", "0px", nullptr};
constexpr const char* kAuto[] = {"auto", nullptr};
constexpr const char* kWeights[] = {"normal", "400", "bold", "700", nullptr};
constexpr const char* kSlants[] = {"normal", "italic", "oblique", nullptr};
constexpr const char* kRules[] = {"nonzero", "evenodd", nullptr};

constexpr KnownProperty kKnown[] = {
    {"font-size", nullptr},       {"font-family", nullptr},          {"letter-spacing", nullptr},
    {"baseline-shift", nullptr},  {"fill", nullptr},                 {"stroke", nullptr},
    {"stroke-width", nullptr},    {"line-height", nullptr},          {"-inkscape-font-specification", nullptr},
    {"color", nullptr},           {"font-weight", kWeights},         {"font-style", kSlants},
    {"fill-rule", kRules},        {"text-anchor", kAnchors},           {"text-align", kAlign},
    {"writing-mode", kHorizontal}, {"direction", kLtr},              {"word-spacing", kNormalOrZero},
    {"font-variant", kNormal},    {"font-stretch", kNormal},         {"font-variant-ligatures", kNormal},
    {"font-variant-caps", kNormal}, {"font-variant-numeric", kNormal}, {"font-feature-settings", kNormal},
    {"text-decoration", kNone},   {"text-transform", kNone},         {"fill-opacity", kOne},
    {"stroke-opacity", kOne},     {"opacity", kOne},                 {"display", kInline},
    {"visibility", kVisible},     {"stroke-linecap", kButt},         {"stroke-linejoin", kMiter},
    {"stroke-miterlimit", kFour}, {"stroke-dasharray", kNone},       {"stroke-dashoffset", kZero},
    {"dominant-baseline", kAuto}, {"alignment-baseline", kAuto},     {"shape-inside", kNone},
};

// Attributes that are no properties but may stand on a modelled text.
constexpr const char* kOtherAttributes[] = {"id", "x", "y", "style", "transform", "xml:space", "sodipodi:role",
                                            "sodipodi:linespacing", "inkscape:label", "ambrel:fill-color",
                                            "ambrel:stroke-color", "ambrel:stroke-width", "ambrel:char", "ambrel:text",
                                            "ambrel:matrix", "ambrel:bytes", "ambrel:anchor", "sodipodi:insensitive"};

bool knownValue(std::string_view name, std::string_view value) {
    value = trim(value);
    for (const KnownProperty& k : kKnown) {
        if (name != k.name) continue;
        if (!k.neutral) return true;
        for (const char* const* v = k.neutral; *v; ++v)
            if (value == *v) return true;
        return false;
    }
    return false;
}

// The first family of a font-family value, without its quotes.
std::string_view firstFamily(std::string_view v) {
    std::string_view first = trim(v.substr(0, v.find(',')));
    if (first.size() >= 2 && (first.front() == '\'' || first.front() == '"') && first.back() == first.front())
        first = first.substr(1, first.size() - 2);
    return first;
}

// A family the host's font names can hold (':' parts them) and a quoted
// family in a style declaration can carry (inherited ones too: the text is
// written with its family on its own elements).
bool writableFamily(pugi::xml_node node) {
    const std::string v = property(node, "font-family");
    if (trim(v).empty()) return true;
    const std::string_view first = firstFamily(v);
    return first.find_first_of(":;'\"()\\") == std::string_view::npos && xmlText(first);
}

bool plainElement(pugi::xml_node node) {
    if (!writableFamily(node)) return false;
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
        if (!xmlText(a.value())) return false;  // nothing a written file could carry
        const std::string_view name = a.name();
        if (name == "style") {
            for (const auto& [k, v] : svg::parseStyleAttr(a.value()))
                if (!knownValue(k, v)) return false;
            continue;
        }
        if (std::find_if(std::begin(kOtherAttributes), std::end(kOtherAttributes),
                         [&](const char* o) { return name == o; }) != std::end(kOtherAttributes))
            continue;
        if (!knownValue(name, a.value())) return false;
    }
    return true;
}

bool preserveSpace(pugi::xml_node node) {
    for (pugi::xml_node n = node; n; n = n.parent())
        if (pugi::xml_attribute a = n.attribute("xml:space")) return std::strcmp(a.value(), "preserve") == 0;
    return false;
}

struct Exact {
    bool present = false;
    float v[6] = {};  // size, leading, shift, tracking, horizontal scale, vertical scale
    int32_t autoLeading = 1;
    int32_t language = 0;
    int32_t placed = 0;  // and the place, when the character has one of its own
    float place[2] = {};
};

Exact exactOf(pugi::xml_node node) {
    Exact e;
    std::string_view s = node.attribute(kCharAttr).value();
    const char* p = s.data();
    const char* end = p + s.size();
    auto skip = [&] {
        while (p < end && *p == ' ') ++p;
    };
    for (float& f : e.v) {
        skip();
        auto r = std::from_chars(p, end, f);
        if (r.ec != std::errc() || !std::isfinite(f)) return Exact{};
        p = r.ptr;
    }
    for (int32_t* i : {&e.autoLeading, &e.language}) {
        skip();
        auto r = std::from_chars(p, end, *i);
        if (r.ec != std::errc()) return Exact{};
        p = r.ptr;
    }
    skip();
    if (p < end) {
        auto r = std::from_chars(p, end, e.placed);
        if (r.ec != std::errc() || (e.placed & ~(kPlacedX | kPlacedY)) != 0) return Exact{};
        p = r.ptr;
        for (float& f : e.place) {
            skip();
            auto q = std::from_chars(p, end, f);
            if (q.ec != std::errc() || !std::isfinite(f)) return Exact{};
            p = q.ptr;
        }
    }
    e.present = true;
    return e;
}

bool close(float exact, double visible) {
    return std::fabs(static_cast<double>(exact) - visible) <= 1e-3 * std::max(1.0, std::fabs(visible));
}

// <tspan>s nested deeper are not modelled (the reading recurses).
constexpr int kMaxSpanNesting = 64;

// A <tspan> of a <text> that starts a line of its own, as editors write
// several lines: at the text's start x, below the line before it.
bool startsLine(pugi::xml_node span, double x0, double lineY) {
    if (span.attribute(kCharAttr)) return false;
    double x = 0, y = 0;
    bool hx = false, hy = false;
    if (!singleCoordinate(span, "x", x, hx) || !singleCoordinate(span, "y", y, hy)) return false;
    return hx && hy && x == x0 && y > lineY;
}

// The text's anchor, from its own or inherited text-anchor.
Anchor anchorOf(std::string_view v) {
    v = trim(v);
    return v == "middle" ? Anchor::Middle : v == "end" ? Anchor::End : Anchor::Start;
}

// Children a modelled <text> or <tspan> may hold. `lineY` is the baseline of
// the line the content is on, x0 the text's start.
bool modelledContent(pugi::xml_node node, bool first, double x0, double& lineY, Anchor anchor, int depth = 0) {
    if (depth > kMaxSpanNesting) return false;
    bool leading = first;
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
            // Characters XML cannot carry and bytes that are no UTF-8 would not
            // survive writing: such text stays in the file as it is.
            if (!xmlText(c.value())) return false;
            if (!trim(c.value()).empty() || preserveSpace(c.parent())) leading = false;
            continue;
        }
        if (c.type() != pugi::node_element) continue;
        if (localName(c.name()) != "tspan" || !plainElement(c)) return false;
        // Every line stands at the one anchor the text object holds.
        if (const std::string a = property(c, "text-anchor"); !trim(a).empty() && anchorOf(a) != anchor) return false;
        if (!c.attribute(kCharAttr)) {
            if (c.attribute("dx") || c.attribute("dy") || c.attribute("rotate") || c.attribute("textLength"))
                return false;
            double x = 0, y = 0;
            bool hx = false, hy = false;
            if (!singleCoordinate(c, "x", x, hx) || !singleCoordinate(c, "y", y, hy)) return false;
            // A position of its own: a line of the text begins there, or its
            // characters have places of their own.
            if (hx || hy) lastY(c, lineY);
        }
        if (!modelledContent(c, leading, x0, lineY, anchor, depth + 1)) return false;
        leading = false;
    }
    return true;
}

struct Walk {
    const PaintOf& paintOf;
    double k;  // points per user unit
    bool preserve;
    std::vector<uint32_t> chars;
    std::vector<std::pair<CharStyle, PathStyle>> styles;  // one per character
    bool lastSpace = true;
    bool inRange = true;  // sizes and spacing hold in floats
    double x0 = 0, y0 = 0;     // the text's origin
    double lineY = 0;          // the baseline of the line read
    std::vector<std::pair<size_t, float>> lines;  // each later line's first character and leading
    // The x and y lists of the elements the characters are read in, innermost
    // last: the k-th character read in one takes its k-th numbers.
    struct Places {
        size_t start;  // characters read before the element
        std::vector<double> xs, ys;
    };
    std::vector<Places> places;

    CharStyle charStyle(pugi::xml_node node, const SvgTextProps& props, double shift) {
        CharStyle cs = defaultCharStyle();
        cs.font = fontToken(fontName(props));
        cs.size = static_cast<float>(props.fontSize * k);
        cs.leading = cs.size * 1.2f;
        cs.baselineShift = static_cast<float>(shift * k);
        cs.tracking = props.fontSize != 0 ? static_cast<float>(props.letterSpacing / props.fontSize * 1000.0) : 0.0f;
        const Exact e = exactOf(node);
        // The exact values stand while the visible size and spacing agree with
        // them (the shift of a written run is in its position, not a property).
        if (e.present && close(e.v[0], cs.size) && close(e.v[3], cs.tracking)) {
            cs.size = e.v[0];
            cs.leading = e.v[1];
            cs.baselineShift = e.v[2];
            cs.tracking = e.v[3];
            cs.autoLeading = e.autoLeading;
            cs.language = e.language;
        }
        if (e.present) {
            cs.horizontalScale = e.v[4];
            cs.verticalScale = e.v[5];
            cs.placed = e.placed;
            cs.placeX = e.place[0];
            cs.placeY = e.place[1];
        }
        for (float v : {cs.size, cs.leading, cs.baselineShift, cs.tracking})
            if (!std::isfinite(v)) inRange = false;
        return cs;
    }

    void push(uint32_t ch, const CharStyle& cs, const PathStyle& ps) {
        CharStyle own = cs;
        const auto find = [&](std::vector<double> Places::*list, double& v) {
            for (auto it = places.rbegin(); it != places.rend(); ++it) {
                const size_t at = chars.size() - it->start;
                if (!((*it).*list).empty()) {
                    if (at >= ((*it).*list).size()) return false;
                    v = ((*it).*list)[at];
                    return !std::isnan(v);
                }
            }
            return false;
        };
        double x = 0, y = 0;
        if (find(&Places::xs, x)) {
            own.placed |= kPlacedX;
            own.placeX = static_cast<float>((x - x0) * k);
        }
        if (find(&Places::ys, y)) {
            own.placed |= kPlacedY;
            own.placeY = static_cast<float>((y0 - y) * k);  // y down to y up, never -0
        }
        if (!std::isfinite(own.placeX) || !std::isfinite(own.placeY)) inRange = false;
        chars.push_back(ch);
        styles.emplace_back(own, heldPaint(ps));
    }

    // The places an element gives its characters: its x and y lists, or the
    // one number of each where it stands apart (not at the text's origin nor
    // at the start of a line); `skipFirst` for the text itself and a line,
    // whose first character stands at the start already.
    void enter(pugi::xml_node node, bool skipFirst) {
        Places p{chars.size(), {}, {}};
        for (auto [name, list] : {std::pair{"x", &Places::xs}, std::pair{"y", &Places::ys}}) {
            std::vector<double>& v = p.*list;
            coordinateList(node, name, v);
            double one = 0;
            bool has = false;
            if (v.empty() && singleCoordinate(node, name, one, has) && has) v.push_back(one);
        }
        // Lists given for one axis leave the other to the ancestors.
        if (skipFirst) {
            if (!p.xs.empty()) p.xs[0] = std::nan("");
            if (!p.ys.empty()) p.ys[0] = std::nan("");
        }
        places.push_back(std::move(p));
    }

    void trimLine() {
        if (preserve) return;
        while (!chars.empty() && chars.back() == ' ') {
            chars.pop_back();
            styles.pop_back();
        }
    }

    void append(std::string_view text, const CharStyle& cs, const PathStyle& ps) {
        for (size_t i = 0; i < text.size();) {
            uint32_t c = nextChar(text, i);
            if (!preserve && (c == '\n' || c == '\r')) continue;
            if (c == '\t' || c == '\n' || c == '\r') c = ' ';
            if (!preserve && c == ' ') {
                if (lastSpace) continue;
                lastSpace = true;
            } else {
                lastSpace = false;
            }
            push(c, cs, ps);
        }
    }

    // A line break, held by the character before it, and the next line's
    // leading from the distance of the baselines.
    void newLine(double y, const CharStyle& cs, const PathStyle& ps) {
        trimLine();
        push('\n', cs, ps);
        lines.emplace_back(chars.size(), static_cast<float>((y - lineY) * k));
        lineY = y;
        lastSpace = true;
    }

    void content(pugi::xml_node node, const SvgTextProps& props, double shift, const PathStyle& paint,
                 int depth = 0) {
        const CharStyle cs = charStyle(node, props, shift);
        const size_t start = chars.size();
        bool spans = false;
        for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
            if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
                append(c.value(), cs, paint);
            } else if (c.type() == pugi::node_element) {
                spans = true;
                const bool line = depth == 0 && startsLine(c, x0, lineY);
                if (line) {
                    double y = 0;
                    bool hy = false;
                    singleCoordinate(c, "y", y, hy);
                    newLine(y, cs, paint);
                }
                const bool positioned = !c.attribute(kCharAttr) && (c.attribute("x") || c.attribute("y"));
                // At the text's origin, before any character: no place of its own.
                double x = 0, y = 0;
                bool hx = false, hy = false;
                singleCoordinate(c, "x", x, hx);
                singleCoordinate(c, "y", y, hy);
                const bool atStart = chars.empty() && (!hx || x == x0) && (!hy || y == y0);
                if (positioned) enter(c, line || atStart);
                const SvgTextProps own = textPropsOf(c, props);
                content(c, own, shift + baselineShiftOf(c, own.fontSize), paintOf(c), depth + 1);
                if (positioned) {
                    places.pop_back();
                    lastY(c, lineY);
                }
            }
        }
        // The exact characters of a written run stand while the file still
        // shows what the writer made of them.
        if (const char* hex = node.attribute(kBytesAttr).value(); *hex && !spans) {
            std::string exact;
            std::string shown;
            for (size_t i = start; i < chars.size(); ++i) appendUtf8(shown, chars[i]);
            if (parseHex(hex, exact) && shown == shownText(exact)) {
                const std::vector<uint32_t> held = charsOf(exact);
                chars.resize(start);
                chars.insert(chars.end(), held.begin(), held.end());
                styles.resize(start);
                styles.insert(styles.end(), held.size(), {cs, heldPaint(paint)});
            }
        }
    }
};

}  // namespace

std::string fontName(const SvgTextProps& props) {
    std::string name = props.family;
    if (props.bold) name += ":bold";
    if (!props.slant.empty()) name += ":" + props.slant;
    return name;
}

SvgTextProps textPropsOf(pugi::xml_node node, const SvgTextProps& inherited) {
    SvgTextProps p = inherited;
    if (std::string v = std::string(trim(property(node, "font-weight"))); !v.empty()) {
        if (v == "bold" || v == "700") p.bold = true;
        else if (v == "normal" || v == "400") p.bold = false;
    }
    if (std::string v = std::string(trim(property(node, "font-style"))); !v.empty()) {
        if (v == "italic" || v == "oblique") p.slant = v;
        else if (v == "normal") p.slant.clear();
    }
    if (std::string v = std::string(trim(property(node, "font-size"))); !v.empty()) {
        double size = 0;
        if (fontLength(v, inherited.fontSize, size) && size >= 0) p.fontSize = size;
    }
    if (std::string v = property(node, "font-family"); !trim(v).empty()) p.family = std::string(firstFamily(v));
    if (std::string v = property(node, "text-anchor"); !trim(v).empty()) p.anchor = anchorOf(v);
    if (std::string v = std::string(trim(property(node, "letter-spacing"))); !v.empty()) {
        double ls = 0;
        if (v == "normal")
            p.letterSpacing = 0;
        else if (fontLength(v, p.fontSize, ls))
            p.letterSpacing = ls;
    }
    return p;
}

void unreadValues(pugi::xml_node node, const std::function<void(pugi::xml_node, std::string)>& fn) {
    auto quoted = [](std::string_view name, std::string_view v) {
        return std::string(name) + " \"" + std::string(v) + "\"";
    };
    std::vector<pugi::xml_node> stack{node};
    while (!stack.empty()) {
        const pugi::xml_node n = stack.back();
        stack.pop_back();
        for (const char* name : {"x", "y"}) {
            double v;
            bool present;
            if (singleCoordinate(n, name, v, present) && !present && !trim(n.attribute(name).value()).empty())
                fn(n, quoted(name, trim(n.attribute(name).value())) + " is not a length");
        }
        for (const char* name : {"font-size", "letter-spacing", "baseline-shift"}) {
            const std::string v = std::string(trim(property(n, name)));
            if (v.empty() || v == "normal" || v == "baseline" || v == "super" || v == "sub") continue;
            double out = 0;
            if (!fontLength(v, 16, out) || (name[0] == 'f' && out < 0)) fn(n, quoted(name, v) + " is not a length");
        }
        for (pugi::xml_node c = n.last_child(); c; c = c.previous_sibling())
            if (c.type() == pugi::node_element) stack.push_back(c);
    }
}

bool isModelledText(pugi::xml_node node) {
    for (pugi::xml_node up = node.parent(); up.type() == pugi::node_element; up = up.parent())
        if (!writableFamily(up)) return false;  // inherited
    const std::string_view name = localName(node.name());
    if (name == "g") {
        if (std::strcmp(node.attribute(kRunsAttr).value(), "runs") != 0 || !plainElement(node)) return false;
        for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element) continue;
            // A run holds its characters, and spans of the other styles in a
            // cluster it shapes as one.
            const auto foreign = [](pugi::xml_node n) {
                if (n.type() == pugi::node_element)
                    return localName(n.name()) != "tspan" || !n.attribute(kCharAttr) || !plainElement(n) ||
                           n.find_child([](pugi::xml_node m) {
                               return m.type() == pugi::node_element ||
                                      ((m.type() == pugi::node_pcdata || m.type() == pugi::node_cdata) &&
                                       !xmlText(m.value()));
                           });
                return (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) && !xmlText(n.value());
            };
            if (localName(c.name()) != "text" || !c.attribute(kCharAttr) || !plainElement(c) || c.find_child(foreign))
                return false;
        }
        return true;
    }
    if (name != "text" || !plainElement(node)) return false;
    if (node.attribute("dx") || node.attribute("dy") || node.attribute("rotate") || node.attribute("textLength"))
        return false;
    double x = 0, y = 0;
    bool hx = false, hy = false;
    if (!singleCoordinate(node, "x", x, hx) || !singleCoordinate(node, "y", y, hy)) return false;
    Anchor anchor = Anchor::Start;
    for (pugi::xml_node up = node; up.type() == pugi::node_element; up = up.parent())
        if (const std::string a = property(up, "text-anchor"); !trim(a).empty()) {
            anchor = anchorOf(a);
            break;
        }
    return modelledContent(node, true, x, y, anchor);
}

std::string unmodelledReason(pugi::xml_node node) {
    if (isModelledText(node)) return {};
    for (pugi::xml_node up = node.parent(); up.type() == pugi::node_element; up = up.parent())
        if (!writableFamily(up)) return "its font family cannot be written back";
    std::vector<pugi::xml_node> stack{node};
    while (!stack.empty()) {
        const pugi::xml_node n = stack.back();
        stack.pop_back();
        const std::string_view name = localName(n.name());
        if (name == "textPath") return "it runs along a path";
        if (const std::string wm = std::string(trim(property(n, "writing-mode"))); !wm.empty() && !knownValue("writing-mode", wm))
            return "it is written vertically";
        if (name != "text" && name != "tspan" && !(n == node && name == "g")) return "it holds a <" + std::string(name) + ">";
        if (!n.attribute(kCharAttr)) {
            for (const char* moved : {"dx", "dy", "rotate"})
                if (n.attribute(moved)) return std::string("its characters are moved one by one (") + moved + ")";
            if (n.attribute("textLength")) return "it is stretched to a length (textLength)";
            std::vector<double> places;
            for (const char* list : {"x", "y"})
                if (!coordinateList(n, list, places)) return std::string("its list in ") + list + " holds what is no length";
        }
        if (!writableFamily(n)) return "its font family cannot be written back";
        for (pugi::xml_attribute at = n.first_attribute(); at; at = at.next_attribute()) {
            if (!xmlText(at.value())) return std::string("its ") + at.name() + " holds what a file cannot carry";
            const std::string_view an = at.name();
            if (an == "style") {
                for (const auto& [k, v] : svg::parseStyleAttr(at.value()))
                    if (!knownValue(k, v)) return "it has " + k + ": " + std::string(trim(v)) + ", which a text object cannot hold";
                continue;
            }
            if (std::find_if(std::begin(kOtherAttributes), std::end(kOtherAttributes),
                             [&](const char* o) { return an == o; }) != std::end(kOtherAttributes))
                continue;
            if (!knownValue(an, at.value()))
                return "it has " + std::string(an) + "=\"" + at.value() + "\", which a text object cannot hold";
        }
        for (pugi::xml_node c = n.last_child(); c; c = c.previous_sibling()) {
            if ((c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) && !xmlText(c.value()))
                return "it holds characters a file cannot carry";
            if (c.type() == pugi::node_element) stack.push_back(c);
        }
    }
    return "it holds what a text object cannot";
}

bool readSvgText(pugi::xml_node node, const SvgTextProps& inherited, const PathStyle& paint,
                 const Affine& userToDoc, const PaintOf& paintOf, Document& doc, Art* art, const Affine* terms) {
    const double det = std::fabs(userToDoc.det());
    const double k = det > 0 && std::isfinite(det) ? std::sqrt(det) : 1.0;
    Walk w{paintOf, k, preserveSpace(node), {}, {}, true, true, 0, 0, {}};
    const SvgTextProps props = textPropsOf(node, inherited);
    double x = 0, y = 0;
    if (localName(node.name()) == "g") {
        for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element) continue;
            const SvgTextProps own = textPropsOf(c, props);
            w.content(c, own, baselineShiftOf(c, own.fontSize), paintOf(c));
        }
    } else {
        bool present = false;
        singleCoordinate(node, "x", x, present);
        singleCoordinate(node, "y", y, present);
        w.x0 = x;
        w.y0 = y;
        w.lineY = y;
        w.enter(node, true);
        w.content(node, props, baselineShiftOf(node, props.fontSize), paint);
        w.trimLine();
    }
    // A later line is below the one before it by its leading.
    for (size_t l = 0; l < w.lines.size(); ++l) {
        const size_t end = l + 1 < w.lines.size() ? w.lines[l + 1].first - 1 : w.chars.size();
        // An empty line's leading is its break's.
        const size_t from = w.lines[l].first < end ? w.lines[l].first : end;
        for (size_t i = from; i < std::min(std::max(end, from + 1), w.chars.size()); ++i) {
            w.styles[i].first.leading = w.lines[l].second;
            w.styles[i].first.autoLeading = 0;
        }
        if (!std::isfinite(w.lines[l].second)) w.inRange = false;
    }
    Anchor anchor = props.anchor;
    if (const char* a = node.attribute(kAnchorAttr).value(); *a) anchor = anchorOf(a);
    // Text space: points, y up, the origin on the baseline at the text's start.
    const Affine textToUser = Affine::scale(1.0 / k, -1.0 / k) * Affine::translate(x, y);
    const Affine m = textToUser * userToDoc;
    auto f = [](double v) { return v == 0 ? 0.0f : static_cast<float>(v); };  // no -0 from the flips
    RealMatrix placement{f(m.a), f(m.b), f(m.c), f(m.d), f(m.e), f(m.f)};
    // The exact placement this host wrote stands while the element still puts
    // the text there (the unit conversions of the file leave rounding behind).
    if (const char* exact = node.attribute(kMatrixAttr).value(); *exact) {
        float v[6];
        const char* p = exact;
        const char* end = p + std::strlen(p);
        bool ok = true;
        for (float& component : v) {
            while (p < end && *p == ' ') ++p;
            auto r = std::from_chars(p, end, component);
            if (r.ec != std::errc() || !std::isfinite(component)) ok = false;
            p = r.ptr;
        }
        const float have[6] = {placement.a, placement.b, placement.c, placement.d, placement.tx, placement.ty};
        // Terms that cancel (a text far out in a parent skewed far) leave the
        // rounding of their own size behind, not of the result's.
        const Affine t = textToUser.magnitudes() * (terms ? *terms : userToDoc.magnitudes());
        const double size[6] = {t.a, t.b, t.c, t.d, t.e, t.f};
        for (int i = 0; i < 6 && ok; ++i)
            ok = std::fabs(static_cast<double>(v[i]) - have[i]) <=
                 1e-4 * (1 + std::fabs(static_cast<double>(have[i]))) + 1e-12 * size[i];
        if (ok) placement = RealMatrix{v[0], v[1], v[2], v[3], v[4], v[5]};
    }
    for (float v : {placement.a, placement.b, placement.c, placement.d, placement.tx, placement.ty})
        if (!std::isfinite(v)) w.inRange = false;
    if (!w.inRange) return false;
    doc.setMatrix(art, placement);
    TextStorage* t = doc.editText(art);
    if (!t) return true;
    t->assign("", defaultCharStyle(), paint);
    t->setAnchor(anchor);
    size_t i = 0;
    while (i < w.chars.size()) {
        size_t j = i + 1;
        while (j < w.chars.size() && sameBits(w.styles[j].first, w.styles[i].first) &&
               sameBits(w.styles[j].second, w.styles[i].second))
            ++j;
        t->insertChars(i, w.chars.data() + i, j - i, w.styles[i].first, w.styles[i].second);
        i = j;
    }
    return true;
}

// ---- Writing ------------------------------------------------------------------------

void defaultPaintDecls(const PathStyle& s, double unitsPerPoint, Attrs& decls, Attrs& attrs) {
    auto colour = [&](const char* name, const char* exactAttr, const Color& c, bool painted) {
        if (!painted || (c.kind != kGrayColor && c.kind != kFourColor && c.kind != kThreeColor)) {
            decls.emplace_back(name, "none");
            return;
        }
        int rgb[3];
        svg::fallbackRgb(c, rgb);
        decls.emplace_back(name, svg::hexColor(rgb));
        if (!svg::hexExact(c)) attrs.emplace_back(exactAttr, svg::exactColorText(c));
    };
    colour("fill", "ambrel:fill-color", s.fill.color, s.fillPaint != 0);
    colour("stroke", "ambrel:stroke-color", s.stroke.color, s.strokePaint != 0);
    std::string exactWidth;
    decls.emplace_back("stroke-width", svg::strokeWidthText(static_cast<double>(s.stroke.width) * unitsPerPoint, exactWidth));
    if (!exactWidth.empty()) attrs.emplace_back("ambrel:stroke-width", exactWidth);
}

namespace {

void escapeInto(std::string& out, std::string_view text) {
    for (char c : text) {
        if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '&') out += "&amp;";
        else out += c;
    }
}

void attrInto(std::string& out, const std::string& name, const std::string& value) {
    out += ' ';
    out += name;
    out += "=\"";
    for (char c : value) {
        if (c == '"') out += "&quot;";
        else if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '\t') out += "&#9;";  // a reader would normalise them away
        else if (c == '\n') out += "&#10;";
        else if (c == '\r') out += "&#13;";
        else out += c;
    }
    out += '"';
}

std::string matrixText(const Affine& m) {
    std::string s = "matrix(";
    const double v[6] = {m.a, m.b, m.c, m.d, m.e, m.f};
    for (int i = 0; i < 6; ++i) {
        if (i) s += ' ';
        svg::appendNumber(s, v[i]);
    }
    return s + ')';
}

std::string exactText(const CharStyle& cs) {
    std::string s;
    const float v[6] = {cs.size, cs.leading, cs.baselineShift, cs.tracking, cs.horizontalScale, cs.verticalScale};
    for (int i = 0; i < 6; ++i) {
        if (i) s += ' ';
        svg::appendNumber(s, v[i]);
    }
    s += ' ' + std::to_string(cs.autoLeading) + ' ' + std::to_string(cs.language);
    if (cs.placed) {
        s += ' ' + std::to_string(cs.placed);
        for (float f : {cs.placeX, cs.placeY}) {
            s += ' ';
            svg::appendNumber(s, f);
        }
    }
    return s;
}

}  // namespace

std::string writeSvgText(const Art& art, const Affine& docToUser, const std::string& id,
                         const PaintDecls& paintDecls, int depth) {
    const TextStorage* t = art.text();
    const std::string pad(static_cast<size_t>(depth) * 2, ' ');
    const RealMatrix& pm = art.matrix();
    const Affine placement{pm.a, pm.b, pm.c, pm.d, pm.tx, pm.ty};
    // Glyph space (points, y down) to the user space.
    const Affine transform = Affine::scale(1, -1) * placement * docToUser;

    std::vector<PlacedChar> placed;
    if (t) placed = layoutText(*t);
    bool scaled = false;
    for (const PlacedChar& c : placed) {
        const CharStyle& cs = t->charStyleAt(c.index);
        if (cs.horizontalScale != 100.0f || cs.verticalScale != 100.0f) scaled = true;
    }

    std::string out = scaled ? "<g" : "<text";
    if (!id.empty()) attrInto(out, "id", id);
    attrInto(out, "transform", matrixText(transform));
    {
        std::string exact;
        for (float v : {pm.a, pm.b, pm.c, pm.d, pm.tx, pm.ty}) {
            if (!exact.empty()) exact += ' ';
            svg::appendExactNumber(exact, v);
        }
        attrInto(out, kMatrixAttr, exact);
    }
    if (scaled) attrInto(out, kRunsAttr, "runs");
    // The positions written are anchored already; the anchor is kept for
    // the layout alone.
    if (t && t->anchor() != Anchor::Start) attrInto(out, kAnchorAttr, t->anchor() == Anchor::Middle ? "middle" : "end");
    if (art.hidden()) attrInto(out, "style", "display:none");
    if (art.locked()) attrInto(out, "sodipodi:insensitive", "true");
    attrInto(out, "xml:space", "preserve");
    if (placed.empty() && !scaled) return out + "/>";
    out += ">";

    // The style declarations and attributes of the characters [i, j), all of
    // the styles of i.
    const auto styleOf = [&](size_t i, size_t j) {
        const CharStyle& cs = t->charStyleAt(i);
        Attrs decls, attrs;
        const std::string font = fontFamily(cs.font);
        const size_t colon = font.find(':');
        const std::string family = font.substr(0, colon);
        const bool generic = family == "serif" || family == "sans-serif" || family == "monospace" ||
                             family == "cursive" || family == "fantasy";
        // The faces the layout took for characters the family lacks follow
        // it, so that a renderer falls back to the same ones.
        std::string families = generic ? family : "'" + family + "'";
        const uint32_t own = placed[i].face;
        std::vector<uint32_t> fallbacks;
        for (size_t c = i; c < j; ++c) {
            const uint32_t f = placed[c].face;
            if (f == own || std::find(fallbacks.begin(), fallbacks.end(), f) != fallbacks.end()) continue;
            const std::string name = faceInfo(f).family;
            if (name.empty() || name.find_first_of(":;'\"()\\,") != std::string::npos || !xmlText(name)) continue;
            fallbacks.push_back(f);
            families += ",'" + name + "'";
        }
        decls.emplace_back("font-family", families);
        const bool bold = font.find(":bold") != std::string::npos;
        decls.emplace_back("font-weight", bold ? "bold" : "normal");
        decls.emplace_back("font-style", font.find(":italic") != std::string::npos    ? "italic"
                                         : font.find(":oblique") != std::string::npos ? "oblique"
                                                                                      : "normal");
        decls.emplace_back("font-size", svg::numberText(static_cast<double>(cs.size)) + "px");
        decls.emplace_back("letter-spacing",
                           svg::numberText(static_cast<double>(cs.tracking) / 1000.0 * static_cast<double>(cs.size)) +
                               "px");
        if (paintDecls) paintDecls(shownPaint(t->paintStyleAt(i)), 1.0, decls, attrs);
        std::string text;
        attrInto(text, "style", svg::styleAttrText(decls));
        for (const auto& [name, value] : attrs) attrInto(text, name, value);
        attrInto(text, kCharAttr, exactText(cs));
        return text;
    };
    const auto sameStyles = [&](size_t a, size_t b) {
        return sameBits(t->charStyleAt(a), t->charStyleAt(b)) && sameBits(t->paintStyleAt(a), t->paintStyleAt(b));
    };
    // The characters [p, q) as the element's content; bytes kept beside
    // where the file cannot show them.
    const auto content = [&](std::string& run, size_t p, size_t q) {
        std::string exact;
        for (size_t c = p; c < q; ++c) appendUtf8(exact, t->charAt(c));
        const std::string shown = shownText(exact);
        if (shown != exact) attrInto(run, kBytesAttr, hexText(exact));
        run += '>';
        escapeInto(run, shown);
    };

    // Each character an element of its own at the layout's place, so that
    // what a renderer draws is where the host laid it out: its own kerning and
    // spacing never come in (and x lists, which renderers such as librsvg 2.54
    // read only the first number of, are not needed). A cluster of several
    // characters stands at the place of its first, for the renderer to shape
    // as one, and so does a run of right-to-left script (at its left end); one
    // that spans styles holds the others' as spans inside it.
    for (size_t i = 0; i < placed.size();) {
        const CharStyle& cs = t->charStyleAt(i);
        size_t j = i + 1;
        while (j < placed.size() && placed[j].line == placed[i].line &&
               (placed[j].piece == 0 || sameStyles(j, i)))
            ++j;
        const std::string style = styleOf(i, j);
        const double hs = static_cast<double>(cs.horizontalScale) / 100.0;
        for (size_t p = i; p < j;) {
            const size_t q = placed[p].piece > 1 ? std::min(j, p + placed[p].piece) : p + 1;
            std::string run = scaled ? "\n" + pad + "  <text" : "<tspan";
            float x0 = placed[p].x;
            for (size_t c = p + 1; c < q; ++c) x0 = std::min(x0, placed[c].x);
            const float y = -placed[p].baseline;
            if (scaled) {
                std::string tr = "translate(";
                svg::appendNumber(tr, x0);
                tr += ' ';
                svg::appendNumber(tr, y);
                tr += ") scale(";
                svg::appendNumber(tr, hs);
                tr += ' ';
                svg::appendNumber(tr, static_cast<double>(cs.verticalScale) / 100.0);
                tr += ')';
                attrInto(run, "transform", tr);
            } else {
                attrInto(run, "x", svg::numberText(x0));
                attrInto(run, "y", svg::numberText(y));
            }
            run += style;
            size_t own = p + 1;
            while (own < q && sameStyles(own, i)) ++own;
            content(run, p, own);
            for (size_t c = own; c < q;) {
                size_t d = c + 1;
                while (d < q && sameStyles(d, c)) ++d;
                run += "<tspan" + styleOf(c, d);
                content(run, c, d);
                run += "</tspan>";
                c = d;
            }
            run += scaled ? "</text>" : "</tspan>";
            out += run;
            p = q;
        }
        i = j;
    }
    out += scaled ? "\n" + pad + "</g>" : "</text>";
    return out;
}

}  // namespace amb::host::text
