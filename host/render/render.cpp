#include "host/render/render.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cmath>
#include <memory>

#include "host/svg/svg_io.h"

namespace amb::host::render {

namespace {

cairo_status_t appendPng(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::string renderPng(std::string_view svgText, int width, const std::string& name) {
    if (width < 1 || width > 20000) throw RenderError(name + ": width must be 1 to 20000 pixels");
    GError* err = nullptr;
    std::unique_ptr<RsvgHandle, void (*)(void*)> handle(
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svgText.data()), svgText.size(), &err),
        g_object_unref);
    if (!handle) {
        std::string msg = err ? err->message : "cannot read the SVG";
        if (err) g_error_free(err);
        throw RenderError(name + ": " + msg);
    }
    double w = 0, h = 0;
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle.get(), &w, &h) || w <= 0 || h <= 0) {
        RsvgRectangle ink, logical;
        if (!rsvg_handle_get_geometry_for_element(handle.get(), nullptr, &ink, &logical, nullptr))
            throw RenderError(name + ": the picture has no size");
        w = logical.width;
        h = logical.height;
    }
    int height = std::max(1, static_cast<int>(std::lround(width * h / w)));
    if (height > 20000) throw RenderError(name + ": the picture would be taller than 20000 pixels");
    std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height), cairo_surface_destroy);
    std::unique_ptr<cairo_t, void (*)(cairo_t*)> cr(cairo_create(surface.get()), cairo_destroy);
    cairo_set_source_rgb(cr.get(), 1, 1, 1);
    cairo_paint(cr.get());
    RsvgRectangle viewport{0, 0, static_cast<double>(width), static_cast<double>(height)};
    if (!rsvg_handle_render_document(handle.get(), cr.get(), &viewport, &err)) {
        std::string msg = err ? err->message : "rendering failed";
        if (err) g_error_free(err);
        throw RenderError(name + ": " + msg);
    }
    std::string png;
    cairo_surface_flush(surface.get());
    if (cairo_surface_write_to_png_stream(surface.get(), appendPng, &png) != CAIRO_STATUS_SUCCESS)
        throw RenderError(name + ": cannot encode the PNG");
    return png;
}

void renderPngFile(std::string_view svgText, int width, const std::string& path) {
    std::string png = renderPng(svgText, width, path);
    try {
        svg::writeFileAtomically(path, png);
    } catch (const svg::SvgError& e) {
        throw RenderError(e.what());
    }
}

}  // namespace amb::host::render
