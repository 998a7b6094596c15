// Number scanning and formatting for SVG attribute values.
#pragma once

#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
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

// Appends the run of decimal digits at q to m (m * 10^n + digits, wrapping on
// long runs) and returns its end. Eight bytes at a time where they can be read.
[[gnu::always_inline]] inline const char* scanDigits(const char* q, const char* e, uint64_t& m) {
    if constexpr (std::endian::native == std::endian::little) {
        static constexpr uint64_t kScale[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
        while (e - q >= 8) {
            uint64_t w;
            std::memcpy(&w, q, 8);
            const uint64_t x = w ^ 0x3030303030303030u;  // digits become 0..9
            // High bit of a byte: not a digit (its value is 10 or more). A carry
            // out of a byte only reaches bytes after the first non-digit.
            const uint64_t other = (x | (x + 0x7676767676767676u)) & 0x8080808080808080u;
            const int n = other ? std::countr_zero(other) >> 3 : 8;
            if (n == 0) return q;
            // The n digits in the high bytes (zeros before them), then the
            // usual pairwise sums: 2, 4, then 8 digits.
            uint64_t y = x << (8 * (8 - n));
            y = y * 10 + (y >> 8);
            y = (((y & 0x000000FF000000FFu) * (100 + (1000000ull << 32))) +
                 (((y >> 16) & 0x000000FF000000FFu) * (1 + (10000ull << 32)))) >> 32;
            m = m * kScale[n] + y;
            q += n;
            if (n < 8) return q;
        }
    }
    for (; q != e && isDigit(*q); ++q) m = m * 10 + static_cast<uint64_t>(*q - '0');
    return q;
}

// Decimal numbers of at most 19 digits whose value is an integer
// below 2^53 times a power of ten up to 22: one multiplication or division of
// two exact doubles, so correctly rounded, the same value from_chars gives.
// False (p untouched) for anything else.
[[gnu::always_inline]] inline bool scanShortDecimal(const char*& p, const char* e, double& v) {
    static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const char* q = p;
    bool neg = q != e && *q == '-';
    if (neg) ++q;
    // Digits are counted once per run, not one by one; m may wrap on a long
    // run, which is then refused anyway.
    uint64_t m = 0;
    const char* run = q;
    q = scanDigits(q, e, m);
    ptrdiff_t digits = q - run, fraction = 0;  // leading zeros count too: 19 digits never overflow
    if (q != e && *q == '.') {
        run = ++q;
        q = scanDigits(q, e, m);
        fraction = q - run;
        digits += fraction;
    }
    if (digits > 19) return false;
    int exp10 = -static_cast<int>(fraction);
    if (q != e && (*q == 'e' || *q == 'E')) {
        const char* r = q + 1;
        bool eneg = false;
        if (r != e && (*r == '+' || *r == '-')) eneg = *r++ == '-';
        if (r != e && isDigit(*r)) {
            int x = 0;
            for (; r != e && isDigit(*r); ++r)
                if (x < 100000) x = x * 10 + (*r - '0');
            exp10 += eneg ? -x : x;
            q = r;
        }
    }
    double x;
    if (m == 0) {
        x = 0;
    } else {
        if (m > (uint64_t(1) << 53) || exp10 < -22 || exp10 > 22) return false;
        x = static_cast<double>(m);
        x = exp10 < 0 ? x / kPow10[-exp10] : x * kPow10[exp10];
    }
    v = neg ? -x : x;
    p = q;
    return true;
}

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
    if (scanShortDecimal(s, e, v)) {
        p = s;
        return NumStatus::Ok;
    }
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

// Shortest text that reads back as exactly v, "-0" included: for values kept
// exactly (the ambrel: attributes), where the sign of a zero counts.
inline void appendExactNumber(std::string& out, float v) {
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
