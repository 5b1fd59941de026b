#pragma once
// What the printing tests print: a document of one colour, and a printer writing PDF.
#include <QPrinter>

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

}  // namespace pictavo::test
