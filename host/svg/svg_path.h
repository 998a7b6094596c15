// SVG path data <-> host path segments. Geometry is mapped through an affine
// (user units to document points, y flip included) while it is read, so the
// document never sees SVG coordinates.
#pragma once

#include "host/svg/affine.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "shell/platform/amb_platform.h"

namespace amb::host::svg {

struct SubPath {
    std::vector<PathSegment> segments;
    bool closed = false;
};

struct PathDataError {
    size_t offset = 0;  // byte offset into the path data
    std::string what;
};

// Parses the whole SVG 1.1 path grammar: every command in absolute and relative
// form, implicit repeats, arcs (turned into cubic curves, at most a quarter turn
// each). Corner flags are guessed from the handles (smooth when both handles
// are present and opposite); nodetypes may override them later.
bool parsePathData(std::string_view d, const Affine& toDoc, std::vector<SubPath>& out,
                   PathDataError& err);

// Writes absolute commands; straight edges as L, others as C. A closing curve is
// written as a C back to the start anchor followed by Z, which parsePathData
// folds back into the first segment. Numbers are the shortest text that maps
// back to the same float document coordinates. False when some point does
// not map back exactly (a coordinate far smaller than the translation of its
// user space); exactPointsText then says what the data cannot. `finite` (if
// given) is set false when some point has no finite user coordinates: such
// data is not to be written.
bool writePathData(std::string& out, const std::vector<SubPath>& paths, const Affine& toUser,
                   const Affine& toDoc, bool* finite = nullptr);

// Inkscape node types: one character per anchor, and for a closed subpath one
// more repeating the first. Returns false (flags untouched) when the string does
// not fit the path.
bool applyNodeTypes(std::string_view types, std::vector<SubPath>& paths);
std::string nodeTypes(const std::vector<SubPath>& paths);

// The handles SVG path data cannot hold: an open subpath's first in-handle and
// last out-handle. For each open subpath where either is off its anchor:
// "k ax ay ix iy bx by ox oy" (subpath k, first anchor and its in-handle, last
// anchor and its out-handle, exact document points), entries joined by ';'.
// Empty when there are none. applyOpenEnds takes an entry only where the
// subpath is still open with the same end anchors (else the path data was
// edited elsewhere and the entry is stale); false when the text is malformed.
std::string openEndsText(const std::vector<SubPath>& paths);
bool applyOpenEnds(std::string_view text, std::vector<SubPath>& paths);

// Points that path data d, read back through toDoc (open ends applied as
// well), does not give exactly: "<print>;k j f h v;..." with d's fingerprint,
// then subpath k, segment j, field f (p anchor, i in, o out) and the exact
// document point. Empty when d gives every point. applyExactPoints sets them
// when the fingerprint is that of d (else the data was edited elsewhere and
// the entries are dropped); false when the text is malformed.
std::string exactPointsText(std::string_view d, const std::vector<SubPath>& paths, const Affine& toDoc);
bool applyExactPoints(std::string_view text, std::string_view d, std::vector<SubPath>& paths);

// The corner flag a segment gets when nothing says otherwise.
bool guessCorner(const PathSegment& s);

}  // namespace amb::host::svg
