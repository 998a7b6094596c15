// The SVG reader on arbitrary text. Whatever it accepts is written back, and
// the written file must read back as the same document: the writer and the
// reader of written files run on every accepted input too. Before writing,
// some paths get their own geometry set again, some are moved, and the first
// object is copied and moved, so that the writer's checks of changed art and
// its placing of copies run as well.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/core/document.h"
#include "host/svg/svg_io.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace amb;
    using namespace amb::host;
    std::string text(reinterpret_cast<const char*>(data), size);
    Document doc;
    std::string written;
    try {
        svg::SvgSourcePtr source = svg::readSvgText(std::move(text), "fuzz.svg", doc);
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
            if (Art* copy = doc.duplicateArt(first, {kPlaceAboveAll, nullptr}))
                doc.transform(copy, RealMatrix{1, 0, 0, 1, 3, 4}, 1, kTransformObjects);
        }
        written = svg::writeSvg(doc, source.get());
    } catch (const svg::SvgError&) {
        return 0;  // a refused file is a result, not a failure
    }
    Document again;
    try {
        svg::readSvgText(written, "written.svg", again);
    } catch (const svg::SvgError& e) {
        std::fprintf(stderr, "the reader refuses a file the writer wrote: %s\n", e.what());
        std::abort();
    }
    std::string why;
    if (!again.equals(doc, false, &why)) {
        std::fprintf(stderr, "a written file reads back as another document: %s\n", why.c_str());
        std::abort();
    }
    return 0;
}
