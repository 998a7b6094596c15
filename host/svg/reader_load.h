// Loading the text, the reader's first stage: see reader_load.cpp. Private to
// host/svg.
#pragma once

#include <pugixml.hpp>

#include <cstring>
#include <string>
#include <unordered_set>

#include "host/svg/svg_source.h"

namespace amb::host::svg {

// Parses `text` into src.xml (src.fileName set): src keeps the text for line
// numbers and parses a copy in place. Malformed XML throws SvgError naming
// its line and column; the root must then still be checked.
void loadText(SvgSource& src, std::string text, unsigned threads);

// XML allows an attribute once per element; pugixml does not check it.
// Pairwise for the few attributes elements have, a set for many. Run on every
// element (by the helpers reading ahead), hence here in the header.
inline void refuseRepeatedAttributes(const SvgSource& src, pugi::xml_node node) {
    auto repeated = [&](const char* name) {
        throw SvgError(src.where(node) + ": malformed XML: attribute " + name + " appears twice");
    };
    size_t count = 0;
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) ++count;
    if (count <= 16) {
        for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
            for (pugi::xml_attribute b = a.next_attribute(); b; b = b.next_attribute())
                if (std::strcmp(a.name(), b.name()) == 0) repeated(a.name());
        return;
    }
    std::unordered_set<std::string_view> names;
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
        if (!names.insert(a.name()).second) repeated(a.name());
}

}  // namespace amb::host::svg
