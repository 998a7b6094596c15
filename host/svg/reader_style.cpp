// Resolving styles: SVG's cascade as far as the document models it. Takes an
// element's attributes (ElementAttrs, found in one pass) and what it inherits
// from its parent; gives what its children inherit and, for a path, the
// PathStyle the document holds, its widths and dashes in document points.
// The cascade as CSS orders it: presentation attributes, then the rules of
// the <style> sheets (style_sheet.cpp) by specificity and source order, then
// the style attribute; an !important declaration over any that is not, the
// style attribute's over the sheets'. The element's own color is resolved
// before its paints (currentColor). "inherit" keeps what is inherited; CSS
// comments in a style attribute are passed over. A declaration whose value it
// cannot read is dropped as CSS drops it, with a warning naming the element,
// and the one before it in the cascade wins (or, quiet, throws Unread for
// the helpers reading ahead, which leave the element to the walk). Used by the geometry read ahead (reader_geometry.cpp) and by the
// document build (reader_build.cpp); the writer reads paints and extras back
// with readPaint and extrasText.
#include "host/svg/reader_style.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "host/svg/style_sheet.h"
#include "host/svg/svg_number.h"

namespace amb::host::svg {

// Path style fields SVG has no property for, kept in one attribute when set.
std::string extrasText(const PathStyle& s) {
    std::string t;
    auto add = [&](const char* name, double v) {
        if (v == 0) return;
        if (!t.empty()) t += ' ';
        t += name;
        t += '=';
        appendNumber(t, v);
    };
    add("fill-overprint", s.fill.overprint);
    add("stroke-overprint", s.stroke.overprint);
    add("clip", s.clip);
    add("lock-clip", s.lockClip);
    add("resolution", s.resolution);
    return t;
}

void readExtras(std::string_view text, PathStyle& s) {
    size_t p = 0;
    while (p < text.size()) {
        size_t q = text.find(' ', p);
        if (q == std::string_view::npos) q = text.size();
        std::string_view item = text.substr(p, q - p);
        size_t eq = item.find('=');
        if (eq != std::string_view::npos) {
            std::string_view name = item.substr(0, eq);
            double v = 0;
            const char* b = item.data() + eq + 1;
            if (scanNumber(b, item.data() + item.size(), v) == NumStatus::Ok) {
                if (name == "fill-overprint") s.fill.overprint = static_cast<Boolean32>(v);
                else if (name == "stroke-overprint") s.stroke.overprint = static_cast<Boolean32>(v);
                else if (name == "clip") s.clip = static_cast<Boolean32>(v);
                else if (name == "lock-clip") s.lockClip = static_cast<Boolean32>(v);
                else if (name == "resolution") s.resolution = static_cast<float>(v);
            }
        }
        p = q + 1;
    }
}


bool readPaint(std::string_view value, InhPaint& out) {
    std::string_view v = trimWsp(value);
    if (v.size() > 4 && v.substr(0, 4) == "url(") {
        size_t close;
        std::string_view ref;
        if (!urlReference(v, ref, close)) return false;
        // A fallback after the reference is a paint of its own (a colour, none).
        if (std::string_view fallback = trimWsp(v.substr(close + 1)); !fallback.empty()) {
            Paint p;
            if (!parsePaint(fallback, p) || p.type == Paint::Type::Url) return false;
        }
        out = InhPaint{};
        out.type = Paint::Type::Url;
        out.text = v;
        out.urlId = ref;
        return true;
    }
    Paint p;
    if (!parsePaint(v, p)) return false;
    out = InhPaint{};
    out.type = p.type;
    out.color = p.color;
    return true;
}

namespace {

// "!important" at the end of a value: taken off (also from a presentation
// attribute, where it means nothing).
bool takeImportant(std::string_view& value) {
    bool important = false;
    if (size_t imp = value.find('!'); imp != std::string_view::npos) {
        std::string_view rest = trimWsp(value.substr(imp + 1));
        important = rest.size() == 9 && std::equal(rest.begin(), rest.end(), "important", [](char a, char b) {
                        return std::tolower(static_cast<unsigned char>(a)) == b;
                    });
        value = value.substr(0, imp);
    }
    while (!value.empty() && isWsp(value.back())) value.remove_suffix(1);
    return important;
}

// A paint: currentColor as the element's own color; the exact colour the
// host writes beside its sRGB fallback counts only while the fallback is
// still the colour shown (an editor may have changed it since).
bool resolvePaint(const char* exact, std::string_view value, InhPaint& paint, const Inherited& inh) {
    InhPaint p;
    if (!readPaint(value, p)) return false;
    if (p.type == Paint::Type::CurrentColor) {
        p.type = Paint::Type::Color;
        p.color = inh.currentColor;
    }
    if (p.type == Paint::Type::Color && *exact) {
        Color ex;
        int a[3], b[3];
        if (parseExactColor(exact, ex)) {
            fallbackRgb(ex, a);
            fallbackRgb(p.color, b);
            if (a[0] == b[0] && a[1] == b[1] && a[2] == b[2]) p.color = ex;
        }
    }
    paint = p;
    return true;
}

// Property k of kProps set to value in inh (hidden for display); false,
// changing nothing, for a value CSS would drop as invalid, which leaves the
// property to the declaration before it in the cascade.
bool applyValue(const SvgSource& src, int k, std::string_view value, const char* exact, Inherited& inh,
                bool& hidden) {
    if (value == "inherit") return true;
    const std::string_view name = kProps[k];
    auto oneOf = [&](std::initializer_list<std::string_view> words) {
        return std::find(words.begin(), words.end(), value) != words.end();
    };
    if (name == "fill") return resolvePaint(exact, value, inh.fill, inh);
    if (name == "stroke") return resolvePaint(exact, value, inh.stroke, inh);
    if (name == "stroke-width") {
        // Percentages of the viewport's normalised diagonal.
        double w;
        if (!parseLength(value, w, src.userDiagonal, &src.viewport) || w < 0) return false;
        inh.strokeWidth = w;
    } else if (name == "color") {
        Paint p;
        if (!parsePaint(value, p) || (p.type != Paint::Type::Color && p.type != Paint::Type::CurrentColor))
            return false;
        if (p.type == Paint::Type::Color) inh.currentColor = p.color;
    } else if (name == "fill-rule") {
        if (!oneOf({"nonzero", "evenodd"})) return false;
        inh.evenOdd = value == "evenodd";
    } else if (name == "stroke-dasharray") {
        // Lengths, percentages of the viewport's normalised diagonal.
        int count = 0;
        double dash[6];
        if (value != "none") {
            const char* p = value.data();
            const char* e = p + value.size();
            p = skipWsp(p, e);
            while (p != e) {
                const char* item = p;
                while (p != e && !isWsp(*p) && *p != ',') ++p;
                double v;
                if (!parseLength(std::string_view(item, static_cast<size_t>(p - item)), v, src.userDiagonal,
                                 &src.viewport))
                    return false;
                if (count < 6) dash[count++] = v;
                p = skipCommaWsp(p, e);
            }
        }
        inh.dashCount = count;
        std::copy(dash, dash + count, inh.dash);
    } else if (name == "stroke-dashoffset") {
        double v;
        if (!parseLength(value, v, src.userDiagonal, &src.viewport)) return false;
        inh.dashOffset = v;
    } else if (name == "stroke-linecap") {
        if (!oneOf({"butt", "round", "square"})) return false;
        inh.cap = value == "round" ? 1 : value == "square" ? 2 : 0;
    } else if (name == "stroke-linejoin") {
        // miter-clip and arcs draw as miter where they are not known.
        if (!oneOf({"miter", "round", "bevel", "miter-clip", "arcs"})) return false;
        inh.join = value == "round" ? 1 : value == "bevel" ? 2 : 0;
    } else if (name == "stroke-miterlimit") {
        double v;
        const char* b = value.data();
        if (scanNumber(b, b + value.size(), v) != NumStatus::Ok || b != value.data() + value.size() || v < 1)
            return false;
        inh.miter = v;
    } else if (name == "display") {
        if (value.empty() || !std::all_of(value.begin(), value.end(), [](char c) {
                return std::isalpha(static_cast<unsigned char>(c)) || c == '-';
            }))
            return false;
        hidden = value == "none";
    }
    return true;
}

// Why a value applyValue refused was dropped, for the warning.
std::string whyDropped(int k, std::string_view value) {
    const std::string_view name = kProps[k];
    const std::string v = "\"" + std::string(value) + "\"";
    if (name == "fill" || name == "stroke") return "paint " + v + " is not understood";
    if (name == "stroke-width" || name == "stroke-dashoffset") return std::string(name) + " " + v + " is not a length";
    if (name == "stroke-dasharray") return std::string(name) + " " + v + " is not a list of lengths";
    return std::string(name) + " " + v + " is not understood";
}

// Whether CSS keeps the declaration (a property the reader does not model: always).
bool keeps(const SvgSource& src, std::string_view name, std::string_view value) {
    const int k = propIndex(name);
    if (k < 0) return true;
    Inherited scratch{};
    bool hidden = false;
    return applyValue(src, k, value, "", scratch, hidden);
}

// The winning declaration of each property: later sources over earlier ones
// (presentation attributes, sheet rules by specificity and order, the style
// attribute), an !important one over any that is not.
struct Winner {
    std::string_view value;
    bool important = false;
    bool given = false;
};

template <class Slot>
void offer(Slot& slot, std::string_view value, bool important) {
    if (important || !slot.important) slot = {value, important, true};
}

// Every declaration of the reader's properties an element has, in source
// order: where the winner of a property is invalid, the next in the
// cascade is found here.
struct Declared {
    int prop;
    bool important;
    std::string_view value;
};

// The sheet's declarations for an element, in cascade order: fn(decl).
template <class Fn>
void forEachSheetDecl(const StyleSheet* sheet, pugi::xml_node node, std::string_view id, std::string_view cls, Fn&& fn) {
    if (!sheet) return;
    thread_local std::vector<uint32_t> matched;
    sheet->match(node, id, cls, matched);
    for (uint32_t k : matched)
        for (const CssDecl& d : sheet->rules()[sheet->selector(k).rule].decls) fn(d);
}

// Whether the text has "<style" or "<svg:style" anywhere. A pass over the
// text costs what reading it from memory does (5 ms for 50 MB, a twentieth
// of reading such a file): large texts are searched in slices on several
// threads.
bool hasStyleElement(const std::string& text, unsigned threads) {
    std::atomic<bool> found{false};
    auto search = [&](size_t from, size_t to) {  // tags starting in [from, to)
        const char* t = text.data();
        const size_t n = text.size();
        for (size_t i = from; i < to && !found.load(std::memory_order_relaxed);) {
            const void* q = std::memchr(t + i, '<', to - i);
            if (!q) return;
            i = size_t(static_cast<const char*>(q) - t);
            const size_t left = n - i;
            if ((left > 6 && std::memcmp(t + i + 1, "style", 5) == 0) ||
                (left > 10 && std::memcmp(t + i + 1, "svg:style", 9) == 0)) {
                found.store(true, std::memory_order_relaxed);
                return;
            }
            ++i;
        }
    };
    constexpr size_t kSlice = size_t(4) << 20;
    const size_t slices = std::min<size_t>(std::min(threadsFor(threads), 4u), text.size() / kSlice);
    if (slices <= 1) {
        search(0, text.size());
        return found;
    }
    const size_t each = text.size() / slices;
    {
        // The last slices first: what no thread could be started for is this one's.
        std::vector<std::jthread> helpers;
        size_t mine = text.size();
        try {
            for (size_t k = slices - 1; k >= 1; --k) {
                helpers.emplace_back(search, k * each, mine);
                mine = k * each;
            }
        } catch (const std::system_error&) {
        }
        search(0, mine);
    }
    return found;
}

bool hasComment(const char* style) {
    for (const char* p = std::strchr(style, '/'); p; p = std::strchr(p + 1, '/'))
        if (p[1] == '*') return true;
    return false;
}

}  // namespace

void readStyleSheets(SvgSource& src, unsigned threads) {
    if (!hasStyleElement(src.text, threads)) return;
    auto sheet = std::make_shared<StyleSheet>();
    std::vector<pugi::xml_node> stack{src.root};
    while (!stack.empty()) {
        pugi::xml_node n = stack.back();
        stack.pop_back();
        if (n.type() != pugi::node_element) continue;
        if (localName(n.name()) == "style") {
            // No type is CSS; another (a script's own language) is not for us.
            std::string_view type = trimWsp(n.attribute("type").value());
            type = type.substr(0, type.find(';'));
            std::string lower(trimWsp(type));
            for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            std::string_view media = trimWsp(n.attribute("media").value());
            const bool screen = media.empty() || media == "all" || media == "screen";
            if ((lower.empty() || lower == "text/css") && screen) {
                std::string css;
                for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
                    if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) css += c.value();
                sheet->parse(css);
            }
            continue;
        }
        // Children in document order: pushed last first.
        const size_t at = stack.size();
        for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
            if (c.type() == pugi::node_element) stack.push_back(c);
        std::reverse(stack.begin() + static_cast<ptrdiff_t>(at), stack.end());
    }
    for (CssRule& r : sheet->rules())
        for (CssDecl& d : r.decls) d.prop = propIndex(d.name);
    if (!sheet->empty()) src.sheet = std::move(sheet);
}

