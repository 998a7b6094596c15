// A preview run beside a plain loop that does the same effect over the same
// points in memory (no suites, no undo). Each iteration times one preview and
// then one loop, so the two share the machine's state at that moment; the
// loop runs with the benchmark's timer paused. Reported per iteration:
// preview_ms, loop_ms, and x_loop, the median of the per-iteration ratios.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

namespace amb::bench {

// The plain loops' random numbers in [0, 1): a draw as cheap as a draw can be.
struct PlainRandom {
    uint32_t state = 2463534242u;
    float operator()() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state >> 8) * (1.0f / 16777216.0f);
    }
};

class PreviewPair {
public:
    explicit PreviewPair(benchmark::State& state) : state_(state) {}

    // Runs the benchmark's iterations: preview() then loop() in each.
    template <class Preview, class Loop>
    void iterate(Preview&& preview, Loop&& loop) {
        using Clock = std::chrono::steady_clock;
        for (auto _ : state_) {
            const auto t0 = Clock::now();
            preview();
            const auto t1 = Clock::now();
            state_.PauseTiming();
            const auto t2 = Clock::now();
            loop();
            const auto t3 = Clock::now();
            state_.ResumeTiming();
            const double p = std::chrono::duration<double, std::milli>(t1 - t0).count();
            const double l = std::chrono::duration<double, std::milli>(t3 - t2).count();
            previewMs_ += p;
            loopMs_ += l;
            ratios_.push_back(l > 0 ? p / l : 0);
        }
    }

    // The counters; call once, after the run.
    void report() {
        if (ratios_.empty()) return;
        const double n = static_cast<double>(ratios_.size());
        std::nth_element(ratios_.begin(), ratios_.begin() + ratios_.size() / 2, ratios_.end());
        state_.counters["preview_ms"] = previewMs_ / n;
        state_.counters["loop_ms"] = loopMs_ / n;
        state_.counters["x_loop"] = ratios_[ratios_.size() / 2];
    }

private:
    benchmark::State& state_;
    double previewMs_ = 0;
    double loopMs_ = 0;
    std::vector<double> ratios_;
};

}  // namespace amb::bench
