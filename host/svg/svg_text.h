// Text objects in SVG files: <text> with its character data and <tspan>s read
// into one point-text object (characters with their own character and paint
// styles), and written back so that every per-character attribute survives and
// shows in the picture, placed with the fonts' real advances.
//
// What is read: a <text> and its <tspan>s into one text object. A <tspan> at
// the text's start x below the line before it starts a line (a line break is
// held before it, the distance its leading); x and y lists, and parts at
// places of their own, give their characters places of their own; the anchor
// (text-anchor) is the text object's. Text that does not fit (<textPath>,
// vertical writing, dx, dy, rotate or textLength, links, decoration, opacity,
// any attribute or property the text objects do not hold, characters XML 1.0
// does not allow or bytes that are no UTF-8) is not modelled; the SVG reader
// keeps it unchanged, out of the filters' reach, and unmodelledReason says
// why.
//
// What is written: a <text> with one <tspan> per character (a cluster the
// font shapes as one stays together) at the place the layout gave it, so
// that renderers draw what the host laid out; when a character is scaled, a
// group of one positioned and scaled <text> per character instead (SVG
// cannot scale a tspan). Each carries the exact values in ambrel:char (its
// place of its own too), and the anchor goes in ambrel:anchor, so that a
// file written and read back gives the same document. Held characters a file
// cannot show as they are (those XML forbids and bytes that are no UTF-8,
// written as U+FFFD; tabs and carriage returns, written as spaces; line
// breaks, written as spaces at their line's end) keep their bytes in
// ambrel:bytes.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "host/svg/affine.h"
#include "host/text/text_storage.h"
#include "shell/platform/amb_platform.h"

namespace pugi {
class xml_node;
}

namespace amb::host {
class Art;
class Document;
}  // namespace amb::host

namespace amb::host::text {

// Text properties inherited down the element tree, in the element's user units.
struct SvgTextProps {
    std::string family = "sans-serif";
    bool bold = false;
    std::string slant;  // "", "italic" or "oblique"
    double fontSize = 16;
    double letterSpacing = 0;
    Anchor anchor = Anchor::Start;
};
// The host's font name of the properties: the family, then ":bold" and
// ":italic" or ":oblique" (a fontconfig name).
std::string fontName(const SvgTextProps& props);
// Applies the element's own text properties (style attribute and presentation
// attributes) over the inherited ones.
SvgTextProps textPropsOf(pugi::xml_node node, const SvgTextProps& inherited);

// The paint of an element inside the text (a <tspan>, or a run of a written
// group), by the SVG reader's cascade from the text element down to it.
using PaintOf = std::function<PathStyle(pugi::xml_node node)>;

// Whether the element is text this host models (see above): a <text>, or a
// group of runs this host wrote.
bool isModelledText(pugi::xml_node node);

// Why an element of text is not modelled, as a user reads it ("it runs along
// a path"); empty when it is.
std::string unmodelledReason(pugi::xml_node node);

// The values of a modelled text's elements that cannot be read, each of
// which counts as not given: fn(element, what is wrong with it).
void unreadValues(pugi::xml_node node, const std::function<void(pugi::xml_node, std::string)>& fn);

// Fills `art`, an empty text object, from a modelled element whose own paint
// is `paint`. `userToDoc` maps the element's user space (its own transform
// included) to document points. False, and `art` left empty, when the
// placement, a size or a spacing is beyond what the document holds. `terms`,
// when given, bounds the terms `userToDoc` was summed from (see
// Affine::magnitudes), for the rounding they leave in it.
bool readSvgText(pugi::xml_node node, const SvgTextProps& inherited, const PathStyle& paint,
                 const svg::Affine& userToDoc, const PaintOf& paintOf, Document& doc, Art* art,
                 const svg::Affine* terms = nullptr);

// Style declarations and extra attributes of a paint (fill, stroke,
// stroke-width and the exact colours), by the SVG writer.
using Attrs = std::vector<std::pair<std::string, std::string>>;
using PaintDecls = std::function<void(const PathStyle& paint, double unitsPerPoint, Attrs& decls, Attrs& attrs)>;
// The writer's default for colours of kind grey, process and RGB.
void defaultPaintDecls(const PathStyle& paint, double unitsPerPoint, Attrs& decls, Attrs& attrs);

// The element for a text object; `docToUser` maps document points to the user
// space the element is written in. `id` may be empty. The first line starts at
// once; the lines of a group of runs are indented for an element at
// `depth` levels of two spaces.
std::string writeSvgText(const Art& art, const svg::Affine& docToUser, const std::string& id,
                         const PaintDecls& paintDecls, int depth);

}  // namespace amb::host::text
