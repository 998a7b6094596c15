/*
 * Draws a page into an in-memory cairo surface and returns it as PNG bytes or writes them to a
 * file. Sizes are checked before the surface is allocated; a Canvas then paints straight into its
 * pixels, and cairo encodes the result.
 */
#include "host/render/render.h"

#include <cairo.h>

#include <memory>

#include "host/core/document.h"
#include "host/render/canvas.h"
#include "host/svg/svg_io.h"

namespace amb::host::render {

namespace {

// Cairo delivers the PNG in consecutive chunks, so each is appended to the string behind closure.
cairo_status_t appendPng(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::string renderPng(const Document& doc, const svg::SvgSource* source, int width, const std::string& name) {
    if (width < 1 || width > 20000) throw RenderError(name + ": width must be 1 to 20000 pixels");
    // The negated comparisons also refuse NaN, and a zero width never reaches the division below.
    if (!(doc.setup().width > 0) || !(doc.setup().height > 0)) throw RenderError(name + ": the picture has no size");
    const View view = pageView(doc, width);
    // Width 1000 on a 100 x 3000 point page gives 30000, so it is refused.
    if (double(width) * doc.setup().height / doc.setup().width > 20000)
        throw RenderError(name + ": the picture would be taller than 20000 pixels");
    std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, view.width, view.height), cairo_surface_destroy);
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) throw RenderError(name + ": out of memory");
    cairo_surface_flush(surface.get());
    ImageBuffer image{cairo_image_surface_get_data(surface.get()), view.width, view.height,
                      cairo_image_surface_get_stride(surface.get())};
    Canvas canvas;
    canvas.setSource(source);
    canvas.draw(doc, view, image);
    // Known only after drawing; an incomplete picture is an error, not a result.
    if (const std::string why = canvas.keptProblem(); !why.empty())
        throw RenderError(name + ": what the file keeps as it is cannot be drawn: " + why);
    // Tells cairo its pixels were changed directly, before it reads them for encoding.
    cairo_surface_mark_dirty(surface.get());
    std::string png;
    if (cairo_surface_write_to_png_stream(surface.get(), appendPng, &png) != CAIRO_STATUS_SUCCESS)
        throw RenderError(name + ": cannot encode the PNG");
    return png;
}

void renderPngFile(const Document& doc, const svg::SvgSource* source, int width, const std::string& path) {
    // Rendering finishes before the file is written, so a failed render leaves path untouched.
    std::string png = renderPng(doc, source, width, path);
    try {
        svg::writeFileAtomically(path, png);
    } catch (const svg::SvgError& e) {
        throw RenderError(e.what());
    }
}

}  // namespace amb::host::render
