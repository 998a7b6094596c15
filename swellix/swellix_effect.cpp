// Swellix's bloat effect. Every value is a 32-bit float and every operation is
// rounded to float as it goes; distances, angles, sines and cosines come from
// the host's real math so results match the host's own arithmetic. The record
// is in swellix.h, the dialog in swellix_dialog.cpp, the module's row in
// swellix_module.cpp.
#include <cmath>
#include <cstddef>
#include <unordered_map>
#include <vector>

#include "swellix/swellix.h"

namespace amb::swellix {

namespace {

// Moves the points of the selected paths by scaling their offsets from a centre, with a factor
// worked out from each point's reshaped distance to that centre. runEffect fills one Run from the
// record; bloatSelection measures the whole list first, then walks it backwards, and bloatEntry
// hands single paths, or the members of a compound path, to bloatPath. Each pass reads the
// segments, measures distances, applies factors and writes back, so segments and distances are
// buffers that one path after another overwrites. lastBounds is shared as well: measure and
// chooseCentre set it and kCircular reads it. Random draws happen in a fixed order, which the
// result depends on.
struct Run {
    const SwellixParams* params;
    int32_t mode;
    int32_t shape;
    int32_t centre;
    float A;  // bloat factor / 100
    float B;  // virtual radius
    float R;  // random displacement
    float Q;  // repeat scale / 100
    RealRect lastBounds;
    RealPoint group;
    float W;
    float H;
    std::vector<PathSegment> segments;  // the path being worked on
    std::vector<float> distances;       // reshaped, three per segment
};

// Record values no dialog can give act as the default entry of their popup.
int32_t inRange(int32_t value, int32_t count) { return value >= 0 && value < count ? value : 0; }

// Half the extent is added to the lower edge: left 10 and right 50 give 10 + 40 / 2 = 30. Another
// form, such as half the sum, may round differently in float.
RealPoint boundsMiddle(const RealRect& r) {
    return {r.left + (r.right - r.left) / 2.0f, r.bottom + (r.top - r.bottom) / 2.0f};
}

// The host's distance d of a point from the centre, reshaped by the run's shape.
float reshape(const Run& run, const RealPoint& c, const RealPoint& pt, float d) {
    float reshaped = d;
    switch (run.shape) {
        case kLine:
            // The cosine gives the distance a sign, so points on opposite sides of the centre can
            // get opposite values, and a point at a right angle comes out near zero.
            reshaped = d * sRealMath->realCos(sRealMath->realPointAngle(&c, &pt));
            break;
        case kAngled: {
            const float t = sRealMath->realPointAngle(&c, &pt);
            // The limits are pi/4, 3pi/4, 5pi/4 and 7pi/4. Cosine serves the two quarters around
            // the horizontal and sine the two around the vertical, so the larger component is
            // taken, with its sign: d = 100 at angle pi gives -100.
            if (t <= 0.785398f || t > 5.497787f)
                reshaped = d * sRealMath->realCos(t);
            else if (t <= 2.35619f)
                reshaped = d * sRealMath->realSin(t);
            else if (t <= 3.92699f)
                reshaped = d * sRealMath->realCos(t);
            else
                reshaped = d * sRealMath->realSin(t);
            break;
        }
        case kWarp: {
            const float t = sRealMath->realPointAngle(&c, &pt);
            // At angle 0 a distance of 100 becomes 70.7 and at pi/4 it is 100 again; towards pi/2
            // the cosine vanishes and the value grows without limit. scaleFrom drops any place
            // that ends up not finite.
            reshaped = (d * 0.7071067f) / sRealMath->realCos(t);
            break;
        }
        case kDistort: {
            const float t = sRealMath->realPointAngle(&c, &pt);
            // The remainder stays within about 0.7071 of zero, where the cosine is at least 0.76.
            // The divisor therefore cannot vanish as it can in kWarp, and the result lies between
            // about 0.71 d and 0.93 d.
            const float folded = static_cast<float>(std::fmod(static_cast<double>(t), 0.7071067));
            reshaped = (d * 0.7071067f) / sRealMath->realCos(folded);
            break;
        }
        // Scales by width over height: bounds 200 wide and 100 high double d. chooseCentre fetches
        // bounds only for kPathCentre and kRandomInPath; with the other centres the ratio is that
        // of the last rectangle measure fetched.
        case kCircular: {
            // A flat rectangle has no finite ratio: the shape falls back to the
            // plain distance rather than sending the path to infinity.
            const float height = run.lastBounds.top - run.lastBounds.bottom;
            if (height != 0.0f) reshaped = (d * (run.lastBounds.right - run.lastBounds.left)) / height;
            break;
        }
        default:
            break;
    }
    return reshaped;
}

// The factor by which the point's offset from the centre is scaled, from its
// reshaped distance d.
template <int32_t Mode>
inline float bloatFactorFor(const Run& run, float d, int32_t i, float S) {
    // r / d below must not divide by zero. A point on the centre stays there whatever its factor,
    // because its offset is zero.
    if (d == 0.0f) d = 0.0001f;
    const float A = run.A;
    const float B = run.B;
    const bool even = (i % 2) == 0;
    float r = d;
    switch (Mode) {
        case kBloatInReverse:
            // The only mode that divides by A, which bloatPath has already checked is not zero.
            // With A = 0.3, S = 1, B = 100 and d = 50, r is 50 / 0.3 + 50 = 216.7 and the factor
            // 4.33.
            r = (B - d) / (A * S) + d;
            break;
        case kAlternateBloat: {
            const float a = even ? A : A / 2.0f;
            r = (B - d) * S * a + d;
            break;
        }
        case kRandomOuterBloat: {
            const float rnd = sRandom->floatRnd();
            r = rnd * ((B - d) * S) * A + d;
            break;
        }
        case kStuckInReverse:
            // The difference is the other way round from the default, so with positive A and S
            // points inside B draw in and points outside move out: d = 50, B = 100, A = 0.3 gives
            // r = 35 and a factor of 0.7.
            r = (d - B) * S * A + d;
            break;
        case kBloatPointIncrease:
            // The strength grows with the segment's index: segment 0 keeps factor 1, and segment
            // 10 gets the same as the default bloat.
            r = (B - d) * static_cast<float>(i) * S * A / 10.0f + d;
            break;
        case kAlternateRadius: {
            const float rnd = sRandom->floatRnd();
            // Odd segments measure the gap to B from zero, not from d, so they are offered the
            // full radius whatever their distance.
            const float b = even ? d : 0.0f;
            r = rnd * ((B - b) * S) * A + d;
            break;
        }
        case kPulledOut:
            r = (B - d) * A * S + d;
            // r is the divisor here, the inverse of the default factor, so a zero is replaced
            // first.
            if (r == 0.0f) r = 0.01f;
            return d / r;
        case kInnerView:
            r = (B - d) * A * S + d;
            return (r - d) / d;
        default:  // kDefaultBloat
            // Moves the distance by the fraction A * S of the way to B. With A = 0.3, S = 1 and B
            // = 100, d = 50 becomes 65 (factor 1.3) and d = 150 becomes 135 (factor 0.9): both
            // draw nearer to the radius.
            r = (B - d) * A * S + d;
            break;
    }
    return r / d;
}

// A point whose new place would not be finite (a vanishing divisor in one of
// the formulas) stays where it is.
void scaleFrom(const RealPoint& c, float k, RealPoint* pt) {
    const float h = c.h + (pt->h - c.h) * k;
    const float v = c.v + (pt->v - c.v) * k;
    if (std::isfinite(h) && std::isfinite(v)) *pt = {h, v};
}

// bloatPath calls this once per path, before the first pass, so all passes share one centre, a
// random one included, even though the path changes between them.
ErrorCode chooseCentre(Run& run, ArtHandle path, RealPoint* c) {
    const SwellixParams& p = *run.params;
    switch (run.centre) {
        case kDocumentCentre:
            *c = {run.W / 2.0f, run.H / 2.0f};
            return kNoErr;
        case kUserCentre:
            *c = {p.centreX, p.centreY};
            return kNoErr;
        case kGroupCentre:
            *c = run.group;
            return kNoErr;
        // The point is the page's corner at full width and full height, not the middle of an edge.
        case kDocumentTop:
            *c = {run.W, run.H};
            return kNoErr;
        case kOrigin:
            *c = {0.0f, 0.0f};
            return kNoErr;
        case kRandomInPath: {
            if (ErrorCode err = sArt->getArtBounds(path, &run.lastBounds)) return err;
            const RealRect& b = run.lastBounds;
            const float r1 = sRandom->floatRnd();
            const float r2 = sRandom->floatRnd();
            *c = {b.left + r1 * (b.right - b.left), b.bottom + r2 * (b.top - b.bottom)};
            return kNoErr;
        }
        case kRandomInDocument: {
            const float r1 = sRandom->floatRnd();
            const float r2 = sRandom->floatRnd();
            *c = {r1 * run.W, r2 * run.H};
            return kNoErr;
        }
        default: {  // kPathCentre
            if (ErrorCode err = sArt->getArtBounds(path, &run.lastBounds)) return err;
            *c = boundsMiddle(run.lastBounds);
            return kNoErr;
        }
    }
}

// Reads the whole path into the run's buffer.
ErrorCode readSegments(Run& run, ArtHandle path, int16_t* count) {
    *count = 0;
    if (ErrorCode err = sPath->getPathSegmentCount(path, count)) return err;
    // An empty path leaves the previous path's segments in the buffer, so callers must go by the
    // count and not by the buffer's size.
    if (*count <= 0) return kNoErr;
    run.segments.resize(static_cast<std::size_t>(*count));
    return sPath->getPathSegments(path, 0, *count, run.segments.data());
}

ErrorCode writeSegments(Run& run, ArtHandle path, int16_t count) {
    if (count <= 0) return kNoErr;
    return sPath->setPathSegments(path, 0, count, run.segments.data());
}

// The distances of every point of the buffer: pure host math, so they are
// all taken before the factors.
void measureDistances(Run& run, const RealPoint& c, std::size_t n) {
    // Three entries per segment: anchor at 3i, in at 3i + 1, out at 3i + 2. applyFactors reads
    // them by the same layout.
    run.distances.resize(3 * n);
    float* d = run.distances.data();
    const PathSegment* segs = run.segments.data();
    // The default shape leaves distances as they are, so the angle calls are skipped altogether.
    if (run.shape == kDefaultRadius) {
        for (std::size_t i = 0; i < n; ++i) {
            d[3 * i] = sRealMath->realPointLength(&c, &segs[i].p);
            d[3 * i + 1] = sRealMath->realPointLength(&c, &segs[i].in);
            d[3 * i + 2] = sRealMath->realPointLength(&c, &segs[i].out);
        }
        return;
    }
    for (std::size_t i = 0; i < n; ++i) {
        d[3 * i] = reshape(run, c, segs[i].p, sRealMath->realPointLength(&c, &segs[i].p));
        d[3 * i + 1] = reshape(run, c, segs[i].in, sRealMath->realPointLength(&c, &segs[i].in));
        d[3 * i + 2] = reshape(run, c, segs[i].out, sRealMath->realPointLength(&c, &segs[i].out));
    }
}

// The factors in segment order, anchor, in, out: the order of the draws. All
// three are computed (and drawn for) even when the direction points stay.
template <int32_t Mode>
void applyFactors(Run& run, const RealPoint& c, float S, std::size_t n) {
    const float* d = run.distances.data();
    PathSegment* segs = run.segments.data();
    // Only the value 1 holds the direction points; any other value lets them move.
    const bool fixed = run.params->fixedDirectionPoints == 1;
    for (std::size_t i = 0; i < n; ++i) {
        const int32_t index = static_cast<int32_t>(i);
        // Three separate statements keep the draws in order; as arguments of a single call they
        // would have no set order.
        const float kAnchor = bloatFactorFor<Mode>(run, d[3 * i], index, S);
        const float kIn = bloatFactorFor<Mode>(run, d[3 * i + 1], index, S);
        const float kOut = bloatFactorFor<Mode>(run, d[3 * i + 2], index, S);
        scaleFrom(c, kAnchor, &segs[i].p);
        if (!fixed) {
            scaleFrom(c, kIn, &segs[i].in);
            scaleFrom(c, kOut, &segs[i].out);
        }
    }
}

// The path is read afresh in each pass, so a repeat measures the points where the pass before left
// them. The switch picks the mode once per pass and not once per point.
ErrorCode bloatPass(Run& run, ArtHandle path, const RealPoint& c, float S) {
    int16_t count = 0;
    if (ErrorCode err = readSegments(run, path, &count)) return err;
    const std::size_t n = static_cast<std::size_t>(count > 0 ? count : 0);
    measureDistances(run, c, n);
    switch (run.mode) {
        case kBloatInReverse: applyFactors<kBloatInReverse>(run, c, S, n); break;
        case kAlternateBloat: applyFactors<kAlternateBloat>(run, c, S, n); break;
        case kRandomOuterBloat: applyFactors<kRandomOuterBloat>(run, c, S, n); break;
        case kStuckInReverse: applyFactors<kStuckInReverse>(run, c, S, n); break;
        case kBloatPointIncrease: applyFactors<kBloatPointIncrease>(run, c, S, n); break;
        case kAlternateRadius: applyFactors<kAlternateRadius>(run, c, S, n); break;
        case kPulledOut: applyFactors<kPulledOut>(run, c, S, n); break;
        case kInnerView: applyFactors<kInnerView>(run, c, S, n); break;
        default: applyFactors<kDefaultBloat>(run, c, S, n); break;
    }
    return writeSegments(run, path, count);
}

// One pair of draws per segment, shared by its three points, so a handle keeps its offset from the
// anchor unless the direction points are fixed.
ErrorCode displacePath(Run& run, ArtHandle path) {
    int16_t count = 0;
    if (ErrorCode err = readSegments(run, path, &count)) return err;
    const bool fixed = run.params->fixedDirectionPoints == 1;
    for (int16_t i = 0; i < count; ++i) {
        PathSegment& seg = run.segments[static_cast<std::size_t>(i)];
        const float dx = sRandom->floatRnd() * run.R;
        const float dy = sRandom->floatRnd() * run.R;
        seg.p = {seg.p.h + dx, seg.p.v + dy};
        if (!fixed) {
            seg.in = {seg.in.h + dx, seg.in.v + dy};
            seg.out = {seg.out.h + dx, seg.out.v + dy};
        }
    }
    return writeSegments(run, path, count);
}

ErrorCode bloatPath(Run& run, ArtHandle path) {
    // A zero factor or a zero radius skips the bloat, its centre and its draws, but not the
    // displacement below.
    if (run.A != 0.0f && run.B != 0.0f) {
        RealPoint c{};
        if (ErrorCode err = chooseCentre(run, path, &c)) return err;
        float S = 1.0f;
        for (int32_t pass = 0; pass <= run.params->repeats; ++pass) {
            // S is scaled before the pass, the first one too: Q = 0.5 with repeats = 2 gives three
            // passes at 0.5, 0.25 and 0.125.
            S = S * run.Q;
            if (ErrorCode err = bloatPass(run, path, c, S)) return err;
        }
    }
    if (run.R != 0.0f) return displacePath(run, path);
    return kNoErr;
}

// Members of a compound path go through bloatPath one at a time, so a centre taken from the path
// is each member's own.
ErrorCode bloatEntry(Run& run, ArtHandle art) {
    int16_t type = kUnknownArt;
    sArt->getArtType(art, &type);
    if (type != kCompoundPathArt) return bloatPath(run, art);
    ArtHandle member = 0;
    if (ErrorCode err = sArt->getArtFirstChild(art, &member)) return err;
    while (member) {
        if (ErrorCode err = bloatPath(run, member)) return err;
        ArtHandle next = 0;
        if (ErrorCode err = sArt->getArtSibling(member, &next)) return err;
        member = next;
    }
    return kNoErr;
}

// First pass: group bounds and lastBounds over the list in order; the members
// of each compound path are struck from the list so they are bloated once,
// through their compound path.
ErrorCode measure(Run& run, ArtHandle* arts, int32_t n) {
    std::unordered_multimap<ArtHandle, int32_t> places;  // built at the first compound path
    RealRect group{};
    bool haveGroup = false;
    for (int32_t j = 0; j < n; ++j) {
        const ArtHandle art = arts[j];
        if (!art) continue;
        if (ErrorCode err = sArt->getArtBounds(art, &run.lastBounds)) return err;
        const RealRect& b = run.lastBounds;
        if (!haveGroup) {
            group = b;
            haveGroup = true;
        } else {
            if (b.left < group.left) group.left = b.left;
            if (b.right > group.right) group.right = b.right;
            if (b.top > group.top) group.top = b.top;
            if (b.bottom < group.bottom) group.bottom = b.bottom;
        }
        int16_t type = kUnknownArt;
        sArt->getArtType(art, &type);
        if (type != kCompoundPathArt) continue;
        // Built once from the list as it stands. A handle may be listed more than once, hence the
        // multimap: each of its places must be struck.
        if (places.empty()) {
            places.reserve(static_cast<std::size_t>(n));
            for (int32_t k = 0; k < n; ++k)
                if (arts[k]) places.emplace(arts[k], k);
        }
        ArtHandle member = 0;
        if (ErrorCode err = sArt->getArtFirstChild(art, &member)) return err;
        while (member) {
            auto [first, last] = places.equal_range(member);
            for (auto it = first; it != last; ++it) arts[it->second] = 0;
            ArtHandle next = 0;
            if (ErrorCode err = sArt->getArtSibling(member, &next)) return err;
            member = next;
        }
    }
    // With no art in the list the rectangle is still all zeros, which puts the group centre at the
    // origin.
    run.group = boundsMiddle(group);
    return kNoErr;
}

ErrorCode bloatSelection(Run& run, MdHandle list, int32_t n) {
    ArtHandle* arts = static_cast<ArtHandle*>(*list);
    // Must come before the loop below: it sets the group centre and zeroes the compound members
    // that the loop then skips.
    if (ErrorCode err = measure(run, arts, n)) return err;

    DocumentSetup setup{};
    if (ErrorCode err = sDocument->getDocumentSetup(&setup)) return err;
    run.W = setup.width;
    run.H = setup.height;

    const bool preview = run.params->goMode == 0;
    // From the last entry to the first, which also settles which path gets which random draws.
    for (int32_t j = n - 1; j >= 0; --j) {
        const ArtHandle art = arts[j];
        if (!art) continue;
        if (ErrorCode err = bloatEntry(run, art)) return err;
        // In a preview the listed art is tagged and selected once it is bloated; struck members
        // are not, only their compound path.
        if (preview) {
            if (ErrorCode err = sTag->setTag(art, "test01", "string", "test")) return err;
            sArt->setArtUserAttr(art, kArtSelected, kArtSelected);
        }
    }
    return kNoErr;
}

}  // namespace

ErrorCode runEffect(MdHandle record) {
    SwellixParams* p = recordFrom<SwellixParams>(record);
    if (!p) return kBadParameterErr;
    ErrorCode result = kNoErr;
    if (beginEffect(p, &result)) return result;

    Run run{};
    run.params = p;
    run.mode = inRange(p->bloatMode, kBloatModeCount);
    run.shape = inRange(p->radiusShape, kRadiusShapeCount);
    run.centre = inRange(p->bloatCentre, kBloatCentreCount);
    run.B = p->virtualRadius;
    run.R = p->randomBloat;
    run.A = sRealMath->realDiv(p->bloatFactor, 100.0f);
    run.Q = sRealMath->realDiv(p->repeatScale, 100.0f);

    MdHandle list = nullptr;
    int32_t n = 0;
    if (ErrorCode err = findSelectedArt(&list, &n)) return err;
    result = bloatSelection(run, list, n);
    // Only a run without an error reaches endEffect, while the list is disposed of either way.
    if (result == kNoErr) endEffect(p);
    sMdMemory->disposeHandle(list);
    return result;
}

}  // namespace amb::swellix
