// Reading on several threads: the helpers decoding ahead of the walk give the
// same document, and the same warnings in file order, as one thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/core/document.h"
#include "host/svg/svg_io.h"
#include "tests/svg/svg_loaded.h"

using namespace amb;
using namespace amb::host;
namespace svg = amb::host::svg;
using test::Loaded;
using test::load;
using test::page;
using test::paths;

namespace {

// Thousands of elements of every kind the reader decodes ahead of its walk,
// so that the work is split among threads.
// Paths and shapes in layers and transformed groups, with styles that come
// down from layers and groups, repeat between siblings, scale with their
// transform, refer to a gradient, or hide the element.
std::string manyElements(const std::string& extra = "") {
    std::string body = "<defs><path id=\"inDefs\" d=\"M0 0 L5 5\"/>"
                       "<linearGradient id=\"grad\"><stop offset=\"0\" stop-color=\"#000\"/></linearGradient></defs>";
    const char* layerStyle[] = {"style=\"fill:#204080\"", "fill=\"#802040\" stroke=\"currentColor\" color=\"#00ff00\""};
    for (int layer = 0; layer < 2; ++layer) {
        body += "<g inkscape:groupmode=\"layer\" inkscape:label=\"L" + std::to_string(layer) + "\" " +
                layerStyle[layer] + ">";
        for (int i = 0; i < 400; ++i) {
            const std::string n = std::to_string(layer) + "-" + std::to_string(i);
            const double t = i * 0.25;
            const std::string shared = i % 2 ? " style=\"stroke:#ff0000;stroke-width:3\"" : "";
            body += "<g id=\"g" + n + "\" transform=\"translate(" + std::to_string(t) + " 1) rotate(" +
                    std::to_string(i % 7) + ")\"" + (i % 3 ? "" : " style=\"stroke:#112233;stroke-width:2\"") +
                    "><path id=\"p" + n + (i % 50 == 7 ? "-with-a-longer-name" : "") + "\" d=\"m1 2 c3 4 5 6 7 8 s1 1 2 0 z m4 4 h3 v3 z\" "
                    "sodipodi:nodetypes=\"cscc\"" + shared + "/><rect x=\"1\" y=\"2\" width=\"3\" height=\"" +
                    std::to_string(1 + i % 5) + "\" rx=\"0.5\"" + shared + (i % 7 ? "" : " display=\"none\"") +
                    "/><polygon points=\"0,0 4,0 2,3\" transform=\"scale(2)\"" + shared +
                    "/><a><circle cx=\"3\" cy=\"3\" r=\"" + std::to_string(i % 3) + "\"" +
                    (i % 4 ? "" : " fill=\"url(#grad)\"") + "/></a><path d=\"\"/><symbol><path d=\"M0 0 L1 1\"/></symbol></g>";
        }
        body += "</g>";
    }
    return page(body + "<path d=\"M0 0 Q5 9 10 0 T20 0 A4 4 0 0 1 30 0\"/>" + extra);
}

}  // namespace

TEST(SvgRead, ThreadsReadTheSameDocument) {
    // A paint server defined last, after much else, used by a path near the start.
    // A comment of some megabytes, copied in slices for the parser.
    std::string filler = "<!--";
    for (int i = 0; filler.size() < 3500000; ++i) filler += ' ' + std::to_string(i);
    filler += "-->";
    for (int i = 0; i < 40000; ++i) filler += "<desc/>";
    std::string text = manyElements(filler + "<defs><pattern id=\"late\" width=\"1\" height=\"1\"/></defs>");
    text.replace(text.find("id=\"p0-3\""), 9, "id=\"p0-3\" fill=\"url(#late)\"");
    const std::string written = [&] {
        Loaded l = load(text);
        return svg::writeSvg(*l.doc, l.src.get());
    }();
    std::vector<std::unique_ptr<Document>> docs;
    for (unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(threads);
        auto doc = std::make_unique<Document>();
        auto src = svg::readSvgText(written, "many.svg", *doc, {threads});
        // Geometry set again makes the writer compare each path with its own
        // reading of the element: any decoded otherwise would be written anew.
        for (Art* a : paths(*doc)) doc->setSegments(a, std::vector<PathSegment>(a->segments()));
        EXPECT_EQ(svg::writeSvg(*doc, src.get()), written);
        docs.push_back(std::move(doc));
    }
    std::string why;
    EXPECT_TRUE(docs[0]->equals(*docs[1], false, &why)) << why;
    EXPECT_GT(paths(*docs[0]).size(), 3000u);
    for (const auto& doc : docs) {
        size_t patterned = 0;
        for (Art* a : paths(*doc)) patterned += a->style().fill.color.kind == kPatternColor;
        EXPECT_EQ(patterned, 2u);  // the two paths of p0-3
    }

    // Unchanged paths are copied as they were read, and a renamed one is not.
    std::vector<std::string> outs;
    for (unsigned threads : {1u, 4u}) {
        Document doc;
        auto src = svg::readSvgText(manyElements(), "many.svg", doc, {threads});
        ASSERT_TRUE(doc.setId(doc.findById("p1-200"), "renamed"));
        ASSERT_TRUE(doc.setId(doc.findById("p0-57-with-a-longer-name"), "p0-57-with-a-longer-nam"));
        outs.push_back(svg::writeSvg(doc, src.get()));
    }
    EXPECT_EQ(outs[0], outs[1]);
    EXPECT_NE(outs[1].find("id=\"renamed\" ambrel:member-ids=\"p1-200-1 p1-200-2\"/>"), std::string::npos);
    EXPECT_EQ(outs[1].find("id=\"p1-200\""), std::string::npos);
    EXPECT_NE(outs[1].find("id=\"p0-57-with-a-longer-nam\" ambrel:member-ids"), std::string::npos);
    EXPECT_NE(outs[1].find("<path id=\"p0-107-with-a-longer-name\" d=\"m1 2"), std::string::npos);
    EXPECT_NE(outs[1].find("<path id=\"p1-201\" d=\"m1 2 c3 4 5 6 7 8 s1 1 2 0 z m4 4 h3 v3 z\" sodipodi:nodetypes=\"cscc\" "
                           "style=\"stroke:#ff0000;stroke-width:3\"/>"),
              std::string::npos);
}

