// Printing into a real PDF and reading the page back with pdftoppm: sizes, positions,
// gamma, margins typed in centimetres, and a file that cannot be written.
#include <QComboBox>
#include <QGroupBox>
#include <QMenuBar>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include "gui/gui_test_support.h"
#include "gui/print_test_document.h"
#include "imageio/image_io.h"
#include "printing/ui/number_edit.h"
#include "printing/ui/print_form.h"
#include "printing/ui/print_job.h"
#include "printing/ui/print_preview_form.h"

using namespace pictavo;
using namespace pictavo::test;

namespace {

// Prints images through PrintToPrinter into PDF files in a temporary folder, rasterises the first
// page with pdftoppm at kRasterDpi and measures where the dark pixels landed. Every expected
// position follows from 300 pixels per inch and one-inch margins, so an 8.5 x 11 inch page becomes
// 2550 x 3300 pixels. Two tests go through the forms instead: one types centimetre margins into
// TfrmPrint, the other presses Print in TfrmPrintPreview with a path that cannot be created.
constexpr int kRasterDpi = 300;

// ExactMatch keeps the custom size as given instead of letting Qt snap it to a nearby standard
// paper.
QPageSize Paper(QSizeF inches) { return QPageSize(inches, QPageSize::Inch, "test", QPageSize::ExactMatch); }

TPrintLayout Layout(TPrintSizeMode mode, THorzPosition h, TVertPosition v) {
  TPrintLayout layout;
  layout.SizeMode = mode;
  layout.Horizontal = h;
  layout.Vertical = v;
  return layout;
}

// The PDF's first page at 300 dpi.
QImage Rasterise(const QString& pdf) {
  const QString stem = pdf + "-page";
  // -singlefile makes pdftoppm write stem.png with no page number; the call blocks until pdftoppm
  // ends, and if it fails the QImage below is null and the size checks fail.
  QProcess::execute("pdftoppm", {"-r", QString::number(kRasterDpi), "-png", "-singlefile", pdf, stem});
  return QImage(stem + ".png");
}

// The smallest rectangle holding every pixel darker than mid-gray.
QRect DarkBox(const QImage& page) {
  // A null QRect united with one pixel becomes that pixel, so a page with no dark pixel gives a
  // null rectangle.
  QRect box;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x)
      if (qGray(page.pixel(x, y)) < 128) box |= QRect(x, y, 1, 1);
  return box;
}

bool Near(int a, int b) { return std::abs(a - b) <= 2; }

}  // namespace

class PrintingTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  QString Pdf(const char* name) const { return dir_.filePath(name); }

  // Prints and reads the page back; the test is skipped without pdftoppm.
  QImage PrintPage(const TImageIO& io, const TPrintLayout& layout, QSizeF paper, const char* name) {
    QPrinter printer(QPrinter::HighResolution);
    PrintToPdf(printer, Pdf(name), Paper(paper));
    // An error is only logged; the tests judge the rasterised page.
    const QString error = PrintToPrinter(io, printer, layout);
    if (!error.isEmpty()) qWarning() << error;
    return Rasterise(Pdf(name));
  }

 private slots:
  void init() {
    if (QStandardPaths::findExecutable("pdftoppm").isEmpty()) QSKIP("pdftoppm is not installed");
  }

  void NormalSizeAtTheTopLeftMargin() {
    TPrintDocument doc(600, 300, 300);
    const QImage page = PrintPage(doc.io, Layout(smNormal, hpLeft, vpTop), {8.5, 11}, "normal.pdf");
    QCOMPARE(page.size(), QSize(2550, 3300));
    const QRect box = DarkBox(page);
    // A 600 x 300 image at 300 dpi is 2 x 1 inches, so from the one-inch margin it covers 300..899
    // across and 300..599 down.
    QVERIFY2(Near(box.left(), 300) && Near(box.right(), 899) && Near(box.top(), 300) && Near(box.bottom(), 599),
             qPrintable(QString("block at %1,%2 .. %3,%4").arg(box.left()).arg(box.top()).arg(box.right()).arg(box.bottom())));
  }

  void BottomRightEndsOnTheUsableCorner() {
    TPrintDocument doc(600, 300, 300);
    const QRect box = DarkBox(PrintPage(doc.io, Layout(smNormal, hpRight, vpBottom), {8.5, 11}, "corner.pdf"));
    // right() is the last pixel, so right() + 1 is the block's edge: 2550 - 300 = 2250 across and
    // 3300 - 300 = 3000 down.
    QVERIFY(Near(box.right() + 1, 2550 - 300));
    QVERIFY(Near(box.bottom() + 1, 3300 - 300));
    QVERIFY(Near(box.width(), 600));
  }

  void FitKeepsTheShapeAndCentres() {
    // 3 x 3 inch paper with 1 inch margins leaves one square inch.
    TPrintDocument doc(200, 100, 72);
    const QRect box = DarkBox(PrintPage(doc.io, Layout(smFitToPage, hpCenter, vpCenter), {3, 3}, "fit.pdf"));
    // The 2:1 image fills the square inch's width, 300..599, and 150 pixels of its height, centred
    // at 300 + (300 - 150) / 2 = 375 down to 524.
    QVERIFY(Near(box.left(), 300) && Near(box.right(), 599));
    QVERIFY(Near(box.top(), 375) && Near(box.bottom(), 524));
  }

  void GammaTwoBrightensMiddleTones() {
    TPrintDocument doc(3, 1, 96);
    for (int x = 0; x < 3; ++x) {
      const std::uint8_t v = std::uint8_t(x == 0 ? 0 : x == 1 ? 128 : 255);
      doc.view.Image().SetPixel(x, 0, {v, v, v});
    }
    TPrintLayout layout = Layout(smStretchToPage, hpLeft, vpTop);
    layout.Gamma = 2;
    const QImage page = PrintPage(doc.io, layout, {3.5, 3}, "gamma.pdf");
    QCOMPARE(doc.view.Image().GetPixel(1, 0), (TBgrTriple{128, 128, 128}));
    // Three stripes of half an inch each across the usable 1.5 inches.
    const int y = 450;
    // Samples sit mid-stripe (300..449, 450..599, 600..749) at y 450, the middle of the usable
    // inch down; 128 under gamma 2 matches 255 × (128/255)^(1/2) ≈ 181, while 0 and 255 stay put.
    const int stripes[3][2] = {{375, 0}, {525, 181}, {675, 255}};
    for (const auto& [x, expected] : stripes)
      QVERIFY2(std::abs(qGray(page.pixel(x, y)) - expected) <= 3,
               qPrintable(QString("x %1: %2, not %3").arg(x).arg(qGray(page.pixel(x, y))).arg(expected)));
  }

  void AnEmptyImagePrintsABlankPage() {
    TPrintDocument doc(0, 0, 300);
    // A 0 x 0 image with the default layout still gives a 3 x 3 inch page, 900 x 900 pixels, with
    // nothing dark on it.
    const QImage page = PrintPage(doc.io, TPrintLayout{}, {3, 3}, "empty.pdf");
    QCOMPARE(page.size(), QSize(900, 900));
    QVERIFY(DarkBox(page).isNull());
  }

  void OneBitImagesAreNotGammaCorrected() {
    TPrintDocument doc(2, 1, 96, clWhite);
    doc.view.Image().SetPixelFormat(pxMono1);
    doc.view.Image().SetPixel(0, 0, TBgrTriple{});
    TPrintLayout layout = Layout(smStretchToPage, hpLeft, vpTop);
    layout.Gamma = 0.3;
    const QImage page = PrintPage(doc.io, layout, {3, 3}, "mono.pdf");
    // Three inches less two margins leaves one inch for the two stretched pixels: black over
    // 300..449, sampled at 375, white over 450..599, sampled at 525.
    QVERIFY(qGray(page.pixel(375, 450)) < 10);
    QVERIFY(qGray(page.pixel(525, 450)) > 245);
  }

  void CentimetreMarginsTypedInTheForm() {
    TPrintDocument doc(600, 300, 300);
    doc.io.DialogsMeasureUnit = muCm;
    QPrinter printer(QPrinter::HighResolution);
    PrintToPdf(printer, Pdf("cm.pdf"), Paper({8.5, 11}));
    TfrmPrint form(doc.io, printer, muCm, ulEnglish);
    form.show();
    TLayoutControls& c = form.Controls();
    QCOMPARE(form.findChildren<QGroupBox*>().first()->title(), QString(" Margins (Cm) "));
    // 2,54 cm is one inch, so the block must land where the top-left test found it, which needs
    // the comma read as the decimal mark.
    for (TNumberEdit* e : {c.LeftMargin(), c.TopMargin(), c.RightMargin(), c.BottomMargin()}) e->setText("2,54");
    c.SizeMode()->setCurrentIndex(smNormal);
    c.PositionButton(0)->click();
    QPushButton* ok = FindButton(form, "OK");
    QVERIFY(ok);
    ok->click();
    QCOMPARE(form.result(), int(QDialog::Accepted));
    const QRect box = DarkBox(Rasterise(Pdf("cm.pdf")));
    QVERIFY(Near(box.left(), 300) && Near(box.top(), 300) && Near(box.right(), 899) && Near(box.bottom(), 599));
  }

  void UnwritablePdfShowsAnErrorAndKeepsTheForm() {
    TPrintDocument doc(60, 30, 300);
    QPrinter printer(QPrinter::HighResolution);
    PrintToPdf(printer, "/nonexistent-folder/page.pdf", Paper({8.5, 11}));
    TfrmPrintPreview form(doc.io, printer, muInches, ulEnglish);
    form.show();
    QAction* print = nullptr;
    for (QAction* a : form.findChild<QMenuBar*>()->actions().first()->menu()->actions())
      if (a->text() == "Print") print = a;
    QVERIFY(print);
    // Queued before triggering, so the error box that Print shows gets its OK.
    AnswerNextMessageBox("OK");
    print->trigger();
    QVERIFY(DialogWasAnswered());
    QVERIFY2(LastDialogText().contains("/nonexistent-folder/page.pdf"), qPrintable(LastDialogText()));
    QVERIFY(form.isVisible());
  }
};

QTEST_MAIN(PrintingTest)
#include "printing_test.moc"
