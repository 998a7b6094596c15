// A document read from SVG text for the tests of this folder, and its paths.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/core/document.h"
#include "host/svg/svg_io.h"

namespace amb::test {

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