std::string_view StyleResolver::uncommented(const char* style) const {
    std::lock_guard lock(uncommentedLock_);
    return uncommented_.emplace_back(withoutComments(style));
}

std::string declaredValue(const SvgSource& src, pugi::xml_node node, std::string_view name, bool* important) {
    Winner w;
    if (pugi::xml_attribute a = node.attribute(std::string(name).c_str())) {
        std::string_view v = a.value();
        takeImportant(v);
        if (keeps(src, name, v)) offer(w, v, false);
    }
    forEachSheetDecl(src.sheet.get(), node, node.attribute("id").value(), node.attribute("class").value(),
                     [&](const CssDecl& d) {
                         if (d.name == name && keeps(src, name, d.value)) offer(w, d.value, d.important);
                     });
    std::string style;
    if (const char* st = node.attribute("style").value(); *st) {
        style = hasComment(st) ? withoutComments(st) : std::string(st);
        forEachStyleDecl(style, [&](std::string_view n, std::string_view v) {
            if (n != name) return;
            const bool imp = takeImportant(v);
            if (keeps(src, name, v)) offer(w, v, imp);
        });
    }
    if (important) *important = w.important;
    return std::string(w.value);
}

bool sheetSelects(const SvgSource& src, pugi::xml_node node) {
    if (!src.sheet) return false;
    std::vector<uint32_t> matched;
    std::vector<pugi::xml_node> stack{node};
    while (!stack.empty()) {
        pugi::xml_node n = stack.back();
        stack.pop_back();
        if (n.type() != pugi::node_element) continue;
        src.sheet->match(n, n.attribute("id").value(), n.attribute("class").value(), matched);
        if (!matched.empty()) return true;
        for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) stack.push_back(c);
    }
    return false;
}

