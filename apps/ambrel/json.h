// The few JSON writers the commands share: --json output is built as text.
#pragma once

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>

namespace amb::ambrel {

inline void jsonString(std::string& out, std::string_view s) {
    out += '"';
    for (char c : s) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

inline void jsonBool(std::string& out, bool b) { out += b ? "true" : "false"; }

inline void jsonInt(std::string& out, int64_t v) {
    char buf[24];
    out.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

namespace detail {

// Lays out the shortest digits the way printf's %.9g would lay out the same
// digits: fixed from 1e-4 up to 1e9, scientific with a two-digit exponent outside.
// A number whose nine-digit form was already its shortest keeps its text.
inline void layOutShortest(std::string& out, const char* sci, const char* end) {
    // sci is to_chars' shortest scientific form: [-]d[.ddd]e(+|-)xx
    if (*sci == '-') {
        out += '-';
        ++sci;
    }
    const char* e = std::find(sci, end, 'e');
    char digits[24];
    int n = 0;
    for (const char* c = sci; c != e; ++c)
        if (*c != '.') digits[n++] = *c;
    int x = 0;
    std::from_chars(e + 1 + (e[1] == '+'), end, x);
    if (x < -4 || x >= 9) {
        out += digits[0];
        if (n > 1) {
            out += '.';
            out.append(digits + 1, static_cast<size_t>(n - 1));
        }
        out += 'e';
        out += x < 0 ? '-' : '+';
        const int ax = x < 0 ? -x : x;
        if (ax < 10) out += '0';
        jsonInt(out, ax);
    } else if (x < 0) {
        out += "0.";
        out.append(static_cast<size_t>(-x - 1), '0');
        out.append(digits, static_cast<size_t>(n));
    } else if (n <= x + 1) {
        out.append(digits, static_cast<size_t>(n));
        out.append(static_cast<size_t>(x + 1 - n), '0');
    } else {
        out.append(digits, static_cast<size_t>(x + 1));
        out += '.';
        out.append(digits + x + 1, static_cast<size_t>(n - x - 1));
    }
}

}  // namespace detail

// The shortest decimal that reads back to the same float; null where JSON has no
// number. The host holds points, components and sizes as floats.
inline void jsonNumber(std::string& out, float v) {
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    detail::layOutShortest(out, buf, r.ptr);
}

// A double that holds a float exactly (every value set through the suites) is
// written as that float; any other double as its own shortest round trip.
inline void jsonNumber(std::string& out, double v) {
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    if (std::fabs(v) <= std::numeric_limits<float>::max()) {
        if (const float f = static_cast<float>(v); static_cast<double>(f) == v) {
            jsonNumber(out, f);
            return;
        }
    }
    char buf[40];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    detail::layOutShortest(out, buf, r.ptr);
}

}  // namespace amb::ambrel
