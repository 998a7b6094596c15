// Reading and then writing a 50 MB SVG of simple paths, against pugixml alone
// parsing the same text. The aim is ReadThenWrite within twice the pugixml
// parse. Two baselines: pugixml with its default flags, and with the flags the
// reader uses (which keep comments, processing instructions, the doctype and
// whitespace text so that they can be written back). ReadOnly and WriteOnly
// split ReadThenWrite; ReadThenWrite also frees the document and the source
// in each iteration, as a program that reads and writes a file would. Like
// pugixml, which is handed the text, each read is handed the file's bytes to
// own (copied outside the timing), as a program has them once it has read
// the file. Reading works on several threads, so its times are wall-clock
// times; ReadThenWriteOneThread is the same work on one.
// To compare ReadThenWrite with the pugixml parse, run with
// --benchmark_repetitions=8 --benchmark_enable_random_interleaving=true:
// otherwise each benchmark's repetitions run in a stretch of their own, and
// on a shared machine a many-threaded benchmark's time moves with the stretch.
#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "host/core/document.h"
#include "host/svg/svg_io.h"

namespace {

const std::string& bigSvg() {
    static const std::string text = [] {
        std::string s = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"2000\" height=\"2000\" viewBox=\"0 0 2000 2000\">\n";
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> u(0, 2000);
        int n = 0;
        char buf[64];
        while (s.size() < 50u * 1000 * 1000) {
            s += "<path id=\"p" + std::to_string(n++) + "\" style=\"fill:#3366cc;stroke:#000000;stroke-width:1\" d=\"M";
            for (int i = 0; i < 13; ++i) {
                std::snprintf(buf, sizeof buf, i % 3 == 1 ? " C%.3f,%.3f" : " %.3f,%.3f", u(rng), u(rng));
                s += buf;
            }
            s += " Z\"/>\n";
        }
        s += "</svg>\n";
        return s;
    }();
    return text;
}

void PugixmlParseDefault(benchmark::State& state) {
    const std::string& text = bigSvg();
    for (auto _ : state) {
        pugi::xml_document doc;
        benchmark::DoNotOptimize(doc.load_buffer(text.data(), text.size()));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(PugixmlParseDefault)->Unit(benchmark::kMillisecond);

// The flags the reader parses with: comments, processing instructions, the
// declaration, the doctype and whitespace-only text are kept so that they can
// be written back; attribute whitespace is not normalised.
void PugixmlParseReaderFlags(benchmark::State& state) {
    const std::string& text = bigSvg();
    unsigned flags = pugi::parse_default | pugi::parse_comments | pugi::parse_pi | pugi::parse_declaration |
                     pugi::parse_doctype | pugi::parse_ws_pcdata;
    flags &= ~pugi::parse_wconv_attribute;
    for (auto _ : state) {
        pugi::xml_document doc;
        benchmark::DoNotOptimize(doc.load_buffer(text.data(), text.size(), flags, pugi::encoding_utf8));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(PugixmlParseReaderFlags)->Unit(benchmark::kMillisecond);

// The two halves of ReadThenWrite, to see where the time goes.
void readOnly(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        state.PauseTiming();
        std::string owned = text;
        state.ResumeTiming();
        auto doc = std::make_unique<amb::host::Document>();
        auto src = amb::host::svg::readSvgText(std::move(owned), "big.svg", *doc);
        benchmark::DoNotOptimize(src.get());
        state.PauseTiming();  // freeing the document is not reading
        src.reset();
        doc.reset();
        state.ResumeTiming();
    }
}
void ReadOnly(benchmark::State& state) { readOnly(state, bigSvg()); }
BENCHMARK(ReadOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

void WriteOnly(benchmark::State& state) {
    const std::string& text = bigSvg();
    amb::host::Document doc;
    auto src = amb::host::svg::readSvgText(text, "big.svg", doc);
    for (auto _ : state) {
        std::string out = amb::host::svg::writeSvg(doc, src.get());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(WriteOnly)->Unit(benchmark::kMillisecond);

void readThenWrite(benchmark::State& state, unsigned threads) {
    const std::string& text = bigSvg();
    for (auto _ : state) {
        state.PauseTiming();
        std::string owned = text;  // the file's bytes, as a program has them once it has read the file
        state.ResumeTiming();
        amb::host::Document doc;
        auto src = amb::host::svg::readSvgText(std::move(owned), "big.svg", doc, {threads});
        std::string out = amb::host::svg::writeSvg(doc, src.get());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void ReadThenWrite(benchmark::State& state) { readThenWrite(state, 0); }
BENCHMARK(ReadThenWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

void ReadThenWriteOneThread(benchmark::State& state) { readThenWrite(state, 1); }
BENCHMARK(ReadThenWriteOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every path changed: the writer formats all coordinates.
void moveFirstAnchors(amb::host::Document& doc) {
    doc.forEachArt([&](amb::host::Art& a) {
        if (a.hasSegments() && !a.segments().empty()) {
            auto s = a.segments()[0];
            s.p.h += 1;
            doc.setSegment(&a, 0, s);
        }
        return true;
    });
}

// Read, move the first anchor of every path (or none), write; returns the
// output's size.
size_t readChangeWrite(std::string owned, bool change) {
    amb::host::Document doc;
    auto src = amb::host::svg::readSvgText(std::move(owned), "big.svg", doc);
    if (change) moveFirstAnchors(doc);
    std::string out = amb::host::svg::writeSvg(doc, src.get());
    benchmark::DoNotOptimize(out.data());
    return out.size();
}

void ReadChangeAllWrite(benchmark::State& state) {
    const std::string& text = bigSvg();
    for (auto _ : state) {
        state.PauseTiming();
        std::string owned = text;
        state.ResumeTiming();
        amb::host::Document doc;
        auto src = amb::host::svg::readSvgText(std::move(owned), "big.svg", doc);
        moveFirstAnchors(doc);
        std::string out = amb::host::svg::writeSvg(doc, src.get());
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(ReadChangeAllWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

// ReadChangeAllWrite against ReadThenWrite side by side, alternating in each
// iteration so that both see the same load of a shared machine (the aim:
// within twice). Counters: the median ratio of the two times, and each
// output's size against the file's (a run that changes nothing writes no
// more than it read).
void ChangeAllAgainstUnchanged(benchmark::State& state) {
    const std::string& text = bigSvg();
    std::vector<double> ratios;
    size_t same = 0, changed = 0;
    for (auto _ : state) {
        using clock = std::chrono::steady_clock;
        std::string a = text, b = text;  // the file's bytes, copied outside the times
        const auto t0 = clock::now();
        same = readChangeWrite(std::move(a), false);
        const auto t1 = clock::now();
        changed = readChangeWrite(std::move(b), true);
        const auto t2 = clock::now();
        ratios.push_back(std::chrono::duration<double>(t2 - t1).count() / std::chrono::duration<double>(t1 - t0).count());
    }
    std::sort(ratios.begin(), ratios.end());
    state.counters["changed_over_unchanged"] = ratios[ratios.size() / 2];
    state.counters["unchanged_size_ratio"] = static_cast<double>(same) / static_cast<double>(text.size());
    state.counters["changed_size_ratio"] = static_cast<double>(changed) / static_cast<double>(text.size());
}
BENCHMARK(ChangeAllAgainstUnchanged)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(9);

// 100,000 paths styled by 300 class rules of a sheet, against the same file
// with each path's style inline: the sheet is matched in the walk from rules
// filed by class, so the two read alike (the aim: within 1.2 times). The
// styles follow no order, as siblings in exported files often do not. To
// compare them, run with --benchmark_filter=Styled --benchmark_repetitions=8
// --benchmark_enable_random_interleaving=true.
const std::string& styledSvg(bool sheet) {
    static const std::array<std::string, 2> texts = [] {
        constexpr int kRules = 300, kPaths = 100000;
        std::mt19937 rng(11);
        std::uniform_real_distribution<double> u(0, 2000);
        std::uniform_int_distribution<int> pick(0, kRules - 1), channel(0, 255);
        std::vector<std::string> styles;
        char buf[96];
        for (int k = 0; k < kRules; ++k) {
            std::snprintf(buf, sizeof buf, "fill:#%02x%02x%02x;stroke:#%02x%02x%02x;stroke-width:%d", channel(rng),
                          channel(rng), channel(rng), channel(rng), channel(rng), channel(rng), 1 + k % 5);
            styles.emplace_back(buf);
        }
        const std::string head =
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"2000\" height=\"2000\" viewBox=\"0 0 2000 2000\">\n";
        std::string withSheet = head + "<style>\n";
        for (int k = 0; k < kRules; ++k) withSheet += ".st" + std::to_string(k) + "{" + styles[size_t(k)] + "}\n";
        withSheet += "</style>\n";
        std::string inlined = head;
        for (int n = 0; n < kPaths; ++n) {
            const int k = pick(rng);
            std::string d = "\" d=\"M";
            for (int i = 0; i < 7; ++i) {
                std::snprintf(buf, sizeof buf, i % 3 == 1 ? " C%.2f,%.2f" : " %.2f,%.2f", u(rng), u(rng));
                d += buf;
            }
            d += " Z\"/>\n";
            const std::string id = "<path id=\"p" + std::to_string(n) + "\"";
            withSheet += id + " class=\"st" + std::to_string(k) + d;
            inlined += id + " style=\"" + styles[size_t(k)] + d;
        }
        withSheet += "</svg>\n";
        inlined += "</svg>\n";
        return std::array<std::string, 2>{inlined, withSheet};
    }();
    return texts[sheet ? 1 : 0];
}

void ReadStyledInline(benchmark::State& state) { readOnly(state, styledSvg(false)); }
BENCHMARK(ReadStyledInline)->Unit(benchmark::kMillisecond)->UseRealTime();
void ReadStyledBySheet(benchmark::State& state) { readOnly(state, styledSvg(true)); }
BENCHMARK(ReadStyledBySheet)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
