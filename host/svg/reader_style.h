// Resolving styles, the reader's second stage: see reader_style.cpp. Private
// to host/svg.
#pragma once

#include <pugixml.hpp>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "host/svg/svg_source.h"
#include "host/svg/svg_style.h"

namespace amb::host::svg {

// A paint as inherited: views into the file's attribute values (which live
// as long as the SvgSource), so copying it to every element costs nothing.
struct InhPaint {
    Paint::Type type = Paint::Type::None;
    Color color{};
    std::string_view text;   // Url: the whole value
    std::string_view urlId;  // Url: the referenced id
};

// A paint value (a colour, none, currentColor, or url(#id) with its
// fallback); false when it is not understood.
bool readPaint(std::string_view value, InhPaint& out);

struct Inherited {
    InhPaint fill;
    InhPaint stroke;
    double strokeWidth = 1;  // user units of the element
    bool evenOdd = false;
    int32_t dashCount = 0;   // the first six of the list (all a path style holds)
    double dash[6] = {};
    double dashOffset = 0;
    int32_t cap = 0, join = 0;
    double miter = 4;
    Color currentColor{};
};

inline Inherited initialInherited() {
    Inherited in;
    in.fill.type = Paint::Type::Color;
    in.fill.color.kind = kThreeColor;
    in.fill.color.matrix = {1, 0, 0, 1, 0, 0};
    in.stroke.type = Paint::Type::None;
    in.currentColor = in.fill.color;
    return in;
}

// Presentation attributes the reader understands, in the order they apply.
inline constexpr const char* kProps[] = {"fill", "stroke", "stroke-width", "fill-rule", "stroke-dasharray",
                                  "stroke-dashoffset", "stroke-linecap", "stroke-linejoin",
                                  "stroke-miterlimit", "color", "display"};
inline constexpr int kPropCount = static_cast<int>(sizeof kProps / sizeof kProps[0]);
inline constexpr int kColorProp = 9;  // "color": resolved first, for currentColor
// The index of a property in kProps; -1 for one the reader does not read.
inline int propIndex(std::string_view name) {
    for (int k = 0; k < kPropCount; ++k)
        if (name == kProps[k]) return k;
    return -1;
}

// Gathers the <style> sheets of type text/css anywhere in the file (a sheet
// applies to the whole document, wherever it stands) into src.sheet; the
// file's text, searched on up to `threads` threads (as ReadOptions gives
// them), tells quickly when there is none.
void readStyleSheets(SvgSource& src, unsigned threads);

// The element's own declared value of a property in the cascade
// (presentation attribute, sheets, style attribute, !important as CSS
// orders them), empty when none is declared; `important` tells whether the
// winning one is !important. `name` is any property, not only those of kProps.
std::string declaredValue(const SvgSource& src, pugi::xml_node node, std::string_view name, bool* important = nullptr);

// Whether a rule of the file's sheets selects the element or anything inside
// it. Text selected so is kept as it is: its properties come from more
// places than the text model reads.
bool sheetSelects(const SvgSource& src, pugi::xml_node node);

// A paint as the element has it from the file, inherited if it declares
// none: the value's text ("" for the initial value) and, for a colour, its
// alpha (currentColor's too) times the element's fill-opacity or
// stroke-opacity. For the writer, which keeps what the document does not
// hold when it writes a paint again.
struct ReadPaint {
    std::string text;
    double alpha = 1;  // the colour's alpha times the paint's opacity
    double opacity = 1;  // the paint's opacity alone
};
ReadPaint readPaintOf(const SvgSource& src, pugi::xml_node node, bool stroke);

// Appended to a declaration the writer sets in a style attribute, so that
// it wins over the file's sheets: " !important" when a rule declares the
// property so.
const char* overSheets(const SvgSource* src, std::string_view name);

// The attributes of one element the reader looks at, found in one pass.
struct ElementAttrs {
    const char* props[kPropCount] = {};
    const char* style = nullptr;
    const char* id = "";
    const char* transform = nullptr;
    const char* d = nullptr;
    const char* nodetypes = "";
    const char* paintExtra = "";
    const char* memberIds = "";
    const char* fillColor = "";
    const char* strokeColor = "";
    const char* groupmode = "";
    // A gradient or pattern placed by a transform: the paint as the document
    // holds it and its placement matrix.
    const char* fillPaint = "";
    const char* fillMatrix = "";
    const char* strokePaint = "";
    const char* strokeMatrix = "";
    // A negative stroke width, written as 0.
    const char* strokeWidth = "";
    const char* openEnds = "";
    const char* exactPoints = "";
    const char* insensitive = "";  // "true": locked
    const char* cls = "";  // the class attribute, for the style sheets

