/*
 * Implements the scroll-area image view, where zoom_, the scroll bars and centered_ feed
 * Geometry(), from which every paint, hit test and scroll-range update takes its mapping. Image
 * edits come in through the TViewLink methods and end in ImageChanged, which syncs the masks,
 * recomputes the scroll ranges, repaints and signals. A left-button drag builds dragRect_ in image
 * pixels; paintEvent outlines it while dragging, and on release it becomes the selection mask.
 * SetZoom and Ctrl with the wheel both go through SetZoomAbout, which keeps one image point still
 * on screen.
 */
#include "view/image_view.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QPainter>
#include <QScrollBar>
#include <cmath>

#include "imageio/params.h"
#include "view/selection_rect.h"
#include "view/view_painter.h"

namespace pictavo {

TImageView::TImageView(QWidget* parent)
    : QAbstractScrollArea(parent), dpiX_(DefaultDpiX()), dpiY_(DefaultDpiY()) {
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  viewport()->setCursor(Qt::CrossCursor);
  // Without tracking, mouseMoveEvent would arrive only while a button is held, and PointerMove
  // would stop following a hovering pointer.
  viewport()->setMouseTracking(true);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  SyncMasksToImage();
}

TImageView::~TImageView() { NotifyDestroying(); }

void TImageView::SetBackground(TColor color) {
  background_ = color;
  viewport()->update();
}

void TImageView::Resolution(std::int32_t& dpiX, std::int32_t& dpiY) const {
  dpiX = dpiX_;
  dpiY = dpiY_;
}

void TImageView::SetResolution(std::int32_t dpiX, std::int32_t dpiY) {
  dpiX_ = dpiX;
  dpiY_ = dpiY;
}

void TImageView::ImageChanged() {
  // Sampled before the sync so that SelectionChange fires only when the sync changed whether
  // anything is selected, not after every edit.
  const bool hadSelection = SelectionPresent();
  SyncMasksToImage();
  UpdateScrollBars();
  viewport()->update();
  emit ImageChange();
  if (hadSelection != SelectionPresent()) emit SelectionChange();
}

TViewGeometry TImageView::Geometry() const {
  TViewGeometry g;
  g.Zoom = zoom_;
  g.PixelRatio = devicePixelRatioF();
  g.ImageSize = QSize(image_.Width(), image_.Height());
  g.Scroll = ScrollOffset();
  if (centered_) {
    // A negative offset moves the image right and down, into the middle of the viewport.
    const QSizeF shown = g.ShownSize();
    const QSize port = viewport()->size();
    // Example: shown width 300 in a 500-wide viewport gives Scroll.x = -100, so the image's left
    // edge lands at viewport x 100.
    if (shown.width() < port.width()) g.Scroll.setX(-int((port.width() - shown.width()) / 2));
    if (shown.height() < port.height()) g.Scroll.setY(-int((port.height() - shown.height()) / 2));
  }
  return g;
}

void TImageView::SetCentered(bool centered) {
  centered_ = centered;
  viewport()->update();
}

QPoint TImageView::ScrollOffset() const {
  return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

void TImageView::SetZoom(double percent) {
  SetZoomAbout(percent, QPointF(viewport()->width() / 2.0, viewport()->height() / 2.0));
}

void TImageView::SetZoomAbout(double percent, QPointF at) {
  // Written as a negated comparison so that NaN is rejected along with zero and negative values.
  if (!(percent > 0)) return;
  const TViewGeometry before = Geometry();
  // The image point under `at` at the old scale. Example: scale 1, scroll 50, at.x 100 gives
  // anchor 150; at 200 % (scale 2) the bar is set to 300 - 100 = 200, which puts pixel 150 back
  // under x 100.
  const QPointF anchor((at.x() + before.Scroll.x()) / before.Scale(), (at.y() + before.Scroll.y()) / before.Scale());
  zoom_ = percent;
  // The ranges must widen for the new zoom before setValue, since a scroll bar clamps its value to
  // its range; near the edges that clamp still moves the anchor.
  UpdateScrollBars();
  const double scale = Geometry().Scale();
  horizontalScrollBar()->setValue(int(std::lround(anchor.x() * scale - at.x())));
  verticalScrollBar()->setValue(int(std::lround(anchor.y() * scale - at.y())));
  viewport()->update();
  emit ZoomChange();
}

double TImageView::FitZoom() const {
  // maximumViewportSize is the room without scroll bars, so the fitted image needs none.
  return pictavo::FitZoom(QSize(image_.Width(), image_.Height()), maximumViewportSize(), devicePixelRatioF());
}

void TImageView::Fit() { SetZoom(FitZoom()); }

QSize TImageView::Extent() const {
  // The frame is counted on both sides.
  const int frame = 2 * frameWidth();
  return Geometry().ImageExtent() + QSize(frame, frame);
}

void TImageView::UpdateScrollBars() {
  const QSize shown = Geometry().ShownSize().toSize();
  // A picture that fits without scroll bars gets none, even while they are still shown.
  const QSize room = maximumViewportSize();
  const bool fits = shown.width() <= room.width() && shown.height() <= room.height();
  const QSize port = fits ? room : viewport()->size();
  // Example: shown 1200 wide in a 900-wide port gives range 0..300 with a page step of 900.
  horizontalScrollBar()->setRange(0, std::max(0, shown.width() - port.width()));
  verticalScrollBar()->setRange(0, std::max(0, shown.height() - port.height()));
  horizontalScrollBar()->setPageStep(port.width());
  verticalScrollBar()->setPageStep(port.height());
  horizontalScrollBar()->setSingleStep(20);
  verticalScrollBar()->setSingleStep(20);
}

void TImageView::SelectImageRect(const QRect& area) {
  // The masks are matched to the image first because SelectRectangle clips the area to the mask's
  // size.
  SyncMasksToImage();
  SelectRectangle(selection_, area);
  viewport()->update();
  // Emitted even when the area clips to nothing.
  emit SelectionChange();
}

void TImageView::ClearSelection() {
  // Returning early keeps SelectionChange from firing when nothing changes.
  if (!SelectionPresent()) return;
  selection_.Clear();
  viewport()->update();
  emit SelectionChange();
}

void TImageView::AssignView(const TImageView& other) {
  image_ = other.image_;
  alpha_.CopyFrom(other.alpha_);
  background_ = other.background_;
  // Writes straight into this view's resolution fields. ImageChanged comes last so masks and
  // signals follow the fully copied state; the selection is not copied.
  other.Resolution(dpiX_, dpiY_);
  ImageChanged();
}

void TImageView::AssignBitmap(const TBitmap* bitmap) {
  if (bitmap) {
    image_ = *bitmap;
  } else {
    image_.Fill(background_);
  }
  ImageChanged();
}

void TImageView::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  const TViewGeometry g = Geometry();
  PaintViewArea(painter, image_, g, event->rect(), background_);
  // During a drag the live rectangle is outlined in place of the stored selection's box.
  PaintSelectionOutline(painter, g, dragging_ ? dragRect_ : SelectionBox(selection_));
}

void TImageView::resizeEvent(QResizeEvent* event) {
  // The base call runs first so that viewport()->size() already reports the new size when the
  // ranges are recomputed.
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollBars();
}

// Nothing is blitted; paintEvent reads the new scroll values through Geometry and redraws the
// whole viewport.
void TImageView::scrollContentsBy(int, int) { viewport()->update(); }

void TImageView::mousePressEvent(QMouseEvent* event) {
  // Other buttons, an empty image and a locked canvas go to the base class, and no drag starts.
  if (event->button() != Qt::LeftButton || image_.Empty() || CanvasLocked()) {
    QAbstractScrollArea::mousePressEvent(event);
    return;
  }
  dragging_ = true;
  // ImagePixelAt clamps, so a press beside the image starts at its nearest edge pixel.
  dragStart_ = Geometry().ImagePixelAt(event->position());
  dragRect_ = QRect();
}

void TImageView::mouseMoveEvent(QMouseEvent* event) {
  const TViewGeometry g = Geometry();
  emit PointerMove(g.ImagePixelAt(event->position()), !image_.Empty() && g.ImageRect().contains(event->position()));
  if (!dragging_) return;
  // Both corners are inclusive pixels and normalized() handles drags up or left; a press and move
  // on one pixel gives a 1×1 rectangle.
  dragRect_ = QRect(dragStart_, Geometry().ImagePixelAt(event->position())).normalized();
  viewport()->update();
}

void TImageView::mouseReleaseEvent(QMouseEvent* event) {
  // A release whose press went to the base class, or of another button, leaves any drag running.
  if (!dragging_ || event->button() != Qt::LeftButton) return;
  dragging_ = false;
  // A click without a drag removes the selection, as in every rectangle tool.
  if (dragRect_.isEmpty() || dragRect_.size() == QSize(1, 1))
    ClearSelection();
  else
    SelectImageRect(dragRect_);
  dragRect_ = QRect();
  viewport()->update();
}

void TImageView::contextMenuEvent(QContextMenuEvent* event) {
  // QPointer turns null when the menu is deleted, so a destroyed menu is skipped.
  if (contextMenu_) contextMenu_->exec(event->globalPos());
}

// Ctrl with the wheel zooms about the pointer, one step of 1.25 a notch; the wheel alone
// scrolls.
void TImageView::wheelEvent(QWheelEvent* event) {
  if (!(event->modifiers() & Qt::ControlModifier)) {
    QAbstractScrollArea::wheelEvent(event);
    return;
  }
  // 120 units make one notch; high-resolution wheels send fractions, and a horizontal-only scroll
  // gives 0.
  const double notches = event->angleDelta().y() / 120.0;
  if (notches == 0) return;
  const double wanted = zoom_ * std::pow(1.25, notches);
  // Example: zoom 100 goes to 125 on one notch up and 80 on one down. Zooming out stops at
  // MinimumZoom, or at the current zoom if it is already lower, so a notch down never raises it:
  // zoom 30 with a minimum of 25 gives 25, not 24.
  SetZoomAbout(notches > 0 ? wanted : std::max(wanted, std::min(zoom_, MinimumZoom())), event->position());
  event->accept();
}

void TImageView::leaveEvent(QEvent* event) {
  QAbstractScrollArea::leaveEvent(event);
  // A null pixel with `inside` false tells listeners the pointer has left.
  emit PointerMove(QPoint(), false);
}

}  // namespace pictavo