const char* overSheets(const SvgSource* src, std::string_view name) {
    return src && src->sheet && src->sheet->anyImportant(name) ? " !important" : "";
}

namespace {

// A property inherited down to node: the first element up from it that
// declares it other than "inherit".
std::pair<pugi::xml_node, std::string> inheritedDecl(const SvgSource& src, pugi::xml_node node, std::string_view name) {
    for (pugi::xml_node n = node; n && n.type() == pugi::node_element; n = n.parent()) {
        std::string v = declaredValue(src, n, name);
        if (!v.empty() && v != "inherit") return {n, std::move(v)};
        if (n == src.root) break;
    }
    return {};
}

}  // namespace

ReadPaint readPaintOf(const SvgSource& src, pugi::xml_node node, bool stroke) {
    ReadPaint r;
    auto [at, text] = inheritedDecl(src, node, stroke ? "stroke" : "fill");
    r.text = text;
    Paint p;
    if (!text.empty() && parsePaint(text, p)) {
        if (p.type == Paint::Type::CurrentColor) {
            Paint c;
            if (parsePaint(inheritedDecl(src, at, "color").second, c) && c.type == Paint::Type::Color) r.alpha = c.alpha;
        } else if (p.type == Paint::Type::Color) {
            r.alpha = p.alpha;
        }
    }
    const std::string opacity = inheritedDecl(src, node, stroke ? "stroke-opacity" : "fill-opacity").second;
    double o;
    if (!opacity.empty()) {
        std::string_view v = trimWsp(opacity);
        const bool percent = !v.empty() && v.back() == '%';
        if (percent) v.remove_suffix(1);
        const char* b = v.data();
        if (scanNumber(b, v.data() + v.size(), o) == NumStatus::Ok && b == v.data() + v.size())
            r.opacity = std::clamp(percent ? o / 100 : o, 0.0, 1.0);
    }
    r.alpha *= r.opacity;
    return r;
}