    explicit ElementAttrs(pugi::xml_node node) {
        constexpr int kNamed = 19;
        bool seen[kNamed] = {};
        const char** slots[kNamed] = {&id, &d, &transform, &style, &nodetypes, &paintExtra, &memberIds,
                                      &fillColor, &strokeColor, &groupmode, &fillPaint, &fillMatrix,
                                      &strokePaint, &strokeMatrix, &openEnds, &exactPoints, &strokeWidth,
                                      &insensitive, &cls};
        static constexpr const char* kNames[kNamed] = {
            "id", "d", "transform", "style", "sodipodi:nodetypes", "ambrel:paint-extra", "ambrel:member-ids",
            "ambrel:fill-color", "ambrel:stroke-color", "inkscape:groupmode", "ambrel:fill-paint",
            "ambrel:fill-matrix", "ambrel:stroke-paint", "ambrel:stroke-matrix", "ambrel:open-ends", "ambrel:exact-points",
            "ambrel:stroke-width", "sodipodi:insensitive", "class"};
        for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
            const char* n = a.name();
            bool found = false;
            for (int k = 0; k < kNamed && !found; ++k)
                if (n[0] == kNames[k][0] && std::strcmp(n, kNames[k]) == 0) {
                    found = true;
                    if (!seen[k]) {
                        seen[k] = true;
                        *slots[k] = a.value();
                    }
                }
            if (found) continue;
            for (int k = 0; k < kPropCount; ++k)
                if (n[0] == kProps[k][0] && std::strcmp(n, kProps[k]) == 0) {
                    if (!props[k]) props[k] = a.value();
                    break;
                }
        }
    }
    // The user attributes the element gives its art: hidden by its own
    // display (not inherited), locked as Inkscape marks it.
    uint8_t userAttr(bool hidden) const {
        return static_cast<uint8_t>((hidden ? kArtHidden : 0) | (std::strcmp(insensitive, "true") == 0 ? kArtLocked : 0));
    }
};

// Path style fields SVG has no property for, as the one attribute that keeps
// them (empty when none is set), and read back.
std::string extrasText(const PathStyle& s);
void readExtras(std::string_view text, PathStyle& s);

// The file's paint servers, found by the listing of elements
// (reader_geometry.cpp), which may still run on a thread of its own while
// styles are resolved: wait() before reading them.
struct PaintServers {
    std::unordered_map<std::string, int32_t, ViewHash, std::equal_to<>> kinds;  // id -> colour kind
    std::unordered_set<std::string, ViewHash, std::equal_to<>> placedCopies;  // ids of those the writer placed
    const std::atomic<bool>* listed = nullptr;  // set by the lister: true once they are all known
    void wait() const {
        while (!listed->load(std::memory_order_acquire)) std::this_thread::yield();
    }
};

// The cascade: an element's presentation attributes, the rules of the
// file's sheets that select it and its style attribute, in CSS's order,
// applied to what it inherits; and the path style the document holds for
// the result. Const, so that the helpers reading ahead
// share one; a url paint waits for the paint servers to be known.
class StyleResolver {
public:
    StyleResolver(SvgSource& src, const PaintServers& servers) : src_(src), servers_(servers) {}

    // Quiet: a value the reader cannot read throws Unread instead of adding
    // a warning (which only the walk adds, in file order).
    struct Unread {};
    void applyStyle(pugi::xml_node node, const ElementAttrs& at, Inherited& inh, bool& hidden,
                    bool quiet = false) const;
    PathStyle makeStyle(const Inherited& inh, const Affine& ctm) const;

private:
    // A value it cannot read counts as not given, with a warning.
    template <class What>
    void invalid(pugi::xml_node node, bool quiet, What&& what) const {
        if (quiet) throw Unread{};
        src_.warn(node, what() + "; it counts as not given");
    }
    Color paintColor(const InhPaint& p) const;

    // A style attribute with comments, without them: kept while the reader
    // runs (the paints inherited refer into it).
    std::string_view uncommented(const char* style) const;

    SvgSource& src_;  // its table of url paints grows as they are met
    const PaintServers& servers_;
    mutable std::mutex uncommentedLock_;
    mutable std::deque<std::string> uncommented_;
};

}  // namespace amb::host::svg
