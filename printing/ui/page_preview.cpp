/*
 * Keeps one rendered page image, sized for the viewport times the zoom, and draws it with a drop
 * shadow. The page is centred while it fits and offset by the scroll bars once it does not.
 * Refresh asks the renderer for a new image and resets the scroll ranges; resizing and wheel zoom
 * call it. Dragging only moves the scroll bars, and painting reads their values.
 */
#include "printing/ui/page_preview.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

namespace pictavo {

namespace {
// The shadow's offset in pixels. It also widens the extent the scroll bars must cover.
constexpr int kShadow = 4;
constexpr double kZoomStep = 1.25;
constexpr double kMaxZoom = 8;
}  // namespace

TPagePreview::TPagePreview(TRenderer renderer, bool zoomable, QWidget* parent)
    : QAbstractScrollArea(parent), renderer_(std::move(renderer)), zoomable_(zoomable) {
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  viewport()->setBackgroundRole(QPalette::Dark);
  viewport()->setAutoFillBackground(true);
  if (zoomable_) viewport()->setCursor(Qt::OpenHandCursor);
}

void TPagePreview::Refresh() {
  const QSize view = viewport()->size();
  // At zoom 2 in a 400x300 view, the renderer is asked to fit 800x600, so the page outgrows the
  // view and scrolls.
  page_ = renderer_(QSize(int(view.width() * zoom_), int(view.height() * zoom_)));
  UpdateScrollBars();
  viewport()->update();
}

void TPagePreview::UpdateScrollBars() {
  const QSize view = viewport()->size();
  const QSize extent = page_.size() + QSize(kShadow, kShadow);
  // The range is how far the page plus its shadow overhangs the view, or 0 when it fits. One page
  // step is one view.
  horizontalScrollBar()->setRange(0, std::max(0, extent.width() - view.width()));
  verticalScrollBar()->setRange(0, std::max(0, extent.height() - view.height()));
  horizontalScrollBar()->setPageStep(view.width());
  verticalScrollBar()->setPageStep(view.height());
}

QPoint TPagePreview::PageOrigin() const {
  const QSize view = viewport()->size();
  // Centred while it fits, scrolled once it does not.
  const auto place = [](int viewSide, int pageSide, int scroll) {
    // Example: a view of 400 and a page of 300 give (400-300-4)/2=48. Once page plus shadow
    // exceeds the view, the origin is minus the scroll value.
    return pageSide + kShadow <= viewSide ? (viewSide - pageSide - kShadow) / 2 : -scroll;
  };
  return {place(view.width(), page_.width(), horizontalScrollBar()->value()),
          place(view.height(), page_.height(), verticalScrollBar()->value())};
}

void TPagePreview::paintEvent(QPaintEvent*) {
  // A null image from the renderer leaves only the dark background.
  if (page_.isNull()) return;
  QPainter painter(viewport());
  const QRect page(PageOrigin(), page_.size());
  // The shadow is drawn first, so the page covers all of it except a 4-pixel strip on the right
  // and bottom.
  painter.fillRect(page.translated(kShadow, kShadow), palette().color(QPalette::Shadow));
  painter.drawImage(page.topLeft(), page_);
}

void TPagePreview::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // The renderer fits the page to the view, so a new size needs a new page rather than a rescaled
  // one.
  Refresh();
}

void TPagePreview::wheelEvent(QWheelEvent* event) {
  // Without zoom, or for a wheel that turns only horizontally, the base class scrolls as usual.
  if (!zoomable_ || event->angleDelta().y() == 0) return QAbstractScrollArea::wheelEvent(event);
  // Zoom stays between 1, where the page fits the view, and 8. For example, 1.25 becomes 1.5625 on
  // the next step up.
  zoom_ = std::clamp(event->angleDelta().y() > 0 ? zoom_ * kZoomStep : zoom_ / kZoomStep, 1.0, kMaxZoom);
  Refresh();
}

// The point is recorded on every press; only moves with the left button held use it.
void TPagePreview::mousePressEvent(QMouseEvent* event) { dragFrom_ = event->position().toPoint(); }

void TPagePreview::mouseMoveEvent(QMouseEvent* event) {
  if (!zoomable_ || !(event->buttons() & Qt::LeftButton)) return;
  const QPoint to = event->position().toPoint();
  // Moving the mouse right lowers the scroll value, so the page follows the pointer.
  horizontalScrollBar()->setValue(horizontalScrollBar()->value() - (to.x() - dragFrom_.x()));
  verticalScrollBar()->setValue(verticalScrollBar()->value() - (to.y() - dragFrom_.y()));
  // Each move is measured from the previous one, so the steps add up without drift.
  dragFrom_ = to;
}

}  // namespace pictavo
