// Pictures of documents as PNG files: the document model drawn by the Canvas
// (canvas.h), the page `width` pixels wide on white.
#pragma once

#include <stdexcept>
#include <string>

namespace amb::host {
class Document;
namespace svg {
class SvgSource;
}
}  // namespace amb::host

namespace amb::host::render {

class RenderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// PNG bytes `width` pixels wide (the height follows the page), on white.
// `source` is the file the document was read from (its kept content is
// drawn too), or null.
std::string renderPng(const Document& doc, const svg::SvgSource* source, int width,
                      const std::string& name = "document");
// The same, written atomically to `path`.
void renderPngFile(const Document& doc, const svg::SvgSource* source, int width, const std::string& path);

}  // namespace amb::host::render
