// The progress line: on a terminal, work that takes longer than about a second
// shows what is being done on stderr, redrawn in place and cleared at the end.
// Never when stderr is not a terminal, nor with --quiet.
#pragma once

#include <string>

namespace amb::ambrel {

class Progress {
public:
    // Decides once, at start-up: stderr a terminal and not --quiet.
    static void enable(bool on);
    // What is being done now ("reading in.svg", "Swellix...", "3 of 10 files done").
    static void stage(const std::string& what);
    // Clears the line and stops drawing; safe to call more than once.
    static void stop();
};

// Stops the progress line when it goes out of scope, before an error is printed.
struct ProgressScope {
    ProgressScope() = default;
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;
    ~ProgressScope() { Progress::stop(); }
};

}  // namespace amb::ambrel
