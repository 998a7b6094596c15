// A file of a million plain paths (about 460 MB, made at run time in the
// temporary folder and removed at the end), read, written and changed as
// `ambrel apply` does, beside pugixml parsing the same file. Each run is a
// process of its own (forked, reading the file itself), so that its peak
// memory is its own: PeakMiB is the child's maximum resident set,
// PeakPerFile that over the file's size. Each iteration also runs the
// pugixml parse beside it, and TimeVsPugixml and PeakVsPugixml are the
// ratios of that pair, so they hold on a busy machine. The aim: the peaks
// within three times the file.
// AMB_BENCH_PATHS=N makes a file of N paths instead.
#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "host/core/document.h"
#include "host/core/journal.h"
#include "host/svg/svg_io.h"

namespace {

namespace fs = std::filesystem;

size_t pathCount() {
    const char* n = std::getenv("AMB_BENCH_PATHS");
    return n && std::atol(n) > 0 ? static_cast<size_t>(std::atol(n)) : 1000000;
}

// Paths of eight anchors (a move and seven curves), three decimals, as in
// drawings exported by the usual editors.
class BigFile {
public:
    BigFile() {
        path_ = (fs::temp_directory_path() / ("amb-million-" + std::to_string(::getpid()) + ".svg")).string();
        std::ofstream out(path_, std::ios::binary);
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> u(0, 2000);
        std::string chunk = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"2000\" height=\"2000\" viewBox=\"0 0 2000 2000\">\n";
        char buf[64];
        const size_t n = pathCount();
        for (size_t k = 0; k < n; ++k) {
            chunk += "<path id=\"p" + std::to_string(k) + "\" style=\"fill:#3366cc;stroke:#000000;stroke-width:1\" d=\"M";
            for (int i = 0; i < 22; ++i) {
                std::snprintf(buf, sizeof buf, i % 3 == 1 ? " C%.3f,%.3f" : " %.3f,%.3f", u(rng), u(rng));
                chunk += buf;
            }
            chunk += " Z\"/>\n";
            if (chunk.size() > (1u << 20)) {
                out << chunk;
                chunk.clear();
            }
        }
        out << chunk << "</svg>\n";
        out.close();
        size_ = fs::file_size(path_);
    }
    ~BigFile() {
        std::error_code ec;
        fs::remove(path_, ec);
        fs::remove(path_ + ".out.svg", ec);
    }
    const std::string& path() const { return path_; }
    double mib() const { return static_cast<double>(size_) / (1 << 20); }

private:
    std::string path_;
    uintmax_t size_ = 0;
};

const BigFile& bigFile() {
    static const BigFile file;
    return file;
}

struct Run {
    double seconds = 0;
    double peakMiB = 0;
};

// The work in a child process: its wall time and peak resident set.
Run inChild(const std::function<void()>& work) {
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        try {
            work();
        } catch (...) {
            std::_Exit(1);
        }
        std::_Exit(0);
    }
    int status = 0;
    rusage use{};
    ::wait4(pid, &status, 0, &use);
    Run r;
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    r.peakMiB = static_cast<double>(use.ru_maxrss) / 1024;  // kilobytes
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) r.seconds = r.peakMiB = -1;
    return r;
}

void pugixmlParse() {
    pugi::xml_document doc;
    if (!doc.load_file(bigFile().path().c_str())) std::_Exit(1);
}

void measure(benchmark::State& state, const std::function<void()>& work) {
    const BigFile& f = bigFile();
    for (auto _ : state) {
        const Run ours = inChild(work);
        const Run pugi = inChild(pugixmlParse);
        if (ours.seconds < 0 || pugi.seconds < 0) {
            state.SkipWithError("the child failed");
            return;
        }
        state.SetIterationTime(ours.seconds);
        state.counters["PeakMiB"] = ours.peakMiB;
        state.counters["PeakPerFile"] = ours.peakMiB / f.mib();
        state.counters["TimeVsPugixml"] = ours.seconds / pugi.seconds;
        state.counters["PeakVsPugixml"] = ours.peakMiB / pugi.peakMiB;
        state.counters["PugixmlPeakMiB"] = pugi.peakMiB;
    }
    state.counters["FileMiB"] = f.mib();
}

void PugixmlParse(benchmark::State& state) { measure(state, pugixmlParse); }
BENCHMARK(PugixmlParse)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void Read(benchmark::State& state) {
    measure(state, [] {
        amb::host::Document doc;
        auto src = amb::host::svg::readSvgFile(bigFile().path(), doc);
    });
}
BENCHMARK(Read)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void ReadThenWrite(benchmark::State& state) {
    measure(state, [] {
        amb::host::Document doc;
        auto src = amb::host::svg::readSvgFile(bigFile().path(), doc);
        amb::host::svg::writeSvgFile(doc, src.get(), bigFile().path() + ".out.svg");
    });
}
BENCHMARK(ReadThenWrite)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// Every path moved by a point, as a filter changes all it touches.
void ReadChangeAllWrite(benchmark::State& state) {
    measure(state, [] {
        amb::host::Document doc;
        auto src = amb::host::svg::readSvgFile(bigFile().path(), doc);
        const amb::RealMatrix shift{1, 0, 0, 1, 1, 0};
        for (amb::host::Layer* l : doc.layers())
            for (amb::host::Art* a = l->firstChild(); a; a = a->next()) doc.transform(a, shift, 1, amb::kTransformObjects);
        amb::host::svg::writeSvgFile(doc, src.get(), bigFile().path() + ".out.svg");
    });
}
BENCHMARK(ReadChangeAllWrite)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// The same change made undoable, as a dialog's preview is (`ambrel apply`):
// the journal keeps every path's old points until the dialog closes.
void ReadChangeAllUndoableWrite(benchmark::State& state) {
    measure(state, [] {
        amb::host::Document doc;
        auto src = amb::host::svg::readSvgFile(bigFile().path(), doc);
        auto journal = std::make_unique<amb::host::Journal>(doc);
        doc.attachJournal(journal.get());
        const amb::RealMatrix shift{1, 0, 0, 1, 1, 0};
        for (amb::host::Layer* l : doc.layers())
            for (amb::host::Art* a = l->firstChild(); a; a = a->next()) doc.transform(a, shift, 1, amb::kTransformObjects);
        doc.attachJournal(nullptr);
        journal.reset();
        amb::host::svg::writeSvgFile(doc, src.get(), bigFile().path() + ".out.svg");
    });
}
BENCHMARK(ReadChangeAllUndoableWrite)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
