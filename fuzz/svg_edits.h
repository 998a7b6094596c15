// The edits the SVG fuzz target makes to a document it has read, before it
// writes it: some paths get their own geometry set again, some are moved, and
// the first object is copied and moved, so that the writer's checks of changed
// art and its placing of copies run too. The regression tests of the target's
// findings make the same edits.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/core/document.h"
#include "host/svg/svg_io.h"

namespace amb::host::svg {

// The copy of the first object, or null when there is none or it cannot be copied.
inline Art* editAsTheFuzzTargetDoes(Document& doc) {
    size_t k = 0;
    Art* first = nullptr;
    doc.forEachArt([&](Art& a) {
        if (!first && !a.parent() && (a.hasSegments() || a.isContainer())) first = &a;
        if (!a.hasSegments() || a.segments().empty()) return true;
        if (k % 3 == 0) doc.setSegments(&a, std::vector<PathSegment>(a.segments()));
        if (k % 3 == 1) {
            PathSegment s = a.segments()[0];
            s.p.h += 1;
            if (std::isfinite(s.p.h)) doc.setSegment(&a, 0, s);
        }
        ++k;
        return true;
    });
    if (!first) return nullptr;
    Art* copy = doc.duplicateArt(first, {kPlaceAboveAll, nullptr});
    if (copy) doc.transform(copy, RealMatrix{1, 0, 0, 1, 3, 4}, 1, kTransformObjects);
    return copy;
}

// What the writer wrote must read back, as the same document: else the
// target aborts with what went wrong.
inline void expectReadsBack(const std::string& written, const Document& doc) {
    Document again;
    try {
        readSvgText(written, "written.svg", again);
    } catch (const SvgError& e) {
        std::fprintf(stderr, "the reader refuses a file the writer wrote: %s\n", e.what());
        std::abort();
    }
    std::string why;
    if (!again.equals(doc, false, &why)) {
        std::fprintf(stderr, "a written file reads back as another document: %s\n%s\n", why.c_str(), written.c_str());
        std::abort();
    }
}

}  // namespace amb::host::svg
