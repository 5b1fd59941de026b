// The two print forms as a user meets them, their preview, and the workspace's print
// commands.
#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include "gui/gui_test_support.h"
#include "gui/print_test_document.h"
#include "imageio/image_io.h"
#include "imageio/language_table.h"
#include "printing/ui/number_edit.h"
#include "printing/ui/print_form.h"
#include "printing/ui/print_preview_form.h"
#include "printing/ui/print_render.h"
#include "printing/ui/show_print_dialog.h"
#include "workspace/main_form.h"

using namespace pictavo;
using namespace pictavo::test;

namespace {

// Collects each action's text. Separators give empty strings, as in the File menu list below.
QStringList Texts(const QList<QAction*>& actions) {
  QStringList texts;
  for (const QAction* a : actions) texts << a->text();
  return texts;
}

// Returns the bounding rectangle of every pixel exactly equal to color, or an empty rectangle when
// none matches.
QRect BoxOf(const QImage& page, QRgb color) {
  QRect box;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x)
      if (page.pixel(x, y) == color) box |= QRect(x, y, 1, 1);
  return box;
}

// Sends printer output to a PDF on a Letter page, 8.5 by 11 inches, which the position checks
// below rely on.
void Letter(QPrinter& printer, const QString& pdf) { PrintToPdf(printer, pdf, QPageSize(QPageSize::Letter)); }

}  // namespace

class PrintFormsTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;

 private slots:
  void PrintFormGroupsAndSizeFields() {
    TPrintDocument doc(60, 30, 300);
    QPrinter printer;
    Letter(printer, dir_.filePath("a.pdf"));
    TfrmPrint form(doc.io, printer, muInches, ulEnglish);
    TLayoutControls& c = form.Controls();
    c.SetSizeMode(smNormal);
    form.show();
    QCOMPARE(form.windowTitle(), QString("Print"));
    QStringList groups;
    for (QGroupBox* g : form.findChildren<QGroupBox*>()) groups << g->title();
    // The group titles carry surrounding spaces, and the first one includes the margin unit.
    QCOMPARE(groups, QStringList({" Margins (inches) ", " Position ", " Size ", " Gamma correction ", " Preview "}));
    QVERIFY(FindButton(form, "OK") && FindButton(form, "Cancel") && FindButton(form, "Print Setup"));
    // Opening chooses "Fit to page", which leaves width, height and their labels disabled.
    QCOMPARE(c.SizeMode()->currentText(), QString("Fit to page"));
    // Button 4 is Center, the fifth position in the tool tip list of the preview test.
    QVERIFY(c.PositionButton(4)->isChecked());
    const auto sizeWidgets = [&] {
      QList<QWidget*> widgets{c.WidthEdit(), c.HeightEdit()};
      for (QLabel* l : form.findChildren<QLabel*>())
        if (l->text() == "Width" || l->text() == "Height" || l->text() == "inches") widgets << l;
      return widgets;
    }();
    // The six widgets are the two edits plus the Width, Height and two inches labels.
    QCOMPARE(sizeWidgets.size(), 6);
    for (QWidget* w : sizeWidgets) QVERIFY(!w->isEnabled());
    // Switching to Specified size enables all six.
    c.SizeMode()->setCurrentText("Specified size");
    for (QWidget* w : sizeWidgets) QVERIFY(w->isEnabled());
  }

  // Texts set with SetUserUiText are used when the form is built with ulUser, with the unit name
  // added to the margins title.
  void TextsComeFromTheLanguageTable() {
    SetUserUiText(utPrintMargins, "R\u00e4nder");
    SetUserUiText(utPrintTopLeft, "Oben links");
    SetUserUiText(utOk, "Gut");
    TPrintDocument doc(60, 30, 300);
    QPrinter printer;
    TfrmPrint form(doc.io, printer, muCm, ulUser);
    QCOMPARE(form.findChildren<QGroupBox*>().first()->title(), QString(" R\u00e4nder (Cm) "));
    QCOMPARE(form.Controls().PositionButton(0)->toolTip(), QString("Oben links"));
    QVERIFY(FindButton(form, "Gut"));
    QCOMPARE(form.windowTitle(), QString("Print"));  // no user text: English
  }

  // One step is 0.01: the left margin starts at 1, so three steps give 1.03. The decimal point
  // follows TNumberEdit::DecimalPoint.
  void ArrowsStepTheTypedValues() {
    TPrintDocument doc(60, 30, 300);
    QPrinter printer;
    TfrmPrint form(doc.io, printer, muCm, ulEnglish);
    TLayoutControls& c = form.Controls();
    const QString point(QChar(TNumberEdit::DecimalPoint()));
    c.LeftMargin()->stepBy(3);
    QCOMPARE(c.LeftMargin()->text(), "1" + point + "03");
    c.Gamma()->stepBy(-25);
    QCOMPARE(c.Gamma()->text(), QString("0"));
    // Text that is not a number counts as 1 before stepping, so one step gives 1.01.
    c.WidthEdit()->setText("junk");
    c.WidthEdit()->stepBy(1);
    QCOMPARE(c.WidthEdit()->text(), "1" + point + "01");
    int cmLabels = 0;
    // Exactly two labels carry the Cm unit.
    for (QLabel* l : form.findChildren<QLabel*>()) cmLabels += l->text() == "Cm";
    QCOMPARE(cmLabels, 2);
  }

  // The preview form opens maximized with a File menu of Print, Print Setup, a separator and
  // Close. Its position tool tips run row by row from the top left.
  void PreviewFormToolBarMenuAndClose() {
    TPrintDocument doc(60, 30, 300);
    QPrinter printer;
    Letter(printer, dir_.filePath("b.pdf"));
    TfrmPrintPreview form(doc.io, printer, muInches, ulEnglish);
    QVERIFY(form.windowState() & Qt::WindowMaximized);
    QMenu* file = form.findChild<QMenuBar*>()->actions().first()->menu();
    QCOMPARE(file->title(), QString("&File"));
    QCOMPARE(Texts(file->actions()), QStringList({"Print", "Print Setup", "", "Close"}));
    TLayoutControls& c = form.Controls();
    QStringList hints;
    for (int i = 0; i < 9; ++i) hints << c.PositionButton(i)->toolTip();
    QCOMPARE(hints, QStringList({"Top Left", "Top Center", "Top Right", "Center Left", "Center", "Center Right",
                                 "Bottom Left", "Bottom Center", "Bottom Right"}));
    QCOMPARE((QStringList{c.LeftMargin()->toolTip(), c.TopMargin()->toolTip(), c.RightMargin()->toolTip(),
                          c.BottomMargin()->toolTip(), c.SizeMode()->toolTip(), c.WidthEdit()->toolTip(),
                          c.HeightEdit()->toolTip(), c.Gamma()->toolTip()}),
             QStringList({"Left Margin", "Top Margin", "Right Margin", "Bottom Margin", "Location/size", "Width",
                          "Height", "Gamma correction"}));
    form.show();
    TPagePreview& preview = form.Preview();
    const QSize fitted = preview.Page().size();
    QVERIFY(!fitted.isEmpty());
    // One upward wheel step of 120 sets the preview zoom to 1.25 and widens the page image.
    QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), {}, QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(preview.viewport(), &wheel);
    QCOMPARE(preview.Zoom(), 1.25);
    QVERIFY(preview.Page().width() > fitted.width());
    // Close, the last File action, ends the form with Accepted.
    file->actions().last()->trigger();
    QCOMPARE(form.result(), int(QDialog::Accepted));
  }

  // Each ShowPrintDialog starts from the defaults. The second showing again sees top margin 1, Fit
  // to page and Center checked, although the first showing changed all three.
  void EveryShowingStartsFromTheDefaults() {
    TPrintDocument doc(60, 30, 300);
    QPrinter printer;
    Letter(printer, dir_.filePath("c.pdf"));
    QStringList seen;
    for (int showing = 0; showing < 2; ++showing) {
      AnswerNextDialog([&seen](QWidget* w) {
        auto* form = qobject_cast<TfrmPrintPreview*>(w);
        // Any other window that shows up is simply closed.
        if (!form) {
          w->close();
          return;
        }
        TLayoutControls& c = form->Controls();
        seen << c.TopMargin()->text() + " " + c.SizeMode()->currentText() + " " +
                    QString::number(c.PositionButton(4)->isChecked());
        c.TopMargin()->setText("3");
        c.SizeMode()->setCurrentIndex(smNormal);
        c.PositionButton(0)->click();
        form->reject();
      });
      // Rejecting the preview makes ShowPrintDialog return false.
      QVERIFY(!ShowPrintDialog(doc.io, pkPreview, printer, nullptr));
      QVERIFY(DialogWasAnswered());
    }
    QCOMPARE(seen, QStringList({"1 Fit to page 1", "1 Fit to page 1"}));
    // The component's font and its preview event reach the form before it shows.
    QFont font("Serif", 17);
    doc.io.PreviewFont = font.toString().toStdString();
    bool raisedWithTheForm = false;
    // The event must come with the io as sender and the TfrmPrint as form, before the form is
    // shown.
    doc.io.OnIOPreview = [&raisedWithTheForm, &doc](void* sender, void* form) {
      raisedWithTheForm = sender == &doc.io && qobject_cast<TfrmPrint*>(static_cast<QWidget*>(form));
    };
    int pointSize = 0;
    AnswerNextDialog([&pointSize](QWidget* w) {
      pointSize = w->font().pointSize();
      w->close();
    });
    ShowPrintDialog(doc.io, pkPrint, printer, nullptr);
    QVERIFY(raisedWithTheForm);
    QCOMPARE(pointSize, 17);
    // Kind 7 returns false.
    QVERIFY(!ShowPrintDialog(doc.io, 7, printer, nullptr));
  }

  // A 600 by 300 image at 300 dpi is 2 by 1 inches. Aligned right and top inside 1 inch margins on
  // 8.5 by 11 paper, it spans 5.5 to 7.5 inches across and 1 to 2 down. That is scaled to the 500
  // high preview, with 2 pixels of rounding allowed.
  void PreviewShowsWhereThePrintoutGoes() {
    TPrintDocument doc(600, 300, 300, RgbColor(0, 0, 255));
    QPrinter printer(QPrinter::HighResolution);
    Letter(printer, dir_.filePath("d.pdf"));
    TPrintLayout layout;
    layout.SizeMode = smNormal;
    layout.Horizontal = hpRight;
    layout.Vertical = vpTop;
    const QImage page = PreviewPage(doc.io, QSize(405, 505), printer, layout);
    QCOMPARE(page.height(), 500);
    // On paper the image spans 5.5 to 7.5 inches across and 1 to 2 down, of 8.5 x 11.
    const QRect box = BoxOf(page, qRgb(0, 0, 255));
    QVERIFY(std::abs(box.left() - page.width() * 5.5 / 8.5) <= 2);
    QVERIFY(std::abs(box.right() + 1 - page.width() * 7.5 / 8.5) <= 2);
    QVERIFY(std::abs(box.bottom() + 1 - page.height() * 2 / 11) <= 2);
    // The margin frame starts one scaled inch in, inverted on white paper.
    const int inch = int(printer.resolution() * (500.0 / printer.height()));
    // Counted between the frame's top and bottom edges.
    const auto darkInColumn = [&page, inch](int x) {
      int dark = 0;
      for (int y = inch + 1; y < page.height() - inch - 1; ++y) dark += page.pixel(x, y) == qRgb(0, 0, 0);
      return dark;
    };
    // Counts the rows strictly between the two horizontal frame edges.
    const int frameHeight = page.height() - 2 * inch - 2;
    // A dashed line darkens more than half of those rows, but not all. The columns on either side
    // of it hold no black.
    QVERIFY(darkInColumn(inch) > frameHeight / 2 && darkInColumn(inch) < frameHeight);  // dashed
    QCOMPARE(darkInColumn(inch - 1), 0);
    QCOMPARE(darkInColumn(inch + 1), 0);
  }

  // Gamma 2 maps grey 128 to 255 * (128 / 255)^(1/2), about 180.7, so 181 with a tolerance of one.
  // The document's own pixel stays 128.
  void PreviewAppliesGammaWithoutTouchingTheDocument() {
    // Larger than the preview, so it is shrunk before the correction.
    TPrintDocument doc(2000, 1000, 300, RgbColor(128, 128, 128));
    QPrinter printer(QPrinter::HighResolution);
    Letter(printer, dir_.filePath("g.pdf"));
    TPrintLayout layout;
    layout.Gamma = 2;
    const QImage page = PreviewPage(doc.io, QSize(405, 505), printer, layout);
    QVERIFY(std::abs(qGray(page.pixel(page.width() / 2, page.height() / 2)) - 181) <= 1);
    QCOMPARE(doc.view.Image().GetPixel(1000, 500), (TBgrTriple{128, 128, 128}));
  }

  // A 3 by 3 preview gives a null page, while a 300 by 300 preview of an empty image is plain
  // white paper. The preview widget also gives a null page when resized to 3 by 3.
  void TinyPreviewsAndEmptyImagesDrawNothing() {
    TPrintDocument empty(0, 0, 300);
    QPrinter printer(QPrinter::HighResolution);
    Letter(printer, dir_.filePath("e.pdf"));
    TPrintLayout layout;
    QVERIFY(PreviewPage(empty.io, QSize(3, 3), printer, layout).isNull());
    const QImage blank = PreviewPage(empty.io, QSize(300, 300), printer, layout);
    QVERIFY(!blank.isNull());
    QCOMPARE(blank.pixel(blank.width() / 2, blank.height() / 2), qRgb(255, 255, 255));
    TfrmPrintPreview form(empty.io, printer, muInches, ulEnglish);
    form.show();
    form.Preview().resize(3, 3);
    form.Preview().Refresh();
    QVERIFY(form.Preview().Page().isNull());
  }

  // Runs only where no printer is installed. There, OK asks for a PDF file name, writes a
  // non-empty file to it and switches the printer to PDF output.
  void NoPrinterOffersAPdfFile() {
    TPrintDocument doc(60, 30, 300);
    QPrinter printer(QPrinter::HighResolution);
    if (!QPrinterInfo::availablePrinters().isEmpty()) QSKIP("a printer is installed here");
    printer.setFullPage(true);
    TfrmPrint form(doc.io, printer, muInches, ulEnglish);
    form.show();
    const QString pdf = dir_.filePath("chosen.pdf");
    AnswerNextDialog([pdf](QWidget* w) {
      auto* files = qobject_cast<QFileDialog*>(w);
      if (!files) {
        w->close();
        return;
      }
      files->selectFile(pdf);
      static_cast<QDialog*>(files)->accept();
    });
    FindButton(form, "OK")->click();
    QVERIFY(DialogWasAnswered());
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QVERIFY(QFileInfo(pdf).size() > 0);
    QCOMPARE(printer.outputFormat(), QPrinter::PdfFormat);
  }

  // Print needs a document while PrintSetup does not, and the workspace printer prints the full
  // page.
  void WorkspaceCommandsOpenTheForms() {
    TMainForm main;
    main.show();
    TMainActions& a = main.Actions();
    main.UpdateCommandStates();
    QVERIFY(!a.MenuItem(TCommand::Print)->isEnabled());
    QVERIFY(a.MenuItem(TCommand::PrintSetup)->isEnabled());
    TfrmChildView* doc = main.OpenDocument("Untitled", true);
    main.UpdateCommandStates();
    for (QAction* action : {a.MenuItem(TCommand::Print), a.MenuItem(TCommand::PrintPreview), a.ContextItem(TCommand::Print)})
      QVERIFY(action->isEnabled());
    QVERIFY(main.PrintCommands().Printer().fullPage());

    QString opened;
    // The expected names carry no suffix, so each form must show while an arrow override cursor is
    // set, and none may remain afterwards.
    const auto answer = [&opened](QWidget* w) {
      opened = w->metaObject()->className();
      const QCursor* cursor = QGuiApplication::overrideCursor();
      if (!cursor || cursor->shape() != Qt::ArrowCursor) opened += " under a busy cursor";
      w->close();
    };
    AnswerNextDialog(answer);
    a.ContextItem(TCommand::Print)->trigger();
    QCOMPARE(opened, QString("pictavo::TfrmPrint"));
    AnswerNextDialog(answer);
    a.MenuItem(TCommand::PrintPreview)->trigger();
    QCOMPARE(opened, QString("pictavo::TfrmPrintPreview"));
    QVERIFY(!QGuiApplication::overrideCursor());
    AnswerNextDialog([&opened](QWidget* w) {
      opened = qobject_cast<QPrintDialog*>(w) ? "print dialog" : "other";
      w->close();
    });
    // PrintSetup opens a QPrintDialog.
    a.MenuItem(TCommand::PrintSetup)->trigger();
    QCOMPARE(opened, QString("print dialog"));
    // Cleared so that closing the document raises no save question.
    doc->Modified = false;
    doc->close();
  }
};

QTEST_MAIN(PrintFormsTest)
#include "print_forms_test.moc"
