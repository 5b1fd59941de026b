#pragma once
// The image view: shows a document's raster with zoom and scrolling, paints a chessboard
// around it, lets the user draw a rectangle selection with the left button (not while its
// canvas is locked) and opens the document's context menu with the right one. It owns
// the image and its masks, which the I/O and processing components reach through
// TViewLink.
#include <QAbstractScrollArea>
#include <QMenu>
#include <QPointer>

#include "imageio/view_link.h"
#include "view/view_geometry.h"


namespace pictavo {

class TImageView : public QAbstractScrollArea, public TViewLink {
  Q_OBJECT

 public:
  explicit TImageView(QWidget* parent = nullptr);
  ~TImageView() override;

  // TViewLink
  TBitmap& Image() override { return image_; }
  TImageMask& AlphaMask() override { return alpha_; }
  TImageMask& SelectionMask() override { return selection_; }
  bool SelectionPresent() const override { return !selection_.IsEmpty(); }
  TColor Background() const override { return background_; }
  void SetBackground(TColor color) override;
  void Resolution(std::int32_t& dpiX, std::int32_t& dpiY) const override;
  void SetResolution(std::int32_t dpiX, std::int32_t dpiY) override;
  void ImageChanged() override;

  double Zoom() const { return zoom_; }
  // Ignored unless greater than 0; keeps the point at the viewport's centre where it can.
  void SetZoom(double percent);
  // The same, keeping the image point under `anchor` (viewport coordinates) in its place.
  void SetZoomAbout(double percent, QPointF anchor);
  // The zoom at which the whole image fits the control.
  double FitZoom() const;
  // How far zooming out goes: 25 %, or further down to what fits.
  double MinimumZoom() const { return std::min(25.0, FitZoom()); }
  // The largest zoom at which the whole image fits the control.
  void Fit();
  // The size the control needs to show the whole image at the current zoom.
  QSize Extent() const;
  // Whether an image smaller than the viewport is shown in its middle (else top left).
  void SetCentered(bool centered);

  // Selects a rectangle of image pixels, as the mouse does.
  void SelectImageRect(const QRect& area);
  void ClearSelection();

  // Copies image, alpha mask, background and resolution of another view.
  void AssignView(const TImageView& other);
  // Copies a bitmap (converted to pxRgb24 unless it is pxMono1); null fills the image
  // with the background colour.
  void AssignBitmap(const TBitmap* bitmap);

  void SetContextMenu(QMenu* menu) { contextMenu_ = menu; }
  void Refresh() { viewport()->update(); }

  TViewGeometry Geometry() const;

 signals:
  // After every load, edit or paste that changed the image (not zoom or selection).
  void ImageChange();
  // Progress of the view's long operations, in percent.
  void Progress(int percent);
  void SelectionChange();
  void ZoomChange();
  // The pointer moved over the image (`inside`) or off it.
  void PointerMove(QPoint imagePixel, bool inside);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void UpdateScrollBars();
  QPoint ScrollOffset() const;

  TBitmap image_;
  TImageMask alpha_;
  TImageMask selection_;
  TColor background_ = clWhite;
  std::int32_t dpiX_, dpiY_;
  double zoom_ = 100;
  bool centered_ = false;
  bool dragging_ = false;
  QPoint dragStart_;
  QRect dragRect_;
  QPointer<QMenu> contextMenu_;
};

}  // namespace pictavo
