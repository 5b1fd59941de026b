#pragma once
// The size dialog of Resize and Resample: width and height with an aspect-ratio lock and,
// for Resample, the filter.
#include <QDialog>
#include <cstdint>

#include "processing/resample.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;

namespace pictavo {

// The other side when one side becomes `typed` and the aspect is kept: typed x to ÷ from,
// rounded half to even, in 64 bits so large sides cannot overflow; 0 when `from` is 0.
std::int64_t AspectFollow(std::int64_t typed, std::int32_t from, std::int32_t to);

// Why a new size cannot be made, or empty when it can. Sides of 0 or less are not refused
// here: they mean "do nothing".
QString SizeRefusal(std::int64_t width, std::int64_t height);

class Tfrmsize : public QDialog {
  Q_OBJECT

 public:
  // `caption` is "Resize" or "Resample"; the filter group shows only with `withFilter`.
  Tfrmsize(QWidget* parent, const QString& caption, QSize start, bool withFilter);

  // A field as a number: 0 when its text is not one.
  std::int64_t NewWidth() const;
  std::int64_t NewHeight() const;
  TResampleFilter Filter() const;

  QLineEdit* WidthField() const { return width_; }
  QLineEdit* HeightField() const { return height_; }
  QCheckBox* AspectRatio() const { return aspect_; }
  QComboBox* FilterList() const { return filter_; }

  void accept() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FollowWidth();
  void FollowHeight();

  QSize start_;
  bool updating_ = false;
  QLineEdit* width_;
  QLineEdit* height_;
  QCheckBox* aspect_;
  QComboBox* filter_;
  QGroupBox* filterGroup_;
};

}  // namespace pictavo
