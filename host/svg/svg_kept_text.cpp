// The text the reader kept out of the model (svg_source.h's kept nodes), with
// the reason svg_text.cpp gives, for front ends to tell what a filter could
// not reach.
#include <pugixml.hpp>

#include <cstring>

#include "host/svg/reader_style.h"
#include "host/svg/svg_io.h"
#include "host/svg/svg_source.h"
#include "host/svg/svg_text.h"

namespace amb::host::svg {

std::vector<KeptText> keptTexts(const SvgSource& source) {
    std::vector<KeptText> out;
    auto note = [&](pugi::xml_node n) {
        KeptText k;
        k.id = n.attribute("id").value();
        for (pugi::xml_node up = n.parent(); up.type() == pugi::node_element; up = up.parent())
            if (std::strcmp(up.attribute("inkscape:groupmode").value(), "layer") == 0) {
                k.layer = up.attribute("inkscape:label").value();
                break;
            }
        k.where = source.where(n);
        k.why = text::unmodelledReason(n);
        if (k.why.empty()) k.why = "a style sheet styles it";
        out.push_back(std::move(k));
    };
    for (pugi::xml_node kept : source.kept) {
        if (kept.type() != pugi::node_element) continue;
        if (localName(kept.name()) == "text") {
            note(kept);
            continue;
        }
        // Text inside a kept element (a link, a group the model does not hold).
        for (pugi::xml_node n = kept.first_child(); n && n != kept;) {
            if (n.type() == pugi::node_element && localName(n.name()) == "text") {
                note(n);
            } else if (n.first_child()) {
                n = n.first_child();
                continue;
            }
            while (n != kept && !n.next_sibling()) n = n.parent();
            if (n != kept) n = n.next_sibling();
        }
    }
    return out;
}

}  // namespace amb::host::svg
