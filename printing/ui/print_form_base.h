#pragma once
// What the two print forms share: the document, the workspace's printer, the layout
// controls, the page preview, printing and the printer setup. Each form lives for one
// showing, so every showing starts from the default layout.
#include <QDialog>

#include "imageio/image_io.h"
#include "printing/ui/layout_controls.h"
#include "printing/ui/page_preview.h"
#include "printing/ui/print_texts.h"

class QPrinter;

namespace pictavo {

class TPrintFormBase : public QDialog {
  Q_OBJECT

 public:
  TLayoutControls& Controls() const { return *controls_; }
  TPagePreview& Preview() const { return *preview_; }

  // Prints one page with the current layout, the form staying open; false when nothing
  // was printed (the user was told why).
  bool PrintNow();
  void PrintSetup();

 protected:
  TPrintFormBase(const TImageIO& io, QPrinter& printer, TMeasureUnit unit, TUiLanguage language,
                 bool zoomablePreview, QWidget* parent);
  QString Text(TUiText text) const { return PrintText(language_, text); }
  TMeasureUnit Unit() const { return unit_; }
  TUiLanguage Language() const { return language_; }

  void showEvent(QShowEvent* event) override;

 private:
  const TImageIO& io_;
  QPrinter& printer_;
  TMeasureUnit unit_;
  TUiLanguage language_;
  TLayoutControls* controls_;
  TPagePreview* preview_;
  bool shown_ = false;
};

}  // namespace pictavo
