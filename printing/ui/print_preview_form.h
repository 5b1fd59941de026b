#pragma once
// The full-window print preview: the layout on a tool bar, a "&File" menu and the page
// with zoom and scrolling. Printing leaves it open; "Close" closes it with OK.
#include "printing/ui/print_form_base.h"

class QToolBar;

namespace pictavo {

class TfrmPrintPreview : public TPrintFormBase {
  Q_OBJECT

 public:
  TfrmPrintPreview(const TImageIO& io, QPrinter& printer, TMeasureUnit unit, TUiLanguage language,
                   QWidget* parent = nullptr);

 private:
  QToolBar* BuildToolBar();
  QAction* printAction_;
  QAction* setupAction_;
};

}  // namespace pictavo
