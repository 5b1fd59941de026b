// The format-parameters dialog: its pages, what OK stores and Cancel does not, the preview
// and the two ways the workspace opens it.
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>

#include "formats/install.h"
#include "gui/gui_test_support.h"
#include "view/image_view.h"
#include "view/ui/params_dialog.h"
#include "workspace/image_file_dialogs.h"
#include "workspace/main_form.h"

using namespace pictavo;
using namespace pictavo::test;

namespace {

// The std::uint8_t casts wrap, so in a 300 wide image, columns 256 to 299 repeat the values of
// columns 0 to 43 in the first field.
TBitmap Gradient(int w, int h) {
  TBitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, {std::uint8_t(x), std::uint8_t(y), std::uint8_t(x ^ y)});
  return b;
}

// Returns an empty list when the dialog has no tab widget.
QStringList TabCaptions(QWidget* dialog) {
  QStringList captions;
  auto* tabs = dialog->findChild<QTabWidget*>();
  for (int i = 0; tabs && i < tabs->count(); ++i) captions << tabs->tabText(i);
  return captions;
}

// Selects the tab whose text equals caption. If several match, the last one stays current.
void ShowTab(QWidget* dialog, const QString& caption) {
  auto* tabs = dialog->findChild<QTabWidget*>();
  for (int i = 0; i < tabs->count(); ++i)
    if (tabs->tabText(i) == caption) tabs->setCurrentIndex(i);
}

}  // namespace

class ParamsDialogTest : public QObject {
  Q_OBJECT

 private:
  // Every TImageIO in these tests is attached to this 300 by 240 bitmap.
  TBitmap image_ = Gradient(300, 240);

  void Attach(TImageIO& io) {
    io.SetTargetBitmap(&image_);
    // The English UI lets captions and titles be compared with fixed English strings.
    io.UiLanguage = ulEnglish;
  }

 private slots:
  void initTestCase() {
    InstallFormatCodecs();
    InstallLzwHooks();
    // Installs the dialog that ShowParamsDialog opens, after the codecs it depends on.
    InstallParamsDialog();
  }

  // Mask 4 shows only the JPEG page. Rejecting after setting quality to 90 returns false and keeps
  // 50, while accepting returns true and stores 90.
  void JpegPageStoresQualityOnOkOnly() {
    TImageIO io;
    Attach(io);
    io.Params.JpegQuality = 50;
    QStringList captions;
    QString title;
    AnswerNextDialog([&](QWidget* w) {
      captions = TabCaptions(w);
      title = w->windowTitle();
      w->findChild<QSpinBox*>("JpegQuality")->setValue(90);
      static_cast<QDialog*>(w)->reject();
    });
    QVERIFY(!io.ShowParamsDialog(4));
    QCOMPARE(captions, QStringList{"JPEG"});
    QCOMPARE(title, QString("Paramters preview"));
    QCOMPARE(io.Params.JpegQuality, 50);

    AnswerNextDialog([](QWidget* w) {
      w->findChild<QSpinBox*>("JpegQuality")->setValue(90);
      static_cast<QDialog*>(w)->accept();
    });
    QVERIFY(io.ShowParamsDialog(4));
    QCOMPARE(io.Params.JpegQuality, 90);
  }

  // OK stores only the page that is showing. The BMP colour choice becomes 3 samples of 5 bits,
  // while the JPEG quality edited on the other page stays 50.
  void OkStoresOnlyTheShowingPage() {
    TImageIO io;
    Attach(io);
    io.Params.JpegQuality = 50;
    AnswerNextDialog([](QWidget* w) {
      w->findChild<QSpinBox*>("JpegQuality")->setValue(10);
      ShowTab(w, "BMP");
      auto* colors = w->findChild<QTabWidget*>()->currentWidget()->findChild<QComboBox*>("SamplesPerPixel");
      colors->setCurrentText("65536");
      static_cast<QDialog*>(w)->accept();
    });
    QVERIFY(io.ShowParamsDialog(kAllParamsPages));
    QCOMPARE(io.Params.SamplesPerPixel, 3);
    QCOMPARE(io.Params.BitsPerSample, 5);
    QCOMPARE(io.Params.JpegQuality, 50);
  }

