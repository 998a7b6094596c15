// Inputs the SVG fuzz target found, with the target's own edits: a written
// file must read back as the document it was written from, or the writer
// refuses what no file can hold.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "fuzz/svg_edits.h"
#include "host/core/document.h"
#include "host/svg/svg_io.h"

namespace amb::host::svg {
namespace {

struct Found {
    const char* input;
    const char* lost;  // what the file lost
    const char* refused = nullptr;  // what reading or writing refuses with, if either must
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
         "matrix", "flattens it"},
        // The same copy in a parent skewed far: the exact placement written
        // beside the text's transform did not survive the rounding of terms
        // that cancel.
        {"<svg><g transform=\"matrix(1 0 666666666666 6 0 0)\"><text/></g></svg>", "matrix"},
        // A stroke width scaled beyond what a float holds was read as inf and
        // written as "inf".
        {"<svg><g transform=\"matrix(1 0 0 1e80 0 0)\"><path d=\"M0 0H1\"/></g></svg>", "stroke-width",
         "stroke width out of range"},
        // An unclosed quote in a url paint was read as a reference and
        // written into a style attribute, where the ';' ends it. (Now a
        // paint not understood counts as not given.)
        {"<svg><rect width=\"3\" height=\"3\" fill=\"url(';)\"/></svg>", "paint"},
    };
    for (const Found& f : found) {
        SCOPED_TRACE(f.input);
        Document doc;
        std::string written;
        try {
            SvgSourcePtr src = readSvgText(f.input, "fuzz.svg", doc);
            editAsTheFuzzTargetDoes(doc);
            written = writeSvg(doc, src.get());
            EXPECT_EQ(f.refused, nullptr) << "written:\n" << written;
        } catch (const SvgError& e) {
            EXPECT_NE(std::string(e.what()).find(f.refused ? f.refused : "(not refused)"), std::string::npos) << e.what();
            continue;
        }
        Document again;
        readSvgText(written, "written.svg", again);
        std::string why;
        EXPECT_TRUE(again.equals(doc, false, &why)) << why << " (was: " << f.lost << ")\n" << written;
    }
}

// The fuzz target's seeds, as it runs them: what is read (with warnings or
// not) is written, and reads back as the same document.
TEST(FuzzRegressions, CorpusFilesReadBackAsTheSameDocument) {
    int read = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(AMB_SOURCE_DIR) + "/fuzz/corpus/svg")) {
        SCOPED_TRACE(entry.path().string());
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        Document doc;
        std::string written;
        try {
            SvgSourcePtr src = readSvgText(ss.str(), "fuzz.svg", doc);
            editAsTheFuzzTargetDoes(doc);
            written = writeSvg(doc, src.get());
        } catch (const SvgError&) {
            continue;
        }
        ++read;
        Document again;
        readSvgText(written, "written.svg", again);
        std::string why;
        EXPECT_TRUE(again.equals(doc, false, &why)) << why << "\n" << written;
    }
    EXPECT_GT(read, 10);
}

}  // namespace
}  // namespace amb::host::svg
