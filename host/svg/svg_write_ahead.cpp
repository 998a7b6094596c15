// The writer's read-ahead: the geometry of paths read from the file, worked
// out on other threads while the walk (svg_write.cpp) writes what comes
// before them. Takes the document and its SvgSource; gives, per path element
// read, whether its geometry is as read and otherwise its new geometry
// attributes (or the whole element, where nothing else changed), in batches
// of the document's art order. Formatting every
// number of a changed file is most of its writing time, and the walk is one
// thread; the batches run only a few ahead of the walk and are freed behind
// it, so the texts made ahead never hold much more than the output itself.
// Art it cannot place (a moved parent, an error to report) it leaves to the
// walk.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "host/svg/svg_io.h"
#include "host/svg/writer.h"

namespace amb::host::svg {

namespace {
constexpr size_t kBatch = 128;
constexpr size_t kTooFew = 2048;  // paths: below this, threads cost more than they save
}  // namespace

struct GeometryAhead::Impl {
    const Document& doc;
    const SvgSource& src;
    std::vector<const Art*> arts;   // the path elements read, in the document's art order
    std::vector<uint32_t> slot;     // by artIndex: 1 + place in arts, 0 for none
    std::vector<std::vector<Result>> results;  // by batch, empty once freed
    std::unique_ptr<std::atomic<bool>[]> done;  // by batch
    std::atomic<size_t> next{0};
    size_t walked = 0;  // the batch the walk is in
    size_t freed = 0;   // batches before it are freed
    size_t window = 0;  // batches workers may run ahead of the walk
    bool stop = false;
    std::mutex m;
    std::condition_variable cv;
    std::vector<std::thread> workers;

    Impl(const Document& d, const SvgSource& s) : doc(d), src(s) {}

    void work() {
        for (;;) {
            const size_t b = next.fetch_add(1);
            if (b >= results.size()) return;
            std::vector<std::vector<Result>> behind;  // batches the walk has left, freed here rather than on the walk
            {
                std::unique_lock lock(m);
                cv.wait(lock, [&] { return stop || b < walked + window; });
                if (stop) return;
                for (; freed < walked && done[freed].load(std::memory_order_relaxed); ++freed)
                    behind.push_back(std::move(results[freed]));
            }
            behind.clear();
            std::vector<Result> out(std::min(kBatch, arts.size() - b * kBatch));
            for (size_t i = 0; i < out.size(); ++i) run(*arts[b * kBatch + i], out[i]);
            {
                std::lock_guard lock(m);
                results[b] = std::move(out);
                done[b].store(true, std::memory_order_release);
            }
            cv.notify_all();
        }
    }

    // As the walk would find it where the art stands in the parent it was read in.
    void run(const Art& art, Result& r) {
        const NodeInfo& info = *src.info(art.handle());
        if (sameGeometryAsRead(src, art, info)) {
            r.state = kSame;
            return;
        }
        try {
            geometryText(art, subpathsOf(art), src.matrices[info.own] * src.matrices[info.parentCtm], r.text);
            r.state = kChanged;
            if (Writer::onlyGeometryChanged(src, art, info)) {
                Writer w(doc, &src);
                w.geometryElement(art, info, r.text);
                r.element = std::move(w.out_);
                r.namespaces = w.uses_;
            }
        } catch (const SvgError&) {
            r = {};  // the walk reports it
        }
    }
};

std::unique_ptr<GeometryAhead> GeometryAhead::start(const Document& doc, const SvgSource& src) {
    const unsigned threads = threadsFor(0);
    if (threads < 2) return nullptr;
    auto impl = std::make_unique<Impl>(doc, src);
    size_t changed = 0;
    doc.forEachArt([&](Art& a) {
        if (a.parent() && a.parent()->type() == kCompoundPathArt) return true;  // written with its compound
        if (a.type() != kPathArt && a.type() != kMysteryPathArt && a.type() != kCompoundPathArt) return true;
        const NodeInfo* info = src.info(a.handle());
        if (!info || info->kind == Kind::Group || info->kind == Kind::Text) return true;
        const size_t i = artIndex(a.handle());
        if (impl->slot.size() <= i) impl->slot.resize(std::max(i + 1, src.arts.size()), 0);
        impl->arts.push_back(&a);
        impl->slot[i] = static_cast<uint32_t>(impl->arts.size());
        // Cheaply told apart here: art the document still holds as read.
        const SubInfo& read = src.subs[info->firstSub];
        if (a.type() == kCompoundPathArt || !untouchedSinceRead(src, a, read))
            ++changed;
        return true;
    });
    if (changed < kTooFew) return nullptr;
    const size_t batches = (impl->arts.size() + kBatch - 1) / kBatch;
    impl->results.resize(batches);
    impl->done = std::make_unique<std::atomic<bool>[]>(batches);
    impl->window = 4 * threads;
    auto ahead = std::unique_ptr<GeometryAhead>(new GeometryAhead);
    Impl* p = impl.get();
    ahead->impl_ = std::move(impl);
    for (unsigned t = 1; t < threads; ++t) p->workers.emplace_back([p] { p->work(); });
    return ahead;
}

GeometryAhead::~GeometryAhead() {
    if (!impl_) return;
    {
        std::lock_guard lock(impl_->m);
        impl_->stop = true;
    }
    impl_->cv.notify_all();
    for (auto& t : impl_->workers) t.join();
}

GeometryAhead::Result* GeometryAhead::take(const Art& art) {
    Impl& s = *impl_;
    const size_t i = artIndex(art.handle());
    if (i >= s.slot.size() || !s.slot[i] || s.arts[s.slot[i] - 1] != &art) return nullptr;
    const size_t at = s.slot[i] - 1, b = at / kBatch;
    if (b < s.walked) return nullptr;  // left behind (and freed)
    if (b > s.walked) {
        std::lock_guard lock(s.m);
        s.walked = b;
        s.cv.notify_all();
    }
    if (!s.done[b].load(std::memory_order_acquire)) {
        std::unique_lock lock(s.m);
        s.cv.wait(lock, [&] { return s.done[b].load(std::memory_order_acquire); });
    }
    return &s.results[b][at % kBatch];
}

}  // namespace amb::host::svg
