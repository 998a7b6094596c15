// Reading and then writing a 50 MB SVG of simple paths, against pugixml alone
// parsing the same text.
#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <random>
#include <string>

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

void ReadThenWrite(benchmark::State& state) {
    const std::string& text = bigSvg();
    for (auto _ : state) {
        amb::host::Document doc;
        auto src = amb::host::svg::readSvgText(text, "big.svg", doc);
        std::string out = amb::host::svg::writeSvg(doc, src.get());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(ReadThenWrite)->Unit(benchmark::kMillisecond);

// Every path changed: the writer formats all coordinates.
void ReadChangeAllWrite(benchmark::State& state) {
    const std::string& text = bigSvg();
    for (auto _ : state) {
        amb::host::Document doc;
        auto src = amb::host::svg::readSvgText(text, "big.svg", doc);
        doc.forEachArt([&](amb::host::Art& a) {
            if (a.hasSegments() && !a.segments().empty()) {
                auto s = a.segments()[0];
                s.p.h += 1;
                doc.setSegment(&a, 0, s);
            }
            return true;
        });
        std::string out = amb::host::svg::writeSvg(doc, src.get());
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(ReadChangeAllWrite)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
