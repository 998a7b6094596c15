// The host's document: page setup, layers and the art tree, with checked
// 32-bit handles and the hooks of the undo journal. Its parts: the shared
// path styles (style_pool.h), the table of explicit ids (id_table.h), the
// undo journal (journal.h) and the text model of text art (host/text).
//
// Ownership: the Document owns every Layer and Art object it ever made. An art
// object taken out of the tree (disposed, or created and then undone) stays
// alive for as long as an undo step refers to it, so that undo can bring back
// the same object under the same handle; once nothing refers to it, it is
// freed and its handle becomes stale.
//
// Stacking: children are kept from back to front (painting order): the first
// child is painted first, `next()` moves toward the front. Layers likewise,
// bottom to top. "Document order" is layers bottom to top, each layer's art
// back to front, parents before their members.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "host/core/id_table.h"
#include "host/core/style_pool.h"
#include "host/text/text_storage.h"
#include "shell/platform/amb_platform.h"

namespace amb::host {

class Art;
class Document;
class Journal;
class Layer;

// The text model sits below the document; text art holds one of these.
using text::TextStorage;

struct TagValue {
    std::string type;   // "string"
    std::string value;
    bool operator==(const TagValue&) const = default;
};
using TagMap = std::map<std::string, TagValue>;

// A tag map shared by copies and undo steps and never changed once made.
// Counted without atomics: a document and its maps belong to one thread.
class SharedTags {
public:
    SharedTags() = default;
    static SharedTags make(TagMap map) {
        SharedTags t;
        t.b_ = new Block{1, std::move(map)};
        return t;
    }
    SharedTags(const SharedTags& o) : b_(o.b_) {
        if (b_) ++b_->refs;
    }
    SharedTags(SharedTags&& o) noexcept : b_(o.b_) { o.b_ = nullptr; }
    SharedTags& operator=(SharedTags o) noexcept {
        swap(o);
        return *this;
    }
    ~SharedTags() { reset(); }
    void reset() {
        if (b_ && --b_->refs == 0) delete b_;
        b_ = nullptr;
    }
    void swap(SharedTags& o) noexcept { std::swap(b_, o.b_); }
    explicit operator bool() const { return b_ != nullptr; }
    const TagMap& operator*() const { return b_->map; }
    const TagMap* operator->() const { return &b_->map; }
    bool operator==(const SharedTags& o) const { return b_ == o.b_; }

private:
    struct Block {
        uint32_t refs;
        TagMap map;
    };
    Block* b_ = nullptr;
};

// Exact comparisons (bit patterns, so -0 differs from 0 and NaN equals NaN).
bool sameBits(const PathStyle& a, const PathStyle& b);
bool sameBits(const CharStyle& a, const CharStyle& b);
bool sameBits(const PathSegment& a, const PathSegment& b);
bool sameBits(const RealMatrix& a, const RealMatrix& b);
bool sameBits(const RealRect& a, const RealRect& b);

class alignas(64) Art {
public:
    ArtHandle handle() const { return handle_; }
    ArtType type() const { return type_; }
    // A fresh object's id ("art" and a number) is spelled out on first use.
    const std::string& id() const {
        if (idNum_ && id_.empty()) spellId();
        return id_;
    }
    Document& document() const { return *doc_; }

    // Tree (null at the ends). parent() is null for art directly on a layer.
    Art* parent() const { return onLayer_ ? nullptr : up_.art; }
    Art* firstChild() const { return first_; }
    Art* lastChild() const { return last_; }
    Art* next() const { return next_; }
    Art* prev() const { return prev_; }
    Layer* layer() const;        // the layer the art is on, null when out of the document
    bool inDocument() const;     // in the tree of a layer that is in the document
    bool isContainer() const { return type_ == kGroupArt || type_ == kCompoundPathArt; }
    bool hasSegments() const { return type_ == kPathArt || type_ == kMysteryPathArt || type_ == kTextPathArt; }
    bool isText() const { return type_ == kTextArt || type_ == kTextPathArt || type_ == kTextRunArt; }
    size_t childCount() const;

    int32_t userAttr() const { return attr_; }
    bool selected() const { return (attr_ & kArtSelected) != 0; }
    bool locked() const { return (attr_ & kArtLocked) != 0; }
    bool hidden() const { return (attr_ & kArtHidden) != 0; }

