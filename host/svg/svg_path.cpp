/*
 * Turns SVG path data into subpaths of float points in document coordinates and back, aiming for
 * text that reads back to the same floats bit for bit. Reading walks the commands in doubles in
 * user space and hands points to a builder, which maps and rounds them. Writing maps each point
 * back to user space and looks for the shortest decimals that survive the reader's arithmetic. Two
 * side texts carry the rest: the outer handles of open subpaths, and points that still read back
 * differently, tied to their path data by a hash. Node type letters are handled apart from these.
 */
#include "host/svg/svg_path.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

#include "host/svg/svg_number.h"

namespace amb::host::svg {

namespace {

// Builds subpaths in document coordinates while the parser walks user space.
class Builder {
public:
    Builder(const Affine& m, std::vector<SubPath>& out) : m_(m), out_(out) {}

    // Precision drops to float here, not in the parser, which keeps its current point in doubles,
    // so a chain of relative commands does not pile up float rounding.
    RealPoint map(Point p) const {
        Point q = p * m_;
        return {static_cast<float>(q.x), static_cast<float>(q.y)};
    }

    void moveTo(Point p) {
        out_.emplace_back();
        cur_ = &out_.back();
        cur_->segments.reserve(8);
        RealPoint q = map(p);
        cur_->segments.push_back({q, q, q, 0});
        lastWasCurve_ = false;
    }
    void lineTo(Point p) {
        RealPoint q = map(p);
        cur_->segments.push_back({q, q, q, 0});
        lastWasCurve_ = false;
    }
    void curveTo(Point c1, Point c2, Point p) {
        // A curve's first handle belongs to the segment before it, so the subpath must already
        // have its moveTo. The new segment's own out handle rests on its anchor until another
        // curve follows.
        cur_->segments.back().out = map(c1);
        RealPoint q = map(p);
        cur_->segments.push_back({q, map(c2), q, 0});
        lastWasCurve_ = true;
    }
    // The fold moves the last curve's in handle to the start and drops the doubled anchor: M0 0 C1
    // 0 2 1 2 2 C2 3 0 3 0 0 Z leaves two segments, not three. A line drawn back to the start
    // stays a segment of its own.
    void close() {
        auto& s = cur_->segments;
        // A curve that ends on the start anchor is the closing edge itself.
        if (lastWasCurve_ && s.size() > 1 && s.back().p.h == s.front().p.h && s.back().p.v == s.front().p.v) {
            s.front().in = s.back().in;
            s.pop_back();
        }
        cur_->closed = true;
        lastWasCurve_ = false;
    }
    bool open() const { return cur_ && !cur_->closed; }

private:
    Affine m_;
    std::vector<SubPath>& out_;
    // Points into out_, so it holds only until the next emplace_back; moveTo sets it again right
    // after. Null before the first moveTo.
    SubPath* cur_ = nullptr;
    bool lastWasCurve_ = false;
};

// Setting bit 0x20 folds capitals onto small letters; -1 tells the parser that the character is no
// command.
int argCount(char c) {
    switch (c | 0x20) {
        case 'm': case 'l': case 't': return 2;
        case 'h': case 'v': return 1;
        case 'c': return 6;
        case 's': case 'q': return 4;
        case 'a': return 7;
        case 'z': return 0;
        default: return -1;
    }
}

// Coincident ends add no segment, and a zero radius gives a straight line. Otherwise the centre
// and angles are found in a frame turned by the axis angle, and the arc is added as cubics of
// about a quarter turn or less.
void arcTo(Builder& b, Point from, double rx, double ry, double angleDeg, bool large, bool sweep, Point to) {
    if (from == to) return;
    rx = std::fabs(rx);
    ry = std::fabs(ry);
    if (rx == 0 || ry == 0) {
        b.lineTo(to);
        return;
    }
    // Endpoint to centre parameterisation; radii too small are scaled up.
    const double phi = angleDeg * M_PI / 180.0, cp = std::cos(phi), sp = std::sin(phi);
    const double dx = (from.x - to.x) / 2, dy = (from.y - to.y) / 2;
    const double x1 = cp * dx + sp * dy, y1 = -sp * dx + cp * dy;
    double lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
    // Above 1 the ellipse cannot reach both ends. Ends 20 apart with both radii 5 give lambda 4,
    // so the radii double to 10 and the centre falls on the midpoint.
    if (lambda > 1) {
        double s = std::sqrt(lambda);
        rx *= s;
        ry *= s;
    }
    double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
    double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
    // After radii were scaled up, num is zero in theory but may round below it; the clamp keeps
    // the root from giving NaN.
    double k = den > 0 ? std::sqrt(std::max(0.0, num / den)) : 0;
    if (large == sweep) k = -k;
    const double cx1 = k * rx * y1 / ry, cy1 = -k * ry * x1 / rx;
    const double cx = cp * cx1 - sp * cy1 + (from.x + to.x) / 2, cy = sp * cx1 + cp * cy1 + (from.y + to.y) / 2;
    auto angle = [](double ux, double uy, double vx, double vy) { return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy); };
    double start = angle(1, 0, (x1 - cx1) / rx, (y1 - cy1) / ry);
    double delta = angle((x1 - cx1) / rx, (y1 - cy1) / ry, (-x1 - cx1) / rx, (-y1 - cy1) / ry);
    // atan2 gives a turn between -pi and pi. A full turn is taken off or added where its sign
    // disagrees with the sweep flag.
    if (!sweep && delta > 0) delta -= 2 * M_PI;
    if (sweep && delta < 0) delta += 2 * M_PI;
    // Radii or ends beyond what doubles hold leave no ellipse to follow: a line.
    if (!std::isfinite(delta + cx + cy + rx + ry)) return b.lineTo(to);
    // The unit circle onto the ellipse.
    const Affine unit = Affine::scale(rx, ry) * Affine::rotate(phi) * Affine::translate(cx, cy);
    // The 1e-9 keeps rounding from costing a piece: a half turn computed slightly above pi still
    // gives 2 pieces, not 3.
    int pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(delta) / (M_PI / 2) - 1e-9)));
    double step = delta / pieces;
    // Handle length on the unit circle: about 0.5523 for a quarter turn. It takes the sign of
    // step, so handles point along the sweep either way.
    double kk = 4.0 / 3.0 * std::tan(step / 4);
    for (int i = 0; i < pieces; ++i) {
        double a0 = start + step * i, a1 = a0 + step;
        double c0 = std::cos(a0), s0 = std::sin(a0), c1 = std::cos(a1), s1 = std::sin(a1);
        Point p1 = Point(c0 - kk * s0, s0 + kk * c0) * unit;
        Point p2 = Point(c1 + kk * s1, s1 - kk * c1) * unit;
        // The last piece ends on the given point itself, not on one computed through cosines,
        // because the builder's closing test compares end and start for equality.
        Point end = i + 1 == pieces ? to : Point(c1, s1) * unit;
        b.curveTo(p1, p2, end);
    }
}

}  // namespace

