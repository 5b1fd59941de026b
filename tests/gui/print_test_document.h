#pragma once
// What the printing tests print: a document of one colour, a printer writing PDF, and
// the forms' buttons by their text.
#include <QPrinter>
#include <QPushButton>

#include "imageio/image_io.h"

namespace pictavo::test {

struct TPrintDocument {
  THeadlessView view;
  TImageIO io;
  TPrintDocument(int w, int h, int dpi, TColor color = clBlack) {
    view.Image().SetSize(w, h);
    view.Image().Fill(color);
    view.SetResolution(dpi, dpi);
    io.SetAttachedView(&view);
  }
};

// Margins then count from the paper's edge, as on the workspace's printer.
inline void PrintToPdf(QPrinter& printer, const QString& file, const QPageSize& paper) {
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(file);
  printer.setPageSize(paper);
  printer.setFullPage(true);
}

inline QPushButton* FindButton(QWidget& form, const QString& text) {
  for (QPushButton* b : form.findChildren<QPushButton*>())
    if (b->text() == text) return b;
  return nullptr;
}

}  // namespace pictavo::test
