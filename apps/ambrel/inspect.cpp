// ambrel inspect IN: the document as the host reads it (page, layers, art tree, characters), as JSON.
#include <algorithm>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "apps/ambrel/command.h"
#include "apps/ambrel/json.h"
#include "apps/ambrel/options.h"
#include "apps/ambrel/session.h"
#include "host/core/core.h"
#include "host/core/parallel.h"
#include "host/svg/svg_io.h"
#include "host/text/utf8.h"

namespace amb::ambrel {
namespace {

using namespace amb::host;

// Streams a document to standard output as one JSON object: the page first, then each layer with
// its art as a nested tree. The small helpers append fragments to one shared string,
// writeInspectJson walks the tree and empties that string into the stream as it fills, and
// SegmentsAhead formats the path points in batches beforehand. Both walk the document and must
// meet the paths in the same order, because the prepared texts are handed out by position. Inspect
// connects this to the command line by filling a Document and passing it on.
const char* kindName(int32_t k) {
    switch (k) {
        case kGrayColor: return "gray";
        case kFourColor: return "cmyk";
        case kPatternColor: return "pattern";
        case kCustomColor: return "custom";
        case kGradientColor: return "gradient";
        case kThreeColor: return "rgb";
        case kNoneColor: return "none";
        default: return "unknown";
    }
}

void jsonColor(std::string& out, const Color& c) {
    out += "{\"kind\":";
    jsonString(out, kindName(c.kind));
    out += ",\"kindCode\":";
    jsonInt(out, c.kind);
    out += ",\"components\":[";
    // The kind decides how many entries of c.c are meaningful: gray 1, rgb 3, cmyk 4. Every other
    // kind, custom, pattern and gradient included, gives an empty array.
    int n = c.kind == kGrayColor ? 1 : c.kind == kFourColor ? 4 : c.kind == kThreeColor ? 3 : 0;
    for (int i = 0; i < n; ++i) {
        if (i) out += ',';
        jsonNumber(out, c.c[i]);
    }
    out += "]}";
}

// Both colors are written even when their paint flag is false, so a reader has to check fillPaint
// and strokePaint before using them.
void jsonStyle(std::string& out, const PathStyle& s) {
    out += "{\"fillPaint\":";
    jsonBool(out, s.fillPaint);
    out += ",\"fill\":";
    jsonColor(out, s.fill.color);
    out += ",\"strokePaint\":";
    jsonBool(out, s.strokePaint);
    out += ",\"stroke\":";
    jsonColor(out, s.stroke.color);
    out += ",\"strokeWidth\":";
    jsonNumber(out, s.stroke.width);
    out += ",\"evenOdd\":";
    jsonBool(out, s.evenOdd);
    out += '}';
}

void jsonPoint(std::string& out, RealPoint p) {
    out += '[';
    jsonNumber(out, p.h);
    out += ',';
    jsonNumber(out, p.v);
    out += ']';
}

const char* artTypeName(int32_t type) {
    switch (type) {
        case kGroupArt: return "group";
        case kPathArt: return "path";
        case kCompoundPathArt: return "compound";
        case kTextArt: return "text";
        case kTextPathArt: return "text-on-path";
        case kTextRunArt: return "text-run";
        case kPlacedArt: return "placed";
        // Distinct from "text-on-path" above: the two names differ only by a word, and typeCode
        // tells them apart as well.
        case kMysteryPathArt: return "text-path";
        default: return "unknown";
    }
}

// The points of a path, the bulk of the text.
void jsonSegments(std::string& out, const Art& a) {
    // The text begins with a comma because it continues an art object that the writer has already
    // opened and given its first keys.
    out += ",\"closed\":";
    jsonBool(out, a.closed());
    out += ",\"segments\":[";
    bool first = true;
    for (const PathSegment& s : a.segments()) {
        if (!first) out += ',';
        first = false;
        out += "{\"p\":";
        jsonPoint(out, s.p);
        out += ",\"in\":";
        jsonPoint(out, s.in);
        out += ",\"out\":";
        jsonPoint(out, s.out);
        out += ",\"corner\":";
        jsonBool(out, s.corner);
        out += '}';
    }
    out += ']';
}

// The points of every path in document order (the order the writer walks
// them), written a window of paths ahead of the writer, on several threads
// when there are many.
class SegmentsAhead {
public:
    explicit SegmentsAhead(const Document& doc) {
        doc.forEachArt([this](Art& a) {
            // This test has to match the one that guards segments.next() in the writer; if they
            // differed, the positions would slip and next() would throw. The pointers are kept, so
            // the document must stay unchanged while this object lives.
            if (a.hasSegments()) paths_.push_back(&a);
            return true;
        });
    }
    // The text of the next path, which must be a.
    const std::string& next(const Art& a) {
        // True on the first call, when both are 0, and whenever a window is used up. With 5000
        // paths the first fill covers 0 to 4095 and the second 4096 to 4999.
        if (at_ == end_) fill();
        if (paths_[at_] != &a) throw std::logic_error("inspect: the paths are not in document order");
        // The index is relative to the window: path 4100 is texts_[4] of the second one. The
        // reference holds only until a later call refills the window.
        return texts_[at_++ - begin_];
    }

private:
    static constexpr size_t kWindow = 4096;
    void fill() {
        begin_ = at_;
        end_ = std::min(paths_.size(), begin_ + kWindow);
        texts_.resize(end_ - begin_);
        // Each index writes its own string and only reads the art, so the threads need no lock.
        host::forEachIndex(texts_.size(), 512, [this](size_t i) {
            // Strings are reused from window to window and jsonSegments appends, so old text has
            // to go first.
            texts_[i].clear();
            jsonSegments(texts_[i], *paths_[begin_ + i]);
        });
    }
    std::vector<const Art*> paths_;
    std::vector<std::string> texts_;  // of paths_[begin_, end_)
    size_t begin_ = 0, end_ = 0, at_ = 0;
};

// Written to `to` a piece at a time, so the text of a large file is never held whole.
void writeInspectJson(const Document& doc, std::ostream& to) {
    SegmentsAhead segments(doc);
    constexpr size_t kPiece = size_t(1) << 20;
    std::string out;
    out.reserve(kPiece + 4096);
    auto flush = [&] {
        to.write(out.data(), static_cast<std::streamsize>(out.size()));
        out.clear();
    };
    // Every length and point below is in these units and axes, said once.
    out += "{\"units\":\"pt\",\"axis\":\"y up, from the bottom of the page\",\"page\":{\"width\":";
    jsonNumber(out, doc.setup().width);
    out += ",\"height\":";
    jsonNumber(out, doc.setup().height);
    out += "},\"layers\":[";
    bool firstLayer = true;
    for (Layer* l : doc.layers()) {
        if (!firstLayer) out += ',';
        firstLayer = false;
        out += "\n{\"title\":";
        jsonString(out, l->title());
        out += ",\"visible\":";
        jsonBool(out, l->visible());
        out += ",\"locked\":";
        jsonBool(out, l->locked());
        out += ",\"art\":[";
        // Iterative: one stack entry per open container.
        struct Open {
            // The next sibling to write, null once the list is finished.
            Art* next;
            bool first;
        };
        std::vector<Open> stack{{l->firstChild(), true}};
        while (!stack.empty()) {
            Open& o = stack.back();
            if (!o.next) {
                stack.pop_back();
                // The bottom entry is the layer's own list, whose object is closed after the loop;
                // any other entry also closes the container object left open when it was pushed.
                out += stack.empty() ? "]" : "]}";
                continue;
            }
            Art* a = o.next;
            // Advanced before anything is pushed: push_back below may move the stack's storage,
            // after which o must not be used.
            o.next = a->next();
            // Checked once per art object, so the piece size is a threshold, not a limit: one long
            // text can grow the buffer past it.
            if (out.size() >= kPiece) flush();
            if (!o.first) out += ',';
            o.first = false;
            out += "\n{\"type\":\"";
            out += artTypeName(a->type());
            out += "\",\"typeCode\":";
            jsonInt(out, a->type());
            out += ",\"id\":";
            jsonString(out, a->id());
            out += ",\"selected\":";
            jsonBool(out, a->selected());
            if (!a->tags().empty()) {
                out += ",\"tags\":{";
                bool ft = true;
                for (const auto& [name, tv] : a->tags()) {
                    if (!ft) out += ',';
                    ft = false;
                    jsonString(out, name);
                    out += ':';
                    jsonString(out, tv.value);
                }
                out += '}';
            }
            if (a->type() != kGroupArt) {
                out += ",\"style\":";
                jsonStyle(out, a->style());
            }
            if (a->hasSegments()) out += segments.next(*a);
            // Each character carries its full style, even where neighbors share it.
            if (const TextStorage* t = a->text()) {
                out += ",\"characters\":[";
                for (size_t i = 0; i < t->size(); ++i) {
                    if (i) out += ',';
                    out += "{\"char\":";
                    jsonString(out, host::text::utf8Of(t->charAt(i)));
                    const CharStyle& cs = t->charStyleAt(i);
                    out += ",\"size\":";
                    jsonNumber(out, cs.size);
                    out += ",\"baselineShift\":";
                    jsonNumber(out, cs.baselineShift);
                    out += ",\"tracking\":";
                    jsonNumber(out, cs.tracking);
                    out += ",\"horizontalScale\":";
                    jsonNumber(out, cs.horizontalScale);
                    out += ",\"verticalScale\":";
                    jsonNumber(out, cs.verticalScale);
                    out += ",\"paint\":";
                    jsonStyle(out, t->paintStyleAt(i));
                    out += '}';
                }
                out += ']';
            }
            if (a->isContainer()) {
                out += ",\"children\":[";
                // The object stays open until this entry is popped; a container without children
                // still gets an empty array.
                stack.push_back({a->firstChild(), true});
            } else {
                out += '}';
            }
        }
        out += '}';
    }
    out += "]}\n";
    // Writes the remainder, which for a small document is the entire output.
    flush();
}

class Inspect : public Command {
public:
    void addOptions(CLI::App& command) override {
        command.add_option("IN", in_, "SVG file (- for standard input)")->required();
    }

    int run(const Invocation&) override {
        Document doc;
        // Reading finishes before the first byte is written, so an input that is refused throws
        // here and leaves standard output empty.
        auto src = readDocument(in_, doc);
        writeInspectJson(doc, std::cout);
        return 0;
    }

private:
    std::string in_;
};

const Registration<Inspect> kInspect{"inspect", "The document as the host holds it, as JSON", 40};

}  // namespace
}  // namespace amb::ambrel
