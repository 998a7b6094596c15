// A loop over indices on several threads, for work on many independent
// objects (undo of many paths, text of many paths).
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace amb::host {

// fn(i) for i in [0, n), in blocks of `block`, on up to 8 threads once n
// reaches 2 blocks (else on this one); the first exception thrown is
// rethrown once all are done.
template <class Fn>
void forEachIndex(size_t n, size_t block, Fn fn) {
    const unsigned threads = n < 2 * block ? 1 : std::min(8u, std::max(1u, std::thread::hardware_concurrency()));
    if (threads == 1) {
        for (size_t i = 0; i < n; ++i) fn(i);
        return;
    }
    std::atomic<size_t> next{0};
    std::mutex m;
    std::exception_ptr error;
    auto work = [&] {
        try {
            for (size_t b; (b = next.fetch_add(block, std::memory_order_relaxed)) < n;)
                for (size_t i = b, e = std::min(n, b + block); i < e; ++i) fn(i);
        } catch (...) {
            std::lock_guard lock(m);
            if (!error) error = std::current_exception();
        }
    };
    {
        std::vector<std::jthread> pool;
        for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
        work();
    }
    if (error) std::rethrow_exception(error);
}

}  // namespace amb::host