// Appends to out while reading, so after a failure the subpaths read so far stay there, and err
// holds the byte offset and the reason. Blank data succeeds and adds nothing; err is left alone on
// success.
bool parsePathData(std::string_view d, const Affine& toDoc, std::vector<SubPath>& out,
                   PathDataError& err) {
    const char* const begin = d.data();
    const char* const end = begin + d.size();
    const char* p = begin;
    Builder b(toDoc, out);
    Point cur(0, 0), start(0, 0), lastCtrl(0, 0);
    char prev = 0, cmd = 0;
    double a[7];
    auto fail = [&](const char* at, std::string what) {
        err.offset = static_cast<size_t>(at - begin);
        err.what = std::move(what);
        return false;
    };
    p = skipWsp(p, end);
    while (p != end) {
        const char* cmdAt = p;
        if (!startsNumber(*p)) {
            if (argCount(*p) < 0) return fail(p, std::string("unknown path command '") + *p + "'");
            cmd = *p++;
            // prev stays 0 until one command is complete, so this tests the first command only.
            if (prev == 0 && (cmd | 0x20) != 'm') return fail(cmdAt, "path data must start with a moveto");
        } else {
            if (cmd == 0) return fail(p, "path data must start with a moveto");
            if ((cmd | 0x20) == 'z') return fail(p, "number after closepath");
            // Further pairs after a moveto are lines: M0 0 10 0 reads as M0 0 L10 0. Other
            // commands repeat as themselves.
            if (cmd == 'M') cmd = 'L';
            if (cmd == 'm') cmd = 'l';
        }
        const int n = argCount(cmd);
        const char lc = static_cast<char>(cmd | 0x20);
        const bool rel = cmd >= 'a';
        if (lc == 'z') {
            // A second Z in a row finds nothing open and closes nothing. The current point goes
            // back to the subpath's start, from where a relative command after Z counts.
            if (b.open()) b.close();
            cur = start;
            prev = 'z';
            p = skipWsp(p, end);
            continue;
        }
        // One argument set (an implicit repeat comes back here through the loop).
        p = skipWsp(p, end);
        for (int i = 0; i < n; ++i) {
            if (i) p = skipCommaWsp(p, end);
            // A flag is one character and needs no separator: in a5 5 0 0110 10 the flags are 0
            // and 1 and the end is 10 10. scanNumber would take 0110 as one number.
            if (lc == 'a' && (i == 3 || i == 4)) {
                if (p == end || (*p != '0' && *p != '1')) return fail(p, "arc flag must be 0 or 1");
                a[i] = *p++ - '0';
                continue;
            }
            // scanNumber leaves p in place when it fails, so the offset reported is the start of
            // the bad number.
            NumStatus st = scanNumber(p, end, a[i]);
            if (st == NumStatus::NotFinite) return fail(p, "number is not finite");
            if (st == NumStatus::None) {
                if (p == end) return fail(p, std::string("missing number for '") + cmd + "'");
                return fail(p, std::string("expected a number for '") + cmd + "', found '" + *p + "'");
            }
        }
        // A drawing command after Z starts a new subpath at the current point.
        if (lc != 'm' && !b.open()) b.moveTo(cur);
        // cur begins at the origin, so a leading m acts like M.
        Point base = rel ? cur : Point(0, 0);
        switch (lc) {
            case 'm':
                cur = base + Point(a[0], a[1]);
                start = cur;
                b.moveTo(cur);
                break;
            case 'l':
                cur = base + Point(a[0], a[1]);
                b.lineTo(cur);
                break;
            case 'h':
                cur = Point(rel ? cur.x + a[0] : a[0], cur.y);
                b.lineTo(cur);
                break;
            case 'v':
                cur = Point(cur.x, rel ? cur.y + a[0] : a[0]);
                b.lineTo(cur);
                break;
            case 'c': {
                Point c1 = base + Point(a[0], a[1]), c2 = base + Point(a[2], a[3]);
                cur = base + Point(a[4], a[5]);
                b.curveTo(c1, c2, cur);
                lastCtrl = c2;
                break;
            }
            case 's': {
                // Mirrors the last handle through the current point: at (10, 0) with lastCtrl (8,
                // 3) it gives (12, -3). prev must be checked, since lastCtrl may be a quadratic's
                // control point or left over from before a line.
                Point c1 = (prev == 'c' || prev == 's') ? cur * 2 - lastCtrl : cur;
                Point c2 = base + Point(a[0], a[1]);
                cur = base + Point(a[2], a[3]);
                b.curveTo(c1, c2, cur);
                lastCtrl = c2;
                break;
            }
            case 'q': case 't': {
                Point q = lc == 'q' ? base + Point(a[0], a[1])
                                : (prev == 'q' || prev == 't') ? cur * 2 - lastCtrl : cur;
                Point to = lc == 'q' ? base + Point(a[2], a[3]) : base + Point(a[0], a[1]);
                // The equal cubic has its handles two thirds of the way from each end to the
                // control point. lastCtrl keeps the quadratic point rather than a cubic handle, as
                // a following t mirrors that.
                b.curveTo(cur + (q - cur) * (2.0 / 3.0), to + (q - to) * (2.0 / 3.0), to);
                cur = to;
                lastCtrl = q;
                break;
            }
            case 'a': {
                Point to = base + Point(a[5], a[6]);
                arcTo(b, cur, a[0], a[1], a[2], a[3] != 0, a[4] != 0, to);
                cur = to;
                break;
            }
        }
        prev = lc;
        p = skipCommaWsp(p, end);
    }
    return true;
}

