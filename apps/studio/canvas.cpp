/*
 * Shows the document in a scrolling viewport and turns mouse, wheel and key events into zooming,
 * panning and selecting. The scale, the scroll bar values and the viewport size together fix where
 * the page stands; pageOrigin() works that out, and painting, hit testing and zooming rely on it.
 * Before the picture is painted or asked about art, placePicture() hands it the current view, so a
 * scroll or zoom since the last paint is taken in. Changes reach the screen through
 * viewport()->update(), which leads to paintEvent(). There the selection boxes and the rubber band
 * are laid over the picture.
 */
#include "apps/studio/canvas.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "host/core/core.h"

namespace amb::studio {

namespace {
// fitPage(), updateScrollBars() and pageOrigin() must count the same margin, or the scroll range
// would not end at the page's edge.
constexpr int kMargin = 24;  // grey around the page, pixels
constexpr double kMinZoom = 0.02, kMaxZoom = 64;
}  // namespace

Canvas::Canvas(host::Core& core, QWidget* parent) : QAbstractScrollArea(parent), core_(core) {
    setFocusPolicy(Qt::StrongFocus);
    // Moves then arrive only while a button is held, so mouseMoveEvent() deals with drags alone.
    viewport()->setMouseTracking(false);
    setObjectName("canvas");
}

void Canvas::documentChanged() {
    // A document that changes while the canvas is hidden gets fitted anew at the next resize that
    // finds it visible.
    if (!isVisible()) fitted_ = false;
    picture_.documentChanged();
    updateScrollBars();
    viewport()->update();
}

void Canvas::redrawAll() {
    picture_.invalidate();
    viewport()->update();
}

QSize Canvas::pageSize() const {
    const auto& s = core_.document().setup();
    // At least one pixel each way. At zoom 1 the scale is 4/3, so a page 612 points wide takes 816
    // pixels.
    return QSize(std::max(1, static_cast<int>(std::lround(s.width * scale()))),
                 std::max(1, static_cast<int>(std::lround(s.height * scale()))));
}

void Canvas::setZoom(double zoom, std::optional<QPoint> anchor) {
    zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    QPoint a = anchor.value_or(viewport()->rect().center());
    // This has to use the old scale and origin, so it comes before zoom_ changes. The scroll
    // ranges are then renewed before the values are set, since a scroll bar clamps its value to
    // its range. A point 300 points into the page lies 400 pixels in at zoom 1 and 800 at zoom 2,
    // and the bars make up the difference.
    QPointF onPage = QPointF(a - pageOrigin()) / scale();
    zoom_ = zoom;
    updateScrollBars();
    // Keep the page point under the anchor where it was.
    QPointF now = QPointF(pageOrigin()) + onPage * scale();
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + static_cast<int>(std::lround(now.x() - a.x())));
    verticalScrollBar()->setValue(verticalScrollBar()->value() + static_cast<int>(std::lround(now.y() - a.y())));
    viewport()->update();
}

void Canvas::fitPage() {
    const auto& s = core_.document().setup();
    QSize v = viewport()->size() - QSize(2 * kMargin, 2 * kMargin);
    // Without room or a page size there is nothing to divide by, and the zoom stays as it is.
    if (s.width <= 0 || s.height <= 0 || v.width() <= 0 || v.height() <= 0) return;
    // The factor 0.75 turns pixels per point back into zoom: 816 free pixels for 612 points give
    // 4/3, which is zoom 1.
    zoom_ = std::clamp(0.75 * std::min(v.width() / s.width, v.height() / s.height), kMinZoom, kMaxZoom);
    updateScrollBars();
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    viewport()->update();
}

void Canvas::updateScrollBars() {
    QSize page = pageSize() + QSize(2 * kMargin, 2 * kMargin);
    QSize v = viewport()->size();
    // The range is what does not fit: a page of 816 pixels with its margins takes 864, so a
    // viewport of 800 scrolls from 0 to 64.
    horizontalScrollBar()->setRange(0, std::max(0, page.width() - v.width()));
    verticalScrollBar()->setRange(0, std::max(0, page.height() - v.height()));
    horizontalScrollBar()->setPageStep(v.width());
    verticalScrollBar()->setPageStep(v.height());
}

