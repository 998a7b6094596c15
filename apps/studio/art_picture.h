// The canvas's picture of the drawing: the viewport in device pixels, drawn
// by host/render's Canvas. It keeps what it drew and, when told the document
// changed, compares the art with what it drew last (geometry version, style,
// text, visibility, stacking) and repaints only the pixels of what changed,
// before and after. A new scale or size repaints everything, in bands on all
// cores; a scroll moves the pixels and paints the strips that came in.
#pragma once

#include <QImage>
#include <QRect>
#include <memory>
#include <unordered_map>
#include <vector>

#include "host/core/document.h"
#include "host/render/canvas.h"

namespace amb::studio {

class ArtPicture {
public:
    // The view to show: the scale, the device pixel ratio, the picture's size
    // in device pixels and where the page's top-left corner stands in it.
    void setView(double scale, double devicePixelRatio, QSize devicePixels, QPoint pageCorner);
    void setSource(const host::svg::SvgSource* source);
    // The document may have changed: the next update() finds what did.
    void documentChanged() { check_ = true; }
    // Everything is painted again at the next update().
    void invalidate() { full_ = true; }

    // Brings the picture up to date and returns it (device pixels, premultiplied ARGB32).
    const QImage& update(const host::Document& doc);
    // The pixels the last update() that painted anything painted.
    const std::vector<QRect>& painted() const { return painted_; }

    // Where art can paint, in the picture's device pixels (its stroke and
    // anti-aliasing included); empty for hidden or empty art.
    QRect pixels(const host::Art& art) const;
    // The view the picture shows of `doc`.
    host::render::View view(const host::Document& doc) const;

private:
    // What was drawn of one art object, to tell whether it changed.
    struct Drawn {
        const host::Art* prev = nullptr;  // the art drawn before it (stacking)
        const host::Art* parent = nullptr;
        uint64_t geometry = 0;
        ArtType type{};
        bool hidden = false;
        PathStyle style{};
        std::shared_ptr<host::TextStorage> text;
        host::render::PixelRect box;  // page pixels: the page's top-left at (0, 0)
        bool seen = false;
    };
    host::render::PixelRect pagePixels(const host::Art& art) const;
    // Compares the document with what was drawn, adding what changed to dirty_.
    void compare(const host::Document& doc);
    void record(const host::Document& doc);
    void addDirty(const host::render::PixelRect& pageBox);
    void scroll(int dx, int dy);

    host::render::Canvas canvas_;
    const host::svg::SvgSource* source_ = nullptr;
    host::render::View view_;
    QPoint corner_;  // the page's top-left corner in the picture
    QImage image_;
    std::unordered_map<const host::Art*, Drawn> drawn_;
    std::vector<std::pair<LayerHandle, bool>> layers_;  // order and visibility drawn
    std::vector<QRect> dirty_;
    std::vector<QRect> painted_;
    bool check_ = false;
    bool full_ = true;
};

}  // namespace amb::studio