namespace {

// Compares bits, not values: 0 and -0 differ here, though == calls them equal.
bool sameBits(RealPoint a, RealPoint b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Coordinate pairs in user units, each number the shortest decimal that the
// reader maps back to the stored float.
class PointText {
public:
    // Entries 0 and 1 of lg_ tell how far a unit of user x moves h and v, entries 2 and 3 the same
    // for user y, as log10.
    PointText(const Affine& toUser, const Affine& toDoc) : toUser_(toUser), toDoc_(toDoc) {
        // A zero factor gets -1e9 in place of minus infinity: it loses the max in places() and
        // stays finite.
        auto lg = [](double g) { return g == 0 ? -1e9 : std::log10(std::fabs(g)); };
        lg_[0] = lg(toDoc.a);
        lg_[1] = lg(toDoc.b);
        lg_[2] = lg(toDoc.c);
        lg_[3] = lg(toDoc.d);
        axisAligned_ = toDoc.b == 0 && toDoc.c == 0 && toDoc.a != 0 && toDoc.d != 0;
    }

    // False when no text maps back to exactly p (the full double is written).
    bool append(std::string& out, RealPoint p, bool& finite) const {
        // finite is cleared here but never set, so one flag can gather the result over many
        // points.
        const Point u = Point(p.h, p.v) * toUser_;
        if (!std::isfinite(u.x) || !std::isfinite(u.y)) {
            finite = false;
            return full(out, u, p);
        }
        auto fitsAt = [&](double x, double y) {
            const Point back = Point(x, y) * toDoc_;
            return sameBits(RealPoint{static_cast<float>(back.x), static_cast<float>(back.y)}, p);
        };
        Point anchor = u;
        if (!fitsAt(u.x, u.y)) {
            // The user units rounded to floats may still map back.
            char bx[32], by[32];
            // The float's shortest text is read again as a double. A user value of 0.1 that went
            // through a float widens to about 0.10000000149; this brings back 0.1.
            auto rx = std::to_chars(bx, bx + 32, static_cast<float>(u.x));
            auto ry = std::to_chars(by, by + 32, static_cast<float>(u.y));
            const char* px = bx;
            const char* py = by;
            if (!std::isfinite(static_cast<float>(u.x)) || !std::isfinite(static_cast<float>(u.y)) ||
                scanNumber(px, rx.ptr, anchor.x) != NumStatus::Ok || scanNumber(py, ry.ptr, anchor.y) != NumStatus::Ok ||
                !fitsAt(anchor.x, anchor.y))
                return full(out, u, p);
        }
        Decimal dx, dy;
        // Each axis is solved alone without trial reads, then the pair is checked once. A miss
        // falls through to the slower search below.
        if (axisAligned_ && nearestAxis(anchor.x, p.h, toDoc_.a, toDoc_.e, lg_[0], dx) &&
            nearestAxis(anchor.y, p.v, toDoc_.d, toDoc_.f, lg_[3], dy) && fitsAt(decimalValue(dx), decimalValue(dy))) {
            appendDecimal(out, dx);
            out += ' ';
            appendDecimal(out, dy);
            return true;
        }
        if (!shortestDecimal(anchor.x, places(p, lg_[0], lg_[1]), [&](double x) { return fitsAt(x, anchor.y); }, dx))
            return full(out, u, p);
        // y is searched beside the x that will be written. That x was accepted together with
        // anchor.y, so anchor.y fits, as shortestDecimal requires of its anchor.
        const double x = decimalValue(dx);
        if (!shortestDecimal(anchor.y, places(p, lg_[2], lg_[3]), [&](double y) { return fitsAt(x, y); }, dy))
            return full(out, u, p);
        appendDecimal(out, dx);
        out += ' ';
        appendDecimal(out, dy);
        return true;
    }

private:
    // The double in full; true when even that maps back.
    bool full(std::string& out, Point u, RealPoint p) const {
        appendNumber(out, u.x);
        out += ' ';
        appendNumber(out, u.y);
        const Point back = u * toDoc_;
        return sameBits(RealPoint{static_cast<float>(back.x), static_cast<float>(back.y)}, p);
    }
    // A first guess of the decimal places a user coordinate needs: one fewer
    // than where 10^-k drops below the spacing of the floats it moves
    // (lgH, lgV: log10 of how far one user unit moves h and v).
    static int places(RealPoint p, double lgH, double lgV) {
        // The exponent field less 150 is the power of two of one float step; 0.30103 is log10 of
        // 2. For 100 at unit scale the field is 133, the step 2^-17, need about 5.12 and the guess
        // 5 places.
        auto spacing = [](float t) {  // log10 of the float's spacing at t
            uint32_t bits;
            std::memcpy(&bits, &t, 4);
            const int e = static_cast<int>((bits >> 23) & 0xFF);
            return ((e ? e : 1) - 150) * 0.30103;
        };
        // The finer demand of h and v wins. The clamp keeps the -1e9 entries within what the cast
        // to int can hold.
        const double need = std::max(lgH - spacing(p.h), lgV - spacing(p.v));
        return static_cast<int>(std::ceil(std::clamp(need, -30.0, 30.0))) - 1;
    }

    // Where the matrix keeps the axes apart, the user values that fit one
    // coordinate t are about (t -+ half the float spacing - e) / a: the
    // shortest decimal is found from that interval, with no text read back
    // but the one written (the caller checks it). The interval is narrowed a
    // little for the rounding of its ends.
    static bool nearestAxis(double anchor, float t, double a, double e, double lgA, Decimal& d) {
        uint32_t bits;
        std::memcpy(&bits, &t, 4);
        const int e2 = static_cast<int>((bits >> 23) & 0xFF);
        if (anchor == 0 || e2 == 0 || e2 == 0xFF) return false;  // zero, subnormal, not finite
        // The spacing of floats away from zero, and toward it (half that at a power of two).
        const double away = std::bit_cast<double>(static_cast<uint64_t>(e2 - 150 + 1023) << 52);
        // For t = 100 the step is 2^-17 on both sides; for t = 64 it is 2^-17 above but 2^-18
        // below.
        const double toward = (bits & 0x7FFFFF) == 0 ? away / 2 : away;
        const double up = t > 0 ? away : toward, down = t > 0 ? toward : away;
        const double inv = 1 / a;  // the margin below covers its rounding
        double lo = (static_cast<double>(t) - down / 2 - e) * inv, hi = (static_cast<double>(t) + up / 2 - e) * inv;
        // A negative a turns the ends round.
        if (lo > hi) std::swap(lo, hi);
        const double margin = (hi - lo) * 1e-6;
        lo += margin;
        hi -= margin;
        const bool neg = anchor < 0;
        if (neg ? !(hi < 0) : !(lo > 0)) return false;  // the interval holds zero or spans it
        // shortestIn wants 0 < lo, so a negative interval is mirrored and the sign put back on the
        // decimal afterwards.
        if (neg) {
            const double l = lo;
            lo = -hi;
            hi = -l;
        }
        // For t = 0.1 with a = 1 and e = 0, need is about 8.13 and k becomes 9, so the search
        // starts at 8 places and walks down to 1, giving 0.1.
        const double need = lgA - (e2 - 150) * 0.30103;
        int k = static_cast<int>(need);
        if (k < need) ++k;
        if (!shortestIn(lo, hi, std::fabs(anchor), k - 1, d)) return false;
        d.neg = neg;
        return true;
    }

    Affine toUser_, toDoc_;
    double lg_[4];
    bool axisAligned_ = false;
};

// Compares by value, so a handle at -0 beside an anchor at 0 still counts as straight and is
// written as a line.
bool straight(const PathSegment& from, const PathSegment& to) {
    return from.out.h == from.p.h && from.out.v == from.p.v && to.in.h == to.p.h && to.in.v == to.p.v;
}

// A straight edge's handles are read back as their anchors, bit for bit.
bool straightExactly(const PathSegment& from, const PathSegment& to) {
    return sameBits(from.out, from.p) && sameBits(to.in, to.p);
}

}  // namespace

// True when the points written read back bit for bit. The first in handle and last out handle of
// an open subpath have no place in the text and do not affect the result; openEndsText keeps them.
// finite may be null.
bool writePathData(std::string& out, const std::vector<SubPath>& paths, const Affine& toUser,
                   const Affine& toDoc, bool* finite) {
    bool exact = true;
    bool allFinite = true;
    const PointText text(toUser, toDoc);
    // append must come first: with exact on the left, the first inexact point would stop all later
    // points from being written.
    auto point = [&](RealPoint p) { exact = text.append(out, p, allFinite) && exact; };
    bool first = true;
    for (const SubPath& sp : paths) {
        const auto& s = sp.segments;
        // An empty subpath leaves no M, so later ones move up an index when read. The side texts
        // count subpaths the same way.
        if (s.empty()) continue;
        if (!first) out += ' ';
        first = false;
        out += 'M';
        point(s[0].p);
        for (size_t i = 1; i < s.size(); ++i) {
            if (straight(s[i - 1], s[i])) {
                out += " L";
                // The reader gives a line's handles the bits of their anchors, so handles that are
                // equal only by value make the result inexact.
                exact = exact && straightExactly(s[i - 1], s[i]);
            } else {
                out += " C";
                point(s[i - 1].out);
                out += ' ';
                point(s[i].in);
                out += ' ';
            }
            point(s[i].p);
        }
        if (sp.closed) {
            // A straight closing edge is just Z, unless the last segment is a
            // curve ending on the start anchor: read back, that curve would be
            // taken for the closing edge. The closing edge is then written as
            // the curve it also is, which the reader folds into the start.
            const bool lastCurveOnStart = s.size() > 1 && !straight(s[s.size() - 2], s.back()) &&
                                          s.back().p.h == s[0].p.h && s.back().p.v == s[0].p.v;
            if (!straight(s.back(), s[0]) || lastCurveOnStart) {
                out += " C";
                point(s.back().out);
                out += ' ';
                point(s[0].in);
                out += ' ';
                point(s[0].p);
            } else {
                exact = exact && straightExactly(s.back(), s[0]);
            }
            out += " Z";
        }
    }
    if (finite) *finite = allFinite;
    return exact;
}

// Entries are parted by semicolons: subpath index, first anchor, its in handle, last anchor, its
// out handle. A path from (0, 0) with in (-1, 0) to (5, 5) with out (6, 5) gives "0 0 0 -1 0 5 5 6
// 5". Subpaths whose outer handles rest on their anchors are left out.
std::string openEndsText(const std::vector<SubPath>& paths) {
    std::string t;
    size_t k = 0;  // among the subpaths path data holds: empty ones have no place there
    for (const SubPath& sp : paths) {
        const auto& s = sp.segments;
        if (s.empty()) continue;
        const size_t index = k++;
        if (sp.closed) continue;
        const PathSegment& a = s.front();
        const PathSegment& b = s.back();
        if (sameBits(a.in, a.p) && sameBits(b.out, b.p)) continue;
        if (!t.empty()) t += ';';
        t += std::to_string(index);
        for (float v : {a.p.h, a.p.v, a.in.h, a.in.v, b.p.h, b.p.v, b.out.h, b.out.v}) {
            t += ' ';
            appendExactNumber(t, v);
        }
    }
    return t;
}

namespace {
// N finite floats, each after one blank, exactly as written (not through
// doubles); p moves past them.
template <size_t N>
bool readFloats(const char*& p, const char* e, float (&v)[N]) {
    for (float& x : v) {
        if (p == e || *p != ' ') return false;
        auto r = std::from_chars(p + 1, e, x);
        // from_chars also accepts inf and nan, hence the separate test.
        if (r.ec != std::errc() || !std::isfinite(x)) return false;
        p = r.ptr;
    }
    return true;
}

}  // namespace

// False means malformed text; entries before the bad one have been applied by then. Entries for a
// missing or closed subpath are skipped without error, and empty text changes nothing.
bool applyOpenEnds(std::string_view text, std::vector<SubPath>& paths) {
    const char* p = text.data();
    const char* const e = p + text.size();
    while (p != e) {
        size_t k = 0;
        auto rk = std::from_chars(p, e, k);
        if (rk.ec != std::errc()) return false;
        p = rk.ptr;
        float v[8];
        if (!readFloats(p, e, v)) return false;
        if (p != e && *p++ != ';') return false;
        if (k >= paths.size() || paths[k].closed || paths[k].segments.empty()) continue;
        PathSegment& a = paths[k].segments.front();
        PathSegment& b = paths[k].segments.back();
        // The anchors act as a check that the entry still belongs here: if either one moved, the
        // subpath keeps the handles it has.
        if (!sameBits(a.p, RealPoint{v[0], v[1]}) || !sameBits(b.p, RealPoint{v[4], v[5]})) continue;
        a.in = {v[2], v[3]};
        b.out = {v[6], v[7]};
    }
    return true;
}

namespace {
// exactPointsText stores this hash and applyExactPoints compares it, so changing the sum makes
// stored entries stale. The product wraps modulo 2^64.
uint64_t pathDataPrint(std::string_view d) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : d) h = (h ^ c) * 0x100000001b3ull;
    return h;
}
// The numbers follow the letters of "pio", which both functions below use to name a field.
RealPoint& field(PathSegment& s, int f) { return f == 0 ? s.p : f == 1 ? s.in : s.out; }
}  // namespace

