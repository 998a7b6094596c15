// Plane affine maps in row-vector form: p * A applies A, p * A * B applies A
// then B. Coefficients as SVG's matrix(a b c d e f).
#pragma once

#include <cmath>

namespace amb::host::svg {

struct Point {
    double x = 0, y = 0;
    Point() = default;
    Point(double x_, double y_) : x(x_), y(y_) {}
    Point operator+(Point o) const { return {x + o.x, y + o.y}; }
    Point operator-(Point o) const { return {x - o.x, y - o.y}; }
    Point operator*(double s) const { return {x * s, y * s}; }
    bool operator==(const Point&) const = default;
};

struct Affine {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

    static Affine identity() { return {}; }
    static Affine translate(double tx, double ty) { return {1, 0, 0, 1, tx, ty}; }
    static Affine scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    static Affine rotate(double radians) {
        double cs = std::cos(radians), sn = std::sin(radians);
        return {cs, sn, -sn, cs, 0, 0};
    }

    double det() const { return a * d - b * c; }
    bool singular() const { return !(std::fabs(det()) > 1e-300) || !std::isfinite(det()); }
    Affine inverse() const {
        double k = det();
        if (singular()) return {};
        return {d / k, -b / k, -c / k, a / k, (c * f - d * e) / k, (b * e - a * f) / k};
    }
    // this, then o
    Affine operator*(const Affine& o) const {
        return {a * o.a + b * o.c, a * o.b + b * o.d, c * o.a + d * o.c, c * o.b + d * o.d, e * o.a + f * o.c + o.e,
                e * o.b + f * o.d + o.f};
    }
    // Each coefficient's size: the product of two of these bounds the terms
    // a coefficient of the product is summed from.
    Affine magnitudes() const {
        return {std::fabs(a), std::fabs(b), std::fabs(c), std::fabs(d), std::fabs(e), std::fabs(f)};
    }
    bool operator==(const Affine&) const = default;
    // Length scale (for stroke widths).
    double expansion() const { return std::sqrt(std::fabs(det())); }
};

inline Point operator*(Point p, const Affine& m) { return {p.x * m.a + p.y * m.c + m.e, p.x * m.b + p.y * m.d + m.f}; }

}  // namespace amb::host::svg
