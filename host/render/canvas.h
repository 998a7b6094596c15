// The one drawing of the document model: the studio's canvas, `ambrel render`
// and the demo pictures all draw through a Canvas. Cairo draws the art from
// the model itself (paths with their fill rule, fill and stroke, compound
// paths, groups and layers in order, text laid out by host/text with the same
// FreeType faces); content the file keeps but the model does not hold
// (gradients, patterns, unknown elements) is drawn by librsvg once per view
// scale, cached, and composited at its place in the stacking order.
//
// Coordinates: the document's are points with y up, the page from (0, 0) to
// (setup().width, setup().height). A View maps them onto device pixels, y down.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "shell/platform/amb_platform.h"

namespace amb::host {
class Art;
class Document;
namespace svg {
class SvgSource;
}
}  // namespace amb::host

namespace amb::host::render {

// 100 % zoom: a point is 4/3 CSS pixels, as a browser or rsvg-convert shows
// the written file.
inline constexpr double kPixelsPerPointAt100 = 4.0 / 3.0;

// Where the page stands in the picture.
struct View {
    double scale = kPixelsPerPointAt100;  // logical pixels per point (zoom)
    double originX = 0;                   // the document point at the picture's top-left corner
    double originY = 0;                   //   (y up: originY is the top of what shows)
    int width = 0;                        // the picture in device pixels
    int height = 0;
    double devicePixelRatio = 1;          // device pixels per logical pixel (HiDPI)

    double deviceScale() const { return scale * devicePixelRatio; }
    // Document point -> device pixel (fractional) and back.
    double toPixelX(double x) const { return (x - originX) * deviceScale(); }
    double toPixelY(double y) const { return (originY - y) * deviceScale(); }
    double toPointX(double px) const { return px / deviceScale() + originX; }
    double toPointY(double py) const { return originY - py / deviceScale(); }
};

// A picture in memory: 32-bit pixels, premultiplied alpha, native-endian
// 0xAARRGGBB (cairo's ARGB32, QImage::Format_ARGB32_Premultiplied). Not owned.
struct ImageBuffer {
    uint8_t* data = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;  // bytes per row, at least 4 * width
};

// Pixels [x, x + width) x [y, y + height), device pixels, y down.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
};
PixelRect unite(const PixelRect& a, const PixelRect& b);      // the empty one is ignored
PixelRect intersect(const PixelRect& a, const PixelRect& b);  // empty when they do not meet

// A view of the whole page centred in a picture of width x height device
// pixels with `margin` logical pixels around it (the studio's fit page; the
// page's aspect kept).
View fitPage(const Document& doc, int width, int height, double devicePixelRatio = 1, double margin = 0);
// The view `ambrel render` draws: the page exactly, `width` pixels wide, the
// height following the page (at least 1).
View pageView(const Document& doc, int width);
// The page's rectangle in the picture (pixels partly covered included).
PixelRect pagePixels(const Document& doc, const View& view);

// The pixels an art object can paint in the view: its geometry's box grown by
// half the stroke width (times the miter limit where joins can be mitred) and
// a pixel for anti-aliasing; for text the glyph boxes. Groups and compound
// paths: the union of their members. Hidden art and empty art: empty. Repaint
// the union of an object's rectangle before and after a change.
PixelRect artPixels(const Art& art, const View& view);

struct DrawOptions {
    uint32_t pasteboard = 0xFFFFFFFFu;  // outside the page: non-premultiplied 0xAARRGGBB (0: transparent)
    uint32_t page = 0xFFFFFFFFu;        // the page's ground
    unsigned threads = 0;               // bands drawn at once (0: every core; 1: this thread only)
    // Coarser anti-aliasing (4 x 4 samples a pixel), about 40 % faster: for
    // repaints while a person drags or a preview runs, redrawn in full when
    // things are still.
    bool draft = false;
};

// Draws documents, keeping what librsvg drew of their kept content. One
// Canvas per window (or per picture); draw() is called from one thread at a
// time and uses its own band threads inside.
class Canvas {
public:
    Canvas();
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // The file the document was read from: what it keeps but the model does
    // not hold is drawn from it. Null (the default): the model's art only.
    // The source must outlive its use here; setting it drops the caches.
    void setSource(const svg::SvgSource* source);

    // Paints `clip` (device pixels, within the image) of the view: pasteboard,
    // page, then the visible layers bottom to top, each layer's art back to
    // front, hidden art left out. Pixels outside `clip` are not touched. The
    // image is the view's size (view.width x view.height).
    void draw(const Document& doc, const View& view, const ImageBuffer& image, const PixelRect& clip,
              const DrawOptions& options = {});
    // The whole view.
    void draw(const Document& doc, const View& view, const ImageBuffer& image, const DrawOptions& options = {});

    // Forget the cached pictures of kept content (they are otherwise kept for
    // the last view scale; a change of source drops them too).
    void dropCaches();
    // How many pictures librsvg has drawn for this canvas (each kept piece or
    // kept paint once per scale while it is unchanged).
    size_t keptRenders() const;
    // Why content kept as it is was left out of what was drawn (librsvg
    // could not be loaded), or empty.
    std::string keptProblem() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The topmost visible art object under a device pixel, within `tolerance`
// logical pixels of its painted area (its fill if it has one, its stroke, or
// its outline), on a visible layer; locked art and locked layers are skipped
// when `skipLocked`. A member of a group or compound path: the outermost
// container it is in (what a click selects). Null when nothing is there.
Art* hitTest(const Document& doc, const View& view, double px, double py, double tolerance = 3,
             bool skipLocked = true);

}  // namespace amb::host::render