// Reads d as the reader would and lists just the points whose bits differ from paths. Empty when
// none differ, when d does not parse, or when the subpath or segment counts disagree, since the
// indexes would then name other points.
std::string exactPointsText(std::string_view d, const std::vector<SubPath>& paths, const Affine& toDoc) {
    std::vector<SubPath> back;
    PathDataError err;
    if (!parsePathData(d, toDoc, back, err)) return {};
    // Applied before comparing, so handles this text restores are not listed again; a reader
    // therefore needs both texts.
    applyOpenEnds(openEndsText(paths), back);
    std::vector<const SubPath*> drawn;
    for (const SubPath& sp : paths)
        if (!sp.segments.empty()) drawn.push_back(&sp);
    if (drawn.size() != back.size()) return {};
    std::string t;
    for (size_t k = 0; k < back.size(); ++k) {
        if (back[k].segments.size() != drawn[k]->segments.size()) return {};
        for (size_t j = 0; j < back[k].segments.size(); ++j) {
            PathSegment want = drawn[k]->segments[j];
            for (int f = 0; f < 3; ++f) {
                const RealPoint w = field(want, f);
                if (sameBits(field(back[k].segments[j], f), w)) continue;
                // An entry looks like ";0 2 i 1.5 -0": subpath 0, segment 2, its in handle, then h
                // and v.
                t += ';';
                t += std::to_string(k) + ' ' + std::to_string(j) + ' ' + "pio"[f] + ' ';
                appendExactNumber(t, w.h);
                t += ' ';
                appendExactNumber(t, w.v);
            }
        }
    }
    if (t.empty()) return {};
    char print[17];
    auto r = std::to_chars(print, print + 16, pathDataPrint(d), 16);
    return std::string(print, r.ptr) + t;
}