void StyleResolver::applyStyle(pugi::xml_node node, const ElementAttrs& at, Inherited& inh, bool& hidden, bool quiet) const {
    // The cascade first: the winning value of each property.
    Winner won[kPropCount];
    thread_local std::vector<Declared> declared;
    declared.clear();
    auto declare = [&](int k, std::string_view value, bool important) {
        offer(won[k], value, important);
        declared.push_back({k, important, value});
    };
    for (int k = 0; k < kPropCount; ++k)
        if (at.props[k]) {
            std::string_view v = at.props[k];
            takeImportant(v);
            declare(k, v, false);
        }
    forEachSheetDecl(src_.sheet.get(), node, at.id, at.cls, [&](const CssDecl& d) {
        if (d.prop >= 0) declare(d.prop, d.value, d.important);
    });
    if (at.style && *at.style) {
        const std::string_view style = hasComment(at.style) ? uncommented(at.style) : std::string_view(at.style);
        forEachStyleDecl(style, [&](std::string_view name, std::string_view value) {
            const int k = propIndex(name);
            if (k < 0) return;
            const bool imp = takeImportant(value);
            declare(k, value, imp);
        });
    }
    const char* exact[kPropCount] = {};
    exact[0] = at.fillColor;
    exact[1] = at.strokeColor;
    auto resolve = [&](int k) {
        if (!won[k].given) return;
        const char* ex = exact[k] ? exact[k] : "";
        if (applyValue(src_, k, won[k].value, ex, inh, hidden)) return;
        invalid(node, quiet, [&] { return whyDropped(k, won[k].value); });
        // An invalid declaration is dropped: the one before it in the
        // cascade wins (the !important ones, then the rest, latest first).
        bool winner = true;  // the first in that order
        for (const bool important : {true, false})
            for (auto d = declared.rbegin(); d != declared.rend(); ++d) {
                if (d->prop != k || d->important != important) continue;
                if (std::exchange(winner, false)) continue;
                if (applyValue(src_, k, d->value, ex, inh, hidden)) return;
                invalid(node, quiet, [&] { return whyDropped(k, d->value); });
            }
    };
    // The element's own color before the paints, which may take it as currentColor.
    if (!declared.empty()) {
        resolve(kColorProp);
        for (int k = 0; k < kPropCount; ++k)
            if (k != kColorProp) resolve(k);
    }
    // The exact value of a negative width counts while the width is still the
    // 0 written for it (an editor may have set another since).
    if (*at.strokeWidth && inh.strokeWidth == 0) {
        const char* p = at.strokeWidth;
        const char* e = p + std::strlen(p);
        double w;
        if (scanNumber(p, e, w) == NumStatus::Ok && p == e && w < 0) inh.strokeWidth = w;
    }
}

