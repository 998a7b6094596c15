// The SVG writer's class, shared by svg_write.cpp (the walk over the
// document and the elements it writes), svg_write_copies.cpp (placed copies
// of paint servers, and where copied groups went) and svg_pieces.cpp (one
// path written alone, for pictures). Private to host/svg.
#pragma once

#include <pugixml.hpp>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "host/core/document.h"
#include "host/svg/svg_path.h"
#include "host/svg/svg_number.h"
#include "host/svg/svg_source.h"
#include "host/svg/svg_style.h"

namespace amb::host::svg {

struct StringWriter : pugi::xml_writer {
    std::string* out;
    explicit StringWriter(std::string* o) : out(o) {}
    void write(const void* data, size_t size) override { out->append(static_cast<const char*>(data), size); }
};

// Attribute values escaped for a double-quoted attribute. Run on every value
// written, hence here in the header.
inline void appendEscaped(std::string& out, std::string_view v) {
    // Most values (path data, numbers) have nothing to escape: look for the
    // first character that needs it before going character by character.
    static constexpr auto kSpecial = [] {
        std::array<bool, 256> t{};
        for (unsigned char c : {'&', '<', '>', '"', '\n', '\r', '\t'}) t[c] = true;
        return t;
    }();
    size_t first = 0;
    while (first < v.size() && !kSpecial[static_cast<unsigned char>(v[first])]) ++first;
    if (first == v.size()) {
        out.append(v);
        return;
    }
    size_t start = 0;
    for (size_t i = first; i < v.size(); ++i) {
        const char* rep = nullptr;
        switch (v[i]) {
            case '&': rep = "&amp;"; break;
            case '<': rep = "&lt;"; break;
            case '>': rep = "&gt;"; break;
            case '"': rep = "&quot;"; break;
            case '\n': rep = "&#10;"; break;
            case '\r': rep = "&#13;"; break;
            case '\t': rep = "&#9;"; break;
            default: continue;
        }
        out.append(v.data() + start, i - start);
        out += rep;
        start = i + 1;
    }
    out.append(v.data() + start, v.size() - start);
}

// The attributes of a path's geometry: path data, node types, and what path
// data cannot hold exactly (empty: nothing to add). Throws SvgError for what
// the reader would refuse or no number can place.
struct GeometryText {
    std::string d, types, ends, points;
};
void geometryText(const Art& art, const std::vector<SubPath>& subs, const Affine& toDoc, GeometryText& g);
std::vector<SubPath> subpathsOf(const Art& art);
// Whether art still has the geometry its element was read as.
bool sameGeometryAsRead(const SvgSource& src, const Art& art, const NodeInfo& info);

// The geometry of paths read from the file, worked out on other threads
// ahead of the writer's walk (svg_write_ahead.cpp): whether each is as read,
// and the new attributes of those that are not, in the art's order; a few
// batches ahead of the walk, each freed once the walk has moved past it.
class GeometryAhead {
public:
    enum State : uint8_t { kUnknown, kSame, kChanged };
    struct Result {
        State state = kUnknown;
        GeometryText text;
        std::string element;  // the whole element, where nothing but its geometry changed
        uint8_t namespaces = 0;  // kNs... it uses
    };
    // Null where the document has too few changed paths to be worth it.
    static std::unique_ptr<GeometryAhead> start(const Document& doc, const SvgSource& src);
    ~GeometryAhead();
    // The art's result, once its batch is done; null for art it did not take
    // (or whose batch the walk has left behind).
    Result* take(const Art& art);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The writer's namespaces, as bits.
enum : uint8_t { kNsAmbrel = 1, kNsInkscape = 2, kNsSodipodi = 4 };
inline uint8_t namespaceOf(std::string_view attrName) {
    return attrName.starts_with("ambrel:")     ? kNsAmbrel
           : attrName.starts_with("inkscape:") ? kNsInkscape
           : attrName.starts_with("sodipodi:") ? kNsSodipodi
                                               : 0;
}

// Where the writer puts a file it writes as it goes: bytes in order, and at
// the end perhaps a new start (the root's namespace declarations are known
// only once everything is written).
class SvgOutput {
public:
    virtual ~SvgOutput() = default;
    virtual void append(std::string_view bytes) = 0;
    // The first `oldLength` bytes appended become `start`.
    virtual void replaceStart(size_t oldLength, std::string_view start) = 0;
};

class Writer {
public:
    Writer(const Document& doc, const SvgSource* src) : doc_(doc), src_(src) {}
    ~Writer();
    std::string run();
    // The same text into `out`, handed over in pieces of about kFlushAt.
    void run(SvgOutput& out) {
        sink_ = &out;
        out.append(run());
        if (newStart_) out.replaceStart(oldStartLength_, *newStart_);
    }
    static constexpr size_t kFlushAt = 1 << 20;
    // One path or compound path in the user units of `parentCtm`; `defs`
    // receives the placed copies of paint servers it refers to.
    std::string pathOnly(const Art& art, const Affine& parentCtm, std::string& defs) {
        pathElement(art, parentCtm, 1);
        defs = std::move(placed_);
        return std::move(out_);
    }

private:
    struct Attr {
        std::string name, value;
        bool plain = false;  // nothing in it to escape (path data and node types made here)
    };
    // Between elements: what is written so far goes to the output, when it is much.
    void flushIfLarge() {
        if (!sink_ || out_.size() < kFlushAt) return;
        sink_->append(out_);
        flushed_ += out_.size();
        out_.clear();
    }
    void indent(int depth) {
        out_ += '\n';
        out_.append(static_cast<size_t>(depth) * 2, ' ');
    }
    // Before an element copied from the file: the
    // blanks that stood before it since the tag ahead, as they were (a file
    // that changes nothing keeps its layout and its length); else an indent.
    void layoutBefore(pugi::xml_node node, int depth) {
        const SourceText& text = src_->text;
        const ptrdiff_t off = node.offset_debug();
        if (off < 2 || static_cast<size_t>(off) > text.size()) return indent(depth);
        const size_t at = static_cast<size_t>(off) - 1;  // the '<'
        size_t p = at;
        while (p > 0 && isWsp(text.at(p - 1))) --p;
        if (p == 0 || text.at(p - 1) != '>') return indent(depth);
        text.copy(p, at, out_);
    }
    void attr(std::string_view name, std::string_view value) {
        out_ += ' ';
        out_ += name;
        out_ += "=\"";
        appendEscaped(out_, value);
        out_ += '"';
    }
    // An attribute the host did not change: newlines and tabs that stood
    // in the file as they are stay so (escaped, they would read the same
    // but no longer look it); those the file wrote as references stay
    // references.
    void attrAsRead(pugi::xml_attribute a) {
        const std::string_view v = a.value();
        if (v.find_first_of("\n\r\t") == std::string_view::npos || !src_ || src_->rawValue(a) != v)
            return attr(a.name(), v);
        out_ += ' ';
        out_ += a.name();
        out_ += "=\"";
        for (char c : v) {
            if (c == '\n' || c == '\r' || c == '\t') out_ += c;
            else appendEscaped(out_, std::string_view(&c, 1));
        }
        out_ += '"';
    }
    bool keptAfter(const Art& a) const {
        const NodeInfo* i = info(a);
        return i && i->keptAfter;
    }
    // A node and its subtree as pugixml prints them, but for attribute
    // values, written as read (attrAsRead). Without recursion: kept content
    // may nest deeper than the stack would hold.
    void print(pugi::xml_node node) {
        StringWriter w(&out_);
        struct Open {
            pugi::xml_node node, next;
        };
        std::vector<Open> open;
        pugi::xml_node n = node;
        for (;;) {
            if (n.type() != pugi::node_element) {
                n.print(w, "", pugi::format_raw);
            } else {
                out_ += '<';
                out_ += n.name();
                for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) attrAsRead(a);
                if (pugi::xml_node c = n.first_child()) {
                    out_ += '>';
                    open.push_back({n, c});
                } else {
                    out_ += "/>";
                }
            }
            // The next node to print: a child, else the next sibling of the
            // nearest open element with one left.
            for (;;) {
                if (open.empty()) return;
                Open& o = open.back();
                if (o.next) {
                    n = o.next;
                    o.next = o.next.next_sibling();
                    break;
                }
                out_ += "</";
                out_ += o.node.name();
                out_ += '>';
                open.pop_back();
            }
        }
    }
    // A kept node, once.
    void raw(uint32_t kept, int depth) {
        if (emitted_[kept]) return;
        emitted_[kept] = 1;
        indent(depth);
        print(src_->kept[kept]);
    }
    // Inside a copy of a group: the original's kept nodes, each once per
    // copy, moved along with the copy.
    struct CopyScope {
        std::unordered_set<uint32_t> done;
        Affine map;  // original's user units -> the copy's
        bool identity = true;
    };
    void raw(uint32_t kept, int depth, CopyScope* scope) {
        if (!scope) return raw(kept, depth);
        if (!scope->done.insert(kept).second) return;
        indent(depth);
        pugi::xml_node node = src_->kept[kept];
        if (node.type() != pugi::node_element) {
            print(node);
            return;
        }
        // The copy takes an id of its own (ids deeper inside stay, for the
        // references among them), and the transform of the move where it draws.
        // Definitions keep their ids: a copy of a gradient is the same gradient
        // (the first element with an id is the one references find).
        std::vector<Attr> add;
        std::vector<std::string_view> drop;  // names: literals
        std::string_view name = localName(node.name());
        const bool definition = name == "defs" || name == "linearGradient" || name == "radialGradient" ||
                                name == "pattern" || name == "clipPath" || name == "mask" || name == "marker" ||
                                name == "symbol" || name == "filter";
        if (const char* id = node.attribute("id").value(); *id && !definition) add.push_back({"id", uniqueId(id)});
        bool draws = !definition && name != "desc" && name != "title" && name != "metadata" && name != "style" &&
                     name != "script";
        Affine own = Affine::identity();
        if (!scope->identity && draws && parseTransform(node.attribute("transform").value(), own)) {
            drop.emplace_back("transform");
            add.push_back({"transform", transformText(own * scope->map)});
        }
        if (add.empty()) {
            print(node);
            return;
        }
        startElement(node, node.name(), drop, add);
        children(node, node.name(), depth);
    }
    void anchored(uint64_t key, int depth, CopyScope* scope = nullptr) {
        if (!src_) return;
        auto it = src_->anchored.find(key);
        if (it == src_->anchored.end()) return;
        for (uint32_t k : it->second) raw(k, depth, scope);
    }
    void leftovers(uint64_t key, int depth, CopyScope* scope = nullptr) {
        if (!src_) return;
        auto it = src_->containerKept.find(key);
        if (it == src_->containerKept.end()) return;
        for (uint32_t k : it->second) raw(k, depth, scope);
    }
    // After a member of a copied group: what followed the member it copies.
    template <class Frame>
    void copiedAfter(const Art& member, Frame& f, int depth) {
        const NodeInfo* from = src_->info(member.copiedFrom());
        if (from && from->keptAfter) anchored(anchorKey(kAfterArt, member.copiedFrom()), depth, f.scope.get());
    }
    std::optional<Affine> placement(const Art& copy) const;
    // `ready`: the attributes worked out ahead, moved from.
    void addGeometry(std::vector<Attr>& add, const Art& art, const std::vector<SubPath>& subs, const Affine& toDoc,
                     GeometryText* ready = nullptr);
    bool sameGeometry(const Art& art, const NodeInfo& info) const { return sameGeometryAsRead(*src_, art, info); }
    const NodeInfo* info(const Art& a) const { return src_ ? src_->info(a.handle()) : nullptr; }
    // Every id the file had, and those written since: new art must not take one.
    std::unordered_set<std::string>& ids() {
        if (!idsReady_ && src_ && src_->root)
            forEachElementId({src_->root}, [&](const char* id) { ids_.insert(id); });
        idsReady_ = true;
        return ids_;
    }
    // The paint of a style; a gradient or pattern that a transform placed
    // (`art` and `toDoc` given) refers to a placed copy of its paint server.
    std::string paintText(const Color& c, bool painted, const Art* art = nullptr, const Affine* toDoc = nullptr);
    bool placedPaint(const Color& c, bool painted) const {
        return painted && (c.kind == kGradientColor || c.kind == kPatternColor) && !isIdentity(c.matrix) && src_ &&
               c.ref >= 1 && c.ref <= src_->paints.size();
    }
    std::string placedCopy(const Color& c, const Art& art, const Affine& toDoc);
    const char* serverAttr(pugi::xml_node server, const char* name);
    // What tells placed copies of a server apart: the attributes a placement sets.
    template <class Value>
    static std::string copyKey(std::string_view of, bool pattern, Value value) {
        std::string key(of);
        for (const char* name : {"gradientTransform", "patternTransform", "x", "y", "width", "height", "viewBox",
                                 "preserveAspectRatio"}) {
            if (!pattern && std::strcmp(name, "gradientTransform") != 0) continue;
            if (pattern && std::strcmp(name, "gradientTransform") == 0) continue;
            key += '\n';
            key += value(name);
        }
        return key;
    }
    // The placed paint's own attributes (the paint the document holds and its matrix).
    void placedAttrs(std::vector<Attr>& attrs, const char* paintAttr, const char* matrixAttr, const Color& c,
                     bool painted) const {
        if (!placedPaint(c, painted)) return;
        attrs.push_back({paintAttr, src_->paints[c.ref - 1]});
        attrs.push_back({matrixAttr, matrixText(c.matrix)});
    }
    pugi::xml_node elementById(std::string_view id);
    std::string uniqueId(const std::string& id);
    // `from`: the element the art is a copy of, if any.
    void fullStyle(std::vector<Attr>& attrs, const PathStyle& s, const Art& art, const Affine& toDoc,
                   const NodeInfo* from = nullptr);
    static uint8_t userAttr(const Art& art) { return static_cast<uint8_t>(art.userAttr() & (kArtHidden | kArtLocked)); }
    // `display`: the display is written even when it is as read.
    void userAttrs(std::vector<Attr>& add, std::vector<std::string_view>& drop, pugi::xml_node node, const Art& art,
                   uint8_t read, bool display = false);
    void pathElement(const Art& art, const Affine& parentCtm, int depth);
    // Whether an element read (where it was read) differs from its art in its geometry alone.
    static bool onlyGeometryChanged(const SvgSource& src, const Art& art, const NodeInfo& info);
    // Such an element, with the attributes of its new geometry (moved from).
    void geometryElement(const Art& art, const NodeInfo& info, GeometryText& g);
    friend class GeometryAhead;
    void textElement(const Art& art, const Affine& parentCtm, int depth);
    // Member ids of a compound path when they are not the ones the reader derives.
    static std::string memberIds(const Art& art) {
        if (art.type() != kCompoundPathArt) return {};
        std::string list;
        bool derived = true;
        size_t k = 0;
        for (Art* m = art.firstChild(); m; m = m->next()) {
            if (!m->hasSegments()) continue;
            ++k;
            derived = derived && m->id() == art.id() + "-" + std::to_string(k);
            if (!list.empty()) list += ' ';
            list += m->id();
        }
        return derived ? std::string() : list;
    }
    void startElement(pugi::xml_node node, const char* tag, const std::vector<std::string_view>& drop,
                      const std::vector<Attr>& add);
    void children(pugi::xml_node node, const char* tag, int depth);
    // `atRoot`: the art is written straight into the root element (content
    // outside layer groups).
    void tree(Art* first, const Affine& ctm, int depth, uint64_t container, bool atRoot = false);
    void layer(const Layer& l, int depth);

    const Document& doc_;
    const SvgSource* src_;
    std::string out_;
    std::vector<char> emitted_;  // by kept index
    std::string placed_;         // placed copies of paint servers, written at the end
    std::unordered_map<std::string, std::string> copies_;  // paint server id and transform -> copy id
    std::unordered_map<std::string_view, pugi::xml_node> byId_;
    bool byIdReady_ = false;
    std::unordered_set<std::string> ids_;
    bool idsReady_ = false;
    uint8_t uses_ = 0;  // kNs... of the namespaces the added attributes use
    SvgOutput* sink_ = nullptr;  // null: the whole text is returned
    size_t flushed_ = 0;         // bytes handed to sink_
    std::optional<std::string> newStart_;  // for the first oldStartLength_ bytes handed out
    size_t oldStartLength_ = 0;
    std::unique_ptr<GeometryAhead> ahead_;
};

}  // namespace amb::host::svg