TEST(SvgRead, ThreadsTellTheSameWarningsInFileOrder) {
    auto replace = [](std::string text, const std::string& what, const std::string& with) {
        size_t at = text.find(what);
        EXPECT_NE(at, std::string::npos) << what;
        return text.replace(at, what.size(), with);
    };
    const std::string good = manyElements();
    // A repeated attribute anywhere comes before what the walk finds, and
    // refuses the file.
    const std::string repeated = replace(replace(good, "id=\"p0-100\" d=\"m1", "id=\"p0-100\" d=\"m1 x"),
                                         "id=\"p1-350\"", "id=\"p1-350\" id=\"again\"");
    for (unsigned threads : {1u, 4u}) {
        Document doc;
        try {
            svg::readSvgText(repeated, "many.svg", doc, {threads});
            ADD_FAILURE() << "no error";
        } catch (const svg::SvgError& e) {
            EXPECT_NE(std::string(e.what()).find("<path id=\"p1-350\">: malformed XML: attribute id appears twice"),
                      std::string::npos) << e.what();
        }
    }
    // What the reader recovers from: every warning in file order, found
    // ahead or by the walk, the same for any number of threads.
    struct Case {
        std::string text;
        std::vector<std::string> expect;
    };
    // Twenty thousand broken paths: only the first few are kept whole (the
    // text of each takes a pass over the file up to it), all are counted.
    std::string broken;
    for (int i = 0; i < 20000; ++i) broken += "<path id=\"b" + std::to_string(i) + "\" d=\"M0 0 L1 x\"/>";
    const Case cases[] = {
        {replace(replace(good, "id=\"p0-100\" d=\"m1", "id=\"p0-100\" d=\"m1 x"), "id=\"p1-350\" d=\"m1",
                 "id=\"p1-350\" d=\"m1 L"),
         {"<path id=\"p0-100\">: d offset 3: expected a number for 'm', found 'x'",
          "<path id=\"p1-350\">: d offset 3: expected a number for 'm', found 'L'"}},
        {replace(good, "id=\"p1-399\" d=\"m1 2", "id=\"p1-399\" d=\"m1e999 2"),
         {"<path id=\"p1-399\">: d offset 1: number is not finite"}},
        // Styles that cannot be read, on a group and on a path late in the file.
        {replace(replace(good, "id=\"g1-390\"", "id=\"g1-390\" fill=\"nonsense\""), "id=\"p1-391\"",
                 "id=\"p1-391\" stroke-dasharray=\"wide\""),
         {"<g id=\"g1-390\">: paint \"nonsense\" is not understood",
          "<path id=\"p1-391\">: stroke-dasharray \"wide\" is not a list of lengths"}},
        {page("<g>" + broken + "</g>"), {"<path id=\"b0\">: d offset 8", "<path id=\"b1\">: d offset 8"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expect[0]);
        Document docs[2];
        std::vector<std::string> told[2];
        size_t counts[2];
        for (int t = 0; t < 2; ++t) {
            auto src = svg::readSvgText(c.text, "many.svg", docs[t], {t ? 4u : 1u});
            told[t] = svg::readWarnings(*src);
            counts[t] = svg::warningCount(*src);
        }
        EXPECT_EQ(told[0], told[1]);
        EXPECT_EQ(counts[0], counts[1]);
        EXPECT_EQ(counts[0], &c == &cases[3] ? 20000u : c.expect.size());
        EXPECT_EQ(told[0].size(), std::min<size_t>(counts[0], svg::kKeptWarnings));
        for (size_t i = 0; i < c.expect.size() && i < told[0].size(); ++i)
            EXPECT_NE(told[0][i].find(c.expect[i]), std::string::npos) << told[0][i];
        std::string why;
        EXPECT_TRUE(docs[0].equals(docs[1], false, &why)) << why;
    }
}
