// A document read from SVG text for the tests of this folder, its paths, and
// the page the tests write their SVG on.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/core/document.h"
#include "host/svg/svg_io.h"

namespace amb::test {

// A page of 100 x 100 user units shown as 100 x 100 pt.
inline std::string page(const std::string& body, const std::string& extra = "") {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" "
           "xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" "
           "xmlns:sodipodi=\"http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd\" "
           "width=\"100pt\" height=\"100pt\" viewBox=\"0 0 100 100\"" +
           extra + ">" + body + "</svg>";
}

struct Loaded {
    std::unique_ptr<host::Document> doc = std::make_unique<host::Document>();
    host::svg::SvgSourcePtr src;
};

inline Loaded load(const std::string& text, const std::string& fileName = "test.svg") {
    Loaded l;
    l.src = host::svg::readSvgText(text, fileName, *l.doc);
    return l;
}

inline std::vector<host::Art*> paths(const host::Document& doc) {
    std::vector<host::Art*> out;
    doc.forEachArt([&](host::Art& a) {
        if (a.hasSegments()) out.push_back(&a);
        return true;
    });
    return out;
}

}  // namespace amb::test
