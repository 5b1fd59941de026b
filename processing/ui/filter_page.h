#pragma once
// The User filter page: the nine coefficients and the divisor of a 3 x 3 convolution,
// the presets, and loading and saving filter files.
#include "processing/ui/effects_page_widget.h"

class QLineEdit;

namespace pictavo {

class TFilterPage : public TEffectsPageWidget {
  Q_OBJECT

 public:
  TFilterPage(TEffectParams& params, QWidget* parent = nullptr);
  // Reads a filter file into the record and shows it; a file that cannot be opened is
  // reported and changes nothing. Returns whether the file was read.
  bool LoadFrom(const QString& path);
  // Writes the record as a filter file; failures are reported. Returns success.
  bool SaveTo(const QString& path);
  QSpinBox* Coefficient(int index) const { return coefficients_[index]; }
  QLineEdit* Divisor() const { return divisor_; }
  QListWidget* Presets() const { return presets_; }

 private:
  QLayout* BuildValues();
  void AskLoad();
  void AskSave();

  QSpinBox* coefficients_[9] = {};
  QLineEdit* divisor_ = nullptr;
  QListWidget* presets_ = nullptr;
  QString loadTitle_, saveTitle_;
};

}  // namespace pictavo
