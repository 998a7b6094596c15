// The pixels of a PNG the host rendered, for tests that compare pictures.
#pragma once

#include <cairo.h>

#include <array>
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

}  // namespace amb::host::test
