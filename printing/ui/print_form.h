#pragma once
// The compact print dialog: the layout in groups beside a small preview; "OK" prints and
// closes.
#include "printing/ui/print_form_base.h"

class QGroupBox;
class QLabel;

namespace pictavo {

class TfrmPrint : public TPrintFormBase {
  Q_OBJECT

 public:
  TfrmPrint(const TImageIO& io, QPrinter& printer, TMeasureUnit unit, TUiLanguage language, QWidget* parent = nullptr);

 private:
  QGroupBox* BuildMargins();
  QGroupBox* BuildPositions();
  QGroupBox* BuildSize();
  QGroupBox* BuildGamma();
  QGroupBox* BuildPreview();
  QWidget* BuildButtons();
  QLabel* Label(TUiText text, QWidget* buddy);
};

}  // namespace pictavo
