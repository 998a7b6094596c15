// Decoding geometry ahead, the reader's third stage: see reader_geometry.cpp.
// Private to host/svg.
#pragma once

#include <pugixml.hpp>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "host/svg/reader_style.h"
#include "host/svg/svg_source.h"

namespace amb::host::svg {

// The subpaths of a path or basic shape in document points, the way the
// reader makes its art: the reader builds from them and the writer checks
// art against them. False when the element draws nothing. Data with an
// error is used up to it, an attribute it cannot read counts as not given,
// each with a warning added to `warnings`; geometry beyond what the document
// can hold throws SvgError.
bool elementSubpaths(const SvgSource& src, pugi::xml_node node, std::string_view name, const char* dAttr,
                     const char* nodetypes, const char* openEnds, const char* exactPoints, const Affine& ctm,
                     std::vector<SubPath>& subs, std::vector<ReadWarning>& warnings);

// The subpaths of the element of a path, basic shape or compound path as
// the reader made its art (its warnings were told then); false for other
// elements and for one that draws nothing.
bool readGeometry(const SvgSource& src, const NodeInfo& info, std::vector<SubPath>& subs);

// Work on single elements that needs nothing from the rest of the file,
// done before the walk that builds the document, on several threads for
// large files: the check for repeated attributes, and for the paths and
// shapes the walk will read, their geometry in the user space the walk will
// give them and what the walk would make of their attributes (the path's
// style over those of its ancestors, its transform, its ids).
// The walk runs beside that work and waits only for a run not yet done.
// Elements go in runs of kRun, taken in document order. On one thread
// the walk does it all itself, as it goes.
class ReadAhead {
public:
    static constexpr size_t kRun = 512;
    static constexpr size_t kThreadedSize = 64 * 1024;  // bytes of text
    static constexpr size_t kBytesPerElement = 256;
    struct Ahead {
        pugi::xml_node node;
        int32_t geometry = -1;  // its run's keys index; -1: not read as art
    };
    struct GeometryKey {
        pugi::xml_node node;
        uint32_t ctm = 0;    // its run's ctms index: the user space of its parent
        uint32_t ahead = 0;  // the element's place in document order
    };
    // A path or shape worked out ahead.
    struct Draft {
        bool decoded = false;  // geometry: draws, first, count and error hold
        bool draws = false;
        uint32_t first = 0, count = 0;  // its subpaths in its run's
        uint32_t error = 0;  // its run's errors index + 1; 0: none
        uint32_t firstWarning = 0, warningCount = 0;  // its run's warnings
        Affine own;  // its transform
        // Planned: the walk would give it these (no paint refers to a paint
        // server, and its transform and style are read without error).
        bool planned = false;
        bool shape = false;  // a basic shape, not a <path>
        bool hidden = false;
        uint8_t userAttr = 0;  // hidden, locked
        uint32_t style = 0;  // its run's styles index
        const char* id = "";
        uint32_t idLength = 0;
        size_t idHash = 0;
        const char* memberIds = "";
        std::string_view raw;  // its bytes in the file, empty if they cannot be copied
        pugi::xml_node after;  // the first sibling after it that is not blank text
    };
    static constexpr size_t kIdLookahead = 8;
    struct Run {
        // Listed before the run is handed out:
        std::vector<Ahead> elements;     // kRun of them, fewer in the last run
        std::vector<GeometryKey> keys;   // its paths and shapes
        std::vector<Affine> ctms;
        // Worked out by the helper that takes it:
        std::vector<Draft> drafts;  // beside the keys
        std::vector<SubPath> subs;  // each of exact size, moved into art
        std::vector<uint64_t> prints;
        std::vector<PathStyle> styles;  // each differs from the one before
        std::vector<std::exception_ptr> errors;  // of its drafts' geometry
        std::vector<ReadWarning> warnings;       // of its drafts' geometry, in order
        std::exception_ptr repeated;  // its first repeated attribute
        std::atomic<bool> done{false};
    };
    // A helper's inherited properties of the containers from the root down
    // to the parent of the last element it planned.
    struct Cascade {
        std::vector<pugi::xml_node> nodes;
        std::vector<Inherited> inh;
        std::vector<char> read;  // inh holds (the styles up to it could be read)
        std::vector<pugi::xml_node> chain;
        struct Last {
            const char* style = nullptr;  // null: none to take again
            pugi::xml_node parent;
            Affine ctm;
            uint32_t index = 0;
            bool hidden = false;
        } last;
    };

    // `threads` as ReadOptions gives it; `servers` is filled by the listing.
    ReadAhead(SvgSource& src, Document& doc, unsigned threads, const StyleResolver& style, PaintServers& servers)
        : src_(src), doc_(doc), threads_(threads), style_(style), servers_(servers) {
        servers_.listed = &listingDone_;
    }
    ~ReadAhead() { releaseHelpers(); }
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // Lists the elements (on a thread of its own for a large file) and starts
    // the helpers. The page must be known (src.rootCtm).
    void start();
    // Waits for the work, hands the gradients to the document and throws the
    // first repeated attribute in the file, which is the error to report
    // before anything the walk found.
    void finish();
    // The walk failed: it needs no more geometry.
    void stopGeometry() { firstBroken_.store(0, std::memory_order_relaxed); }