    // What a transform moves: path segments, and for text and placed art the
    // placement matrix (and a placed object's own rectangle).
    const std::vector<PathSegment>& segments() const { return segments_; }
    bool closed() const { return closed_; }
    const RealMatrix& matrix() const { return extra_ ? extra_->matrix : kIdentity; }
    const RealRect& frame() const { return extra_ ? extra_->frame : kNoFrame; }
    // Goes up with every change of the geometry (undo and redo included), so
    // an unchanged version means geometry exactly as it was.
    uint64_t geometryVersion() const { return geomVersion_; }
    // Points and closing as the document's geometry source gives them back:
    // set by its reader and by undo, cleared by every change of them.
    bool geometryAsRead() const { return asRead_; }
    const PathStyle& style() const;
    const TagMap& tags() const { return tags_ ? *tags_ : emptyTags(); }
    const TagValue* tag(const std::string& name) const;
    // Text types only (null otherwise).
    const TextStorage* text() const { return extra_ ? extra_->text.get() : nullptr; }
    // For a copy made by duplicateArt (members included): the art it was
    // first copied from (a copy of a copy names the same original); else 0.
    ArtHandle copiedFrom() const { return copiedFrom_; }

private:
    friend class Document;
    friend class Journal;
    friend class IdTable;
    friend struct JournalAccess;
    static constexpr uint32_t kNoStyle = UINT32_MAX;
    static constexpr RealMatrix kIdentity{1, 0, 0, 1, 0, 0};
    static constexpr RealRect kNoFrame{0, 0, 0, 0};
    Art(Document* doc, ArtType type) : doc_(doc), type_(type) {}
    void spellId() const;
    static const TagMap& emptyTags();

    // What only text and placed art have, kept apart: most art is paths.
    struct Extra {
        RealMatrix matrix = kIdentity;  // placement
        RealRect frame = kNoFrame;      // placed art: its untransformed rectangle
        std::unique_ptr<TextStorage> text;
    };
    Extra& extra() {
        if (!extra_) extra_ = std::make_unique<Extra>();
        return *extra_;
    }

    // Laid out by cache line (objects are 64-aligned, three lines each): line
    // 0 is what handle checks, walks, style reads and journal references
    // touch; line 1 the journal's save marks, the tags and the segments. A
    // preview that restyles and tags every object so reads 2 of its 3 lines.
    Document* doc_;
    ArtHandle handle_ = 0;
    ArtType type_;
    bool linked_ = false;    // in its parent's or layer's child list
    uint8_t savedMask_ = 0;  // aspects saved by the journal of saveGen_
    bool asRead_ = false;
    bool closed_ = false;
    bool onLayer_ = false;   // linked directly on a layer: up_ is the layer
    int32_t attr_ = 0;
    int32_t refs_ = 0;       // journals and structure entries referring to the object
    uint32_t style_ = kNoStyle;  // into the document's StylePool, one reference
    union {
        Art* art;
        Layer* layer;  // when onLayer_
    } up_{nullptr};
    Art* first_ = nullptr;
    Art* next_ = nullptr;
    ArtHandle copiedFrom_ = 0;
    uint64_t heldGen_ = 0;   // the journal that last took a reference for its saved states
    uint64_t createdGen_ = 0;
    uint64_t saveGen_ = 0;
    // Shared and never changed in place: copies and undo steps share a map,
    // a change puts a new one in. Null when there are no tags.
    SharedTags tags_;
    std::vector<PathSegment> segments_;
    uint64_t geomVersion_ = 0;
    Art* last_ = nullptr;
    Art* prev_ = nullptr;
    std::unique_ptr<Extra> extra_;
    // Either an explicit id (idNum_ 0), kept in the document's id table, or a
    // fresh one, "art" + idNum_, found through the number; id_ is then only
    // its spelling, made on demand.
    uint64_t idNum_ = 0;
    mutable std::string id_;
};

class Layer {
public:
    LayerHandle handle() const { return handle_; }
    const std::string& title() const { return title_; }
    bool visible() const { return visible_; }
    bool locked() const { return locked_; }
    bool editable() const { return visible_ && !locked_; }
    bool inDocument() const { return linked_; }
    Art* firstChild() const { return first_; }
    Art* lastChild() const { return last_; }
    size_t childCount() const;

private:
    friend class Document;
    friend class Journal;
    friend struct JournalAccess;
    LayerHandle handle_ = 0;
    std::string title_;
    bool visible_ = true;
    bool locked_ = false;
    bool linked_ = false;
    Art* first_ = nullptr;
    Art* last_ = nullptr;
};

// Inline: every suite call checks its handle with these.
inline Layer* Art::layer() const {
    const Art* a = this;
    while (Art* up = a->parent()) a = up;
    return a->onLayer_ ? a->up_.layer : nullptr;
}

inline bool Art::inDocument() const {
    Layer* l = layer();
    return l && l->inDocument();
}

// Control-point bounds: the box of every anchor and direction point (not the
// tighter box of the curve itself). Groups and compound paths: the union of
// their members. Empty art gives false and an all-zero rectangle.
bool artBounds(const Art& art, RealRect& out);

// What gives back the points and closing a document's paths were read
// with, so that undo need keep no copy of them (a file's reader sets it, see
// Document::setGeometrySource). Asked on several threads at once.
class GeometrySource {
public:
    virtual ~GeometrySource() = default;
    // The geometry of art marked as read (Document::markGeometryAsRead).
    // Throws when it cannot, with segments and closed untouched; segments may
    // be the art's own, so it is written last.
    virtual void restore(const Art& art, std::vector<PathSegment>& segments, bool& closed) const = 0;
};

// A journal's note of a path whose points are as read (journal.h), here so
// that the document can keep the list between journals, as it keeps their
// others: each preview's journal then reuses the memory of the last.
struct AsReadNote {
    struct Saved {
        std::vector<PathSegment> segments;
        bool closed;
    };
    Art* art;
    std::unique_ptr<Saved> saved;  // null: the state to bring back is the one as read
};

// Where a new or copied object goes.
struct Placement {
    int16_t order = kPlaceAboveAll;
    Art* prep = nullptr;  // the reference object of orders 1 to 4 (and of copies)
};

class Document {
public:
    Document();
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // ---- Page --------------------------------------------------------------
    DocumentSetup& setup() { return setup_; }
    const DocumentSetup& setup() const { return setup_; }
    void setPageSize(float width, float height);
    // Style given to new art.
    PathStyle& defaultStyle() { return defaultStyle_; }
    // Gradients the document holds (only counted by the suites).
    std::vector<std::string>& gradients() { return gradients_; }

