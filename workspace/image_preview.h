#pragma once
// The preview beside the open and save dialogs' file lists: a small picture of the
// selected file and a description of its format.
#include <QWidget>

class QLabel;

namespace pictavo {

class TImagePreview : public QWidget {
  Q_OBJECT

 public:
  explicit TImagePreview(QWidget* parent = nullptr);
  QString Description() const;

 public slots:
  void ShowFile(const QString& path);

 private:
  QLabel* picture_;
  QLabel* description_;
};

}  // namespace pictavo
