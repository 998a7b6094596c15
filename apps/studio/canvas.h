// The canvas: the page drawn by ArtPicture (only what changed is painted
// again), zoom (wheel with Ctrl, Ctrl +/-,
// fit page, 100 %), pan (middle drag, space drag, scroll bars), selection
// (click, Shift-click, rubber band) with the bounds of selected art, at the
// screen's device pixel ratio.
#pragma once

#include <QAbstractScrollArea>
#include <QPoint>
#include <QRect>
#include <functional>
#include <optional>

#include "apps/studio/art_picture.h"

namespace amb::host {
class Core;
}

namespace amb::studio {

class Canvas : public QAbstractScrollArea {
public:
    explicit Canvas(host::Core& core, QWidget* parent = nullptr);

    void setSource(const host::svg::SvgSource* source) { picture_.setSource(source); }
    // The document changed (a preview, undo, a new file): what changed is drawn again.
    void documentChanged();
    // Everything is drawn again at the next paint.
    void redrawAll();
    // Called after a person changed the selection on the canvas.
    void setSelectionHook(std::function<void()> hook) { selectionHook_ = std::move(hook); }

    // 1.0 is 100 %: one point of the page is 4/3 pixels, as SVG's px.
    double zoom() const { return zoom_; }
    void setZoom(double zoom, std::optional<QPoint> anchor = std::nullopt);
    void zoomIn() { setZoom(zoom_ * 1.25); }
    void zoomOut() { setZoom(zoom_ / 1.25); }
    void fitPage();
    // Pixels (device-independent) per point.
    double scale() const { return zoom_ / 0.75; }
    // The page's place in the viewport.
    QPoint pageOrigin() const;
    // A point of the page (points, y up) in viewport pixels.
    QPointF toViewport(double x, double y) const;
    // Where art can paint, in viewport pixels; empty for hidden or empty art.
    QRectF artRect(const host::Art& art) const;
    // The viewport as drawn (tests compare pixels).
    QImage picture();
    // The picture of the art (the last paint's device pixels and what it painted).
    const ArtPicture& artPicture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void wheelEvent(QWheelEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void keyReleaseEvent(QKeyEvent*) override;
    void scrollContentsBy(int, int) override { viewport()->update(); }

private:
    void updateScrollBars();
    QSize pageSize() const;
    void placePicture();
    void select(const QRect& area, bool add, bool click);

    host::Core& core_;
    ArtPicture picture_;
    std::function<void()> selectionHook_;
    double zoom_ = 1.0;
    bool fitted_ = false;  // fit the page once the viewport has its size
    bool space_ = false;
    std::optional<QPoint> panFrom_;
    std::optional<QPoint> bandFrom_;
    QRect band_;
};

}  // namespace amb::studio