    // ---- Layers --------------------------------------------------------------
    std::vector<Layer*> layers() const { return order_; }  // bottom to top
    size_t layerCount() const { return order_.size(); }
    Layer* layerAt(size_t index) const { return order_[index]; }  // bottom to top
    Layer* currentLayer() const { return current_; }
    void setCurrentLayer(Layer* layer);
    // A new layer placed by order (5 above all, 6 below all, 1/2 above/below
    // prep); it becomes the current layer.
    Layer* insertLayer(Layer* prep, int16_t order, const std::string& title = {});
    Layer* addLayer(const std::string& title) { return insertLayer(nullptr, kPlaceAboveAll, title); }
    void setLayerTitle(Layer* layer, const std::string& title);
    void setLayerVisible(Layer* layer, bool visible);
    void setLayerLocked(Layer* layer, bool locked);
    // The layer made by insertLayer since the journal was last attached or
    // undone, if it is still in the document: copies placed above all go there.
    Layer* recentLayer() const;

    // ---- Art -------------------------------------------------------------------
    // Suite semantics: order 5 puts the art above all on the current layer
    // (creating a layer if there is none); orders 1-4 and 6 relative to prep.
    // Null when the type, order or prep is unusable (err: kBadParameterErr) or
    // the target layer is locked or hidden (kLockedLayerErr).
    Art* newArt(ArtType type, Placement where = {}, ErrorCode* err = nullptr);
    // Convenience: on top of a layer, or inside a group / compound path on top.
    Art* addArt(Layer* layer, ArtType type);
    Art* addArt(Art* parent, ArtType type);
    // As addArt, with `id` when it is free (else a fresh one): one id lookup
    // instead of a fresh id and a rename, for readers of large files.
    Art* addArt(Layer* layer, ArtType type, const std::string& id);
    Art* addArt(Art* parent, ArtType type, const std::string& id);
    // And with this style instead of the default one.
    Art* addArt(Layer* layer, ArtType type, const std::string& id, const PathStyle& style);
    Art* addArt(Art* parent, ArtType type, const std::string& id, const PathStyle& style);
    // Room for `count` more art objects (a reader that knows how many will
    // come). An estimate (not `exact`) leaves the id table alone: its room is
    // all touched at once, so too much of it would cost what it holds.
    void reserveArt(size_t count, bool exact = true);
    // Deep copy (members included, their order kept). Order 5 places the copy
    // above all on recentLayer() if there is one, else on the layer of the
    // original; the other orders are relative to where.prep.
    Art* duplicateArt(Art* art, Placement where, ErrorCode* err = nullptr);
    void disposeArt(Art* art);