  // With Params.FileType set to PNG, mask 2 | 16 shows the GIF page and then the PNG page.
  void FormatBitAddsTheRecordsOwnPage() {
    TImageIO io;
    Attach(io);
    io.Params.FileType = ftPng;
    QStringList captions;
    AnswerNextDialog([&](QWidget* w) {
      captions = TabCaptions(w);
      static_cast<QDialog*>(w)->reject();
    });
    io.ShowParamsDialog(2 | 16);
    QCOMPARE(captions, (QStringList{"GIF", "PNG"}));
  }

  // The lock box starts checked from PreviewLocked and the font comes from PreviewFont.
  // OnIOPreview receives the dialog widget. While the lock is on, the preview button is disabled
  // and any value change refreshes the preview text at once.
  void PreviewEventLockAndSize() {
    TImageIO io;
    Attach(io);
    io.PreviewLocked = true;
    io.PreviewFont = QFont("Sans", 15).toString().toStdString();
    void* raisedWith = nullptr;
    io.OnIOPreview = [&raisedWith](void*, void* form) { raisedWith = form; };
    QWidget* shown = nullptr;
    QString before, after;
    bool previewEnabled = true;
    QSize decoded;
    AnswerNextDialog([&](QWidget* w) {
      shown = w;
      auto* dialog = static_cast<TParamsDialog*>(w);
      QVERIFY(dialog->LockPreview()->isChecked());
      QCOMPARE(dialog->font().pointSize(), 15);
      previewEnabled = dialog->PreviewButton()->isEnabled();
      before = dialog->PreviewText();
      w->findChild<QSpinBox*>("JpegQuality")->setValue(5);  // the lock refreshes at once
      after = dialog->PreviewText();
      // The preview view holds a 200 by 200 piece of the 300 by 240 image.
      decoded = QSize(dialog->PreviewView()->Image().Width(), dialog->PreviewView()->Image().Height());
      dialog->reject();
    });
    io.ShowParamsDialog(4);
    QCOMPARE(raisedWith, static_cast<void*>(shown));
    QVERIFY(!previewEnabled);
    QVERIFY2(before.startsWith("Encoded size: ") && before.endsWith(" bytes"), qPrintable(before));
    QVERIFY(before != after);
    QCOMPARE(decoded, QSize(200, 200));  // the centre at 1:1
  }

  // The SaveSettings command opens all seven pages, in a fixed order, and leaves the document
  // unmodified.
  void SaveSettingsOpensEveryPage() {
    TMainForm form;
    form.show();
    TfrmChildView* doc = form.OpenDocument("Untitled", true);
    QVERIFY(form.Actions().MenuItem(TCommand::SaveSettings)->isEnabled());
    QStringList captions;
    AnswerNextDialog([&](QWidget* w) {
      captions = TabCaptions(w);
      static_cast<QDialog*>(w)->reject();
    });
    form.RunCommand(TCommand::SaveSettings);
    QCOMPARE(captions, (QStringList{"JPEG", "TIFF", "GIF", "BMP", "PCX", "PNG", "TGA"}));
    QVERIFY(!doc->Modified);
    doc->close();
  }

  // Advanced in the save dialog opens the params dialog on the page that x.jpg selects. Accepting
  // it stores quality 90 in io.Params while the save dialog is still open, before that dialog is
  // rejected.
  void SaveDialogAdvancedOpensTheChosenFormatsPage() {
    TImageIO io;
    Attach(io);
    QStringList captions;
    int qualityInside = 0;
    AnswerNextDialog([&](QWidget* w) {
      auto* save = qobject_cast<QFileDialog*>(w);
      QPushButton* advanced = nullptr;
      for (QPushButton* b : save->findChildren<QPushButton*>())
        if (b->text() == "Advanced...") advanced = b;
      QVERIFY(advanced && advanced->isEnabled());
      // The inner answer must be queued before the click that opens the params dialog.
      AnswerNextDialog([&](QWidget* p) {
        captions = TabCaptions(p);
        p->findChild<QSpinBox*>("JpegQuality")->setValue(90);
        static_cast<QDialog*>(p)->accept();
      });
      advanced->click();
      qualityInside = io.Params.JpegQuality;
      save->reject();
    });
    AskSaveImage(nullptr, io, "x.jpg");
    QCOMPARE(captions, QStringList{"JPEG"});
    QCOMPARE(qualityInside, 90);
  }
};

QTEST_MAIN(ParamsDialogTest)
#include "params_dialog_test.moc"
