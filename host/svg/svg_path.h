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
// back to the same float document coordinates.
void writePathData(std::string& out, const std::vector<SubPath>& paths, const Affine& toUser,
                   const Affine& toDoc);

// Inkscape node types: one character per anchor, and for a closed subpath one
// more repeating the first. Returns false (flags untouched) when the string does
// not fit the path.
bool applyNodeTypes(std::string_view types, std::vector<SubPath>& paths);
std::string nodeTypes(const std::vector<SubPath>& paths);

// The corner flag a segment gets when nothing says otherwise.
bool guessCorner(const PathSegment& s);

}  // namespace amb::host::svg