Color StyleResolver::paintColor(const InhPaint& p) const {
    Color c{};
    c.matrix = {1, 0, 0, 1, 0, 0};
    switch (p.type) {
        case Paint::Type::None: c.kind = kNoneColor; break;
        case Paint::Type::Color:
        case Paint::Type::CurrentColor: c = p.color; break;
        case Paint::Type::Url: {
            servers_.wait();
            auto it = servers_.kinds.find(p.urlId);
            c.kind = it == servers_.kinds.end() ? kGradientColor : it->second;
            c.ref = src_.paintRef(p.text);
            c.tint = 0;
            break;
        }
    }
    return c;
}

PathStyle StyleResolver::makeStyle(const Inherited& inh, const Affine& ctm) const {
    PathStyle s{};
    double scale = std::sqrt(std::fabs(ctm.det()));
    s.fillPaint = inh.fill.type != Paint::Type::None;
    s.fill.color = paintColor(inh.fill);
    s.strokePaint = inh.stroke.type != Paint::Type::None;
    s.stroke.color = paintColor(inh.stroke);
    s.stroke.width = static_cast<float>(inh.strokeWidth * scale);
    s.stroke.dashOffset = static_cast<float>(inh.dashOffset * scale);
    s.stroke.dashCount = inh.dashCount;
    for (int i = 0; i < s.stroke.dashCount; ++i) s.stroke.dash[i] = static_cast<float>(inh.dash[i] * scale);
    s.stroke.cap = inh.cap;
    s.stroke.join = inh.join;
    s.stroke.miterLimit = static_cast<float>(inh.miter);
    s.evenOdd = inh.evenOdd;
    return s;
}


}  // namespace amb::host::svg
