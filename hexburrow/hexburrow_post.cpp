// Hexburrow's post-processing of one new polygon: bloat, random displacement,
// twirl and alternate radius. Each step reads, changes and writes the segments
// one at a time; direction points keep their offsets from the anchor. The
// polygons come from hexburrow_effect.cpp; RunInputs is in hexburrow.h.
#include <cstddef>
#include <vector>

#include "hexburrow/hexburrow.h"
#include "shell/amb_shell.h"

namespace amb::hexburrow {
namespace {

void moveAnchor(PathSegment& s, RealPoint to) {
    const float dh = to.h - s.p.h;
    const float dv = to.v - s.p.v;
    s.p = to;
    s.in.h = s.in.h + dh;
    s.in.v = s.in.v + dv;
    s.out.h = s.out.h + dh;
    s.out.v = s.out.v + dv;
}

RealPoint boundsMiddle(const RealRect& b) {
    return {b.left + (b.right - b.left) / 2.0f, b.bottom + (b.top - b.bottom) / 2.0f};
}

bool knownPostMode(int32_t mode) { return mode >= 0 && mode < kPostModeCount; }

// Centre of the bloat or the twirl by the mode's centre choice.
ErrorCode postCentre(ArtHandle path, int32_t mode, const RunInputs& in, RealPoint* c) {
    switch (mode) {
    case kPageMiddle:
        *c = {in.pageWidth * 0.5f, in.pageHeight * 0.5f};
        return kNoErr;
    case kRandomOnPage: {
        const float r1 = sRandom->floatRnd();
        const float r2 = sRandom->floatRnd();
        *c = {r1 * in.pageWidth, r2 * in.pageHeight};
        return kNoErr;
    }
    case kUserCentreRandomFactor:
        *c = {in.params->centreX, in.params->centreY};
        return kNoErr;
    default: break;
    }
    RealRect b{};
    const ErrorCode err = sArt->getArtBounds(path, &b);
    if (err != kNoErr) return err;
    if (mode == kRandomInBounds) {
        const float r1 = sRandom->floatRnd();
        const float r2 = sRandom->floatRnd();
        *c = {(b.right - b.left) * r1 + b.left, (b.top - b.bottom) * r2 + b.bottom};
    } else {
        *c = boundsMiddle(b);
    }
    return kNoErr;
}

// A step reads the path's segments once and writes them back in one call: the
// result is that of reading, changing and writing them one by one.
ErrorCode readSegments(ArtHandle path, std::vector<PathSegment>& segs) {
    int16_t count = 0;
    ErrorCode err = sPath->getPathSegmentCount(path, &count);
    if (err != kNoErr) return err;
    segs.resize(static_cast<size_t>(count > 0 ? count : 0));
    if (segs.empty()) return kNoErr;
    return sPath->getPathSegments(path, 0, static_cast<int16_t>(segs.size()), segs.data());
}

ErrorCode writeSegments(ArtHandle path, const std::vector<PathSegment>& segs) {
    if (segs.empty()) return kNoErr;
    return sPath->setPathSegments(path, 0, static_cast<int16_t>(segs.size()), segs.data());
}

}  // namespace

ErrorCode bloatPath(ArtHandle path, const RunInputs& in) {
    const int32_t mode = in.params->postBloatMode;
    if (!knownPostMode(mode)) return kNoErr;  // no dialog gives such a mode
    std::vector<PathSegment> segs;
    ErrorCode err = readSegments(path, segs);
    if (err != kNoErr) return err;
    RealPoint c{};
    err = postCentre(path, mode, in, &c);
    if (err != kNoErr) return err;
    const float b = in.virtualRadius;
    const float a = in.bloatFactor;
    for (size_t i = 0; i < segs.size(); ++i) {
        PathSegment& s = segs[i];
        const float d = sRealMath->realPointLength(&c, &s.p);
        // An anchor on the centre has no direction to move in: it stays.
        if (d == 0.0f) continue;
        float r;
        switch (mode) {
        case kBoundsMiddleHalfAlternate: {
            const float factor = (i % 2 == 0) ? a : a * 0.5f;
            r = (b - d) * factor + d;
            break;
        }
        case kBoundsMiddleRandomFactor:
        case kUserCentreRandomFactor: {
            const float rnd = sRandom->floatRnd();
            r = rnd * (b - d) * a + d;
            break;
        }
        default: r = (b - d) * a + d; break;
        }
        const float k = r / d;
        moveAnchor(s, {c.h + (s.p.h - c.h) * k, c.v + (s.p.v - c.v) * k});
    }
    return writeSegments(path, segs);
}

ErrorCode displacePath(ArtHandle path, const RunInputs& in) {
    std::vector<PathSegment> segs;
    const ErrorCode err = readSegments(path, segs);
    if (err != kNoErr) return err;
    const float r = in.randomBloat;
    for (PathSegment& s : segs) {
        const float dx = sRandom->floatRnd() * r;
        const float dy = sRandom->floatRnd() * r;
        moveAnchor(s, {s.p.h + dx, s.p.v + dy});
    }
    return writeSegments(path, segs);
}

ErrorCode twirlPath(ArtHandle path, const RunInputs& in) {
    const int32_t mode = in.params->twirlMode;
    if (!knownPostMode(mode)) return kNoErr;
    std::vector<PathSegment> segs;
    ErrorCode err = readSegments(path, segs);
    if (err != kNoErr) return err;
    RealPoint c{};
    err = postCentre(path, mode, in, &c);
    if (err != kNoErr) return err;
    // The first pass keeps the distances for the second.
    std::vector<float> dist(segs.size());
    float dMax = 0.0f;
    for (size_t i = 0; i < segs.size(); ++i) {
        dist[i] = sRealMath->realPointLength(&c, &segs[i].p);
        if (dist[i] > dMax) dMax = dist[i];
    }
    // Every anchor on the centre: no turn angle is defined and nothing moves.
    if (dMax == 0.0f) return kNoErr;
    const float t = in.twirl;
    for (size_t i = 0; i < segs.size(); ++i) {
        PathSegment& s = segs[i];
        const float d = dist[i];
        const float theta = sRealMath->realATan(s.p.v - c.v, s.p.h - c.h);
        // Turned about the centre by (1 - d/D)·T, its distance kept, so it
        // lands on C + d·(cos θ', sin θ'). Moving it by the difference keeps
        // the farthest anchors (θ' = θ) exactly where they were.
        const float turned = (1.0f - d / dMax) * t + theta;
        const float dx = d * (sRealMath->realCos(turned) - sRealMath->realCos(theta));
        const float dy = d * (sRealMath->realSin(turned) - sRealMath->realSin(theta));
        moveAnchor(s, {s.p.h + dx, s.p.v + dy});
    }
    return writeSegments(path, segs);
}

ErrorCode alternatePath(ArtHandle path, const RunInputs& in) {
    const HexburrowParams& p = *in.params;
    const int32_t mode = p.alternatorMode;
    // Unknown modes leave every anchor where it is; the period is at least 2
    // from the dialog, and a stored one below 1 has no every-n-th anchor.
    if (mode < 0 || mode >= kAlternatorModeCount || p.alternator < 1) return kNoErr;
    std::vector<PathSegment> segs;
    ErrorCode err = readSegments(path, segs);
    if (err != kNoErr) return err;
    RealRect b{};
    err = sArt->getArtBounds(path, &b);
    if (err != kNoErr) return err;
    const RealPoint c = boundsMiddle(b);
    const float a = p.alternateRadius;
    const int32_t n = p.alternator;
    for (size_t i = 0; i < segs.size(); ++i) {
        PathSegment& s = segs[i];
        const float d = sRealMath->realPointLength(&c, &s.p);
        const float theta = sRealMath->realATan(s.p.v - c.v, s.p.h - c.h);
        const bool nth = static_cast<int32_t>(i) % n == 0;
        float dx = d;
        float dy = d;
        switch (mode) {
        case kAlternateDefault:
            if (nth) dx = dy = d + a;
            break;
        case kAlternateOthers:
            if (!nth) dx = dy = d + a;
            break;
        case kAlternateHorizontal:
            if (nth) dx = d + a;
            break;
        case kAlternateVertical:
            if (nth) dy = d + a;
            break;
        case kAlternateRandom:
            if (nth) {
                dx = d + sRandom->floatRnd() * a;
                dy = d + sRandom->floatRnd() * a;
            }
            break;
        case kAlternateBothWays: dx = dy = nth ? d + a : d - a; break;
        case kAlternateLeft:
            if (s.p.v < c.v && nth) dx = dy = d + a;
            break;
        default: break;
        }
        moveAnchor(s, {c.h + dx * sRealMath->realCos(theta), c.v + dy * sRealMath->realSin(theta)});
    }
    return writeSegments(path, segs);
}

}  // namespace amb::hexburrow
