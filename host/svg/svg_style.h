// Paint, colour, length and transform values of SVG attributes.
#pragma once

#include "host/svg/affine.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/platform/amb_platform.h"

namespace amb::host::svg {

struct Paint {
    enum class Type { None, Color, Url, CurrentColor } type = Type::None;
    Color color{};     // Type::Color: the kind and components
    std::string text;  // Type::Url: the whole value, fallback included
    std::string urlId; // Type::Url: the referenced id
};

// False when the value is not a paint this reader knows. Plain sRGB values
// become RGB colours (components /255), device-cmyk() and icc-color() with four
// components CMYK colours.
bool parsePaint(std::string_view value, Paint& out);
// sRGB 0-255 of a colour as a renderer should show it (CMYK and grey converted).
void fallbackRgb(const Color& c, int rgb[3]);
std::string hexColor(const int rgb[3]);
// Whether the colour is an RGB colour that "#rrggbb" carries exactly.
bool hexExact(const Color& c);

// "rgb r g b", "cmyk c m y k", "gray g": the exact kind and components.
std::string exactColorText(const Color& c);
bool parseExactColor(std::string_view text, Color& out);

// A length in user units (px); percentages are taken as the fallback.
bool parseLength(std::string_view text, double& out, double percentBase = 0);
// An SVG transform list as an affine in lib2geom's row-vector convention.
bool parseTransform(std::string_view text, Affine& out);
std::string transformText(const Affine& m);

// style="a:b;c:d" declarations, in order.
std::vector<std::pair<std::string, std::string>> parseStyleAttr(std::string_view style);
std::string styleAttrText(const std::vector<std::pair<std::string, std::string>>& decls);

}  // namespace amb::host::svg
