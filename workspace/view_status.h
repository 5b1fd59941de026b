#pragma once
// The status bar's panels about the active view: its zoom, the image pixel under the
// pointer with its colour, the selection's size, and which image of a multi-image file it
// shows.
#include <QObject>
#include <QPoint>

class QLabel;
class QStatusBar;

namespace pictavo {

class TfrmChildView;
class TImageView;

class TViewStatus : public QObject {
  Q_OBJECT

 public:
  explicit TViewStatus(QStatusBar& bar);

  // Zoom, selection and image number of the active document (all empty without one).
  void Refresh(TfrmChildView* active);
  // The pointer over a view: its pixel and colour, or nothing once it left the image.
  void ShowPointer(TImageView& view, QPoint pixel, bool inside);

  QString ZoomText() const;
  QString PointerText() const;
  QString SelectionText() const;
  QString ImageText() const;

 private:
  QLabel* zoom_;
  QLabel* pointer_;
  QLabel* selection_;
  QLabel* image_;
};

}  // namespace pictavo
