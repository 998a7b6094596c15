// The SVG reader on arbitrary text. Whatever it accepts is written back, and
// the written file must read back as the same document: the writer and the
// reader of written files run on every accepted input too. Before writing,
// the document is edited (svg_edits.h), so that the writer's checks of changed
// art and its placing of copies run as well.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/svg_edits.h"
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
        svg::editAsTheFuzzTargetDoes(doc);
        written = svg::writeSvg(doc, source.get());
    } catch (const svg::SvgError&) {
        return 0;  // a refused file is a result, not a failure
    }
    svg::expectReadsBack(written, doc);
    return 0;
}
