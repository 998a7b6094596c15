// The edits the SVG fuzz target makes to a document it has read, before it
// writes it: some paths get their own geometry set again, some are moved, and
// the first object is copied and moved, so that the writer's checks of changed
// art and its placing of copies run too. The regression tests of the target's
// findings make the same edits.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

#include "host/core/document.h"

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

}  // namespace amb::host::svg
