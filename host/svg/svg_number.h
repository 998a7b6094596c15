// Number scanning and formatting for SVG attribute values.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

namespace amb::host::svg {

inline bool isWsp(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
inline bool isDigit(char c) { return c >= '0' && c <= '9'; }
inline bool startsNumber(char c) { return isDigit(c) || c == '-' || c == '+' || c == '.'; }

inline const char* skipWsp(const char* p, const char* e) {
    while (p != e && isWsp(*p)) ++p;
    return p;
}

inline const char* skipCommaWsp(const char* p, const char* e) {
    p = skipWsp(p, e);
    if (p != e && *p == ',') p = skipWsp(p + 1, e);
    return p;
}

enum class NumStatus { Ok, None, NotFinite };

// Scans one SVG number at p (no leading blanks). Rejects "inf"/"nan" spellings,
// which from_chars would accept; values beyond double range are NotFinite.
inline NumStatus scanNumber(const char*& p, const char* e, double& v) {
    const char* s = p;
    if (s == e) return NumStatus::None;
    bool plus = *s == '+';
    if (plus) ++s;
    const char* body = s;
    if (body != e && *body == '-') ++body;
    if (body == e || !(isDigit(*body) || (*body == '.' && body + 1 != e && isDigit(body[1]))))
        return NumStatus::None;
    auto r = std::from_chars(s, e, v, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) {
        // Underflow to zero is harmless; overflow is not.
        double probe = std::strtod(std::string(s, r.ptr).c_str(), nullptr);
        if (std::isinf(probe)) return NumStatus::NotFinite;
        v = probe;
    } else if (r.ec != std::errc()) {
        return NumStatus::None;
    }
    if (!std::isfinite(v)) return NumStatus::NotFinite;
    p = r.ptr;
    return NumStatus::Ok;
}

// Shortest text that reads back as exactly v.
inline void appendNumber(std::string& out, double v) {
    if (v == 0) v = 0;  // no "-0"
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

inline void appendNumber(std::string& out, float v) {
    if (v == 0) v = 0;
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

inline std::string numberText(double v) {
    std::string s;
    appendNumber(s, v);
    return s;
}

}  // namespace amb::host::svg
