// The one place the canvas gets its pixels from: the document drawn at a
// scale by host/render's drawing of the model (banded, kept content cached),
// redrawn whole when told the document changed.
#pragma once

#include <QImage>
#include <QRect>
#include <QRectF>
#include <memory>

#include "host/render/canvas.h"

namespace amb::host {
class Document;
class Art;
namespace svg {
class SvgSource;
}
}  // namespace amb::host

namespace amb::studio {

class ArtPicture {
public:
    // The page at `scale` pixels per point (white page, art in stacking order),
    // premultiplied ARGB32. Redrawn only after changed() or at a new scale.
    const QImage& page(const host::Document& doc, const host::svg::SvgSource* source, double scale);
    // The document changed: the next page() draws it again.
    void changed() { valid_ = false; }

    // Where art stands on the page image, pixels at `scale` (control-point
    // bounds, strokes not counted); empty for art with no points.
    static QRectF bounds(const host::Art& art, const host::Document& doc, double scale);

private:
    host::render::Canvas canvas_;
    const host::svg::SvgSource* source_ = nullptr;
    QImage image_;
    double scale_ = 0;
    bool valid_ = false;
};

}  // namespace amb::studio
