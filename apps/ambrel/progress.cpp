// The line is drawn by a thread of its own that wakes ten times a second; it
// writes with write(2), never through stdio, so a worker forked while it runs
// finds no stdio lock held. Workers never draw.
#include "apps/ambrel/progress.h"

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

namespace amb::ambrel {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kAfter = std::chrono::milliseconds(1000);

struct State {
    std::mutex mutex;
    std::condition_variable wake;
    bool enabled = false, stopping = false, drawn = false;
    std::string what;
    Clock::time_point start = Clock::now();
    std::thread thread;
};

State& state() {
    static State s;
    return s;
}

void put(const std::string& text) {
    size_t at = 0;
    while (at < text.size()) {
        ssize_t n = ::write(2, text.data() + at, text.size() - at);
        if (n <= 0) return;
        at += static_cast<size_t>(n);
    }
}

void draw() {
    State& s = state();
    std::unique_lock lock(s.mutex);
    while (!s.stopping) {
        s.wake.wait_for(lock, std::chrono::milliseconds(100));
        if (s.stopping) break;
        const auto elapsed = Clock::now() - s.start;
        if (elapsed < kAfter || s.what.empty()) continue;
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, " (%.1f s)",
                      std::chrono::duration<double>(elapsed).count());
        // \r and "erase to end of line": the line is redrawn in place.
        put("\r\033[Kambrel: " + s.what + seconds);
        s.drawn = true;
    }
}

}  // namespace

void Progress::enable(bool on) { state().enabled = on; }

void Progress::stage(const std::string& what) {
    State& s = state();
    if (!s.enabled) return;
    std::lock_guard lock(s.mutex);
    if (s.stopping) return;
    s.what = what;
    if (!s.thread.joinable()) {
        s.start = Clock::now();
        s.thread = std::thread(draw);
    }
}

void Progress::stop() {
    State& s = state();
    {
        std::lock_guard lock(s.mutex);
        if (!s.thread.joinable()) return;
        s.stopping = true;
    }
    s.wake.notify_all();
    s.thread.join();
    if (s.drawn) put("\r\033[K");
    s.drawn = false;
}

}  // namespace amb::ambrel
