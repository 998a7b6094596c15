#include "apps/studio/art_picture.h"

#include <algorithm>
#include <cmath>

#include "host/core/document.h"

namespace amb::studio {

namespace {
constexpr int kMaxWidth = 16000;  // librsvg's picture limit is 20000
}

const QImage& ArtPicture::page(const host::Document& doc, const host::svg::SvgSource* source, double scale) {
    if (valid_ && scale == scale_) return image_;
    const auto& setup = doc.setup();
    int width = std::clamp(static_cast<int>(std::lround(setup.width * scale)), 1, kMaxWidth);
    if (source != source_) {
        canvas_.setSource(source);
        source_ = source;
    }
    host::render::View view;
    view.scale = scale;
    view.originX = 0;
    view.originY = setup.height;
    view.width = width;
    view.height = std::max(1, static_cast<int>(std::lround(setup.height * scale)));
    if (image_.size() != QSize(view.width, view.height))
        image_ = QImage(view.width, view.height, QImage::Format_ARGB32_Premultiplied);
    host::render::ImageBuffer buffer{image_.bits(), view.width, view.height, static_cast<int>(image_.bytesPerLine())};
    canvas_.draw(doc, view, buffer);
    scale_ = scale;
    valid_ = true;
    return image_;
}

QRectF ArtPicture::bounds(const host::Art& art, const host::Document& doc, double scale) {
    RealRect r{};
    if (!host::artBounds(art, r)) return {};
    const float h = doc.setup().height;
    return QRectF(QPointF(r.left * scale, (h - r.top) * scale), QPointF(r.right * scale, (h - r.bottom) * scale))
        .normalized();
}

}  // namespace amb::studio