    // Handles: kind in the top 4 bits, slot index + 1 below.
    static constexpr uint32_t kArtTokenKind = 0x10000000u;
    static constexpr uint32_t kKindMask = 0xF0000000u;
    // Lookups: null for 0, foreign, stale or out-of-document handles.
    Art* art(ArtHandle handle) const {
        // One bounds check on the slot index: 0 (and a foreign kind) wraps
        // to a huge index.
        if ((handle & kKindMask) != kArtTokenKind) return nullptr;
        const size_t index = size_t(handle & ~kKindMask) - 1;
        if (index >= artSlots_.size()) return nullptr;
        Art* a = artSlots_[index];
        return a && a->inDocument() ? a : nullptr;
    }
    Layer* layer(LayerHandle handle) const;
    Art* findById(const std::string& id) const;
    // For a reader about to add art with an id of this hash (idHash): the
    // table is far larger than the caches, so the reader asks for the slot
    // (__builtin_prefetch) while it does other work. The request is the
    // caller's own: GCC drops one made in a function with no other effect.
    const void* idSlot(size_t hash) const { return ids_.slotFor(hash); }
    static size_t idHash(std::string_view id) { return IdTable::hash(id); }
    bool setId(Art* art, const std::string& id);  // false when the id is taken or empty
    // An id used outside the art (by content a file keeps): fresh ids never take it.
    void reserveId(std::string_view id);

    // Walk in document order (parents before members). Return false to stop.
    void forEachArt(const std::function<bool(Art&)>& fn) const;
    static void forEachInTree(Art* root, const std::function<bool(Art&)>& fn);
    size_t artCount() const;  // art objects in the document

    // ---- Changes (journalled while a journal is attached) ------------------------
    void setSegments(Art* art, std::vector<PathSegment> segments);
    void setSegment(Art* art, size_t index, const PathSegment& segment);  // index == count appends
    // segments[0, count) at first .. first + count - 1; first <= the count, growing the path as needed.
    void setSegments(Art* art, size_t first, const PathSegment* segments, size_t count);
    void setSegmentCount(Art* art, size_t count);
    void setClosed(Art* art, bool closed);
    void setMatrix(Art* art, const RealMatrix& m);  // text / placed placement
    void setFrame(Art* art, const RealRect& frame);  // placed art rectangle
    void setStyle(Art* art, const PathStyle& style);
    // attr = (attr & ~which) | (value & which). The selected bit of a group or
    // compound path is applied to all its members as well.
    void setUserAttr(Art* art, int32_t which, int32_t value);
    void setSelected(Art* art, bool selected) { setUserAttr(art, kArtSelected, selected ? kArtSelected : 0); }
    void setTag(Art* art, std::string_view name, std::string_view type, std::string_view value);
    void removeTag(Art* art, const std::string& name);
    // Text types: the characters, saved for undo before the caller edits them.
    TextStorage* editText(Art* art);
    void setText(Art* art, const std::string& chars);  // with the art's style and a default char style
    // Geometry (bit kTransformObjects), gradient/pattern matrices (bits 2, 4,
    // 8) and stroke width (times lineScale) of art and all its members.
    void transform(Art* art, const RealMatrix& m, float lineScale, int32_t options);

    // ---- Copies and comparison ---------------------------------------------------
    // A deep copy with the same handles and ids (no journal, no history).
    std::unique_ptr<Document> clone() const;
    // Same page, layers and art (types, ids, geometry, styles, tags, attributes,
    // text), in the same order; with compareHandles also the same handles.
    // On a difference `why` (if given) says where.
    bool equals(const Document& other, bool compareHandles = false, std::string* why = nullptr) const;
    bool operator==(const Document& other) const { return equals(other, false); }

