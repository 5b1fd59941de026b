#pragma once
// The controls both print forms share: margins, the nine position buttons, the size mode
// with width and height, and the gamma. Each form places them in its own way; they live
// as long as the form that parents them.
#include <QObject>
#include <QString>
#include <array>

#include "imageio/image_io.h"
#include "printing/layout.h"
#include "printing/ui/print_texts.h"

class QButtonGroup;
class QComboBox;
class QToolButton;
class QWidget;

namespace pictavo {

class TNumberEdit;

class TLayoutControls : public QObject {
  Q_OBJECT

 public:
  TLayoutControls(QWidget* owner, TMeasureUnit unit, TUiLanguage language);

  TNumberEdit* LeftMargin() const { return margins_[0]; }
  TNumberEdit* TopMargin() const { return margins_[1]; }
  TNumberEdit* RightMargin() const { return margins_[2]; }
  TNumberEdit* BottomMargin() const { return margins_[3]; }
  // Row by row from the top left.
  QToolButton* PositionButton(int index) const { return positions_[std::size_t(index)]; }
  QComboBox* SizeMode() const { return sizeMode_; }
  TNumberEdit* WidthEdit() const { return width_; }
  TNumberEdit* HeightEdit() const { return height_; }
  TNumberEdit* Gamma() const { return gamma_; }

  // A widget enabled only while the size mode is "Specified size" (the width and height
  // edits are from the start).
  void AddSizeDependent(QWidget* widget);
  void SetSizeMode(TPrintSizeMode mode);

  // The layout the controls show now, in inches.
  TPrintLayout Layout() const;

 signals:
  // Any value, position or size mode changed.
  void Changed();

 private:
  TNumberEdit* MakeEdit(QWidget* owner, double step, double fallback, const char* text, TUiText hint);
  void BuildPositions(QWidget* owner);
  void UpdateSizeDependents();

  TMeasureUnit unit_;
  TUiLanguage language_;
  std::array<TNumberEdit*, 4> margins_{};
  std::array<QToolButton*, 9> positions_{};
  QButtonGroup* positionGroup_ = nullptr;
  QComboBox* sizeMode_ = nullptr;
  TNumberEdit* width_ = nullptr;
  TNumberEdit* height_ = nullptr;
  TNumberEdit* gamma_ = nullptr;
  QList<QWidget*> sizeDependents_;
};

}  // namespace pictavo
