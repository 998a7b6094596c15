// The style-sheet reader on arbitrary text: the sheet is parsed, matched
// against every element of a small document of groups, classes, ids and
// attributes, its values read as paints, and then it styles that document
// through the whole reader: what the reader accepts is written back, and
// the written file must read back as the same document (the writer's
// declarations win over the sheet's, !important ones included).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "fuzz/svg_edits.h"
#include "host/core/document.h"
#include "host/svg/style_sheet.h"
#include "host/svg/svg_io.h"
#include "host/svg/svg_style.h"

namespace {

const char* kBody =
    "<g id=\"layer\" class=\"l a\" fill=\"#102030\"><desc>d</desc>"
    "<rect id=\"r1\" class=\"a b\" data-k=\"v-1\" x=\"1\" y=\"1\" width=\"8\" height=\"8\"/>"
    "<g class=\"g\" color=\"red\"><path id=\"p1\" class=\"c\" d=\"M0 0h10v10z\" style=\"fill:currentColor\"/>"
    "<circle id=\"c1\" class=\"b c\" cx=\"5\" cy=\"5\" r=\"3\" stroke=\"#00ff0080\"/></g>"
    "<polygon id=\"q1\" points=\"0,0 5,0 5,5\" lang=\"en-GB\"/></g>";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace amb;
    using namespace amb::host;
    const std::string css(reinterpret_cast<const char*>(data), size);

    svg::StyleSheet sheet;
    sheet.parse(css);
    pugi::xml_document xml;
    xml.load_string((std::string("<svg>") + kBody + "</svg>").c_str());
    std::vector<uint32_t> matched;
    std::vector<pugi::xml_node> stack{xml.document_element()};
    while (!stack.empty()) {
        pugi::xml_node n = stack.back();
        stack.pop_back();
        sheet.match(n, n.attribute("id").value(), n.attribute("class").value(), matched);
        for (uint32_t k : matched) {
            if (!svg::selectorMatches(sheet.selector(k), n)) std::abort();  // filed and matched alike
            for (const svg::CssDecl& d : sheet.rules()[sheet.selector(k).rule].decls) {
                svg::Paint p;
                (void)svg::parsePaint(d.value, p);
            }
        }
        for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
            if (c.type() == pugi::node_element) stack.push_back(c);
    }

    const std::string text = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"20\"><style><![CDATA[" +
                             css + "]]></style>" + kBody + "</svg>";
    Document doc;
    std::string written;
    try {
        svg::SvgSourcePtr source = svg::readSvgText(text, "fuzz.svg", doc);
        svg::editAsTheFuzzTargetDoes(doc);
        // New colours on every other path: written over the sheet, they must read back.
        size_t k = 0;
        doc.forEachArt([&](Art& a) {
            if (a.hasSegments() && k++ % 2 == 0) {
                PathStyle s = a.style();
                s.fill.color = Color{kThreeColor, {0.25f, 0.5f, 0.75f, 0}, 0, 0, {1, 0, 0, 1, 0, 0}};
                s.fillPaint = 1;
                s.stroke.width += 1;
                doc.setStyle(&a, s);
            }
            return true;
        });
        written = svg::writeSvg(doc, source.get());
    } catch (const svg::SvgError&) {
        return 0;  // a refused file is a result, not a failure
    }
    svg::expectReadsBack(written, doc);
    return 0;
}
