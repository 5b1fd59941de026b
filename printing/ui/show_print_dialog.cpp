/*
 * Builds the print or preview form for the requested kind, applies the component's preview font
 * and its OnIOPreview hook, then runs the form modally under an arrow cursor and reports whether
 * it was accepted.
 */
#include "printing/ui/show_print_dialog.h"

#include <QFont>
#include <memory>

#include "printing/ui/override_cursor.h"
#include "printing/ui/print_form.h"
#include "printing/ui/print_preview_form.h"

namespace pictavo {

namespace {

std::unique_ptr<TPrintFormBase> MakeForm(const TImageIO& io, int kind, QPrinter& printer, QWidget* parent) {
  const TMeasureUnit unit = io.DialogsMeasureUnit;
  const TUiLanguage language = io.UiLanguage;
  switch (kind) {
    case pkPrint: return std::make_unique<TfrmPrint>(io, printer, unit, language, parent);
    case pkPreview: return std::make_unique<TfrmPrintPreview>(io, printer, unit, language, parent);
  }
  // Any other kind yields no form, so ShowPrintDialog returns false without showing anything.
  return nullptr;
}

}  // namespace

bool ShowPrintDialog(TImageIO& io, int kind, QPrinter& printer, QWidget* parent) {
  const std::unique_ptr<TPrintFormBase> form = MakeForm(io, kind, printer, parent);
  if (!form) return false;
  QFont font;
  // The font is set only when the stored description is non-empty and parses; otherwise the form
  // keeps its default font.
  if (!io.PreviewFont.empty() && font.fromString(QString::fromStdString(io.PreviewFont))) form->setFont(font);
  if (io.OnIOPreview) io.OnIOPreview(&io, form.get());
  // The caller's hourglass covers building the form; an open form is ready for the user.
  const TOverrideCursor arrow(Qt::ArrowCursor);
  return form->exec() == QDialog::Accepted;
}

}  // namespace pictavo
