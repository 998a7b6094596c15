// The sequence formulas of Glyphscatter, free of host calls: `draw` yields a
// fresh random number in [0, 1) each time it is called, so the order of the
// draws is the order of the calls written here, left to right.
//
// Every formula returns false for a mode it does not know; the caller then
// leaves the value as it was.
#pragma once

#include <cstdint>

namespace amb::glyphscatter {

// Character attributes (size, shift, tracking). k: position index, p: pulse
// (at least 1), P: the attribute's pulse counter.
template <class Draw>
bool charSequence(int32_t mode, float e, int32_t k, int32_t p, float& P, Draw&& draw, float& v) {
    const float fk = static_cast<float>(k);
    const float fp = static_cast<float>(p);
    switch (mode) {
        case 0: v = draw() * e; return true;
        case 1: v = e; return true;
        case 2: v = fk * e; return true;
        case 3: { const float ke = fk * e; v = draw() * ke; return true; }
        case 4: v = draw() > 0.5f ? e : e / 2.0f; return true;
        case 5: v = (k % p == 0) ? e : draw() * e; return true;
        case 6:
            P = P + 1.0f;
            v = P * e;
            if (P == fp) P = 0.0f;
            return true;
        case 7:
            P = P + 1.0f;
            v = (fp - P) * e;
            if (P == fp) P = 0.0f;
            return true;
        case 8: {
            P = P + 1.0f;
            const float r = draw();
            v = r * ((fp - P) * e);
            if (P == fp) P = 0.0f;
            return true;
        }
        case 9: { const float r = draw(); v = r * (fk + e); return true; }
        default: return false;
    }
}

// Horizontal and vertical scaling. R: reverse order as 0 or 1, A: the axis's
// accumulator.
template <class Draw>
bool scaleSequence(int32_t mode, float e, int32_t k, int32_t p, int32_t R, float& A, Draw&& draw, float& v) {
    const float fk = static_cast<float>(k);
    const float fr = static_cast<float>(R);
    switch (mode) {
        case 0: v = draw() * e; return true;
        case 1: v = e; return true;
        case 2: A = (fr + A == 0.0f) ? e : -e; v = A; return true;
        case 3: { const float r = draw(); A = (r * fr + A == 0.0f) ? e : -e; v = A; return true; }
        case 4: v = fk * e; return true;
        case 5: { const float r = draw(); v = r * (fk * e); return true; }
        case 6: { const float re = draw() * e; v = (k % 2 == 0) ? re : re / 2.0f; return true; }
        case 7: v = (k % 2 == 0) ? draw() * e : e; return true;
        case 8: { const float re = draw() * e; v = re * static_cast<float>(k % p); return true; }
        default: return false;
    }
}

// Which channel of a colour a paint formula works on.
enum class Channel { Cmy, Black, Rgb, Grey };

// One colour channel: c its current component, e its entered fraction, black
// the entered black fraction (process colours), j = k + 1, n the character count.
template <class Draw>
bool paintChannel(int32_t mode, Channel ch, float c, float e, float black, int32_t k, int32_t n, Draw&& draw,
                  float& out) {
    const int32_t j = k + 1;
    const float fj = static_cast<float>(j);
    const float fn = static_cast<float>(n);
    switch (mode) {
        case 0: out = c + e; return true;
        case 1: out = c + fj * e; return true;
        case 2: out = c + static_cast<float>(j % 10) * e; return true;
        case 3: out = c + static_cast<float>(j % 3) * e; return true;
        case 4: out = c + static_cast<float>(n - k) * e; return true;
        case 5: out = ch == Channel::Black ? black : c + fj * e; return true;
        case 6: out = c + draw() * e; return true;
        case 7: { const float r = draw(); out = c + r * (fj * e); return true; }
        case 8: out = ch == Channel::Black ? black : c + draw() * e; return true;
        case 9:
            if (ch == Channel::Black) {
                out = black;
            } else {
                const float r = draw();
                out = c + r * (fj * e);
            }
            return true;
        case 10: { const float r = draw(); out = ch == Channel::Rgb ? r * 2.55f : r; return true; }
        case 11: out = draw() * e; return true;
        case 12: out = c - fj * (c - e) / fn; return true;
        case 13: out = c - (c - e) / fn; return true;
        default: return false;
    }
}

// Stroke width w with the entered weight W.
template <class Draw>
bool weightSequence(int32_t mode, float w, float W, int32_t k, int32_t n, Draw&& draw, float& out) {
    const int32_t j = k + 1;
    const float fj = static_cast<float>(j);
    const float fn = static_cast<float>(n);
    switch (mode) {
        case 0: out = w + W; return true;
        case 1: out = w + fj * W; return true;
        case 2: out = w + static_cast<float>(j % 10) * W; return true;
        case 3: out = w + static_cast<float>(j % 3) * W; return true;
        case 4: out = w + static_cast<float>(n - k) * W; return true;
        case 5: out = w + draw() * W; return true;
        case 6: { const float r = draw(); out = w + r * (fj * W); return true; }
        case 7: out = draw() * 10.0f; return true;
        case 8: out = draw() * W; return true;
        case 9: out = w - fj * (w - W) / fn; return true;
        case 10: out = w * W; return true;
        case 11: { const float s = draw() > 0.5f ? 1.0f : -1.0f; out = w + s * W; return true; }
        case 12: { const float s = draw() > 0.5f ? 1.0f : -1.0f; out = w + s * W * fj; return true; }
        default: return false;
    }
}

}  // namespace amb::glyphscatter
