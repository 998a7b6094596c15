#include "apps/studio/art_picture.h"

#include <algorithm>
#include <cmath>

#include "host/core/document.h"
#include "host/render/render.h"
#include "host/svg/svg_io.h"

namespace amb::studio {

namespace {
constexpr int kMaxWidth = 16000;  // librsvg's picture limit is 20000
}

const QImage& ArtPicture::page(const host::Document& doc, const host::svg::SvgSource* source, double scale) {
    if (valid_ && scale == scale_) return image_;
    const auto& setup = doc.setup();
    int width = std::clamp(static_cast<int>(std::lround(setup.width * scale)), 1, kMaxWidth);
    QImage image;
    try {
        std::string png = host::render::renderPng(host::svg::writeSvg(doc, source), width);
        image.loadFromData(reinterpret_cast<const uchar*>(png.data()), static_cast<int>(png.size()), "PNG");
    } catch (const std::exception&) {
        // Art the writer refuses: the page stays blank rather than stale.
    }
    if (image.isNull()) {
        image = QImage(width, std::max(1, static_cast<int>(std::lround(setup.height * scale))),
                       QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
    }
    image_ = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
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
