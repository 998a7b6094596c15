// Pictures for tests that compare them: the pixels of a PNG, and librsvg's
// PNG of an SVG text (how other programs draw a file the host writes).
#pragma once

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace amb::host::test {

struct PngPixels {
    std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> surface{nullptr, cairo_surface_destroy};
    int width = 0, height = 0, stride = 0;
    const unsigned char* data = nullptr;  // null when the bytes are no PNG
    // Red, green, blue (0 to 255) of a pixel on the opaque page; black outside.
    std::array<int, 3> rgb(int x, int y) const {
        if (!data || x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0};
        const unsigned char* p = data + y * stride + 4 * x;  // native-endian 0xAARRGGBB
        return {p[2], p[1], p[0]};
    }
};

inline PngPixels decodePng(const std::string& png) {
    struct Reader {
        const std::string& bytes;
        size_t at = 0;
    } reader{png};
    auto read = [](void* closure, unsigned char* out, unsigned int length) {
        auto* r = static_cast<Reader*>(closure);
        if (r->bytes.size() - r->at < length) return CAIRO_STATUS_READ_ERROR;
        std::memcpy(out, r->bytes.data() + r->at, length);
        r->at += length;
        return CAIRO_STATUS_SUCCESS;
    };
    PngPixels im;
    im.surface.reset(cairo_image_surface_create_from_png_stream(read, &reader));
    if (cairo_surface_status(im.surface.get()) != CAIRO_STATUS_SUCCESS) return im;
    cairo_surface_flush(im.surface.get());
    im.width = cairo_image_surface_get_width(im.surface.get());
    im.height = cairo_image_surface_get_height(im.surface.get());
    im.stride = cairo_image_surface_get_stride(im.surface.get());
    im.data = cairo_image_surface_get_data(im.surface.get());
    return im;
}

// librsvg's picture of `svg`, `width` pixels wide on white, as PNG bytes;
// empty when librsvg refuses the text.
inline std::string librsvgPng(const std::string& svg, int width) {
    std::unique_ptr<RsvgHandle, void (*)(void*)> handle(
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), nullptr), g_object_unref);
    double w = 0, h = 0;
    if (!handle || !rsvg_handle_get_intrinsic_size_in_pixels(handle.get(), &w, &h) || w <= 0 || h <= 0) return {};
    const int height = std::max(1, static_cast<int>(std::lround(width * h / w)));
    std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height), cairo_surface_destroy);
    std::unique_ptr<cairo_t, void (*)(cairo_t*)> cr(cairo_create(surface.get()), cairo_destroy);
    cairo_set_source_rgb(cr.get(), 1, 1, 1);
    cairo_paint(cr.get());
    RsvgRectangle viewport{0, 0, static_cast<double>(width), static_cast<double>(height)};
    if (!rsvg_handle_render_document(handle.get(), cr.get(), &viewport, nullptr)) return {};
    std::string png;
    auto append = [](void* closure, const unsigned char* data, unsigned int length) {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
    };
    cairo_surface_flush(surface.get());
    cairo_surface_write_to_png_stream(surface.get(), append, &png);
    return png;
}

}  // namespace amb::host::test
