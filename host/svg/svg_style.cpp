/*
 * Reads the text of SVG attributes into paints, lengths, transforms and style declarations, and
 * writes colours, matrices, stroke widths and styles back as text. A paint goes through
 * parsePaint, which settles keywords, url() and device-cmyk() itself and hands the rest to
 * parseSrgb. Colours that "#rrggbb" cannot hold bit for bit are told apart by hexExact and can
 * travel as text between exactColorText and parseExactColor. The functions keep no state between
 * calls. The parsers report failure by returning false, and some have already written to their
 * output by then, so a caller must test the result before using it.
 */
#include "host/svg/svg_style.h"


#include <algorithm>
#include <cmath>
#include <cstring>

#include "host/svg/svg_number.h"

namespace amb::host::svg {

namespace {

// Compares without regard to case, byte by byte. The cast to unsigned char is required because
// std::tolower is undefined for a negative char, which a byte of 0x80 or more can be.
bool iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

struct Named {
    const char* name;
    unsigned rgb;
};
// Each value is packed as 0xRRGGBB and split by shifts in parseSrgb. Both spellings of grey need
// entries of their own, since the lookup compares whole names. Names are stored in lower case but
// match in any case.
constexpr Named kNamed[] = {
    {"black", 0x000000},   {"silver", 0xc0c0c0}, {"gray", 0x808080},    {"grey", 0x808080},
    {"white", 0xffffff},   {"maroon", 0x800000}, {"red", 0xff0000},     {"purple", 0x800080},
    {"fuchsia", 0xff00ff}, {"magenta", 0xff00ff}, {"green", 0x008000},  {"lime", 0x00ff00},
    {"olive", 0x808000},   {"yellow", 0xffff00}, {"navy", 0x000080},    {"blue", 0x0000ff},
    {"teal", 0x008080},    {"aqua", 0x00ffff},   {"cyan", 0x00ffff},    {"orange", 0xffa500},
    {"pink", 0xffc0cb},    {"brown", 0xa52a2a},  {"gold", 0xffd700},    {"violet", 0xee82ee},
    {"indigo", 0x4b0082},  {"darkgray", 0xa9a9a9}, {"darkgrey", 0xa9a9a9}, {"lightgray", 0xd3d3d3},
    {"lightgrey", 0xd3d3d3}, {"darkred", 0x8b0000}, {"darkgreen", 0x006400}, {"darkblue", 0x00008b},
    {"lightblue", 0xadd8e6}, {"steelblue", 0x4682b4}, {"skyblue", 0x87ceeb}, {"tomato", 0xff6347},
    {"coral", 0xff7f50},   {"salmon", 0xfa8072}, {"khaki", 0xf0e68c},   {"beige", 0xf5f5dc},
    {"tan", 0xd2b48c},     {"crimson", 0xdc143c}, {"orchid", 0xda70d6}, {"plum", 0xdda0dd},
    {"turquoise", 0x40e0d0}, {"chocolate", 0xd2691e}, {"firebrick", 0xb22222}, {"forestgreen", 0x228b22},
    {"seagreen", 0x2e8b57}, {"royalblue", 0x4169e1}, {"slategray", 0x708090}, {"slategrey", 0x708090},
    {"dimgray", 0x696969}, {"dimgrey", 0x696969}, {"whitesmoke", 0xf5f5f5}, {"ivory", 0xfffff0},
};

// Expects components already within 0 to 255, as it does not clamp. The division is done in float
// in the same form as in hexExact, so a colour built here passes that bitwise test. The matrix is
// set to the identity because Color{} alone would leave its coefficients zero.
Color rgbColor(int r, int g, int b) {
    Color c{};
    c.kind = kThreeColor;
    c.c[0] = static_cast<float>(r) / 255.0f;
    c.c[1] = static_cast<float>(g) / 255.0f;
    c.c[2] = static_cast<float>(b) / 255.0f;
    c.matrix = {1, 0, 0, 1, 0, 0};
    return c;
}

// Returns 0 to 15, or -1 for a character that is no hex digit, so callers must test the sign
// before doing arithmetic with it.
int hexDigit(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    return -1;
}

// Numbers of a functional notation "name(a, b c)"; percentages scaled by pct.
bool parseArgs(std::string_view body, std::vector<double>& out, std::vector<bool>* percent = nullptr) {
    // Numbers are appended to `out` as written, without dividing percentages; `percent` receives
    // one flag per number at the same index, and the caller does the scaling. An empty or blank
    // body succeeds with nothing added, so callers check the count. After a failure the numbers
    // read so far remain in `out`.
    const char* p = body.data();
    const char* e = p + body.size();
    p = skipWsp(p, e);
    while (p != e) {
        double v;
        if (scanNumber(p, e, v) != NumStatus::Ok) return false;
        bool pc = p != e && *p == '%';
        if (pc) ++p;
        out.push_back(v);
        if (percent) percent->push_back(pc);
        p = skipCommaWsp(p, e);
    }
    return true;
}

// The arguments of rgb(), hsl() and their alpha forms: commas or blanks
// between them, the alpha after a '/' in the blank form; a unit after a
// number (an hue's "deg") is given in `unit`.
struct ColorArg {
    // The unit is a view into the parsed text, so it must not outlive that text. It is empty for a
    // plain number.
    double v = 0;
    std::string_view unit;
};
bool colorArgs(std::string_view body, std::vector<ColorArg>& out) {
    const char* p = body.data();
    const char* e = p + body.size();
    p = skipWsp(p, e);
    while (p != e) {
        ColorArg a;
        // Infinite and NaN values are refused here because the callers later round to integers,
        // which has no meaningful result for them.
        if (scanNumber(p, e, a.v) != NumStatus::Ok || !std::isfinite(a.v)) return false;
        const char* u = p;
        while (p != e && (*p == '%' || std::isalpha(static_cast<unsigned char>(*p)))) ++p;
        a.unit = std::string_view(u, static_cast<size_t>(p - u));
        out.push_back(a);
        p = skipWsp(p, e);
        // At most one separator is taken between arguments, so "1,,2" fails at the second comma
        // when a number is expected. A comma and a slash count alike; which argument is the alpha
        // is decided by position alone.
        if (p != e && (*p == ',' || *p == '/')) p = skipWsp(p + 1, e);
    }
    return true;
}

// An alpha argument: a number or a percentage, clamped to 0..1.
bool alphaOf(const ColorArg& a, float& alpha) {
    // Other units fail before `alpha` is written. For example "50%" gives 0.5, and a plain 3 is
    // clamped to 1.
    if (!a.unit.empty() && a.unit != "%") return false;
    alpha = static_cast<float>(std::clamp(a.unit == "%" ? a.v / 100 : a.v, 0.0, 1.0));
    return true;
}

// Clamping comes before rounding, so an out-of-range component saturates instead of leaving the
// range that rgbColor expects: 300 becomes 255 and -5 becomes 0.
int channel(double x) { return static_cast<int>(std::lround(std::clamp(x, 0.0, 255.0))); }

// Expects trimmed text. The forms are tried in the order hex, "transparent", function, name, and
// text with a parenthesis that ends in ')' never reaches the name table. Alpha starts at 1, so
// forms without one are opaque. `out` is written only when the text is accepted, but `alpha` can
// change even on failure.
bool parseSrgb(std::string_view v, Color& out, float& alpha) {
    alpha = 1;
    if (v.empty()) return false;
    if (v[0] == '#') {
        std::string_view h = v.substr(1);
        int d[8];
        if (h.size() != 3 && h.size() != 4 && h.size() != 6 && h.size() != 8) return false;
        for (size_t i = 0; i < h.size(); ++i)
            if ((d[i] = hexDigit(h[i])) < 0) return false;
        // A short form doubles each digit, which is multiplying by 17: "#f80" has digits 15, 8, 0
        // and gives 255, 136, 0. The long form joins pairs, so "80" gives 8 * 16 + 0 = 128.
        if (h.size() <= 4) {
            out = rgbColor(d[0] * 17, d[1] * 17, d[2] * 17);
            if (h.size() == 4) alpha = static_cast<float>(d[3] * 17) / 255.0f;
        } else {
            out = rgbColor(d[0] * 16 + d[1], d[2] * 16 + d[3], d[4] * 16 + d[5]);
            if (h.size() == 8) alpha = static_cast<float>(d[6] * 16 + d[7]) / 255.0f;
        }
        return true;
    }
    if (iequals(v, "transparent")) {
        out = rgbColor(0, 0, 0);
        alpha = 0;
        return true;
    }
    const size_t open = v.find('(');
    if (open != std::string_view::npos && v.back() == ')') {
        const std::string_view fn = trimWsp(v.substr(0, open));
        const bool rgb = iequals(fn, "rgb") || iequals(fn, "rgba");
        const bool hsl = iequals(fn, "hsl") || iequals(fn, "hsla");
        if (!rgb && !hsl) return false;
        std::vector<ColorArg> a;
        // The length leaves out the name, the '(' and the final ')': for "rgb(1,2,3)", size 10 and
        // open 3 give 5 characters, "1,2,3".
        if (!colorArgs(v.substr(open + 1, v.size() - open - 2), a) || (a.size() != 3 && a.size() != 4)) return false;
        if (a.size() == 4 && !alphaOf(a[3], alpha)) return false;
        if (rgb) {
            int c[3];
            for (int i = 0; i < 3; ++i) {
                if (!a[i].unit.empty() && a[i].unit != "%") return false;
                // A percentage is taken of 255, so 20% becomes 51. Each component is checked on
                // its own, so percentages and plain numbers may be mixed.
                c[i] = channel(a[i].unit == "%" ? a[i].v * 2.55 : a[i].v);
            }
            out = rgbColor(c[0], c[1], c[2]);
            return true;
        }
        // hsl: the hue in degrees (or another angle unit), saturation and
        // lightness as percentages.
        double hue = a[0].v;
        if (a[0].unit == "rad") hue *= 180 / M_PI;
        else if (a[0].unit == "grad") hue *= 0.9;
        else if (a[0].unit == "turn") hue *= 360;
        else if (!a[0].unit.empty() && a[0].unit != "deg") return false;
        // Saturation and lightness need a percent sign; the one exception is a plain 0, which
        // means the same either way.
        for (int i = 1; i < 3; ++i)
            if (a[i].unit != "%" && !(a[i].unit.empty() && a[i].v == 0)) return false;
        const double s = std::clamp(a[1].v / 100, 0.0, 1.0), l = std::clamp(a[2].v / 100, 0.0, 1.0);
        // std::fmod keeps the sign of its argument, so a negative hue needs a full turn added: -30
        // becomes 330.
        hue = std::fmod(hue, 360.0);
        if (hue < 0) hue += 360;
        // c is the spread between the strongest and weakest channel, x the middle channel's share
        // and m the amount added to all three. For hsl(210, 50%, 40%): c = 0.4, x = 0.2, m = 0.2,
        // sector 3, so the channels are 0.2, 0.4, 0.6, or 51, 102, 153.
        const double c = (1 - std::fabs(2 * l - 1)) * s;
        const double x = c * (1 - std::fabs(std::fmod(hue / 60, 2.0) - 1));
        const double m = l - c / 2;
        double r = 0, g = 0, b = 0;
        // The % 6 covers a tiny negative hue: adding 360 can round to exactly 360, which would be
        // sector 6 and must count as sector 0.
        switch (static_cast<int>(hue / 60) % 6) {
            case 0: r = c; g = x; break;
            case 1: r = x; g = c; break;
            case 2: g = c; b = x; break;
            case 3: g = x; b = c; break;
            case 4: r = x; b = c; break;
            default: r = c; b = x; break;
        }
        out = rgbColor(channel((r + m) * 255), channel((g + m) * 255), channel((b + m) * 255));
        return true;
    }
    for (const Named& n : kNamed)
        if (iequals(v, n.name)) {
            out = rgbColor(static_cast<int>(n.rgb >> 16), static_cast<int>((n.rgb >> 8) & 255),
                           static_cast<int>(n.rgb & 255));
            return true;
        }
    return false;
}

// Reads exactly four values from `a` and stores them without clamping; the caller guarantees the
// count and has already turned percentages into fractions.
Color cmykColor(const double* a) {
    Color c{};
    c.kind = kFourColor;
    for (int i = 0; i < 4; ++i) c.c[i] = static_cast<float>(a[i]);
    c.matrix = {1, 0, 0, 1, 0, 0};
    return c;
}

}  // namespace

// The caller must have checked the "url(" prefix, since four characters are skipped unseen. `ref`
// is a view into v and must be copied to outlive it. On success it may be empty, as for "url()".
// The first ')' ends the reference even inside quotes, so a quoted one containing ')' is cut there
// and refused for its missing end quote.
bool urlReference(std::string_view v, std::string_view& ref, size_t& close) {
    close = v.find(')');
    if (close == std::string_view::npos) return false;
    ref = trimWsp(v.substr(4, close - 4));
    if (!ref.empty() && (ref.front() == '"' || ref.front() == '\'')) {
        const char quote = ref.front();
        if (ref.size() < 2 || ref.back() != quote) return false;  // a quote left open
        ref = ref.substr(1, ref.size() - 2);
        if (ref.find(quote) != std::string_view::npos) return false;
    } else if (std::any_of(ref.begin(), ref.end(), [](char c) {
                   return c == '"' || c == '\'' || c == '(' || isWsp(c) || static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
               })) {
        return false;
    }
    if (!ref.empty() && ref.front() == '#') ref.remove_prefix(1);
    return true;
}

bool parsePaint(std::string_view value, Paint& out) {
    std::string_view v = trimWsp(value);
    // The result is reset first, so nothing from an earlier parse into the same Paint survives,
    // whichever branch follows.
    out = Paint{};
    if (v == "none") {
        out.type = Paint::Type::None;
        return true;
    }
    if (iequals(v, "currentColor")) {
        out.type = Paint::Type::CurrentColor;
        return true;
    }
    // The whole value is kept in `text` as well as the id, because what follows the ')' is not
    // interpreted here.
    if (v.size() > 4 && v.substr(0, 4) == "url(") {
        size_t close;
        std::string_view ref;
        if (!urlReference(v, ref, close)) return false;
        out.type = Paint::Type::Url;
        out.text = std::string(v);
        out.urlId = std::string(ref);
        return true;
    }
    if (v.size() > 12 && iequals(v.substr(0, 12), "device-cmyk(") && v.back() == ')') {
        std::vector<double> a;
        std::vector<bool> pc;
        // The prefix has 12 characters and the closing parenthesis one, hence 13. The size check
        // above ensures this does not wrap below zero.
        if (!parseArgs(v.substr(12, v.size() - 13), a, &pc) || a.size() < 4) return false;
        for (int i = 0; i < 4; ++i)
            if (pc[i]) a[i] /= 100;
        out.type = Paint::Type::Color;
        out.color = cmykColor(a.data());
        return true;
    }
    // "<srgb> [icc-color(profile, components...)]"
    size_t icc = v.find("icc-color(");
    // The sRGB part must be valid by itself, even when icc-color() follows, and it supplies the
    // alpha in both cases.
    std::string_view base = trimWsp(icc == std::string_view::npos ? v : v.substr(0, icc));
    if (!parseSrgb(base, out.color, out.alpha)) return false;
    out.type = Paint::Type::Color;
    if (icc != std::string_view::npos) {
        std::string_view body = v.substr(icc + 10);
        size_t close = body.find(')');
        size_t comma = body.find(',');
        // The text before the first comma is the profile name and is skipped. Unless exactly four
        // components follow, the sRGB colour already read stands and the paint still succeeds.
        if (close != std::string_view::npos && comma != std::string_view::npos && comma < close) {
            std::vector<double> a;
            if (parseArgs(body.substr(comma + 1, close - comma - 1), a) && a.size() == 4)
                out.color = cmykColor(a.data());
        }
    }
    return true;
}

// Grey and CMYK components measure ink, so 0 is white and they are subtracted from 1. CMYK 0, 0.5,
// 1, 0.2 gives 0.8, 0.4, 0, written as 204, 102, 0. Other kinds come out black.
void fallbackRgb(const Color& c, int rgb[3]) {
    double r = 0, g = 0, b = 0;
    switch (c.kind) {
        case kGrayColor: r = g = b = 1.0 - c.c[0]; break;
        case kFourColor:
            r = (1.0 - c.c[0]) * (1.0 - c.c[3]);
            g = (1.0 - c.c[1]) * (1.0 - c.c[3]);
            b = (1.0 - c.c[2]) * (1.0 - c.c[3]);
            break;
        case kThreeColor: r = c.c[0]; g = c.c[1]; b = c.c[2]; break;
        default: break;
    }
    double v[3] = {r, g, b};
    for (int i = 0; i < 3; ++i) rgb[i] = static_cast<int>(std::lround(std::clamp(v[i], 0.0, 1.0) * 255.0));
}

// Uses only the low eight bits of each component, so callers pass values within 0 to 255, as
// fallbackRgb produces them.
std::string hexColor(const int rgb[3]) {
    static const char* digits = "0123456789abcdef";
    std::string s = "#";
    for (int i = 0; i < 3; ++i) {
        s += digits[(rgb[i] >> 4) & 15];
        s += digits[rgb[i] & 15];
    }
    return s;
}

bool hexExact(const Color& c) {
    if (c.kind != kThreeColor) return false;
    for (int i = 0; i < 3; ++i) {
        float x = c.c[i];
        // Written as a negated range test so that NaN, for which both comparisons are false, is
        // refused too.
        if (!(x >= 0.0f && x <= 1.0f)) return false;
        long k = std::lround(static_cast<double>(x) * 255.0);
        float back = static_cast<float>(k) / 255.0f;
        // Compares bits, not values, so -0 is not taken for 0. A component of 0.5 rounds to 128,
        // and 128 / 255 is about 0.50196, so it is not exact.
        if (std::memcmp(&back, &x, sizeof x) != 0) return false;
    }
    return true;
}

// Gives an empty string for kinds other than these three. The keyword and component count must
// stay in step with parseExactColor.
std::string exactColorText(const Color& c) {
    std::string s;
    int n = 0;
    switch (c.kind) {
        case kGrayColor: s = "gray"; n = 1; break;
        case kFourColor: s = "cmyk"; n = 4; break;
        case kThreeColor: s = "rgb"; n = 3; break;
        default: return {};
    }
    for (int i = 0; i < n; ++i) {
        s += ' ';
        appendExactNumber(s, c.c[i]);
    }
    return s;
}

bool parseExactColor(std::string_view text, Color& out) {
    text = trimWsp(text);
    int n;
    int32_t kind;
    size_t skip;
    if (text.substr(0, 5) == "gray ") { kind = kGrayColor; n = 1; skip = 5; }
    else if (text.substr(0, 5) == "cmyk ") { kind = kFourColor; n = 4; skip = 5; }
    else if (text.substr(0, 4) == "rgb ") { kind = kThreeColor; n = 3; skip = 4; }
    else return false;
    Color c{};
    c.kind = kind;
    c.matrix = {1, 0, 0, 1, 0, 0};
    const char* p = text.data() + skip;
    const char* e = text.data() + text.size();
    for (int i = 0; i < n; ++i) {
        p = skipWsp(p, e);
        // std::from_chars skips no blanks, hence skipWsp before each number. It fails on an empty
        // range, so too few components are refused here, while surplus text is caught after the
        // loop. `out` is assigned only at the end and stays unchanged on failure.
        auto r = std::from_chars(p, e, c.c[i]);
        if (r.ec != std::errc() || !std::isfinite(c.c[i])) return false;
        p = r.ptr;
    }
    if (skipWsp(p, e) != e) return false;
    out = c;
    return true;
}

// Units are matched in exact case. Each becomes a factor to px: 12pt is 12 * 96 / 72 = 16, and
// 50vw in a viewport 800 wide is 50 * 8 = 400. `out` is written before the final check, so an
// overflowing product returns false but leaves a non-finite value there.
bool parseLength(std::string_view text, double& out, double percentBase, const Viewport* viewport) {
    text = trimWsp(text);
    const char* p = text.data();
    const char* e = p + text.size();
    double v;
    if (scanNumber(p, e, v) != NumStatus::Ok) return false;
    std::string_view unit(p, static_cast<size_t>(e - p));
    unit = trimWsp(unit);
    double f;
    if (unit.empty() || unit == "px") f = 1;
    else if (unit == "pt") f = 96.0 / 72.0;
    else if (unit == "pc") f = 16;
    else if (unit == "mm") f = 96.0 / 25.4;
    else if (unit == "cm") f = 96.0 / 2.54;
    else if (unit == "in") f = 96;
    else if (unit == "Q") f = 96.0 / 101.6;
    else if (unit == "em" || unit == "rem") f = 16;
    else if (unit == "ex" || unit == "ch") f = 8;
    else if (unit == "vw" || unit == "vh" || unit == "vmin" || unit == "vmax") {
        if (!viewport) return false;
        const double w = viewport->width, h = viewport->height;
        f = (unit == "vw" ? w : unit == "vh" ? h : unit == "vmin" ? std::min(w, h) : std::max(w, h)) / 100;
    } else if (unit == "%") {
        if (percentBase <= 0) return false;
        f = percentBase / 100;
    } else return false;
    out = v * f;
    return std::isfinite(out);
}

bool parseTransform(std::string_view text, Affine& out) {
    const char* p = text.data();
    const char* e = p + text.size();
    // An empty list leaves the identity and succeeds. In "translate(10) scale(2)" the scale acts
    // on a point first: x = 3 becomes 6, then 16.
    Affine total = Affine::identity();
    p = skipCommaWsp(p, e);
    while (p != e) {
        const char* nameStart = p;
        while (p != e && std::isalpha(static_cast<unsigned char>(*p))) ++p;
        std::string_view name(nameStart, static_cast<size_t>(p - nameStart));
        p = skipWsp(p, e);
        if (p == e || *p != '(') return false;
        const char* close = static_cast<const char*>(std::memchr(p, ')', static_cast<size_t>(e - p)));
        if (!close) return false;
        std::vector<double> a;
        if (!parseArgs(std::string_view(p + 1, static_cast<size_t>(close - p - 1)), a)) return false;
        Affine m;
        const double deg = M_PI / 180.0;
        if (name == "matrix" && a.size() == 6) m = Affine{a[0], a[1], a[2], a[3], a[4], a[5]};
        else if (name == "translate" && (a.size() == 1 || a.size() == 2))
            m = Affine::translate(a[0], a.size() == 2 ? a[1] : 0);
        else if (name == "scale" && (a.size() == 1 || a.size() == 2))
            m = Affine::scale(a[0], a.size() == 2 ? a[1] : a[0]);
        else if (name == "rotate" && (a.size() == 1 || a.size() == 3)) {
            m = Affine::rotate(a[0] * deg);
            // In row-vector order the leftmost factor acts first: the centre is moved to the
            // origin, the rotation applied, then the centre moved back, so the centre itself stays
            // put.
            if (a.size() == 3) m = Affine::translate(-a[1], -a[2]) * m * Affine::translate(a[1], a[2]);
        } else if (name == "skewX" && a.size() == 1) m = Affine{1, 0, std::tan(a[0] * deg), 1, 0, 0};
        else if (name == "skewY" && a.size() == 1) m = Affine{1, std::tan(a[0] * deg), 0, 1, 0, 0};
        else return false;
        total = m * total;  // "A B" applies B first
        p = skipCommaWsp(close + 1, e);
    }
    // Finite arguments can still overflow when multiplied together, so the finished product is
    // checked before `out` is touched.
    for (double v : {total.a, total.b, total.c, total.d, total.e, total.f})
        if (!std::isfinite(v)) return false;
    out = total;
    return true;
}

// Writes the six coefficients in the order parseTransform reads them for "matrix", separated by
// blanks, which it accepts.
std::string transformText(const Affine& m) {
    std::string s = "matrix(";
    bool first = true;
    for (double v : {m.a, m.b, m.c, m.d, m.e, m.f}) {
        if (!first) s += ' ';
        first = false;
        appendNumber(s, v);
    }
    s += ')';
    return s;
}

std::string strokeWidthText(double width, std::string& exact) {
    exact.clear();
    // The negated test keeps zero and NaN on the ordinary path; only a width truly below zero is
    // split. A width of -2 returns "0" and leaves its own text in `exact`, which was cleared first
    // so a reused string holds nothing stale.
    if (!(width < 0)) return numberText(width);
    exact = numberText(width);
    return "0";
}

std::string strokeWidthText(float width, double scale, std::string& exact) {
    exact.clear();
    std::string t;
    appendScaled(t, width, scale);
    // The sign is tested on the unscaled width, while the text moved to `exact` is the scaled one.
    if (!(width < 0)) return t;
    exact = std::move(t);
    return "0";
}

// Copies each name and value, so the result does not depend on `style` staying alive. Repeated
// properties are all kept in order; which one wins is left to the caller.
std::vector<std::pair<std::string, std::string>> parseStyleAttr(std::string_view style) {
    std::vector<std::pair<std::string, std::string>> out;
    forEachStyleDecl(style, [&](std::string_view name, std::string_view value) {
        out.emplace_back(std::string(name), std::string(value));
    });
    return out;
}

// Joins without escaping, so a value with a ';' outside quotes and parentheses would be split when
// read back. No trailing ';' is written, and an empty list gives an empty string.
std::string styleAttrText(const std::vector<std::pair<std::string, std::string>>& decls) {
    std::string s;
    for (const auto& [name, value] : decls) {
        if (!s.empty()) s += ';';
        s += name;
        s += ':';
        s += value;
    }
    return s;
}

}  // namespace amb::host::svg
