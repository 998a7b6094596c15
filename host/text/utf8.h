// Characters of the text model and their UTF-8 bytes. A character is a
// Unicode code point; a byte that starts no valid UTF-8 sequence (a stray or
// truncated byte, an overlong form, a surrogate, a value past U+10FFFF) is
// held as a character of its own, U+DC80 + byte: a lone low surrogate, which
// no valid text holds, so the bytes come back exactly as they were.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace amb::host::text {

inline constexpr uint32_t kByteEscape = 0xDC80;

inline bool isByteEscape(uint32_t ch) { return ch >= kByteEscape && ch <= kByteEscape + 0xFF; }

// The length of the valid UTF-8 character at s[i] and its code point in cp;
// 0 where none starts.
inline size_t validUtf8At(std::string_view s, size_t i, uint32_t& cp) {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    if (c < 0x80) {
        cp = c;
        return 1;
    }
    size_t n;
    uint32_t min;
    if ((c & 0xE0) == 0xC0) n = 2, cp = c & 0x1Fu, min = 0x80;
    else if ((c & 0xF0) == 0xE0) n = 3, cp = c & 0x0Fu, min = 0x800;
    else if ((c & 0xF8) == 0xF0) n = 4, cp = c & 0x07u, min = 0x10000;
    else return 0;
    if (s.size() - i < n) return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return 0;
        cp = cp << 6 | (b(i + k) & 0x3Fu);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

// The character at s[i], i moved past its bytes (one byte for an escape).
inline uint32_t nextChar(std::string_view s, size_t& i) {
    uint32_t cp = 0;
    const size_t n = validUtf8At(s, i, cp);
    if (n == 0) return kByteEscape + static_cast<unsigned char>(s[i++]);
    i += n;
    return cp;
}

// The bytes of a character: an escape gives its byte back.
inline void appendUtf8(std::string& out, uint32_t ch) {
    if (isByteEscape(ch)) {
        out += static_cast<char>(ch - kByteEscape);
    } else if (ch < 0x80) {
        out += static_cast<char>(ch);
    } else if (ch < 0x800) {
        out += static_cast<char>(0xC0 | ch >> 6);
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
        out += static_cast<char>(0xE0 | ch >> 12);
        out += static_cast<char>(0x80 | (ch >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | ch >> 18);
        out += static_cast<char>(0x80 | (ch >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (ch >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    }
}

inline std::string utf8Of(uint32_t ch) {
    std::string s;
    appendUtf8(s, ch);
    return s;
}

inline std::vector<uint32_t> charsOf(std::string_view s) {
    std::vector<uint32_t> out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) out.push_back(nextChar(s, i));
    return out;
}

}  // namespace amb::host::text