    // The key of what was done ahead for node, its run done; null when
    // nothing was (then the walk does it all itself). Asked for every element
    // in document order, by the walk only.
    const GeometryKey* find(pugi::xml_node node) {
        if (!geometryAhead_) return nullptr;
        if (passed_ < cursorRun_) passRuns();
        if (!reserved_ && listingDone_.load(std::memory_order_acquire)) {
            // Room for the elements after the runs walked past.
            reserved_ = true;
            const size_t walked = std::min(elements_, cursorRun_ * kRun);
            reserveForElements(elements_ - walked, true);
        }
        if (cursorRun_ < listed_.load(std::memory_order_acquire)) {
            // Mostly the key after the last one found.
            Run& run = *runs_[cursorRun_];
            if (cursorKey_ + 1 < run.keys.size() && run.keys[cursorKey_ + 1].node == node) {
                ++cursorKey_;
                waitForRun(run);
                return &run.keys[cursorKey_];
            }
        }
        // Names lie in the parsed text, so their addresses follow document order.
        const std::less<const char*> before;
        const char* key = node.name();
        for (;;) {
            const bool done = listingDone_.load(std::memory_order_acquire);
            const size_t listed = listed_.load(std::memory_order_acquire);
            for (; cursorRun_ < listed; ++cursorRun_, cursorKey_ = 0) {
                Run& run = *runs_[cursorRun_];
                const std::vector<GeometryKey>& keys = run.keys;
                while (cursorKey_ < keys.size() && before(keys[cursorKey_].node.name(), key)) ++cursorKey_;
                if (cursorKey_ < keys.size()) {
                    if (keys[cursorKey_].node != node) return nullptr;
                    reach(cursorRun_);  // the helpers may be waiting for the walk to get near it
                    waitForRun(run);
                    return &keys[cursorKey_];
                }
            }
            if (done) return nullptr;
            std::this_thread::yield();  // the listing is behind the walk
        }
    }
    Run& runOf(const GeometryKey& k) { return *runs_[k.ahead / kRun]; }
    Draft& draftOf(const GeometryKey& k) {
        Run& run = runOf(k);
        return run.drafts[static_cast<size_t>(&k - run.keys.data())];
    }
    // Decoded in the user space the walk gives it? Its own transform is read
    // the same way ahead and in the walk, and multiplied the same way: the
    // user space of its parent tells, bit for bit.
    bool sameCtm(const GeometryKey& k, const Affine& parentCtm) {
        return draftOf(k).decoded && std::memcmp(&runOf(k).ctms[k.ctm], &parentCtm, sizeof parentCtm) == 0;
    }

private:
    void listElements();
    void reserveForElements(size_t count, bool exact);
    void aheadOf(size_t r, Run& run);
    // `bounded`: not more than window_ runs ahead of the walk.
    bool aheadRun(bool bounded);
    // Frees the runs the walk has left behind, and lets the helpers on.
    void passRuns();
    void reach(size_t run) {
        if (walkRun_.load(std::memory_order_relaxed) >= run) return;
        walkRun_.store(run, std::memory_order_release);
        walkRun_.notify_all();
    }
    void releaseHelpers();
    void waitForRun(const Run& run);
    bool parentInherited(pugi::xml_node node, Cascade& c, const Inherited*& out) const;
    void plan(const GeometryKey& k, const ElementAttrs& at, const Affine& ctm, Cascade& cascade, Run& run,
              Draft& d) const;

    SvgSource& src_;
    Document& doc_;
    unsigned threads_;  // as given until start(): then as many as will be used
    const StyleResolver& style_;
    PaintServers& servers_;
    // The runs listed so far; the directory is made large enough for any
    // file of this size, so that it never moves while others read it.
    std::unique_ptr<std::unique_ptr<Run>[]> runs_;
    size_t maxRuns_ = 0;
    bool geometryAhead_ = false;
    // What one thread writes and others read each get a cache line of their
    // own: the walk, the lister and the helpers touch theirs on every
    // element, and sharing a line would move it between cores each time.
    alignas(64) std::atomic<size_t> listed_{0};  // runs handed out
    std::atomic<bool> listingDone_{false};       // and there are no more (the paint servers are known)
    alignas(64) std::atomic<size_t> nextRun_{0};
    alignas(64) std::atomic<size_t> firstRepeated_{SIZE_MAX}, firstBroken_{SIZE_MAX};  // the first runs with such errors
    // The run the walk is in: helpers stay within window_ runs of it, so
    // that the work done ahead (freed once the walk has passed it) holds a
    // few MiB, not the file's worth.
    alignas(64) std::atomic<size_t> walkRun_{0};
    size_t window_ = 0;
    // The lister's own: the user spaces so far, the gradients, the element
    // count (set when the listing is done).
    alignas(64) std::vector<Affine> aheadCtms_;
    std::vector<std::string> gradients_;
    size_t elements_ = 0;
    std::exception_ptr listError_;  // the lister's, should it fail (memory)
    // The walk's own.
    alignas(64) bool reserved_ = false;     // the tables have room for every element
    size_t cursorRun_ = 0, cursorKey_ = 0;  // the walk's place among the keys
    size_t passed_ = 0;                     // runs before it are freed
    std::exception_ptr repeatedPassed_;     // the first repeated attribute of those
    // Last: joined before the members they work on go.
    std::jthread lister_;
    std::vector<std::jthread> helpers_;
};

}  // namespace amb::host::svg
