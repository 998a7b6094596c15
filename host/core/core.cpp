#include "host/core/core.h"

#include <chrono>

namespace amb::host {

namespace {
Core* gCurrent = nullptr;
}

Core::Core() : doc_(std::make_unique<Document>()) {
    rng_.seed(uint32_t(std::chrono::high_resolution_clock::now().time_since_epoch().count()));
    makeCurrent();
}

Core::~Core() {
    // Journals refer to the document's art: they go first.
    doc_->attachJournal(nullptr);
    journal_.reset();
    undoStack_.clear();
    redoStack_.clear();
    if (gCurrent == this) gCurrent = nullptr;
}

Core* Core::current() { return gCurrent; }
void Core::makeCurrent() { gCurrent = this; }

void Core::setDocument(std::unique_ptr<Document> doc) {
    doc_->attachJournal(nullptr);
    journal_.reset();
    clearHistory();
    doc_ = std::move(doc);
    // A document swapped in during an invocation needs a journal of its own, since the old one
    // referred to art that is now gone. depth_ stays as it is, so the matching endInvocation still
    // closes the invocation.
    if (depth_ > 0) {
        journal_ = std::make_unique<Journal>(*doc_);
        doc_->attachJournal(journal_.get());
    }
    historyMark_ = doc_->unjournaledChanges();
}

void Core::clearHistory() {
    undoStack_.clear();
    redoStack_.clear();
    historyMark_ = doc_->unjournaledChanges();
}

void Core::setKeepHistory(bool keep) {
    keepHistory_ = keep;
    if (!keep) clearHistory();
}

void Core::beginInvocation() {
    if (depth_++ > 0) return;
    journal_ = std::make_unique<Journal>(*doc_);
    doc_->attachJournal(journal_.get());
}

void Core::endInvocation() {
    if (depth_ == 0) return;
    if (--depth_ > 0) return;
    doc_->attachJournal(nullptr);
    if (!keepHistory_) {
        journal_.reset();
        doc_->releaseSpareStorage();
        releaseFreeMemory();
        return;
    }
    // An invocation that changed nothing adds no step and leaves the redo steps in place.
    if (journal_->empty()) {
        journal_.reset();
        return;
    }
    // Changes outside the journal since the last step make the old steps unsafe.
    if (doc_->unjournaledChanges() != historyMark_) clearHistory();
    redoStack_.clear();
    undoStack_.push_back(std::move(journal_));
    historyMark_ = doc_->unjournaledChanges();
}

ErrorCode Core::undoChanges() {
    if (depth_ == 0 || !journal_) return kNoErr;
    journal_->undo(false);  // and dropped next: no redo of it
    doc_->attachJournal(nullptr);
    journal_ = std::make_unique<Journal>(*doc_);  // also frees what the undo removed
    doc_->attachJournal(journal_.get());
    return kNoErr;
}

bool Core::undo() {
    if (depth_ > 0 || undoStack_.empty()) return false;
    if (doc_->unjournaledChanges() != historyMark_) {
        clearHistory();
        return false;
    }
    // The same journal object serves both directions, so a step is moved between the stacks and
    // not rebuilt.
    undoStack_.back()->undo();
    redoStack_.push_back(std::move(undoStack_.back()));
    undoStack_.pop_back();
    return true;
}

bool Core::redo() {
    if (depth_ > 0 || redoStack_.empty()) return false;
    if (doc_->unjournaledChanges() != historyMark_) {
        clearHistory();
        return false;
    }
    redoStack_.back()->redo();
    undoStack_.push_back(std::move(redoStack_.back()));
    redoStack_.pop_back();
    return true;
}

void Core::setSeed(uint32_t seed) { rng_.seed(seed); }

void Core::setScriptedRandom(std::vector<float> values) {
    script_ = std::move(values);
    scriptPos_ = 0;
}

// The largest generated value is 16777215 / 16777216, so a caller scaling by n and truncating
// stays below n for small n.
float Core::floatRnd() {
    if (scriptPos_ < script_.size()) return script_[scriptPos_++];
    // 24 random bits: every value is exact in a float and below 1.
    return float(rng_() >> 8) * (1.0f / 16777216.0f);
}

void Core::redraw() {
    ++redraws_;
    if (redrawHook_) redrawHook_();
}

bool Core::menuItemEnabled(MenuItemHandle item) const {
    const FilterRecord* r = filters_.findByMenuItem(item);
    if (!r) return false;
    if (!r->conditionsSet || r->conditions.action != kMenuAutoEnable) return r->enabled;
    int32_t present = 0, selected = 0;
    doc_->forEachArt([&](Art& a) {
        int32_t kind = 0;
        switch (a.type()) {
        case kGroupArt: kind = kIfGroup; break;
        case kPathArt:
        case kMysteryPathArt: kind = kIfPath; break;
        // A compound path counts as a path too, so a condition on paths matches it.
        case kCompoundPathArt: kind = kIfCompoundPath | kIfPath; break;
        case kPlacedArt: kind = kIfPlaced; break;
        case kTextArt:
        case kTextPathArt:
        case kTextRunArt: kind = kIfText; break;
        default: break;
        }
        present |= kind;
        if (a.selected()) selected |= kind;
        return true;
    });
    int32_t flags = 0;
    Layer* cur = doc_->currentLayer();
    if (cur && cur->inDocument() && cur->editable()) flags |= kIfCurrentLayerEditable;
    const MenuConditions& c = r->conditions;
    // An object mask holds when one of its kinds is found: kIfPath | kIfText passes with paths
    // alone. The "not" masks fail on the first kind present, while ifIsTrue needs all its flags
    // together.
    if (c.ifObjectIsInArtwork && !(present & c.ifObjectIsInArtwork)) return false;
    if (c.ifObjectIsNotInArtwork && (present & c.ifObjectIsNotInArtwork)) return false;
    if (c.ifObjectIsSelected && !(selected & c.ifObjectIsSelected)) return false;
    if (c.ifObjectIsNotSelected && (selected & c.ifObjectIsNotSelected)) return false;
    if (c.ifIsTrue && (flags & c.ifIsTrue) != c.ifIsTrue) return false;
    if (c.ifIsNotTrue && (flags & c.ifIsNotTrue)) return false;
    return true;
}

}  // namespace amb::host
