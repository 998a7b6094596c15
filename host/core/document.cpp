// The art tree of document.h: art objects and layers, their handles, ids and
// placement, every change with what it saves for undo, garbage collection of
// art no undo step can bring back, copies and comparison. The pieces it is
// built from have files of their own: style_pool.cpp (the shared path styles),
// id_table.cpp (explicit ids), journal.cpp (the undo journal) and
// journal_entries.h (what each change records); the text of text art is the
// text model of host/text.
#include "host/core/document.h"

#include <algorithm>
#include <cstring>

#include "host/core/geometry.h"
#include "host/core/journal.h"
#include "host/core/journal_entries.h"
#include "host/core/large_pages.h"
#include "host/text/text_layout.h"

namespace amb::host {

// Three cache lines, as laid out in document.h; a field more costs every object a fourth.
static_assert(sizeof(void*) != 8 || sizeof(Art) == 3 * 64);

namespace {

constexpr uint32_t kArtTokenKind = Document::kArtTokenKind;
// The high bits of a handle tell its kind, the rest is a slot number counted from 1. The first
// layer has handle 0x20000001, and slot number 0 is refused on lookup.
constexpr uint32_t kLayerTokenKind = 0x20000000u;
constexpr uint32_t kKindMask = Document::kKindMask;

// Each aspect is a bit number in an object's savedMask_, which is a uint8_t: no more than eight
// aspects can fit.
enum Aspect { kGeomAspect, kPlacementAspect, kStyleAspect, kAttrAspect, kTagAspect, kTextAspect, kIdAspect };

// Compares bytes, not values: a NaN equals an identical NaN, while 0.0 and -0.0 differ. Padding
// bytes, where T has them, count too.
template <class T>
bool bitsEqual(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

}  // namespace

bool sameBits(const PathStyle& a, const PathStyle& b) { return bitsEqual(a, b); }
bool sameBits(const CharStyle& a, const CharStyle& b) { return bitsEqual(a, b); }
bool sameBits(const PathSegment& a, const PathSegment& b) { return bitsEqual(a, b); }
bool sameBits(const RealMatrix& a, const RealMatrix& b) { return bitsEqual(a, b); }
bool sameBits(const RealRect& a, const RealRect& b) { return bitsEqual(a, b); }

// ---- Art and Layer ---------------------------------------------------------------

size_t Art::childCount() const {
    size_t n = 0;
    for (Art* c = first_; c; c = c->next_) ++n;
    return n;
}

// The result points into a map that other objects may share. Setting or removing a tag swaps the
// object's map for another, so don't keep the pointer across such a change.
const TagValue* Art::tag(const std::string& name) const {
    if (!tags_) return nullptr;
    auto it = tags_->find(name);
    return it == tags_->end() ? nullptr : &it->second;
}

// An object with a fresh id starts out with just its number, its id_ left empty. This writes the
// text from the number, 7 becoming "art7".
void Art::spellId() const { id_ = "art" + std::to_string(idNum_); }

const TagMap& Art::emptyTags() {
    static const TagMap none;
    return none;
}

size_t Layer::childCount() const {
    size_t n = 0;
    for (Art* c = first_; c; c = c->next()) ++n;
    return n;
}

// Vertical coordinates grow upwards, so top is the largest v and bottom the smallest: the points
// (0,0) and (10,20) give left 0, top 20, right 10, bottom 0. Containers unite the boxes of their
// members by recursion. Without any extent the result is false and out is all zero.
bool artBounds(const Art& art, RealRect& out) {
    // Tells "no point yet" apart from a box at the origin; the first point must set all four
    // sides, or zero would be drawn into each box.
    bool any = false;
    float l = 0, t = 0, r = 0, b = 0;
    auto add = [&](RealPoint p) {
        if (!any) {
            l = r = p.h;
            t = b = p.v;
            any = true;
        } else {
            l = std::min(l, p.h);
            r = std::max(r, p.h);
            t = std::max(t, p.v);
            b = std::min(b, p.v);
        }
    };
    if (art.isContainer()) {
        for (Art* c = art.firstChild(); c; c = c->next()) {
            RealRect cb;
            if (artBounds(*c, cb)) {
                add({cb.left, cb.top});
                add({cb.right, cb.bottom});
            }
        }
    } else if (art.hasSegments() && !art.segments().empty()) {
        // The common case, a path: one tight pass, the same comparisons.
        const auto& segs = art.segments();
        l = r = segs[0].p.h;
        t = b = segs[0].p.v;
        // The control points count as well as the anchors, so the box can be larger than the curve
        // that is drawn.
        for (const PathSegment& s : segs) {
            for (const RealPoint& p : {s.p, s.in, s.out}) {
                l = std::min(l, p.h);
                r = std::max(r, p.h);
                t = std::max(t, p.v);
                b = std::min(b, p.v);
            }
        }
        any = true;
    } else if (art.type() == kPlacedArt) {
        // All four corners are needed: under a rotating or skewing matrix any of them may become
        // the outermost.
        const RealRect& f = art.frame();
        const RealMatrix& m = art.matrix();
        add(transformPoint(m, {f.left, f.top}));
        add(transformPoint(m, {f.right, f.top}));
        add(transformPoint(m, {f.left, f.bottom}));
        add(transformPoint(m, {f.right, f.bottom}));
    } else if (art.isText() && art.text()) {
        // Laid out with the fonts' metrics, through the placement matrix.
        RealRect tb{};
        if (text::textBounds(*art.text(), art.matrix(), tb)) {
            add({tb.left, tb.top});
            add({tb.right, tb.bottom});
        }
    }
    out = any ? RealRect{l, t, r, b} : RealRect{0, 0, 0, 0};
    return any;
}

// ---- Document ------------------------------------------------------------------------

Document::Document() {
    setup_.width = 612;
    setup_.height = 792;
    setup_.showPlacedImages = 1;
    setup_.outputResolution = 800;
    // New art: white fill, black 1 pt stroke.
    defaultStyle_.fillPaint = 1;
    defaultStyle_.fill.color.kind = kGrayColor;
    defaultStyle_.fill.color.matrix = kIdentityMatrix;
    defaultStyle_.strokePaint = 1;
    defaultStyle_.stroke.color.kind = kGrayColor;
    defaultStyle_.stroke.color.c[0] = 1;
    defaultStyle_.stroke.color.matrix = kIdentityMatrix;
    defaultStyle_.stroke.width = 1;
    defaultStyle_.stroke.miterLimit = 4;
}

Document::~Document() {
    // Art is built by placement new in raw chunks, so nothing else runs these destructors. Objects
    // already freed have a null slot and are not destroyed twice.
    for (Art* a : artSlots_)
        if (a) a->~Art();
}

void Document::setPageSize(float width, float height) {
    setup_.width = width;
    setup_.height = height;
}

void Document::changed() {
    if (!journal_) ++unjournaled_;
}

// Tells whether the old value of an aspect must be recorded before it changes, and marks it as
// saved at once, so a caller that gets true has to write the record. Two calls of setMatrix in one
// generation give one record: the second finds the bit set. Art created in the current generation
// needs none, since undoing its creation takes it out whole.
bool Document::needsSave(Art* art, int aspect) {
    if (!journal_) return false;
    uint64_t gen = journal_->generation();
    if (art->createdGen_ == gen) return false;
    const auto bit = uint8_t(1u << aspect);
    // A mask from an earlier generation is stale. Clearing it here, on first touch, spares a pass
    // over all objects whenever the generation moves on.
    if (art->saveGen_ != gen) {
        art->saveGen_ = gen;
        art->savedMask_ = 0;
    } else if (art->savedMask_ & bit) {
        return false;
    }
    art->savedMask_ = uint8_t(art->savedMask_ | bit);
    // Every save is followed by its record, which the journal's hold covers.
    journal_->hold(art);
    return true;
}

void Document::release(Art* art) {
    // Dropping the last count only queues the object; collectGarbage decides later whether its
    // tree can go.
    if (!art || --art->refs_ != 0) return;
    // Art still in a layer's tree is not collectable now; whatever takes its
    // tree out (a journalled disposal or undo, or a disposal without a journal)
    // holds or queues the root, and collection then sees this object too.
    const Art* root = art;
    while (const Art* up = root->parent()) root = up;
    if (!root->linked_) candidates_.insert(art);
}

void Document::attachJournal(Journal* journal) {
    journal_ = journal;
    // With the recent layer forgotten, duplicateArt falls back to the layer of the source art
    // until a layer is inserted again.
    recent_ = nullptr;
}

void Document::releaseSpareStorage() {
    spareJournalChunks_.clear();
    spareJournalChunks_.shrink_to_fit();
    // Swapping with an empty vector gives the memory back; clear() alone would keep the capacity.
    std::vector<uintptr_t>().swap(spareOps_);
    std::vector<Art*>().swap(spareHeld_);
    std::vector<AsReadNote>().swap(spareAsRead_);
}

void Document::collectGarbage() {
    while (!candidates_.empty()) {
        // A candidate stands for its whole tree: one held object anywhere in it keeps all of it,
        // as a record may still need its surroundings. The candidate is dropped from the set
        // either way; if the tree is still held, release() queues an object again when its count
        // falls to zero.
        Art* a = *candidates_.begin();
        candidates_.erase(candidates_.begin());
        Art* root = a;
        while (Art* up = root->parent()) root = up;
        if (root->linked_) continue;  // still in a layer
        int64_t refs = 0;
        forEachInTree(root, [&](Art& x) {
            refs += x.refs_;
            return true;
        });
        if (refs == 0) freeTree(root);
    }
}

void Document::freeTree(Art* root) {
    // The tree is listed first and freed afterwards, because the walk reads links that would be
    // gone once an object is destroyed.
    std::vector<Art*> all;
    forEachInTree(root, [&](Art& x) {
        all.push_back(&x);
        return true;
    });
    for (Art* x : all) {
        // Other members of the tree may be queued too; left in the set, they would be dangling
        // pointers on the next turn of collectGarbage.
        candidates_.erase(x);
        unregisterId(x);
        // The slot stays in place as null. make() appends new slots and does not refill old ones,
        // so a stale handle does not come to name a newer object.
        artSlots_[(x->handle_ & ~kKindMask) - 1] = nullptr;
        freeArt(x);
    }
}

namespace {
// N when id is spelled like the fresh id "art" + N, else 0.
uint64_t freshNumberOf(std::string_view id) {
    // A leading zero is refused so that number and spelling match one to one: "art12" gives 12,
    // but "art012" gives 0, as do "art" and "art1x". Zero can mean "none" because no fresh id uses
    // it.
    if (id.size() < 4 || id.size() > 22 || id.compare(0, 3, "art") != 0 || id[3] < '1' || id[3] > '9') return 0;
    uint64_t n = 0;
    for (size_t i = 3; i < id.size(); ++i) {
        if (id[i] < '0' || id[i] > '9') return 0;
        if (n > (UINT64_MAX - 9) / 10) return 0;
        n = n * 10 + uint64_t(id[i] - '0');
    }
    return n;
}
}  // namespace

// Storage comes first from freed objects, then from the unused end of the newest chunk. Chunks are
// added but never moved or resized, so pointers to art stay valid as the document grows.
Art* Document::allocArt(ArtType type) {
    constexpr size_t kPerChunk = 512;
    void* p;
    if (!freeArts_.empty()) {
        p = freeArts_.back();
        freeArts_.pop_back();
    } else {
        if (artChunks_.empty() || chunkUsed_ == chunkCap_) {
            // The extra alignof(Art) bytes leave room to round the start of the chunk up to the
            // alignment. With an alignment of 64, a chunk at 0x1010 would begin its objects at
            // 0x1040.
            artChunks_.emplace_back(new unsigned char[kPerChunk * sizeof(Art) + alignof(Art)]);
            chunkUsed_ = 0;
            chunkCap_ = kPerChunk;
        }
        auto base = reinterpret_cast<uintptr_t>(artChunks_.back().get());
        base = (base + alignof(Art) - 1) & ~uintptr_t(alignof(Art) - 1);
        p = reinterpret_cast<unsigned char*>(base) + chunkUsed_++ * sizeof(Art);
    }
    return new (p) Art(this, type);
}

void Document::freeArt(Art* art) {
    // The count on the shared style must be given back while style_ can still be read, before the
    // destructor ends the object's life.
    if (art->style_ != Art::kNoStyle) styles_.release(art->style_);
    art->~Art();
    freeArts_.push_back(art);
}

Art* Document::lookupId(std::string_view id) const {
    // Explicit ids are asked first, since one may itself be spelled like a fresh id. Only then is
    // the text read as a number, as numbered objects are not in the explicit table.
    if (Art* a = ids_.find(id)) return a;
    return numberedArt(freshNumberOf(id));
}

// Fresh numbers count up from 1, so a table by number is dense; but a file's
// id far ahead ("art" and a large number, which fresh ids then count on from)
// would make it that large: numbers beyond what the objects could fill are
// kept by a map instead.
Art* Document::numberedArt(uint64_t n) const {
    // A null entry does not settle it: the number may have gone into the map while the vector was
    // still shorter. Number 0 finds nothing.
    if (n < numbered_.size() && numbered_[n]) return numbered_[n];
    if (!n || farNumbered_.empty()) return nullptr;
    auto it = farNumbered_.find(n);
    return it == farNumbered_.end() ? nullptr : it->second;
}

void Document::setNumbered(uint64_t n, Art* art) {
    // The map goes first because a number filed there stays there even after the vector has grown
    // past it. Checking the vector first could give one number two entries.
    if (auto it = farNumbered_.find(n); it != farNumbered_.end()) {
        if (art) it->second = art; else farNumbered_.erase(it);
    } else if (n < numbered_.size()) {
        numbered_[n] = art;
    } else if (art && n < 2 * artSlots_.size() + 4096) {
        numbered_.resize(n + 1, nullptr);
        numbered_[n] = art;
    } else if (art) {
        farNumbered_.emplace(n, art);
    }
}

bool Document::idTaken(std::string_view id) const { return lookupId(id) != nullptr; }

void Document::registerId(Art* art) {
    if (art->idNum_) {
        setNumbered(art->idNum_, art);
        return;
    }
    // An insert that fails means another object holds the id. The newer object then takes it over,
    // and artLikeIds_ stays as it is, since one id of that spelling leaves as the same one enters.
    if (ids_.insert(art)) {
        if (freshNumberOf(art->id_)) ++artLikeIds_;
        return;
    }
    ids_.erase(ids_.find(art->id_));  // the id moves to this object
    ids_.insert(art);
}

void Document::unregisterId(Art* art) {
    // The entry is removed only if it belongs to this object, as registerId may have moved the id
    // to another. It must run while the object still has its old id, because that is what the
    // lookups use.
    if (art->idNum_) {
        if (numberedArt(art->idNum_) == art) setNumbered(art->idNum_, nullptr);
        return;
    }
    if (ids_.find(art->id_) != art) return;
    ids_.erase(art);
    if (freshNumberOf(art->id_)) --artLikeIds_;
}

void Document::reserveId(std::string_view id) {
    // Fresh ids count up: starting past the reserved one is enough.
    if (const uint64_t n = freshNumberOf(id); n >= nextId_ && n < UINT64_MAX) nextId_ = n + 1;
}

uint64_t Document::nextFreshNumber() {
    for (;;) {
        uint64_t n = nextId_++;
        // While no explicit id looks like a fresh one, the count is 0 and the string need not be
        // built. Otherwise numbers whose spelling is taken are skipped.
        if (artLikeIds_ == 0 || !ids_.find("art" + std::to_string(n))) return n;
    }
}

Art* Document::make(ArtType type, const std::string* id, const PathStyle* style) {
    // Builds an object with slot, handle, id and style but leaves it outside any tree; linking it
    // and recording that are up to the caller.
    Art* a = allocArt(type);
    artSlots_.push_back(a);
    // The size is taken after the push, so slot index 0 gives number 1, and the code that reads a
    // handle subtracts 1 again.
    a->handle_ = kArtTokenKind | uint32_t(artSlots_.size());
    bool named = false;
    if (id && !id->empty()) {
        uint64_t n = freshNumberOf(*id);
        // The two kinds of id live in separate tables, so both must be free: this asks for a
        // numbered object of that spelling, the insert below for an explicit one. If either is
        // taken, the object silently gets a fresh id instead.
        if (!numberedArt(n)) {
            // The table reads the id from the object, so it has to be set before the insert and
            // cleared again when that fails.
            a->id_ = *id;
            named = ids_.insert(a);
            if (named) {
                if (n) ++artLikeIds_;
                ++nextId_;  // fresh ids stay numbered as if this one had been made first
            } else {
                a->id_.clear();
            }
        }
    }
    if (!named) {
        a->idNum_ = nextFreshNumber();
        registerId(a);
    }
    a->style_ = styles_.intern(style ? *style : defaultStyle_);
    if (a->isText()) a->extra().text = std::make_unique<TextStorage>();
    // Lets needsSave skip this object for the rest of the generation.
    if (journal_) a->createdGen_ = journal_->generation();
    return a;
}

Layer* Document::makeLayer() {
    // Layers stay in this list for the life of the document, also when unlinked from the order, so
    // a layer's handle keeps matching its index.
    allLayers_.push_back(std::make_unique<Layer>());
    Layer* l = allLayers_.back().get();
    l->handle_ = kLayerTokenKind | uint32_t(allLayers_.size());
    return l;
}

void Document::link(Art* art, Art* parent, Layer* layer, Art* after) {
    // Inserts art directly above after, or at the bottom when after is null. With members A and B,
    // linking X after A gives A, X, B. The art must be unlinked, and after must be a member of the
    // same parent or layer, or the two ends of the list would no longer agree with its links.
    Art** first = parent ? &parent->first_ : &layer->first_;
    Art** last = parent ? &parent->last_ : &layer->last_;
    art->prev_ = after;
    art->next_ = after ? after->next_ : *first;
    if (art->next_) art->next_->prev_ = art; else *last = art;
    if (after) after->next_ = art; else *first = art;
    if (parent) art->up_.art = parent;
    else art->up_.layer = layer;
    // up_ holds either a parent or a layer; this flag tells which one may be read.
    art->onLayer_ = !parent;
    art->linked_ = true;
}

void Document::unlink(Art* art) {
    if (!art->linked_) return;
    // The owner's list ends have to be found before up_ is cleared below. Members stay attached to
    // the art, so the tree can be linked again as a whole.
    Art** first = art->onLayer_ ? &art->up_.layer->first_ : &art->up_.art->first_;
    Art** last = art->onLayer_ ? &art->up_.layer->last_ : &art->up_.art->last_;
    if (art->prev_) art->prev_->next_ = art->next_; else *first = art->next_;
    if (art->next_) art->next_->prev_ = art->prev_; else *last = art->prev_;
    art->prev_ = art->next_ = nullptr;
    art->up_.art = nullptr;
    art->onLayer_ = false;
    // Only the top of the removed tree loses this flag; its members keep theirs. That is why
    // release() and collectGarbage() climb to the root before they test it.
    art->linked_ = false;
}

void Document::linkLayer(Layer* layer, Layer* below) {
    // order_ runs from bottom to top, and a null below means the very bottom. A layer given as
    // below must be in order_, since the position one past it is used.
    auto pos = below ? std::find(order_.begin(), order_.end(), below) + 1 : order_.begin();
    order_.insert(pos, layer);
    layer->linked_ = true;
}

void Document::unlinkLayer(Layer* layer) {
    auto it = std::find(order_.begin(), order_.end(), layer);
    if (it != order_.end()) order_.erase(it);
    layer->linked_ = false;
}

// ---- Layers ---------------------------------------------------------------------------

void Document::setCurrentLayer(Layer* layer) {
    if (layer == current_) return;
    // The record takes the old layer, so it must be made before current_ is overwritten.
    if (journal_) journal_->emplace<JournalAccess::CurrentLayer>(current_);
    current_ = layer;
    changed();
}

Layer* Document::insertLayer(Layer* prep, int16_t order, const std::string& title) {
    // Each kind of placement is reduced to the layer that will lie directly below the new one. In
    // the order A, B, C, placing below B gives A, and placing below A gives null, the bottom.
    Layer* below = nullptr;
    switch (order) {
    case kPlaceAboveAll: below = order_.empty() ? nullptr : order_.back(); break;
    case kPlaceBelowAll: below = nullptr; break;
    case kPlaceAbove:
        if (!prep || !prep->linked_) return nullptr;
        below = prep;
        break;
    case kPlaceBelow: {
        if (!prep || !prep->linked_) return nullptr;
        auto it = std::find(order_.begin(), order_.end(), prep);
        below = it == order_.begin() ? nullptr : *(it - 1);
        break;
    }
    default: return nullptr;
    }
    // Made only once the placement is known to be valid, so a refused call leaves no layer behind.
    Layer* l = makeLayer();
    // makeLayer has already added the layer, so the first is named "Layer 1". The number counts
    // layers ever made, including those no longer in the order.
    l->title_ = title.empty() ? "Layer " + std::to_string(allLayers_.size()) : title;
    linkLayer(l, below);
    if (journal_) journal_->emplace<JournalAccess::LayerLink>(l, below, true);
    changed();
    setCurrentLayer(l);
    recent_ = l;
    return l;
}

void Document::setLayerTitle(Layer* layer, const std::string& title) {
    // The record is built from the layer as it stands and so has to come before the assignment.
    // Unlike art, layers have no saved mask: each call adds a record.
    if (journal_) journal_->emplace<JournalAccess::LayerProps>(layer);
    layer->title_ = title;
    changed();
}

void Document::setLayerVisible(Layer* layer, bool visible) {
    if (journal_) journal_->emplace<JournalAccess::LayerProps>(layer);
    layer->visible_ = visible;
    changed();
}

void Document::setLayerLocked(Layer* layer, bool locked) {
    if (journal_) journal_->emplace<JournalAccess::LayerProps>(layer);
    layer->locked_ = locked;
    changed();
}

// An undo may have taken the layer out of the order; it then doesn't count, but does again once it
// is relinked.
Layer* Document::recentLayer() const { return recent_ && recent_->linked_ ? recent_ : nullptr; }

// ---- Art ------------------------------------------------------------------------------

bool Document::resolve(Placement where, Art*& parent, Layer*& layer, Art*& after) {
    // Turns a placement into the arguments of link(): a parent or else a layer, and the member to
    // go above, null meaning the bottom. Relative placements need a prep that is in the document.
    parent = nullptr;
    layer = nullptr;
    after = nullptr;
    Art* prep = where.prep;
    switch (where.order) {
    case kPlaceAboveAll:
    case kPlaceBelowAll:
        // This can change the document: without a usable current layer the topmost becomes
        // current, or a new one is inserted, each with its own journal records.
        if (!current_ || !current_->linked_) {
            if (!order_.empty()) setCurrentLayer(order_.back());
            else insertLayer(nullptr, kPlaceAboveAll);
        }
        layer = current_;
        after = where.order == kPlaceAboveAll ? layer->last_ : nullptr;
        return true;
    case kPlaceAbove:
    case kPlaceBelow:
        if (!prep || !prep->inDocument()) return false;
        parent = prep->parent();
        layer = prep->onLayer_ ? prep->up_.layer : nullptr;
        after = where.order == kPlaceAbove ? prep : prep->prev_;
        return true;
    case kPlaceInsideOnTop:
    case kPlaceInsideOnBottom:
        if (!prep || !prep->inDocument() || !prep->isContainer()) return false;
        parent = prep;
        after = where.order == kPlaceInsideOnTop ? prep->last_ : nullptr;
        return true;
    default: return false;
    }
}

namespace {
Layer* targetLayer(Art* parent, Layer* layer) { return parent ? parent->layer() : layer; }
}  // namespace

Art* Document::newArt(ArtType type, Placement where, ErrorCode* err) {
    auto fail = [&](ErrorCode e) -> Art* {
        if (err) *err = e;
        return nullptr;
    };
    // The range test relies on kGroupArt and kMysteryPathArt being the first and last types
    // accepted.
    if (type < kGroupArt || type > kMysteryPathArt) return fail(kBadParameterErr);
    Art *parent, *after;
    Layer* layer;
    if (!resolve(where, parent, layer, after)) return fail(kBadParameterErr);
    Layer* target = targetLayer(parent, layer);
    // Tested before make(), so a locked layer costs neither a slot nor an id.
    if (!target || !target->editable()) return fail(kLockedLayerErr);
    Art* a = make(type);
    link(a, parent, layer, after);
    // positionOf describes where the art sits, so an insertion is recorded after link().
    // disposeArt, for the same reason, records before unlink().
    if (journal_) journal_->emplace<JournalAccess::Link>(*this, a, JournalAccess::positionOf(a), true);
    changed();
    if (err) *err = kNoErr;
    return a;
}

// On top of a layer (parent null) or inside a container.
Art* Document::addOnTop(Art* parent, Layer* layer, ArtType type, const std::string* id, const PathStyle* style) {
    // Unlike newArt, this does not ask whether the layer is editable; it checks only that there is
    // a container or a layer to add to.
    if (parent ? !parent->isContainer() : !layer) return nullptr;
    Art* a = make(type, id, style);
    link(a, parent, parent ? nullptr : layer, parent ? parent->last_ : layer->last_);
    if (journal_) journal_->emplace<JournalAccess::Link>(*this, a, JournalAccess::positionOf(a), true);
    changed();
    return a;
}

Art* Document::addArt(Layer* layer, ArtType type) { return addOnTop(nullptr, layer, type, nullptr, nullptr); }
Art* Document::addArt(Art* parent, ArtType type) {
    return parent ? addOnTop(parent, nullptr, type, nullptr, nullptr) : nullptr;
}
Art* Document::addArt(Layer* layer, ArtType type, const std::string& id) {
    return addOnTop(nullptr, layer, type, &id, nullptr);
}
Art* Document::addArt(Art* parent, ArtType type, const std::string& id) {
    return parent ? addOnTop(parent, nullptr, type, &id, nullptr) : nullptr;
}
Art* Document::addArt(Layer* layer, ArtType type, const std::string& id, const PathStyle& style) {
    return addOnTop(nullptr, layer, type, &id, &style);
}
Art* Document::addArt(Art* parent, ArtType type, const std::string& id, const PathStyle& style) {
    return parent ? addOnTop(parent, nullptr, type, &id, &style) : nullptr;
}

void Document::reserveArt(size_t count, bool exact) {
    // Many objects to come (a file being read): one chunk for them all, in
    // large pages where the system has them rather than a fault per 4 KB.
    if (count > 512 && (artChunks_.empty() || chunkCap_ - chunkUsed_ < count)) {
        // The new chunk holds exactly the objects announced. What is left of the previous chunk is
        // not used any more, since allocArt looks only at the last one.
        const size_t bytes = count * sizeof(Art) + alignof(Art);
        artChunks_.emplace_back(new unsigned char[bytes]);
        adviseLargePages(artChunks_.back().get(), bytes);
        chunkUsed_ = 0;
        chunkCap_ = count;
    }
    reserveLarge(artSlots_, artSlots_.size() + count);
    if (exact) ids_.reserve(ids_.size() + count);
    reserveLarge(numbered_, numbered_.size() + count);
    // Room to put these objects on the free list later without growing it then.
    freeArts_.reserve(freeArts_.size() + count);
}

Art* Document::copyTree(const Art* src, Document& into, bool keepIdentity) const {
    // Copies a tree and returns its top unlinked. With keepIdentity the copies take over handles
    // and ids, which suits another document, as in clone(); otherwise each gets a new handle and a
    // fresh id. The recursion goes as deep as the tree.
    Art* a;
    if (keepIdentity) {
        a = into.allocArt(src->type_);
        size_t index = (src->handle_ & ~kKindMask) - 1;
        // Source objects arrive in tree order, not slot order, so the table may have to grow past
        // slots that stay null for now.
        if (into.artSlots_.size() <= index) into.artSlots_.resize(index + 1, nullptr);
        into.artSlots_[index] = a;
        a->handle_ = src->handle_;
        a->id_ = src->id_;
        a->idNum_ = src->idNum_;
        into.registerId(a);
    } else {
        a = into.make(src->type_);
    }
    // A copy of a copy still names the first original: with A copied to B and B to C, both B and C
    // carry A's handle. When identity is kept, the field is carried over unchanged, even if empty.
    a->copiedFrom_ = keepIdentity || src->copiedFrom_ ? src->copiedFrom_ : src->handle_;
    a->attr_ = src->attr_;
    a->segments_ = src->segments_;
    a->closed_ = src->closed_;
    if (src->extra_) {
        Art::Extra& e = a->extra();
        e.matrix = src->extra_->matrix;
        e.frame = src->extra_->frame;
        if (src->extra_->text) e.text = std::make_unique<TextStorage>(*src->extra_->text);
    }
    if (&into == this) {
        // Within one document the style index can be shared, and only its count rises. Retaining
        // comes before releasing, so a style that both objects use cannot drop to zero in between.
        into.styles_.retain(src->style_);
        if (a->style_ != Art::kNoStyle) into.styles_.release(a->style_);
        a->style_ = src->style_;
    } else {
        // A style index means something only in its own document's table, so for another document
        // the style is entered by value.
        const uint32_t st = into.styles_.intern(src->style());
        if (a->style_ != Art::kNoStyle) into.styles_.release(a->style_);
        a->style_ = st;
    }
    // Sharing the map is enough: setTag and removeTag replace an object's map and do not edit it
    // in place.
    a->tags_ = src->tags_;
    for (Art* c = src->first_; c; c = c->next_) {
        Art* cc = copyTree(c, into, keepIdentity);
        // Appending after the last member keeps the stacking order of the source.
        into.link(cc, a, nullptr, a->last_);
    }
    return a;
}

Art* Document::duplicateArt(Art* art, Placement where, ErrorCode* err) {
    auto fail = [&](ErrorCode e) -> Art* {
        if (err) *err = e;
        return nullptr;
    };
    if (!art || !art->inDocument()) return fail(kBadHandleErr);
    Art *parent = nullptr, *after = nullptr;
    Layer* layer = nullptr;
    if (where.order == kPlaceAboveAll || where.order == kPlaceBelowAll) {
        // For these two placements a copy goes to the most recently inserted layer, not the
        // current one, and to the art's own layer if there is none.
        layer = recentLayer();
        if (!layer) layer = art->layer();
        after = where.order == kPlaceAboveAll ? layer->last_ : nullptr;
    } else {
        // Without a prep, the copy is placed relative to the art itself.
        if (!where.prep) where.prep = art;
        if (!resolve(where, parent, layer, after)) return fail(kBadParameterErr);
    }
    Layer* target = targetLayer(parent, layer);
    if (!target || !target->editable()) return fail(kLockedLayerErr);
    // The copy is finished before it is linked. If it is to go inside the art being copied,
    // linking first would let the walk meet its own copy.
    Art* copy = copyTree(art, *this, false);
    link(copy, parent, layer, after);
    if (journal_) journal_->emplace<JournalAccess::Link>(*this, copy, JournalAccess::positionOf(copy), true);
    changed();
    if (err) *err = kNoErr;
    return copy;
}

void Document::disposeArt(Art* art) {
    if (!art || !art->linked_) return;
    // One record covers the whole tree, as its members stay attached to the top.
    if (journal_) journal_->emplace<JournalAccess::Link>(*this, art, JournalAccess::positionOf(art), false);
    unlink(art);
    changed();
    // With a journal, undo may still bring the art back, so it is kept. Without one it can be
    // freed at once, and the caller's pointer may then be dangling.
    if (!journal_) {
        candidates_.insert(art);
        collectGarbage();
    }
}

Layer* Document::layer(LayerHandle handle) const {
    if ((handle & kKindMask) != kLayerTokenKind) return nullptr;
    size_t index = handle & ~kKindMask;
    if (index == 0 || index > allLayers_.size()) return nullptr;
    Layer* l = allLayers_[index - 1].get();
    // Layers taken out of the order keep their slot, but their handles find nothing until they are
    // linked again.
    return l && l->linked_ ? l : nullptr;
}

Art* Document::findById(const std::string& id) const {
    Art* a = lookupId(id);
    // The id tables also hold art kept only for undo, which must not be found here. idTaken does
    // count it, so setId refuses an id that an undo could bring back.
    return a && a->inDocument() ? a : nullptr;
}

bool Document::setId(Art* art, const std::string& id) {
    if (!art || id.empty()) return false;
    if (id == art->id()) return true;
    if (idTaken(id)) return false;
    // Renames don't go through needsSave, so each one gets a record of its own, except for art
    // created in this generation.
    if (journal_ && art->createdGen_ != journal_->generation())
        journal_->emplace<JournalAccess::IdEntry>(*this, art);
    // The order matters: the old id must leave its table while the object still carries it, and
    // idNum_ must be 0 before registerId, which would otherwise file the object by number again.
    unregisterId(art);
    art->idNum_ = 0;
    art->id_ = id;
    registerId(art);
    changed();
    return true;
}

// Visits each object before its members: a root with A (holding A1) and B gives root, A, A1, B. If
// fn returns false, the whole walk stops. fn must not unlink or free the object it is given, as
// the links are read after it returns.
void Document::forEachInTree(Art* root, const std::function<bool(Art&)>& fn) {
    // Iterative pre-order, so deep trees cannot overflow the stack.
    Art* a = root;
    while (a) {
        if (!fn(*a)) return;
        if (a->first_) {
            a = a->first_;
            continue;
        }
        while (a && a != root && !a->next_) a = a->parent();
        // Coming back to the root ends the walk, so its own siblings are never visited and a tree
        // can be walked where it stands.
        if (!a || a == root) return;
        a = a->next_;
    }
}

void Document::forEachArt(const std::function<bool(Art&)>& fn) const {
    // The inner walk returns nothing, so this flag carries the stop out to the loops over art and
    // layers. Layers are visited from bottom to top.
    bool go = true;
    for (Layer* l : order_) {
        for (Art* a = l->first_; a && go; a = a->next_) {
            forEachInTree(a, [&](Art& x) { return go = fn(x); });
        }
        if (!go) return;
    }
}

size_t Document::artCount() const {
    size_t n = 0;
    forEachArt([&](Art&) {
        ++n;
        return true;
    });
    return n;
}

// ---- Changes ----------------------------------------------------------------------------

// Points as read are saved as no more than a mark: the source gives them back.
void Document::savePoints(Art* art) {
    // Must run before the points or the closed flag change, as it records them as they are.
    if (needsSave(art, kGeomAspect)) {
        if (art->asRead_ && geometrySource_) journal_->saveAsRead(art);
        else journal_->emplace<JournalAccess::GeomEntry>(*this, art);
    }
    // Cleared even when nothing was saved: from here on the source no longer has the points this
    // object holds.
    art->asRead_ = false;
    ++art->geomVersion_;
}

void Document::setSegments(Art* art, std::vector<PathSegment> segments) {
    // The segments come by value, so even the art's own can be passed: the copy exists before
    // anything is touched.
    savePoints(art);
    art->segments_ = std::move(segments);
    changed();
}

void Document::setSegment(Art* art, size_t index, const PathSegment& segment) {
    savePoints(art);
    auto& segs = art->segments_;
    // Writing index 5 of a path with 2 segments makes it 6 long, with default segments at 2 to 4.
    if (index >= segs.size()) segs.resize(index + 1, PathSegment{});
    segs[index] = segment;
    changed();
}

void Document::setSegments(Art* art, size_t first, const PathSegment* segments, size_t count) {
    savePoints(art);
    auto& segs = art->segments_;
    // Writing 3 segments from index 2 into a path of 4 makes it 5 long. The source must not lie in
    // this art's own segments, as growing may move them.
    if (first + count > segs.size()) segs.resize(first + count);
    std::copy(segments, segments + count, segs.begin() + std::ptrdiff_t(first));
    changed();
}

void Document::setSegmentCount(Art* art, size_t count) {
    savePoints(art);
    art->segments_.resize(count, PathSegment{});
    changed();
}

void Document::setClosed(Art* art, bool closed) {
    savePoints(art);
    art->closed_ = closed;
    changed();
}

void Document::setMatrix(Art* art, const RealMatrix& m) {
    // Matrix and frame share one aspect: if both change in a generation, only the first change
    // writes an entry, so that entry has to cover both.
    if (needsSave(art, kPlacementAspect)) journal_->emplace<JournalAccess::PlacementEntry>(*this, art);
    ++art->geomVersion_;
    art->extra().matrix = m;
    changed();
}

void Document::setFrame(Art* art, const RealRect& frame) {
    if (needsSave(art, kPlacementAspect)) journal_->emplace<JournalAccess::PlacementEntry>(*this, art);
    ++art->geomVersion_;
    art->extra().frame = frame;
    changed();
}

void Document::setStyle(Art* art, const PathStyle& style) {
    const uint32_t next = styles_.intern(style);  // first: style may be the art's own
    // When the old style is saved, its count passes to the journal; otherwise it is given back
    // here. Doing both, or neither, would put the shared table's count wrong.
    if (needsSave(art, kStyleAspect)) journal_->saveStyle(art);
    else styles_.release(art->style_);
    art->style_ = next;
    changed();
}

void Document::setUserAttr(Art* art, int32_t which, int32_t value) {
    auto apply = [&](Art& a, int32_t w) {
        // Only the bits in which are changed. With attributes 1100, which 0110 and value 0010, the
        // result is 1010 in binary.
        int32_t next = (a.attr_ & ~w) | (value & w);
        if (next == a.attr_) return;
        if (needsSave(&a, kAttrAspect)) journal_->saveAttr(&a);
        a.attr_ = next;
    };
    apply(*art, which);
    // Selecting or deselecting a container does the same to everything inside it. Other bits of
    // the call stay with the container.
    if ((which & kArtSelected) && art->isContainer()) {
        for (Art* c = art->first_; c; c = c->next_)
            forEachInTree(c, [&](Art& x) {
                apply(x, kArtSelected);
                return true;
            });
    }
    changed();
}

namespace {
// Tag names and values are short: an inline loop beats a call to memcmp.
bool sameText(const std::string& a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < b.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}
}  // namespace

void Document::setTag(Art* art, std::string_view name, std::string_view type, std::string_view value) {
    // Many objects get the same tag in turn: they share the map the first made.
    TagStep& last = lastTag_;
    // The cached step is reused only if this object starts from the same map and gets the same
    // name, type and value. A thousand untagged objects given one tag in turn thus end up with a
    // single map.
    if (!last.to || last.from != art->tags_ || !sameText(last.name, name) || !sameText(last.type, type) ||
        !sameText(last.value, value)) {
        TagMap map = art->tags_ ? *art->tags_ : TagMap();
        map[std::string(name)] = TagValue{std::string(type), std::string(value)};
        SharedTags next = SharedTags::make(std::move(map));
        last = TagStep{art->tags_, std::move(next), std::string(name), std::string(type), std::string(value)};
    }
    // The old map moves into the record: no count traffic for the save.
    if (needsSave(art, kTagAspect)) journal_->saveTags(art, std::move(art->tags_));
    art->tags_ = last.to;
    changed();
}

void Document::removeTag(Art* art, const std::string& name) {
    if (!art->tags_ || !art->tags_->count(name)) return;
    if (needsSave(art, kTagAspect)) journal_->saveTags(art, art->tags_);
    // An object without tags holds no map at all, the state that tag() tests for first.
    if (art->tags_->size() == 1) {
        art->tags_.reset();
    } else {
        // The map may be shared with other objects and with the journal, so the name is erased
        // from a copy.
        TagMap map = *art->tags_;
        map.erase(name);
        art->tags_ = SharedTags::make(std::move(map));
    }
    changed();
}

TextStorage* Document::editText(Art* art) {
    if (!art->text()) return nullptr;
    // The text is saved before the pointer goes out, since edits made through it are not seen
    // here. Ask for it again after the journal's generation moves on, or later edits would go
    // unrecorded.
    if (needsSave(art, kTextAspect)) journal_->emplace<JournalAccess::TextEntry>(*this, art);
    changed();
    return art->extra_->text.get();
}

void Document::setText(Art* art, const std::string& chars) {
    TextStorage* t = editText(art);
    if (!t) return;
    t->assign(chars, text::defaultCharStyle(), art->style());
}

void Document::transformOne(Art* art, const RealMatrix& m, float lineScale, int32_t options) {
    if (options & kTransformObjects) {
        // Points are moved one by one, while text and placed art below keep their contents and
        // take the change into their matrix.
        if (art->hasSegments() && !art->segments_.empty()) {
            savePoints(art);
            for (PathSegment& s : art->segments_) {
                s.p = transformPoint(m, s.p);
                s.in = transformPoint(m, s.in);
                s.out = transformPoint(m, s.out);
            }
        }
        if (art->isText() || art->type_ == kPlacedArt) {
            if (needsSave(art, kPlacementAspect)) journal_->emplace<JournalAccess::PlacementEntry>(*this, art);
            ++art->geomVersion_;
            art->extra().matrix = concatMatrix(art->matrix(), m);
        }
    }
    // Works on a copy, as the style may be shared. Gradient and pattern matrices follow only if
    // their option is set, but the stroke width is scaled whatever the options: width 2 at scale
    // 1.5 becomes 3, and scale 1 leaves it alone.
    PathStyle st = art->style();
    Color& fill = st.fill.color;
    Color& stroke = st.stroke.color;
    if ((fill.kind == kGradientColor && (options & kTransformFillGradients)) ||
        (fill.kind == kPatternColor && (options & kTransformFillPatterns)))
        fill.matrix = concatMatrix(fill.matrix, m);
    if (stroke.kind == kPatternColor && (options & kTransformStrokePatterns))
        stroke.matrix = concatMatrix(stroke.matrix, m);
    st.stroke.width = float(double(st.stroke.width) * lineScale);
    // Without this test, each object moved would save its style for undo even though nothing in it
    // changed.
    if (!sameBits(st, art->style())) setStyle(art, st);
}

void Document::transform(Art* art, const RealMatrix& m, float lineScale, int32_t options) {
    forEachInTree(art, [&](Art& x) {
        transformOne(&x, m, lineScale, options);
        return true;
    });
    changed();
}

// ---- Copies and comparison ------------------------------------------------------------------

std::unique_ptr<Document> Document::clone() const {
    auto d = std::make_unique<Document>();
    d->setup_ = setup_;
    d->defaultStyle_ = defaultStyle_;
    d->gradients_ = gradients_;
    d->nextId_ = nextId_;
    // Having as many slots as the source lets copied art keep its handles, and the next art made
    // gets the same handle as it would in the source.
    d->artSlots_.assign(artSlots_.size(), nullptr);
    // Layers outside the order are copied too, so that indices and handles agree. Their art is
    // not: only what is in the order below comes along.
    for (const auto& l : allLayers_) {
        Layer* nl = d->makeLayer();
        nl->title_ = l->title_;
        nl->visible_ = l->visible_;
        nl->locked_ = l->locked_;
    }
    for (Layer* l : order_) {
        Layer* nl = d->allLayers_[(l->handle_ & ~kKindMask) - 1].get();
        d->linkLayer(nl, d->order_.empty() ? nullptr : d->order_.back());
        for (Art* a = l->first_; a; a = a->next_) d->link(copyTree(a, *d, true), nullptr, nl, nl->last_);
    }
    if (current_) d->current_ = d->allLayers_[(current_->handle_ & ~kKindMask) - 1].get();
    return d;
}

namespace {

// Stops at the first difference and describes it in why, if given. Numbers are compared bit by
// bit, and styles by value, since each document has its own style table.
bool equalArt(const Art& a, const Art& b, bool handles, std::string* why) {
    auto diff = [&](const std::string& what) {
        if (why) *why = "art '" + a.id() + "': " + what;
        return false;
    };
    if (a.type() != b.type()) return diff("type " + std::to_string(a.type()) + " vs " + std::to_string(b.type()));
    if (a.id() != b.id()) return diff("id vs '" + b.id() + "'");
    if (handles && a.handle() != b.handle()) return diff("handle");
    if (a.userAttr() != b.userAttr()) return diff("user attributes");
    if (a.segments().size() != b.segments().size()) return diff("segment count");
    for (size_t i = 0; i < a.segments().size(); ++i)
        if (!sameBits(a.segments()[i], b.segments()[i])) return diff("segment " + std::to_string(i));
    if (a.closed() != b.closed()) return diff("closed");
    if (!sameBits(a.matrix(), b.matrix())) return diff("matrix");
    if (!sameBits(a.frame(), b.frame())) return diff("frame");
    if (!sameBits(a.style(), b.style())) return diff("style");
    if (a.tags() != b.tags()) return diff("tags");
    if (bool(a.text()) != bool(b.text()) || (a.text() && !(*a.text() == *b.text()))) return diff("text");
    const Art* ca = a.firstChild();
    const Art* cb = b.firstChild();
    for (; ca && cb; ca = ca->next(), cb = cb->next())
        if (!equalArt(*ca, *cb, handles, why)) return false;
    // One list ran out before the other; up to there the members were equal.
    if (ca || cb) return diff("member count");
    return true;
}

}  // namespace

bool Document::equals(const Document& o, bool compareHandles, std::string* why) const {
    auto diff = [&](const std::string& what) {
        if (why) *why = what;
        return false;
    };
    if (!bitsEqual(setup_, o.setup_)) return diff("document setup");
    if (gradients_ != o.gradients_) return diff("gradients");
    if (order_.size() != o.order_.size()) return diff("layer count");
    for (size_t i = 0; i < order_.size(); ++i) {
        const Layer* a = order_[i];
        const Layer* b = o.order_[i];
        std::string name = "layer " + std::to_string(i) + " '" + a->title_ + "'";
        if (a->title_ != b->title_ || a->visible_ != b->visible_ || a->locked_ != b->locked_)
            return diff(name + ": title or state");
        // Handles depend on what was made and removed before, so two documents with the same
        // content may differ in them; the caller decides whether that counts.
        if (compareHandles && a->handle_ != b->handle_) return diff(name + ": handle");
        const Art* ca = a->first_;
        const Art* cb = b->first_;
        for (; ca && cb; ca = ca->next_, cb = cb->next_)
            if (!equalArt(*ca, *cb, compareHandles, why)) return false;
        if (ca || cb) return diff(name + ": art count");
    }
    // Layers of two documents are different objects, so the current one is compared by position. A
    // null current layer gives the size of the order, which was found equal above, so null matches
    // null.
    auto index = [](const std::vector<Layer*>& v, const Layer* l) {
        return std::find(v.begin(), v.end(), l) - v.begin();
    };
    if (index(order_, current_) != index(o.order_, o.current_)) return diff("current layer");
    return true;
}

}  // namespace amb::host
