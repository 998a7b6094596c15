// The host core: the document, memory, registries, random numbers and the
// undo of filter invocations, served to modules through the C-ABI suites of
// the platform layer.
//
// The C suite functions act on Core::current(). Every handle a suite takes is
// checked; a stale or foreign one gives kBadHandleErr.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "host/core/document.h"
#include "host/core/filters.h"
#include "host/core/journal.h"
#include "host/core/memory.h"
#include "host/suite_registry.h"
#include "shell/platform/amb_platform.h"

namespace amb::host {

class Core {
public:
    Core();  // becomes current
    ~Core();  // clears current if it is this one
    Core(const Core&) = delete;
    Core& operator=(const Core&) = delete;

    static Core* current();
    void makeCurrent();

    // Every SP and AI suite of the platform layer (not the ADM ones).
    void registerSuites(SuiteRegistry& registry);

    Document& document() { return *doc_; }
    const Document& document() const { return *doc_; }
    // Replaces the document (e.g. one read from a file); forgets the undo history.
    void setDocument(std::unique_ptr<Document> doc);
    Memory& memory() { return memory_; }
    FilterRegistry& filters() { return filters_; }
    const FilterRegistry& filters() const { return filters_; }
    void setPluginFile(PluginRef plugin, std::string file) { filters_.setPluginFile(plugin, std::move(file)); }

    // ---- Invocations and undo -----------------------------------------------
    // Nested begin/end pairs count; the outermost pair is the invocation.
    void beginInvocation();
    void endInvocation();  // a changed document becomes one step of undo/redo
    bool inInvocation() const { return depth_ > 0; }
    // Undo.undoChanges: back to the start of the invocation (no-op outside one).
    ErrorCode undoChanges();
    // Host undo/redo of whole invocations. False when there is nothing to do, an
    // invocation is open, or the document was changed outside the journal since
    // (the history is then dropped).
    bool undo();
    bool redo();
    bool canUndo() const { return !undoStack_.empty(); }
    bool canRedo() const { return !redoStack_.empty(); }
    void clearHistory();
    // Off: an invocation's changes are dropped when it ends (nothing to undo
    // or redo), and the memory they took goes back to the system. For a front
    // end that never undoes, such as the command line: a filter that changes
    // every path of a large file keeps a copy of all the old geometry else.
    void setKeepHistory(bool keep);
    // Steps there are to undo (a front end names each one).
    size_t undoDepth() const { return undoStack_.size(); }
    // The changes made outside the journal since the last step are the front
    // end's own (selection, layer visibility and lock): they keep the history.
    void keepHistory() { historyMark_ = doc_->unjournaledChanges(); }

    // ---- Random numbers ----------------------------------------------------------
    void setSeed(uint32_t seed);
    // Tests: floatRnd returns these in turn, then the generator again.
    void setScriptedRandom(std::vector<float> values);
    float floatRnd();

    // ---- Menu and redraw --------------------------------------------------------
    // Automatic items (action 1): every non-zero mask must hold on the current
    // document; kinds per kIfGroup...kIfText (path: types 2 and 8; text: 4-6);
    // document flag 1 = the current layer is editable. Other items: enabled
    // after Menu.enableItem. False for an unknown item.
    bool menuItemEnabled(MenuItemHandle item) const;
    // Whether a module asked MatchingArt for text (types 4 to 6) since the
    // last clear: a front end tells what text it could not reach.
    bool matchedText() const { return matchedText_; }
    void clearMatchedText() { matchedText_ = false; }
    void noteMatching(int16_t type) { matchedText_ = matchedText_ || (type >= kTextArt && type <= kTextRunArt); }
    int64_t redrawCount() const { return redraws_; }
    void redraw();  // Document.redrawDocument
    void setRedrawHook(std::function<void()> hook) { redrawHook_ = std::move(hook); }

private:
    std::unique_ptr<Document> doc_;
    Memory memory_;
    FilterRegistry filters_;
    std::unique_ptr<Journal> journal_;
    std::vector<std::unique_ptr<Journal>> undoStack_;
    std::vector<std::unique_ptr<Journal>> redoStack_;
    uint64_t historyMark_ = 0;  // document's unjournaled count when the history was last valid
    bool keepHistory_ = true;
    int depth_ = 0;
    std::mt19937 rng_;
    std::vector<float> script_;
    size_t scriptPos_ = 0;
    int64_t redraws_ = 0;
    bool matchedText_ = false;
    std::function<void()> redrawHook_;
};

}  // namespace amb::host
