/*
 * Keeps an image of the visible part of a document and repaints just the areas that changed.
 * setView and setSource note what a new view or source makes stale; update then compares the
 * document with the state recorded for each object, merges the changed boxes and draws them.
 * Recorded boxes are pixels counted from the page corner, so scrolling leaves them valid, while
 * dirty boxes are image pixels and move with the picture. full_ overrides the boxes: everything is
 * drawn and recorded anew.
 */
#include "apps/studio/art_picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

namespace amb::studio {

using host::render::PixelRect;

namespace {

constexpr uint32_t kPasteboard = 0xFF8A8A8Au;
// More changed boxes than this are painted as the one box around them all:
// each paint lists the whole document once.
constexpr size_t kMaxBoxes = 12;

QRect qrect(const PixelRect& r) { return QRect(r.x, r.y, r.width, r.height); }

// Compares bytes, so styles that differ only in padding count as different, which costs a repaint.
bool sameStyle(const PathStyle& a, const PathStyle& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Merges boxes that overlap or nearly touch, then, past kMaxBoxes, all of them.
std::vector<QRect> merged(std::vector<QRect> boxes) {
    // A grown box can reach one it was already tested against, so passes repeat until one merges
    // nothing.
    for (bool again = true; again;) {
        again = false;
        for (size_t i = 0; i < boxes.size(); ++i)
            for (size_t j = i + 1; j < boxes.size(); ++j)
                if (boxes[i].adjusted(-8, -8, 8, 8).intersects(boxes[j])) {
                    // The margin of 8 joins boxes up to 7 pixels apart: with widths of 10, boxes
                    // starting at x 0 and 17 merge, at 0 and 18 they do not.
                    boxes[i] |= boxes[j];
                    boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(j));
                    again = true;
                    // The erase moved the next box into slot j, which must be tested as well.
                    --j;
                }
    }
    if (boxes.size() > kMaxBoxes) {
        QRect all;
        for (const QRect& b : boxes) all |= b;
        boxes.assign(1, all);
    }
    return boxes;
}

}  // namespace

// A new scale or size starts a fresh image, whose pixels are undefined until the full draw. A mere
// change of corner shifts the existing pixels, and that needs the old corner_, so the fields are
// assigned last.
void ArtPicture::setView(double scale, double dpr, QSize size, QPoint corner) {
    const bool sameScale = scale == view_.scale && dpr == view_.devicePixelRatio;
    if (!sameScale || size != image_.size()) {
        image_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
        image_.setDevicePixelRatio(dpr);
        full_ = true;
    } else if (corner != corner_ && !full_) {
        scroll(corner.x() - corner_.x(), corner.y() - corner_.y());
    }
    if (!sameScale) drawn_.clear();  // the boxes are pixels at the old scale
    view_.scale = scale;
    view_.devicePixelRatio = dpr;
    view_.width = size.width();
    view_.height = size.height();
    corner_ = corner;
}

void ArtPicture::setSource(const host::svg::SvgSource* source) {
    if (source == source_) return;
    canvas_.setSource(source);
    source_ = source;
    full_ = true;
}

// Puts the page's top left corner at pixel 0,0 whatever the scroll position. Document y grows
// upwards, hence the page height as origin.
PixelRect ArtPicture::pagePixels(const host::Art& art) const {
    host::render::View page = view_;
    page.originX = 0;
    page.originY = art.document().setup().height;
    return host::render::artPixels(art, page);
}

QRect ArtPicture::pixels(const host::Art& art) const { return qrect(pagePixels(art)).translated(corner_); }

// Converts the corner from pixels to document units: at a device scale of 2, a corner of 20,10
// gives an originX of -10 and an originY of the page height plus 5.
host::render::View ArtPicture::view(const host::Document& doc) const {
    host::render::View v = view_;
    v.originX = -corner_.x() / v.deviceScale();
    v.originY = doc.setup().height + corner_.y() / v.deviceScale();
    return v;
}

void ArtPicture::addDirty(const PixelRect& box) {
    if (!box.empty()) dirty_.push_back(qrect(box).translated(corner_));
}

// Reuses the pixels that stay visible after a shift and marks the uncovered strips dirty. A shift
// by the full width or height leaves nothing to reuse.
void ArtPicture::scroll(int dx, int dy) {
    const int w = image_.width(), h = image_.height();
    if (std::abs(dx) >= w || std::abs(dy) >= h) {
        full_ = true;
        return;
    }
    // Move the rows (and within them the pixels), then paint the strips that came in.
    const qsizetype stride = image_.bytesPerLine();
    uchar* bits = image_.bits();
    // The image format takes 4 bytes a pixel.
    const int rowBytes = (w - std::abs(dx)) * 4;
    auto moveRow = [&](int to, int from) {
        std::memmove(bits + to * stride + std::max(dx, 0) * 4, bits + from * stride + std::max(-dx, 0) * 4,
                     static_cast<size_t>(rowBytes));
    };
    // Rows are copied in the order that reads each one before it is overwritten: from the bottom
    // when moving down, otherwise from the top. Within a row, memmove copes with the overlap.
    if (dy > 0)
        for (int y = h - 1; y >= dy; --y) moveRow(y, y - dy);
    else
        for (int y = 0; y < h + dy; ++y) moveRow(y, y - dy);
    // Boxes still waiting to be painted follow their pixels.
    for (QRect& r : dirty_) r.translate(dx, dy);
    // With a width of 100, a dx of 10 uncovers columns 0 to 9, and a dx of -10 columns 90 to 99.
    if (dx > 0) dirty_.emplace_back(0, 0, dx, h);
    if (dx < 0) dirty_.emplace_back(w + dx, 0, -dx, h);
    if (dy > 0) dirty_.emplace_back(0, 0, w, dy);
    if (dy < 0) dirty_.emplace_back(0, h + dy, w, -dy);
}

// Adds the old and new boxes of changed objects to dirty_ and brings drawn_ up to date. A change
// in the layers' order, number or visibility asks for a full draw instead.
void ArtPicture::compare(const host::Document& doc) {
    std::vector<std::pair<LayerHandle, bool>> layers;
    for (const host::Layer* l : doc.layers()) layers.emplace_back(l->handle(), l->visible());
    if (layers != layers_) {
        full_ = true;
        return;
    }
    for (auto& [art, d] : drawn_) d.seen = false;
    // The object visited just before is part of the recorded state, so a change of stacking order
    // shows up even when the object itself is unchanged.
    const host::Art* prev = nullptr;
    size_t count = 0;
    auto visit = [&](const host::Art& a) {
        ++count;
        auto it = drawn_.find(&a);
        if (it == drawn_.end()) {
            Drawn d;
            d.prev = prev, d.parent = a.parent(), d.geometry = a.geometryVersion(), d.type = a.type();
            d.hidden = a.hidden(), d.style = a.style(), d.seen = true;
            // A copy, so that later edits to the document's text can be told from what was drawn.
            if (a.text()) d.text = std::make_shared<host::TextStorage>(*a.text());
            d.box = pagePixels(a);
            addDirty(d.box);
            drawn_.emplace(&a, std::move(d));
        } else {
            Drawn& d = it->second;
            d.seen = true;
            const bool same = d.prev == prev && d.parent == a.parent() && d.geometry == a.geometryVersion() &&
                              d.type == a.type() && d.hidden == a.hidden() && sameStyle(d.style, a.style()) &&
                              (d.text ? a.text() && *d.text == *a.text() : !a.text());
            if (!same) {
                // The old box clears the place the object leaves; the new one, added below, paints
                // where it is now.
                addDirty(d.box);
                d.prev = prev, d.parent = a.parent(), d.geometry = a.geometryVersion(), d.type = a.type();
                d.hidden = a.hidden(), d.style = a.style();
                d.text = a.text() ? std::make_shared<host::TextStorage>(*a.text()) : nullptr;
                d.box = pagePixels(a);
                addDirty(d.box);
            }
        }
        prev = &a;
    };
    for (const host::Layer* l : doc.layers()) {
        if (!l->visible()) continue;
        for (host::Art* top = l->firstChild(); top; top = top->next())
            host::Document::forEachInTree(top, [&](host::Art& a) {
                visit(a);
                return true;
            });
    }
    // Art no longer drawn: its old pixels.
    if (count == drawn_.size()) return;
    // Each visited object has an entry by now, so a differing count means some entries were not
    // seen: their objects were deleted or their drawing ended.
    for (auto it = drawn_.begin(); it != drawn_.end();) {
        if (it->second.seen) {
            ++it;
            continue;
        }
        addDirty(it->second.box);
        it = drawn_.erase(it);
    }
}

void ArtPicture::record(const host::Document& doc) {
    drawn_.clear();
    dirty_.clear();
    layers_.clear();
    // Must come before compare, which would otherwise find the layers changed, set full_ and
    // return without recording anything.
    for (const host::Layer* l : doc.layers()) layers_.emplace_back(l->handle(), l->visible());
    full_ = false;
    compare(doc);  // every object is new: recorded, its box added
    // The caller paints the whole image, so the boxes just collected are not needed.
    dirty_.clear();
}

const QImage& ArtPicture::update(const host::Document& doc) {
    if (image_.isNull()) return image_;
    view_ = view(doc);
    // A full draw skips this, since record runs the comparison itself.
    if (check_ && !full_) compare(doc);
    check_ = false;
    const host::render::ImageBuffer buffer{image_.bits(), image_.width(), image_.height(),
                                           static_cast<int>(image_.bytesPerLine())};
    host::render::DrawOptions options;
    options.pasteboard = kPasteboard;
    // Every core even for one object's box: the time goes into the objects
    // the box meets, which on a dense drawing are many.
    options.threads = std::max(1u, std::thread::hardware_concurrency());
    if (full_) {
        record(doc);
        canvas_.draw(doc, view_, buffer, options);
        painted_.assign(1, image_.rect());
        return image_;
    }
    std::vector<QRect> boxes = merged(std::move(dirty_));
    dirty_.clear();
    if (!boxes.empty()) painted_.clear();
    for (const QRect& r : boxes) {
        // Boxes can lie partly or wholly outside the image, for objects scrolled out of sight;
        // only the visible part is drawn.
        QRect clip = r.intersected(image_.rect());
        if (clip.isEmpty()) continue;
        canvas_.draw(doc, view_, buffer, PixelRect{clip.x(), clip.y(), clip.width(), clip.height()}, options);
        painted_.push_back(clip);
    }
    return image_;
}

}  // namespace amb::studio
