// The path data parser, the node types and the writer. The first byte picks
// the mapping (identity or a y flip with scale, as a page in millimetres
// gives); the rest is the path data, optionally followed by a NUL and node
// types.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/svg/svg_path.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace amb::host::svg;
    if (size == 0) return 0;
    const bool flip = data[0] & 1;
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string_view d = rest, types;
    if (size_t nul = rest.find('\0'); nul != std::string_view::npos) {
        d = rest.substr(0, nul);
        types = rest.substr(nul + 1);
    }
    const Affine toDoc = flip ? Affine{2.834645669, 0, 0, -2.834645669, 0, 800} : Affine::identity();
    const Affine toUser = flip ? Affine{1 / 2.834645669, 0, 0, -1 / 2.834645669, 0, 800 / 2.834645669}
                               : Affine::identity();
    std::vector<SubPath> paths;
    PathDataError err;
    if (!parsePathData(d, toDoc, paths, err)) return 0;
    if (!types.empty()) applyNodeTypes(types, paths);
    (void)nodeTypes(paths);
    std::string out;
    writePathData(out, paths, toUser, toDoc);
    std::vector<SubPath> back;
    PathDataError err2;
    parsePathData(out, toDoc, back, err2);
    return 0;
}
