// ambrel render IN -o OUT.png: an SVG file read into the document model and drawn to PNG.
#include <exception>

#include "apps/ambrel/command.h"
#include "apps/ambrel/options.h"
#include "host/core/core.h"
#include "host/render/render.h"
#include "host/svg/svg_io.h"

namespace amb::ambrel {
namespace {

// addOptions binds the options to the fields of this object and CLI11 fills them while parsing, so
// the object must outlive the parse and run comes after it.
class Render : public Command {
public:
    void addOptions(CLI::App& command) override {
        command.add_option("IN", in_, "SVG file")->required();
        command.add_option("-o,--output", out_, "PNG file")->required();
        command.add_option("--width", width_, "Width in pixels")->check(CLI::Range(1, 20000));
    }

    int run(const Invocation&) override {
        host::Document doc;
        try {
            // Rendering gets a bare pointer from src, so src has to stay alive until the PNG is
            // written.
            host::svg::SvgSourcePtr src = host::svg::readSvgFile(in_, doc);
            host::render::renderPngFile(doc, src.get(), width_, out_);
        } catch (const std::exception& e) {
            // Reading and drawing failures alike leave as CliError with their message unchanged.
            throw CliError{e.what()};
        }
        return 0;
    }

private:
    std::string in_, out_;
    int width_ = 800;
};

const Registration<Render> kRender{"render", "Render an SVG file to PNG", 60};

}  // namespace
}  // namespace amb::ambrel
