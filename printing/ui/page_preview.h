#pragma once
// A page preview: the page centred on a shadowed background, drawn again whenever the
// view's size, the zoom or the layout changes. With zoom on, the wheel zooms and dragging
// scrolls.
#include <QAbstractScrollArea>
#include <QImage>
#include <functional>

namespace pictavo {

class TPagePreview : public QAbstractScrollArea {
  Q_OBJECT

 public:
  // Renders the page to fit a view of the given size; a null image shows no page.
  using TRenderer = std::function<QImage(QSize)>;

  TPagePreview(TRenderer renderer, bool zoomable, QWidget* parent = nullptr);

  // Draws the page again, e.g. after a layout change.
  void Refresh();
  const QImage& Page() const { return page_; }
  double Zoom() const { return zoom_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  QPoint PageOrigin() const;
  void UpdateScrollBars();

  TRenderer renderer_;
  bool zoomable_;
  double zoom_ = 1;
  QImage page_;
  QPoint dragFrom_;
};

}  // namespace pictavo
