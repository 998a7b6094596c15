// Inputs the SVG fuzz target found, with the target's own edits: a written
// file must read back as the document it was written from.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "host/core/document.h"
#include "host/svg/svg_io.h"

namespace amb::host::svg {
namespace {

// What fuzz/fuzz_svg.cpp does to a document it has read: paths set again or
// moved, the first object copied and moved.
void editAsTheTargetDoes(Document& doc) {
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
    if (first) {
        Art* copy = doc.duplicateArt(first, {kPlaceAboveAll, nullptr});
        ASSERT_NE(copy, nullptr);
        doc.transform(copy, RealMatrix{1, 0, 0, 1, 3, 4}, 1, kTransformObjects);
    }
}

struct Found {
    const char* input;
    const char* lost;  // what the file lost
};

TEST(FuzzRegressions, WrittenFilesReadBackAsTheSameDocument) {
    const Found found[] = {
        // The copy of a hidden object was written without its display.
        {"<svg><rect width=\"6\" height=\"1\" display=\"none\"/></svg>", "user attributes"},
        // A shape that draws nothing opened the layer for root content, and
        // what followed it was written before the root's earlier elements.
        {"<svg><linearGradient id=\"g\"></linearGradient><rect/><linearGradient id=\"l\"></linearGradient></svg>",
         "gradients"},
        {"<svg><g inkscape:groupmode=\"layer\"><g inkscape:groupmode=\"layer\"/></g><line/></svg>", "layer count"},
    };
    for (const Found& f : found) {
        SCOPED_TRACE(f.input);
        Document doc;
        SvgSourcePtr src = readSvgText(f.input, "fuzz.svg", doc);
        editAsTheTargetDoes(doc);
        const std::string written = writeSvg(doc, src.get());
        Document again;
        readSvgText(written, "written.svg", again);
        std::string why;
        EXPECT_TRUE(again.equals(doc, false, &why)) << why << " (was: " << f.lost << ")\n" << written;
    }
}

}  // namespace
}  // namespace amb::host::svg