bool applyExactPoints(std::string_view text, std::string_view d, std::vector<SubPath>& paths) {
    const char* p = text.data();
    const char* const e = p + text.size();
    uint64_t print = 0;
    auto rp = std::from_chars(p, e, print, 16);
    if (rp.ec != std::errc()) return false;
    p = rp.ptr;
    // With another hash the entries are still parsed, so malformed text fails either way, but none
    // is applied.
    const bool current = print == pathDataPrint(d);
    while (p != e) {
        if (*p++ != ';') return false;
        size_t k = 0, j = 0;
        auto rk = std::from_chars(p, e, k);
        if (rk.ec != std::errc() || rk.ptr == e || *rk.ptr != ' ') return false;
        auto rj = std::from_chars(rk.ptr + 1, e, j);
        if (rj.ec != std::errc() || e - rj.ptr < 3 || rj.ptr[0] != ' ' || rj.ptr[2] != ' ') return false;
        const char* fc = std::strchr("pio", rj.ptr[1]);
        // strchr also finds the terminating zero, so a zero byte in the text would pass without
        // the second test.
        if (!fc || !*fc) return false;
        // Leaves p on the blank before the first number, where readFloats expects it.
        p = rj.ptr + 2;
        float v[2];
        if (!readFloats(p, e, v)) return false;
        // Entries of other path data (edited since) are stale: dropped.
        if (!current || k >= paths.size() || j >= paths[k].segments.size()) continue;
        field(paths[k].segments[j], int(fc - "pio")) = {v[0], v[1]};
    }
    return true;
}