QPoint Canvas::pageOrigin() const {
    QSize page = pageSize(), v = viewport()->size();
    // Each axis is centred on its own when the page and margins fit. Otherwise the scroll value
    // moves the page: with 816 pixels in 800, value 0 puts it at 24 and value 64 at -40, which
    // leaves 24 grey pixels on the right.
    int x = page.width() + 2 * kMargin <= v.width() ? (v.width() - page.width()) / 2 : kMargin - horizontalScrollBar()->value();
    int y = page.height() + 2 * kMargin <= v.height() ? (v.height() - page.height()) / 2 : kMargin - verticalScrollBar()->value();
    return QPoint(x, y);
}

QPointF Canvas::toViewport(double x, double y) const {
    // Page y grows upwards and viewport y downwards, hence the height minus y.
    return QPointF(pageOrigin()) + QPointF(x * scale(), (core_.document().setup().height - y) * scale());
}

void Canvas::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    if (!fitted_ && isVisible()) {
        // Set before fitting, because new scroll ranges can show or hide a bar, which resizes the
        // viewport and leads back here.
        fitted_ = true;
        fitPage();
    }
    updateScrollBars();
}

void Canvas::placePicture() {
    // The picture at the screen's own pixels: sharp on HiDPI screens.
    const double dpr = devicePixelRatioF();
    const QPoint o = pageOrigin();
    picture_.setView(scale(), dpr, viewport()->size() * dpr,
                     QPoint(static_cast<int>(std::lround(o.x() * dpr)), static_cast<int>(std::lround(o.y() * dpr))));
}

QRectF Canvas::artRect(const host::Art& art) const {
    // The view may be older than the last scroll or zoom, so it is set again before the question,
    // even from this const method.
    const_cast<Canvas*>(this)->placePicture();
    const QRect r = picture_.pixels(art);
    const double dpr = devicePixelRatioF();
    return QRectF(r.x() / dpr, r.y() / dpr, r.width() / dpr, r.height() / dpr);
}

void Canvas::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    const host::Document& doc = core_.document();
    placePicture();
    const QImage& image = picture_.update(doc);
    p.drawImage(QPoint(0, 0), image);
    // Selected art shows its bounds: one box per selected top-level object.
    p.setPen(QPen(QColor(0x1e, 0x6f, 0xd9), 1));
    p.setBrush(Qt::NoBrush);
    for (host::Layer* l : doc.layers()) {
        if (!l->visible()) continue;
        for (host::Art* a = l->firstChild(); a; a = a->next()) {
            // One selected object anywhere in the tree is enough to box the whole top-level
            // object.
            bool any = false;
            host::Document::forEachInTree(a, [&](host::Art& x) {
                any = any || x.selected();
                return !any;
            });
            if (!any) continue;
            RealRect b{};
            if (!host::artBounds(*a, b)) continue;
            const host::render::View v = picture_.view(doc);
            const double dpr = devicePixelRatioF();
            p.drawRect(QRectF(QPointF(v.toPixelX(b.left), v.toPixelY(b.top)) / dpr,
                              QPointF(v.toPixelX(b.right), v.toPixelY(b.bottom)) / dpr)
                           .normalized());
        }
    }
    if (bandFrom_) {
        p.setPen(QPen(QColor(0x1e, 0x6f, 0xd9), 1, Qt::DashLine));
        p.setBrush(QColor(0x1e, 0x6f, 0xd9, 40));
        p.drawRect(band_);
    }
}

QImage Canvas::picture() { return viewport()->grab().toImage(); }

