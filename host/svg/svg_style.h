// Paint, colour, length and transform values of SVG attributes.
#pragma once

#include "host/svg/affine.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/svg/svg_number.h"
#include "shell/platform/amb_platform.h"

namespace amb::host::svg {

struct Paint {
    enum class Type { None, Color, Url, CurrentColor } type = Type::None;
    Color color{};     // Type::Color: the kind and components
    std::string text;  // Type::Url: the whole value, fallback included
    std::string urlId; // Type::Url: the referenced id
    float alpha = 1;   // Type::Color: the colour's own alpha (#rgba, rgba(), transparent), 0 to 1
};

// False when the value is not a paint this reader knows. Plain sRGB values
// (#rgb, #rgba, #rrggbb, #rrggbbaa, rgb(), rgba(), hsl(), hsla(), transparent
// and names; components out of range clamped) become RGB colours
// (components /255) with their alpha; device-cmyk() and icc-color() with
// four components CMYK colours.
bool parsePaint(std::string_view value, Paint& out);
// The reference of the url() that v starts with ("url(" first): the id
// without its '#', and the place of the ')'. False where CSS reads no url: an
// unquoted reference holding a quote, '(', a blank or a control character,
// a quoted one with its quote left open or inside it.
bool urlReference(std::string_view v, std::string_view& ref, size_t& close);
// sRGB 0-255 of a colour as a renderer should show it (CMYK and grey converted).
void fallbackRgb(const Color& c, int rgb[3]);
std::string hexColor(const int rgb[3]);
// Whether the colour is an RGB colour that "#rrggbb" carries exactly.
bool hexExact(const Color& c);

// "rgb r g b", "cmyk c m y k", "gray g": the exact kind and components.
std::string exactColorText(const Color& c);
bool parseExactColor(std::string_view text, Color& out);

// The viewport that vw, vh, vmin and vmax refer to, in px.
struct Viewport {
    double width = 0, height = 0;
};
// A length in user units (px); percentages of percentBase (none when 0).
// Font-relative units take the initial font (16 px; ch and ex half of it);
// viewport units are refused without a viewport.
bool parseLength(std::string_view text, double& out, double percentBase = 0, const Viewport* viewport = nullptr);
// An SVG transform list as an affine in lib2geom's row-vector convention.
bool parseTransform(std::string_view text, Affine& out);
std::string transformText(const Affine& m);

// A stroke width in user units as SVG can hold it. A negative width, which
// renderers draw as no stroke, is written as 0 and its value given in
// `exact` for the host's own attribute ("ambrel:stroke-width"); else `exact`
// is left empty.
std::string strokeWidthText(double width, std::string& exact);
// The same for a width in points that the reader scales by `scale`: the shortest text that reads back to it.
std::string strokeWidthText(float width, double scale, std::string& exact);

inline std::string_view trimWsp(std::string_view s) {
    while (!s.empty() && isWsp(s.front())) s.remove_prefix(1);
    while (!s.empty() && isWsp(s.back())) s.remove_suffix(1);
    return s;
}

// Calls fn(name, value) for each declaration of style="a:b;c:d", in order,
// both trimmed; declarations without a colon or a name are passed over.
// Where the declaration starting at pos ends: the next ';' outside quotes and
// parentheses, as CSS reads it (url(a;b) and 'a;b' are one value). When a
// quote or parenthesis is never closed, the next ';' (or the end) anyway.
inline size_t declEnd(std::string_view style, size_t pos) {
    char quote = 0;
    int depth = 0;
    for (size_t i = pos; i < style.size(); ++i) {
        const char c = style[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (depth > 0) --depth;
        } else if (c == ';' && depth == 0) {
            return i;
        }
    }
    if (quote == 0 && depth == 0) return style.size();
    const size_t semi = style.find(';', pos);
    return semi == std::string_view::npos ? style.size() : semi;
}

template <class Fn>
void forEachStyleDecl(std::string_view style, Fn&& fn) {
    size_t pos = 0;
    while (pos < style.size()) {
        size_t semi = declEnd(style, pos);
        std::string_view decl = style.substr(pos, semi - pos);
        size_t colon = decl.find(':');
        if (colon != std::string_view::npos) {
            std::string_view name = trimWsp(decl.substr(0, colon));
            if (!name.empty()) fn(name, trimWsp(decl.substr(colon + 1)));
        }
        pos = semi + 1;
    }
}

// style="a:b;c:d" declarations, in order.
std::vector<std::pair<std::string, std::string>> parseStyleAttr(std::string_view style);
std::string styleAttrText(const std::vector<std::pair<std::string, std::string>>& decls);

}  // namespace amb::host::svg
