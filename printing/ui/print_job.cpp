/*
 * Sends one page to a QPrinter, making sure it has a destination first, and reports failures as
 * text. PrintPage wraps PrintToPrinter with the destination check, a wait cursor and an error box.
 * RunPrintSetup only runs Qt's print dialog.
 */
#include "printing/ui/print_job.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include "printing/ui/print_render.h"
#include "printing/ui/override_cursor.h"

namespace pictavo {

namespace {

bool PrintsToPdf(const QPrinter& printer) { return printer.outputFormat() == QPrinter::PdfFormat; }

// Names the file or printer in the error messages.
QString Destination(const QPrinter& printer) {
  return PrintsToPdf(printer) ? QString("the PDF file %1").arg(printer.outputFileName())
                              : QString("the printer %1").arg(printer.printerName());
}

// Without any printer Qt falls back to a PDF file with no name, and a page can only go
// into a file the user names.
bool HasDestination(QPrinter& printer, QWidget* parent) {
  // A PDF printer needs a file name and a real printer must be valid; in either case no dialog is
  // shown. Otherwise the user is asked for a file.
  if (PrintsToPdf(printer) ? !printer.outputFileName().isEmpty() : printer.isValid()) return true;
  const QString file = QFileDialog::getSaveFileName(parent, "No printer is installed: print to a PDF file",
                                                    QString(), "PDF files (*.pdf)");
  // An empty name means the user cancelled. Nothing is printed and no error is shown.
  if (file.isEmpty()) return false;
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(file);
  return true;
}

}  // namespace

QString PrintToPrinter(const TImageIO& io, QPrinter& printer, const TPrintLayout& layout) {
  QPainter painter;
  if (!painter.begin(&printer)) return QString("Printing could not start on %1.").arg(Destination(printer));
  PrintImage(io, painter, layout);
  // end finishes the job. Both its result and the printer's error state are checked, since either
  // may report the failure.
  if (!painter.end() || printer.printerState() == QPrinter::Error)
    return QString("Printing on %1 failed.").arg(Destination(printer));
  return {};
}

bool PrintPage(const TImageIO& io, QPrinter& printer, const TPrintLayout& layout, QWidget* parent) {
  if (!HasDestination(printer, parent)) return false;
  QString error;
  {
    // The scope ends the wait cursor before the error box appears, so the box shows the normal
    // cursor.
    const TOverrideCursor hourglass(Qt::WaitCursor);
    error = PrintToPrinter(io, printer, layout);
  }
  if (error.isEmpty()) return true;
  QMessageBox::critical(parent, QApplication::applicationName(), error);
  return false;
}

void RunPrintSetup(QPrinter& printer, QWidget* parent) {
  QPrintDialog dialog(&printer, parent);
  // The dialog's result is not used; any choices it applied stay in the printer.
  dialog.exec();
}

}  // namespace pictavo