void Canvas::wheelEvent(QWheelEvent* e) {
    if (e->modifiers() & Qt::ControlModifier) {
        // A wheel notch is 120 units and zooms by 1.25; half a notch of 60 gives about 1.12. The
        // page point under the pointer is the anchor.
        double steps = e->angleDelta().y() / 120.0;
        setZoom(zoom_ * std::pow(1.25, steps), e->position().toPoint());
        e->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(e);
}

void Canvas::mousePressEvent(QMouseEvent* e) {
    // Tested before the rubber band, so that a left press with space held pans and does not
    // select.
    if (e->button() == Qt::MiddleButton || (e->button() == Qt::LeftButton && space_)) {
        panFrom_ = e->pos();
        viewport()->setCursor(Qt::ClosedHandCursor);
        return;
    }
    if (e->button() == Qt::LeftButton) {
        bandFrom_ = e->pos();
        band_ = QRect(e->pos(), QSize(1, 1));
    }
}

void Canvas::mouseMoveEvent(QMouseEvent* e) {
    if (panFrom_) {
        QPoint d = e->pos() - *panFrom_;
        // The start moves along with the pointer, so each event scrolls by the latest step and not
        // by the whole drag again.
        panFrom_ = e->pos();
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - d.x());
        verticalScrollBar()->setValue(verticalScrollBar()->value() - d.y());
        return;
    }
    if (bandFrom_) {
        band_ = QRect(*bandFrom_, e->pos()).normalized();
        viewport()->update();
    }
}

void Canvas::mouseReleaseEvent(QMouseEvent* e) {
    if (panFrom_) {
        panFrom_.reset();
        viewport()->setCursor(space_ ? Qt::OpenHandCursor : Qt::ArrowCursor);
        return;
    }
    if (bandFrom_ && e->button() == Qt::LeftButton) {
        QRect area = QRect(*bandFrom_, e->pos()).normalized();
        // QRect counts both corner pixels: a press at x 10 released at 11 is 2 wide and a click,
        // released at 12 it is 3 wide and a band.
        bool click = area.width() < 3 && area.height() < 3;
        // Cleared before select(), so a repaint during the selection hook no longer shows the
        // band.
        bandFrom_.reset();
        select(click ? QRect(e->pos(), QSize(1, 1)) : area, e->modifiers() & Qt::ShiftModifier, click);
        viewport()->update();
    }
}

void Canvas::keyPressEvent(QKeyEvent* e) {
    // A held key repeats; the repeats are left to the base class and do not touch space_.
    if (e->key() == Qt::Key_Space && !e->isAutoRepeat()) {
        space_ = true;
        viewport()->setCursor(Qt::OpenHandCursor);
        return;
    }
    QAbstractScrollArea::keyPressEvent(e);
}

void Canvas::keyReleaseEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Space && !e->isAutoRepeat()) {
        // A pan already under way goes on, since it depends on panFrom_ and not on the key.
        space_ = false;
        viewport()->setCursor(Qt::ArrowCursor);
        return;
    }
    QAbstractScrollArea::keyReleaseEvent(e);
}

void Canvas::select(const QRect& area, bool add, bool click) {
    host::Document& doc = core_.document();
    // A click takes the topmost art under it by its drawn shape; a band the
    // top-level art of editable layers whose painted box it meets.
    std::vector<host::Art*> hits;
    if (click) {
        placePicture();
        const double dpr = devicePixelRatioF();
        // The middle of the clicked pixel, in device pixels: at a ratio of 2, x 10 becomes 21.
        const QPointF at = (QPointF(area.topLeft()) + QPointF(0.5, 0.5)) * dpr;
        if (host::Art* a = host::render::hitTest(doc, picture_.view(doc), at.x(), at.y()))
            hits.push_back(a);
    } else {
        for (host::Layer* l : doc.layers()) {
            if (!l->editable()) continue;
            for (host::Art* a = l->firstChild(); a; a = a->next())
                if (!a->hidden() && !a->locked() && artRect(*a).intersects(QRectF(area))) hits.push_back(a);
        }
    }
    auto setTree = [&](host::Art* a, bool on) {
        host::Document::forEachInTree(a, [&](host::Art& x) {
            doc.setSelected(&x, on);
            return true;
        });
    };
    if (!add) doc.forEachArt([&](host::Art& a) {
        if (a.selected()) doc.setSelected(&a, false);
        return true;
    });
    // A Shift-click toggles, taking the hit object's own state for its whole tree. A band with
    // Shift only adds, and without Shift the old selection has been cleared above.
    for (host::Art* a : hits) setTree(a, click && add ? !a->selected() : true);
    core_.keepHistory();
    // Runs even when nothing was hit, as the selection may have been emptied.
    if (selectionHook_) selectionHook_();
}

}  // namespace amb::studio