// True for a corner. A point is smooth only if both handles have length and point in nearly
// opposite directions.
bool guessCorner(const PathSegment& s) {
    double ix = s.in.h - s.p.h, iy = s.in.v - s.p.v, ox = s.out.h - s.p.h, oy = s.out.v - s.p.v;
    if ((ix == 0 && iy == 0) || (ox == 0 && oy == 0)) return true;
    double dot = ix * ox + iy * oy;
    if (!(dot < 0)) return true;  // before the lengths: most corners end here
    double cross = ix * oy - iy * ox;
    double li = std::hypot(ix, iy), lo = std::hypot(ox, oy);
    // The limit is a sine of 0.001. Handles (-10, 0) and (5, 0.004) give cross 0.04 against 0.05:
    // smooth. With 0.006 the cross is 0.06: a corner.
    return !(std::fabs(cross) <= 1e-3 * li * lo);
}

// Accepts one letter per segment, or one more for each closed subpath: 3 or 4 letters for a closed
// triangle. All closed subpaths must follow the same form. Letters are checked before any is used,
// so false leaves paths unchanged.
bool applyNodeTypes(std::string_view types, std::vector<SubPath>& paths) {
    size_t plain = 0, withClose = 0;
    for (const auto& sp : paths) {
        plain += sp.segments.size();
        withClose += sp.segments.size() + (sp.closed ? 1 : 0);
    }
    bool extra;
    if (types.size() == withClose) extra = true;
    else if (types.size() == plain) extra = false;
    else return false;
    for (char c : types)
        if (c != 'c' && c != 's' && c != 'z' && c != 'a') return false;
    size_t k = 0;
    for (auto& sp : paths) {
        // Only c makes a corner; s, z and a all become smooth.
        for (auto& seg : sp.segments) seg.corner = types[k++] == 'c' ? 1 : 0;
        if (extra && sp.closed) ++k;
    }
    return true;
}

// Writes the longer form, where a closed subpath repeats its start node's letter at the end: a
// closed triangle of corners gives cccc.
std::string nodeTypes(const std::vector<SubPath>& paths) {
    std::string t;
    for (const auto& sp : paths) {
        for (const auto& seg : sp.segments) t += seg.corner ? 'c' : 's';
        if (sp.closed && !sp.segments.empty()) t += sp.segments.front().corner ? 'c' : 's';
    }
    return t;
}

}  // namespace amb::host::svg
