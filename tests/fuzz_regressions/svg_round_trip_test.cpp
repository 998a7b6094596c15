// Inputs the SVG fuzz target found, with the target's own edits: a written
// file must read back as the document it was written from, or the writer
// refuses what no file can hold.
#include <gtest/gtest.h>

#include <string>

#include "fuzz/svg_edits.h"
#include "host/core/document.h"
#include "host/svg/svg_io.h"

namespace amb::host::svg {
namespace {

struct Found {
    const char* input;
    const char* lost;  // what the file lost
    bool refused = false;  // the document cannot be written
};

TEST(FuzzRegressions, WrittenFilesReadBackAsTheSameDocument) {
    const Found found[] = {
        // The copy of a hidden object was written without its display.
        {"<svg><rect width=\"6\" height=\"1\" display=\"none\"/></svg>", "user attributes"},
        // A shape that draws nothing opened the layer for root content, and
        // what followed it was written before the root's earlier elements.
        {"<svg><linearGradient id=\"g\"></linearGradient><rect/><linearGradient id=\"l\"></linearGradient></svg>",
         "gradients"},
        // The copy of a sublayer, placed with the content outside layers,
        // was written into the root as a layer group.
        {"<svg><g inkscape:groupmode=\"layer\"><g inkscape:groupmode=\"layer\"/></g><line/></svg>", "layer count"},
        // The copy of a text, placed in a layer whose transform flattens
        // it, was written with a matrix that no reading could give back.
        {"<svg><g><g><text></text></g></g><g inkscape:groupmode=\"layer\" transform=\"matrix(0 0 0 1 0 0)\"></g></svg>",
         "matrix", true},
    };
    for (const Found& f : found) {
        SCOPED_TRACE(f.input);
        Document doc;
        SvgSourcePtr src = readSvgText(f.input, "fuzz.svg", doc);
        editAsTheFuzzTargetDoes(doc);
        if (f.refused) {
            try {
                writeSvg(doc, src.get());
                ADD_FAILURE() << "written";
            } catch (const SvgError& e) {
                EXPECT_NE(std::string(e.what()).find("flattens it"), std::string::npos) << e.what();
            }
            continue;
        }
        const std::string written = writeSvg(doc, src.get());
        Document again;
        readSvgText(written, "written.svg", again);
        std::string why;
        EXPECT_TRUE(again.equals(doc, false, &why)) << why << " (was: " << f.lost << ")\n" << written;
    }
}

}  // namespace
}  // namespace amb::host::svg