    // ---- Geometry as read ---------------------------------------------------------
    // Set once, by the reader the document was read with (later calls are
    // ignored); held as long as the document, its journals may need it.
    void setGeometrySource(std::shared_ptr<const GeometrySource> source) {
        if (!geometrySource_) geometrySource_ = std::move(source);
    }
    const GeometrySource* geometrySource() const { return geometrySource_.get(); }
    // The art's points and closing are what the source gives back for it.
    void markGeometryAsRead(Art* art) { art->asRead_ = true; }

    // ---- Journal hooks (used by Core) ----------------------------------------------
    void attachJournal(Journal* journal);
    Journal* journal() const { return journal_; }
    // Changes made while no journal was attached.
    uint64_t unjournaledChanges() const { return unjournaled_; }
    // Frees art that left the tree and that no journal refers to any more.
    void collectGarbage();
    // Frees the storage kept from cleared journals for the next ones.
    void releaseSpareStorage();
    // Distinct path styles held by art and undo steps.
    size_t distinctStyles() const { return styles_.live(); }

private:
    friend class Journal;
    friend class Art;
    friend struct JournalAccess;

    Art* make(ArtType type, const std::string* id = nullptr, const PathStyle* style = nullptr);
    Art* addOnTop(Art* parent, Layer* layer, ArtType type, const std::string* id, const PathStyle* style);
    Art* allocArt(ArtType type);
    void freeArt(Art* art);
    // Ids: taken by live art (in the document or kept for undo)?
    bool idTaken(std::string_view id) const;
    Art* lookupId(std::string_view id) const;
    void registerId(Art* art);
    void unregisterId(Art* art);
    Art* numberedArt(uint64_t n) const;
    void setNumbered(uint64_t n, Art* art);  // null: none
    uint64_t nextFreshNumber();
    Layer* makeLayer();
    void link(Art* art, Art* parent, Layer* layer, Art* after);  // after null: at the back
    void unlink(Art* art);
    void linkLayer(Layer* layer, Layer* below);  // below null: at the bottom
    void unlinkLayer(Layer* layer);
    bool resolve(Placement where, Art*& parent, Layer*& layer, Art*& after);
    Art* copyTree(const Art* src, Document& into, bool keepIdentity) const;
    void changed();  // bookkeeping for every change
    bool needsSave(Art* art, int aspect);
    void retain(Art* art) { if (art) ++art->refs_; }
    void release(Art* art);
    void freeTree(Art* root);
    void transformOne(Art* art, const RealMatrix& m, float lineScale, int32_t options);
    // Before a change of the art's points or closing: saves them for undo.
    void savePoints(Art* art);

    DocumentSetup setup_{};
    PathStyle defaultStyle_{};
    StylePool styles_;
    std::vector<std::string> gradients_;
    std::vector<std::unique_ptr<Layer>> allLayers_;
    std::vector<Layer*> order_;
    Layer* current_ = nullptr;
    Layer* recent_ = nullptr;
    std::vector<Art*> artSlots_;  // handle index -> object (null once freed)
    IdTable ids_;                 // explicit ids
    std::vector<Art*> numbered_;  // fresh id number -> object
    std::unordered_map<uint64_t, Art*> farNumbered_;  // numbers too far ahead for that table
    size_t artLikeIds_ = 0;       // explicit ids spelled like fresh ones ("art7")
    uint64_t nextId_ = 1;
    // Art objects come from chunks; freed ones are reused.
    std::vector<std::unique_ptr<unsigned char[]>> artChunks_;
    std::vector<void*> freeArts_;
    size_t chunkUsed_ = 0;
    size_t chunkCap_ = 0;  // objects the last chunk holds
    // Storage of cleared journals, for the next ones: no fresh pages per preview.
    std::vector<std::unique_ptr<unsigned char[]>> spareJournalChunks_;
    std::vector<uintptr_t> spareOps_;  // and their emptied lists
    std::vector<Art*> spareHeld_;
    std::vector<AsReadNote> spareAsRead_;
    // The last tag change, so that tagging many objects alike shares one map.
    struct TagStep {
        SharedTags from, to;
        std::string name, type, value;
    } lastTag_;
    Journal* journal_ = nullptr;
    uint64_t unjournaled_ = 0;
    std::shared_ptr<const GeometrySource> geometrySource_;
    std::unordered_set<Art*> candidates_;
};

inline const PathStyle& Art::style() const { return doc_->styles_.at(style_); }

}  // namespace amb::host
