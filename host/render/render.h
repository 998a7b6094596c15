// Pictures of documents: the SVG the host writes, rendered to PNG by librsvg.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace amb::host::render {

class RenderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// PNG bytes `width` pixels wide (the height follows the page), on white.
std::string renderPng(std::string_view svgText, int width, const std::string& name = "document");
// The same, written atomically to `path`.
void renderPngFile(std::string_view svgText, int width, const std::string& path);

}  // namespace amb::host::render
