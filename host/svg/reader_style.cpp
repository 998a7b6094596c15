// Resolving styles: SVG's cascade as far as the document models it. Takes an
// element's attributes (ElementAttrs, found in one pass) and what it inherits
// from its parent; gives what its children inherit and, for a path, the
// PathStyle the document holds, its widths and dashes in document points.
// Presentation attributes apply first, then the style attribute over them;
// "inherit" keeps what is inherited, and "!important" is dropped from a
// value. Refuses a paint, stroke width or
// dash list it cannot read, with an error naming the element (or, quiet,
// throws Unread for the helpers reading ahead, which leave the element to the
// walk). Used by the geometry read ahead (reader_geometry.cpp) and by the
// document build (reader_build.cpp); the writer reads paints and extras back
// with readPaint and extrasText.
#include "host/svg/reader_style.h"

#include <cctype>
#include <cmath>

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
        size_t close = v.find(')');
        if (close == std::string_view::npos) return false;
        // A fallback after the reference is a paint of its own (a colour, none).
        if (std::string_view fallback = trimWsp(v.substr(close + 1)); !fallback.empty()) {
            Paint p;
            if (!parsePaint(fallback, p) || p.type == Paint::Type::Url) return false;
        }
        std::string_view ref = trimWsp(v.substr(4, close - 4));
        if (!ref.empty() && (ref.front() == '"' || ref.front() == '\'')) {
            if (ref.size() < 2 || ref.back() != ref.front()) return false;  // a quote left open
            ref = ref.substr(1, ref.size() - 2);
        }
        if (!ref.empty() && ref.front() == '#') ref.remove_prefix(1);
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

void StyleResolver::resolvePaint(pugi::xml_node node, const char* exact, std::string_view value, InhPaint& paint,
                          const Inherited& inh, bool quiet) const {
    if (value == "inherit") return;
    InhPaint p;
    if (!readPaint(value, p)) refuse(node, quiet, [&] { return "paint \"" + std::string(value) + "\" is not understood"; });
    if (p.type == Paint::Type::CurrentColor) {
        p.type = Paint::Type::Color;
        p.color = inh.currentColor;
    }
    // The exact colour travels beside its sRGB fallback; it counts only while the
    // fallback is still the colour shown (an editor may have changed it since).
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
}

void StyleResolver::applyStyle(pugi::xml_node node, const ElementAttrs& at, Inherited& inh, bool& hidden, bool quiet) const {
    // Presentation attributes first, then the style attribute over them.
    auto apply = [&](std::string_view name, std::string_view value) {
        if (size_t imp = value.find("!important"); imp != std::string_view::npos) value = value.substr(0, imp);
        while (!value.empty() && isWsp(value.back())) value.remove_suffix(1);
        if (value == "inherit") return;
        if (name == "fill") {
            resolvePaint(node, at.fillColor, value, inh.fill, inh, quiet);
        } else if (name == "stroke") {
            resolvePaint(node, at.strokeColor, value, inh.stroke, inh, quiet);
        } else if (name == "stroke-width") {
            double w;
            if (!parseLength(value, w, 1) || w < 0)
                refuse(node, quiet, [&] { return "stroke-width \"" + std::string(value) + "\" is not a length"; });
            inh.strokeWidth = w;
        } else if (name == "color") {
            Paint p;
            if (parsePaint(value, p) && p.type == Paint::Type::Color) inh.currentColor = p.color;
        } else if (name == "fill-rule") {
            inh.evenOdd = value == "evenodd";
        } else if (name == "stroke-dasharray") {
            inh.dashCount = 0;
            if (value != "none") {
                const char* p = value.data();
                const char* e = p + value.size();
                p = skipWsp(p, e);
                while (p != e) {
                    double v;
                    NumStatus st = scanNumber(p, e, v);
                    if (st != NumStatus::Ok)
                        refuse(node, quiet, [&] {
                            return "stroke-dasharray \"" + std::string(value) + "\" is not a list of numbers";
                        });
                    while (p != e && std::isalpha(static_cast<unsigned char>(*p))) ++p;  // "px"
                    if (inh.dashCount < 6) inh.dash[inh.dashCount++] = v;
                    p = skipCommaWsp(p, e);
                }
            }
        } else if (name == "stroke-dashoffset") {
            double v;
            if (parseLength(value, v, 1)) inh.dashOffset = v;
        } else if (name == "stroke-linecap") {
            inh.cap = value == "round" ? 1 : value == "square" ? 2 : 0;
        } else if (name == "stroke-linejoin") {
            inh.join = value == "round" ? 1 : value == "bevel" ? 2 : 0;
        } else if (name == "stroke-miterlimit") {
            double v;
            if (parseLength(value, v) && v >= 1) inh.miter = v;
        } else if (name == "display") {
            hidden = value == "none";
        }
    };
    for (int k = 0; k < kPropCount; ++k)
        if (at.props[k]) apply(kProps[k], at.props[k]);
    if (at.style && *at.style) {
        forEachStyleDecl(at.style, apply);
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
