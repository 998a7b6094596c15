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

// A decimal m * 10^exp10, negative when `neg`: the text the shortest search
// below settles on, kept as digits until it is written.
struct Decimal {
    uint64_t m = 0;
    int exp10 = 0;
    bool neg = false;
};

// The value the reader gives the text of d (scanShortDecimal's sum: one exact
// operation, so correctly rounded). Only for m below 2^53 and |exp10| <= 22.
inline double decimalValue(const Decimal& d) {
    static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const double x = static_cast<double>(d.m);
    const double v = d.exp10 < 0 ? x / kPow10[-d.exp10] : x * kPow10[d.exp10];
    return d.neg && d.m ? -v : v;
}

// d as to_chars writes a shortest form: fixed or scientific, whichever is
// shorter, fixed on a tie; "0" for zero of either sign.
inline void appendDecimal(std::string& out, Decimal d) {
    if (d.m == 0) {
        out += '0';
        return;
    }
    while (d.m % 10 == 0) {
        d.m /= 10;
        ++d.exp10;
    }
    char digits[20];
    int n = 0;
    for (uint64_t m = d.m; m; m /= 10) digits[19 - n++] = static_cast<char>('0' + m % 10);
    const char* first = digits + 20 - n;
    const int sci = d.exp10 + n - 1;  // d.ddd * 10^sci
    const int fixedLength = d.exp10 >= 0 ? n + d.exp10 : sci >= 0 ? n + 1 : 2 - d.exp10;
    const int sciLength = n + (n > 1) + 2 + (sci <= -100 || sci >= 100 ? 3 : 2);
    char buf[48];
    char* w = buf;
    if (d.neg) *w++ = '-';
    auto copy = [&w](const char* from, int count) {
        std::memcpy(w, from, static_cast<size_t>(count));
        w += count;
    };
    auto fill = [&w](int count) {
        std::memset(w, '0', static_cast<size_t>(count));
        w += count;
    };
    if (fixedLength > 40 && fixedLength > sciLength) {
        // far from 1: scientific (below)
    } else if (fixedLength <= sciLength) {
        if (d.exp10 >= 0) {
            copy(first, n);
            fill(d.exp10);
        } else if (sci >= 0) {
            copy(first, sci + 1);
            *w++ = '.';
            copy(first + sci + 1, n - sci - 1);
        } else {
            *w++ = '0';
            *w++ = '.';
            fill(-sci - 1);
            copy(first, n);
        }
        out.append(buf, w);
        return;
    }
    *w++ = *first;
    if (n > 1) {
        *w++ = '.';
        copy(first + 1, n - 1);
    }
    *w++ = 'e';
    *w++ = sci < 0 ? '-' : '+';
    const int a = sci < 0 ? -sci : sci;
    if (a >= 100) *w++ = static_cast<char>('0' + a / 100);
    *w++ = static_cast<char>('0' + a / 10 % 10);
    *w++ = static_cast<char>('0' + a % 10);
    out.append(buf, w);
}

// The decimal with the fewest digits that `fits` (the reader maps its value
// back to the stored one), searched around `anchor`, which must fit itself.
// The values that fit form an interval round the anchor, so some decimal of
// k places fits exactly when one of the two multiples of 10^-k beside the
// anchor does, and then one of k + 1 places does too: from a first guess
// `k`, the search walks down while one fits, or up until one does. False
// where the digits would not stay exact (|exp10| > 22, m beyond 2^53): the
// caller writes the anchor itself then.
template <class Fits>
bool shortestDecimal(double anchor, int k, Fits&& fits, Decimal& out) {
    static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    constexpr double kExact = 9007199254740992.0;  // 2^53
    const bool neg = std::signbit(anchor);
    const double a = std::fabs(anchor);
    if (a == 0) {
        out = {0, 0, false};
        return fits(0.0);
    }
    // 0: none of k places fits; 1: one does (in d); -1: k places cannot be exact.
    Decimal d;
    auto tryAt = [&](int places) {
        if (places > 22 || places < -22) return -1;
        const double t = places >= 0 ? a * kPow10[places] : a / kPow10[-places];
        if (!(t < kExact)) return -1;
        // The nearer multiple first, then the one on the anchor's other side.
        d = {static_cast<uint64_t>(std::llround(t)), -places, neg};
        const double v = decimalValue(d);
        if (v == anchor || fits(v)) return 1;
        d.m = (neg ? v < anchor : v > anchor) ? d.m - 1 : d.m + 1;
        return fits(decimalValue(d)) ? 1 : 0;
    };
    int r = tryAt(k);
    if (r == 1) {
        // Fewer places while one fits; zero ends it (nothing is shorter).
        do {
            out = d;
        } while (out.m != 0 && tryAt(--k) == 1);
        return true;
    }
    while (r == 0) r = tryAt(++k);
    if (r != 1) return false;
    out = d;
    return true;
}

// The decimal with the fewest digits in [lo, hi] (0 < lo <= hi, found from
// an estimate `k` of its places), the one nearest `near` among them; false
// where no exact m * 10^-k can be found. The interval stands for the values
// that fit: the caller checks the decimal it gets.
inline bool shortestIn(double lo, double hi, double near, int k, Decimal& out) {
    static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    constexpr double kExact = 9007199254740992.0;  // 2^53
    uint64_t mLo = 0, mHi = 0;
    // 1: a multiple of 10^-k in the interval, 0: none, -1: not exact.
    auto test = [&](int places) {
        if (places > 22 || places < -22) return -1;
        const double s = places >= 0 ? kPow10[places] : 1 / kPow10[-places];
        const double l = lo * s, h = hi * s;
        if (!(h < kExact)) return -1;
        // Below 2^53 both fit a signed integer, whose conversions are one instruction.
        int64_t i = static_cast<int64_t>(l);
        if (static_cast<double>(i) < l) ++i;
        mLo = static_cast<uint64_t>(i);
        mHi = static_cast<uint64_t>(static_cast<int64_t>(h));
        return mLo <= mHi ? 1 : 0;
    };
    int r = test(k);
    if (r == 1) {
        while (test(k - 1) == 1) --k;
        test(k);
    } else {
        while (r == 0) r = test(++k);
        if (r != 1) return false;
    }
    const double s = k >= 0 ? kPow10[k] : 1 / kPow10[-k];
    const double n = near * s;
    uint64_t m = n <= static_cast<double>(mLo)   ? mLo
                 : n >= static_cast<double>(mHi) ? mHi
                                                 : static_cast<uint64_t>(static_cast<int64_t>(n + 0.5));
    out = {m, -k, false};
    return true;
}

// A length the reader scales into points (a stroke width, a dash): the
// shortest text whose value times `scale`, rounded to a float, is `stored`
// again; the double stored / scale in full where none is.
inline void appendScaled(std::string& out, float stored, double scale) {
    const double anchor = static_cast<double>(stored) / scale;
    auto fits = [&](double v) {
        const float back = static_cast<float>(v * scale);
        return std::memcmp(&back, &stored, sizeof back) == 0;
    };
    Decimal d;
    if (std::isfinite(anchor) && fits(anchor) && shortestDecimal(anchor, 3, fits, d)) return appendDecimal(out, d);
    appendNumber(out, anchor);
}

inline std::string scaledText(float stored, double scale) {
    std::string s;
    appendScaled(s, stored, scale);
    return s;
}

inline std::string numberText(double v) {
    std::string s;
    appendNumber(s, v);
    return s;
}

}  // namespace amb::host::svg
