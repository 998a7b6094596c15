// Counted strings (a length byte, then at most 255 characters) and the two
// number conversions that go through the host's own number formatting.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "shell/platform/amb_platform.h"

namespace amb {

// Bytes before the terminating NUL.
inline int32_t textLength(const char* text) { return text ? static_cast<int32_t>(std::strlen(text)) : 0; }

// In place: the NUL-terminated text in `buffer` becomes a counted string. Null
// when the text is longer than 255 characters (the buffer is then unchanged).
// The buffer needs room for one byte more than the text.
inline unsigned char* toCounted(char* buffer) {
    if (!buffer) return nullptr;
    const int32_t n = textLength(buffer);
    if (n > 255) return nullptr;
    std::memmove(buffer + 1, buffer, static_cast<size_t>(n));
    auto* counted = reinterpret_cast<unsigned char*>(buffer);
    counted[0] = static_cast<unsigned char>(n);
    return counted;
}

// In place: the counted string in `buffer` becomes a NUL-terminated text.
inline char* fromCounted(unsigned char* buffer) {
    if (!buffer) return nullptr;
    const size_t n = buffer[0];
    std::memmove(buffer, buffer + 1, n);
    buffer[n] = 0;
    return reinterpret_cast<char*>(buffer);
}

// Size of the buffer codeToText fills.
inline constexpr int32_t kCodeTextSize = 16;

// The code as the user reads it: decimal when its upper 16 bits are zero
// (through User.realToString), else its four characters.
inline void codeToText(const UserSuite* user, ErrorCode code, char* buffer) {
    if (!buffer) return;
    buffer[0] = 0;
    const auto bits = static_cast<uint32_t>(code);
    if ((bits >> 16) == 0) {
        // The host may write up to 255 characters; the caller's buffer keeps
        // what fits.
        unsigned char counted[257] = {};
        if (!user || user->realToString(static_cast<float>(code), 0, counted) != kNoErr) return;
        const char* text = fromCounted(counted);
        const size_t n = std::min<size_t>(std::strlen(text), kCodeTextSize - 1);
        std::memcpy(buffer, text, n);
        buffer[n] = 0;
        return;
    }
    buffer[0] = static_cast<char>(bits >> 24);
    buffer[1] = static_cast<char>(bits >> 16);
    buffer[2] = static_cast<char>(bits >> 8);
    buffer[3] = static_cast<char>(bits);
    buffer[4] = 0;
}

// A key of the error message table as a code: a number key (first character
// '-' or a digit) through User.stringToReal, truncated toward zero and cut to
// a signed 16-bit value; any other key packs its first four characters, the
// first in the most significant byte. The key is converted in place to a
// counted string.
inline ErrorCode keyToCode(const UserSuite* user, char* key) {
    if (!key) return 0;
    const char first = key[0];
    const size_t plainLength = std::strlen(key);
    unsigned char* counted = toCounted(key);
    if (first == '-' || (first >= '0' && first <= '9')) {
        float value = 0;
        if (!counted || !user || user->stringToReal(counted, &value) != kNoErr) return 0;
        const double whole = std::trunc(static_cast<double>(value));
        if (!std::isfinite(whole)) return 0;
        // The low 16 bits of the whole number, taken without an overflowing cast.
        const auto low = static_cast<int64_t>(std::fmod(whole, 65536.0));
        return static_cast<ErrorCode>(static_cast<int16_t>(static_cast<uint16_t>(low & 0xFFFF)));
    }
    const unsigned char* chars = counted ? counted + 1 : reinterpret_cast<const unsigned char*>(key);
    const size_t length = counted ? counted[0] : plainLength;
    uint32_t code = 0;
    for (size_t i = 0; i < 4; ++i) code = (code << 8) | (i < length ? chars[i] : 0u);
    return static_cast<ErrorCode>(code);
}

// The same through the module's acquired User suite.
void codeToText(ErrorCode code, char* buffer);
ErrorCode keyToCode(char* key);

}  // namespace amb
