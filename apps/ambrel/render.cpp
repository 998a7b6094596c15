// ambrel render IN -o OUT.png: an SVG file read into the document model and drawn to PNG.
#include <exception>

#include "apps/ambrel/command.h"
#include "apps/ambrel/files.h"
#include "apps/ambrel/options.h"
#include "apps/ambrel/progress.h"
#include "apps/ambrel/session.h"
#include "host/core/core.h"
#include "host/render/render.h"
#include "host/svg/svg_io.h"

namespace amb::ambrel {
namespace {

class Render : public Command {
public:
    void addOptions(CLI::App& command) override {
        command.add_option("IN", in_, "SVG file (- for standard input)")->required();
        command.add_option("-o,--output", out_, "PNG file (- for standard output)")->required();
        command.add_option("--width", width_, "Width in pixels")->check(CLI::Range(1, 20000));
    }

    int run(const Invocation&) override {
        host::Document doc;
        Progress::stage("reading " + in_);
        host::svg::SvgSourcePtr src = readDocument(in_, doc);
        Progress::stage("rendering " + out_);
        Outputs outputs;
        try {
            outputs.stage(out_, host::render::renderPng(doc, src.get(), width_, out_));
        } catch (const CliError&) {
            throw;
        } catch (const std::exception& e) {
            throw CliError{e.what()};
        }
        outputs.commit();
        return 0;
    }

private:
    std::string in_, out_;
    int width_ = 800;
};

const Registration<Render> kRender{"render", "Render an SVG file to PNG", 60};

}  // namespace
}  // namespace amb::ambrel
