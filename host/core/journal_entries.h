// The journal entries of the document's changes: each saves what its change
// replaces and swaps it back in on undo and again on redo. Internal to the art
// tree (document.cpp), whose private parts they reach through JournalAccess;
// the plain saved styles, tags and attributes are the journal's own records
// (journal.cpp).
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "host/core/document.h"
#include "host/core/journal.h"

namespace amb::host {

struct JournalAccess {
    struct Position {
        Art* parent = nullptr;
        Layer* layer = nullptr;
        Art* after = nullptr;
    };
    static Position positionOf(Art* a) { return {a->parent(), a->onLayer_ ? a->up_.layer : nullptr, a->prev_}; }

    // Structure: an art object put into the tree or taken out of it.
    struct Link : Journal::Entry {
        Document& doc;
        Art* art;
        Position pos;
        bool inserted;
        Link(Document& d, Art* a, Position p, bool ins) : doc(d), art(a), pos(p), inserted(ins) {
            // The neighbours are retained along with the art because put() hands them to link()
            // later, when other changes may have taken them out of the tree.
            d.retain(art);
            d.retain(pos.parent);
            d.retain(pos.after);
        }
        ~Link() override {
            doc.release(art);
            doc.release(pos.parent);
            doc.release(pos.after);
        }
        void put(Document& d) { d.link(art, pos.parent, pos.layer, pos.after); }
        // inserted records which way the first change went: undoing an insertion unlinks, undoing
        // a removal links again at pos. pos is not updated afterwards, so it fits only if the
        // entries are replayed in strict order, with the neighbours back where they were.
        void undo(Document& d) override { inserted ? d.unlink(art) : put(d); }
        void redo(Document& d) override { inserted ? put(d) : d.unlink(art); }
    };

    // An entry of one art object, which it keeps alive while it lasts.
    struct ArtEntry : Journal::Entry {
        Document& doc;
        Art* art;
        ArtEntry(Document& d, Art* a) : doc(d), art(a) { d.retain(art); }
        ~ArtEntry() override { doc.release(art); }
    };
    // The points and whether they close. The placement (the matrix and frame
    // of text and placed art) is saved apart, so that a filter changing
    // every path of a file keeps no more than their points.
    struct GeomEntry : ArtEntry {
        std::vector<PathSegment> segments;
        bool closed;
        GeomEntry(Document& d, Art* a) : ArtEntry(d, a), segments(a->segments_), closed(a->closed_) {}
        void undo(Document&) override { swapBack(); }
        void redo(Document&) override { swapBack(); }
        void swapBack() {
            std::swap(art->segments_, segments);
            std::swap(art->closed_, closed);
            art->asRead_ = false;  // not known to be
            ++art->geomVersion_;
        }
    };
    struct PlacementEntry : ArtEntry {
        RealMatrix matrix;
        RealRect frame;
        PlacementEntry(Document& d, Art* a) : ArtEntry(d, a), matrix(a->matrix()), frame(a->frame()) {}
        void undo(Document&) override { swapBack(); }
        void redo(Document&) override { swapBack(); }
        void swapBack() {
            Art::Extra& e = art->extra();
            std::swap(e.matrix, matrix);
            std::swap(e.frame, frame);
            ++art->geomVersion_;
        }
    };

    struct TextEntry : ArtEntry {
        std::unique_ptr<TextStorage> saved;
        TextEntry(Document& d, Art* a) : ArtEntry(d, a) {
            if (a->text()) saved = std::make_unique<TextStorage>(*a->text());
        }
        void undo(Document&) override { std::swap(art->extra().text, saved); }
        void redo(Document&) override { std::swap(art->extra().text, saved); }
    };

    struct IdEntry : ArtEntry {
        std::string saved;
        uint64_t savedNum;
        IdEntry(Document& d, Art* a) : ArtEntry(d, a), saved(a->id_), savedNum(a->idNum_) {}
        void flip(Document& d) {
            d.unregisterId(art);
            std::swap(art->id_, saved);
            std::swap(art->idNum_, savedNum);
            d.registerId(art);
        }
        void undo(Document& d) override { flip(d); }
        void redo(Document& d) override { flip(d); }
    };

    struct LayerLink : Journal::Entry {
        Layer* layer;
        Layer* below;
        bool inserted;
        LayerLink(Layer* l, Layer* b, bool ins) : layer(l), below(b), inserted(ins) {}
        // below is the place recorded with the change, so this too relies on strict replay order.
        void undo(Document& d) override { inserted ? d.unlinkLayer(layer) : d.linkLayer(layer, below); }
        void redo(Document& d) override { inserted ? d.linkLayer(layer, below) : d.unlinkLayer(layer); }
    };

    struct LayerProps : Journal::Entry {
        Layer* layer;
        std::string title;
        bool visible, locked;
        // Title and both flags are saved together, whichever of them the change is about to set.
        explicit LayerProps(Layer* l) : layer(l), title(l->title_), visible(l->visible_), locked(l->locked_) {}
        void flip() {
            std::swap(layer->title_, title);
            std::swap(layer->visible_, visible);
            std::swap(layer->locked_, locked);
        }
        void undo(Document&) override { flip(); }
        void redo(Document&) override { flip(); }
    };

    struct CurrentLayer : Journal::Entry {
        Layer* saved;
        // The layer to return to comes from the caller and is not read from the document, so the
        // entry may be built before or after the switch.
        explicit CurrentLayer(Layer* l) : saved(l) {}
        void undo(Document& d) override { std::swap(d.current_, saved); }
        void redo(Document& d) override { std::swap(d.current_, saved); }
    };
};

}  // namespace amb::host
