// The Image menu: the simple commands, the size dialog with its aspect lock and limits,
// and the rotate preview.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMessageBox>
#include <QSpinBox>
#include <QtTest>

#include "formats/install.h"
#include "gui/gui_test_support.h"
#include "processing/image_proc.h"
#include "workspace/image_commands.h"
#include "workspace/main_form.h"
#include "workspace/rotate_dialog.h"
#include "workspace/size_dialog.h"

using namespace pictavo;
using namespace pictavo::test;

namespace {

// Channels depend on position, so pixels differ; for (2, 1) the channels are 81, 32 and 5, and the
// casts wrap past 255.
TBitmap Pattern(int w, int h) {
  TBitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      b.SetPixel(x, y, TBgrTriple{std::uint8_t(x * 40 + 1), std::uint8_t(y * 30 + 2), std::uint8_t(x * y + 3)});
  return b;
}

// The bitmap after one processing step on a bare copy.
TBitmap Processed(const TBitmap& source, const std::function<void(TImageProc&)>& step) {
  // The same operation is applied to a copy by a detached TImageProc, giving the expected image
  // for comparison.
  TBitmap copy = source;
  TImageProc proc;
  proc.SetTargetBitmap(&copy);
  proc.SetBackground(clWhite);  // as a document's view
  step(proc);
  return copy;
}

}  // namespace

// These registrations let the types serve as QTest data columns.
Q_DECLARE_METATYPE(std::function<void(pictavo::TImageProc&)>)
Q_DECLARE_METATYPE(pictavo::TCommand)

class ImageCommandsTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TMainForm> form_;

  // Undo history and the modified flag are cleared after loading, so each test starts from an
  // unchanged document with nothing to undo.
  TfrmChildView* Document(const TBitmap& image) {
    TfrmChildView* doc = form_->OpenDocument("Untitled", true);
    doc->View()->AssignBitmap(&image);
    doc->View()->Proc().ClearUndo();
    doc->Modified = false;
    return doc;
  }
  // Runs a size command with the fields typed as given, then OK.
  void RunSize(TCommand command, const QString& width, const QString& height) {
    // The aspect lock is turned off before typing, so the height keeps the typed value instead of
    // being derived from the width.
    AnswerNextDialog([width, height](QWidget* w) {
      auto* dialog = qobject_cast<Tfrmsize*>(w);
      QVERIFY(dialog);
      dialog->AspectRatio()->setChecked(false);
      dialog->WidthField()->setText(width);
      dialog->HeightField()->setText(height);
      dialog->accept();
    });
    form_->RunCommand(command);
    // This fails when no modal appeared while the poller was waiting.
    QVERIFY(DialogWasAnswered());
  }

 private slots:
  void initTestCase() {
    InstallFormatCodecs();
    InstallLzwHooks();
  }
  // Each test function gets a fresh, shown main window; cleanup closes its documents without the
  // save question before destroying it.
  void init() {
    form_ = std::make_unique<TMainForm>();
    form_->show();
  }
  void cleanup() {
    CloseAllQuietly(*form_);
    form_.reset();
  }

  void AspectLockFollowsTheTypedSide_data() {
    QTest::addColumn<QSize>("start");
    QTest::addColumn<bool>("typeWidth");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("other");
    // For 2x1 the lock gives 3*1/2 = 1.5, which becomes 2, and 5*1/2 = 2.5, which becomes the even
    // 2. For 300x200, width 150 gives 150*200/300 = 100 and height 50 gives 50*300/200 = 75.
    QTest::newRow("1.5 goes up to 2") << QSize(2, 1) << true << "3" << "2";
    QTest::newRow("2.5 goes to the even 2") << QSize(2, 1) << true << "5" << "2";
    QTest::newRow("not a number gives 0") << QSize(2, 1) << true << "" << "0";
    QTest::newRow("300x200 width 150") << QSize(300, 200) << true << "150" << "100";
    QTest::newRow("300x200 height 50") << QSize(300, 200) << false << "50" << "75";
    // 40000 x 60000 is past 32 bits; the lock still gets it right.
    QTest::newRow("large product") << QSize(60000, 40000) << true << "60000" << "40000";
  }
  void AspectLockFollowsTheTypedSide() {
    QFETCH(QSize, start);
    QFETCH(bool, typeWidth);
    QFETCH(QString, typed);
    QFETCH(QString, other);
    // Passing true gives the resample form, whose filter list starts at rfNone.
    Tfrmsize dialog(nullptr, "Resample", start, true);
    dialog.show();
    QCOMPARE(dialog.WidthField()->text(), QString::number(start.width()));
    QCOMPARE(dialog.HeightField()->text(), QString::number(start.height()));
    QCOMPARE(dialog.FilterList()->currentIndex(), int(rfNone));
    (typeWidth ? dialog.WidthField() : dialog.HeightField())->setText(typed);
    // Setting the text updates the locked field at once, so it can be read straight after.
    QCOMPARE((typeWidth ? dialog.HeightField() : dialog.WidthField())->text(), other);
  }

  void AspectLockOffLeavesTheOtherField() {
    Tfrmsize dialog(nullptr, "Resample", QSize(300, 200), true);
    dialog.show();
    dialog.AspectRatio()->setChecked(false);
    dialog.WidthField()->setText("150");
    QCOMPARE(dialog.HeightField()->text(), QString("200"));
  }

  void ResizeHidesTheFilterButKeepsTheLock() {
    Tfrmsize dialog(nullptr, "Resize", QSize(300, 200), false);
    dialog.show();
    QVERIFY(!dialog.FilterList()->isVisible());
    QVERIFY(dialog.AspectRatio()->isChecked());
    QCOMPARE(dialog.windowTitle(), QString("Resize"));
    QVERIFY(dialog.WidthField()->hasFocus() || !QApplication::focusWidget());
  }

  void SizeLimits_data() {
    QTest::addColumn<qint64>("width");
    QTest::addColumn<qint64>("height");
    QTest::addColumn<bool>("refused");
    // A zero side is allowed, 65535 by 4096 passes, a side of 65536 is refused, and 65535 by 65535
    // is refused by the total pixel cap although each side alone is allowed.
    QTest::newRow("0 does nothing, refuses nothing") << qint64(0) << qint64(5) << false;
    QTest::newRow("largest side") << qint64(65535) << qint64(4096) << false;
    QTest::newRow("side past 65535") << qint64(65536) << qint64(1) << true;
    QTest::newRow("past the pixel cap") << qint64(65535) << qint64(65535) << true;
  }
  void SizeLimits() {
    QFETCH(qint64, width);
    QFETCH(qint64, height);
    QFETCH(bool, refused);
    // An empty SizeRefusal string means the size is allowed.
    QCOMPARE(!SizeRefusal(width, height).isEmpty(), refused);
  }

  void TooLargeSizeIsRefusedAndTheDialogStaysOpen() {
    Tfrmsize dialog(nullptr, "Resize", QSize(4, 4), false);
    dialog.show();
    dialog.WidthField()->setText("70000");
    // The answer is armed before accept, because the refusal box opens inside accept; the dialog
    // must then stay open with result 0.
    AnswerNextMessageBox("OK");
    dialog.accept();
    QVERIFY(DialogWasAnswered());
    QVERIFY(LastDialogText().contains("too large"));
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), 0);
  }

  void ResizeAddsWhiteAndUndoRestores() {
    const TBitmap original = Pattern(4, 4);
    TfrmChildView* doc = Document(original);
    // The frame is the document's size beyond its view, so the later check expects the window to
    // fit the new image exactly.
    const QSize frame = doc->size() - doc->View()->size();
    // Resizing 4x4 to 6x2 keeps the top-left 4x2 pixels and fills the two new columns with white.
    RunSize(TCommand::Resize, "6", "2");
    const TBitmap& image = doc->View()->Image();
    QCOMPARE(image.Width(), 6);
    QCOMPARE(image.Height(), 2);
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 4; ++x) QCOMPARE(image.GetPixel(x, y), original.GetPixel(x, y));
      for (int x = 4; x < 6; ++x) QCOMPARE(image.GetPixel(x, y), (TBgrTriple{255, 255, 255}));
    }
    QCOMPARE(doc->size(), QSize(6, 2) + frame);
    QVERIFY(doc->Modified);
    form_->RunCommand(TCommand::Undo);
    QVERIFY(doc->View()->Image() == original);
  }

  void ResampleUsesTheChosenFilter() {
    const TBitmap original = Pattern(8, 8);
    TfrmChildView* doc = Document(original);
    AnswerNextDialog([](QWidget* w) {
      auto* dialog = qobject_cast<Tfrmsize*>(w);
      dialog->WidthField()->setText("4");  // the lock makes the height 4
      dialog->FilterList()->setCurrentIndex(rfLanczos3);
      dialog->accept();
    });
    form_->RunCommand(TCommand::Resample);
    // The expected image comes from the same Resample call on a bare copy, 8x8 to 4x4 with
    // Lanczos3.
    const TBitmap expected = Processed(original, [](TImageProc& p) { p.Resample(4, 4, rfLanczos3); });
    QVERIFY(doc->View()->Image() == expected);
  }

  void ZeroFieldRecordsUndoAndChangesNothingElse() {
    const TBitmap original = Pattern(4, 4);
    TfrmChildView* doc = Document(original);
    // The text "abc" counts as 0, so the pixels stay unchanged. An undo step is still recorded and
    // the Undo item is enabled, while the document stays unmodified.
    RunSize(TCommand::Resample, "abc", "3");
    QVERIFY(doc->View()->Image() == original);
    QVERIFY(doc->View()->Proc().CanUndo());
    QVERIFY(form_->Actions().MenuItem(TCommand::Undo)->isEnabled());
    QVERIFY(!doc->Modified);
  }

  void DialogsRefuseAnImageWithoutPixels_data() {
    QTest::addColumn<TCommand>("command");
    QTest::newRow("Resize") << TCommand::Resize;
    QTest::newRow("Resample") << TCommand::Resample;
    QTest::newRow("Rotate") << TCommand::Rotate;
  }
  void DialogsRefuseAnImageWithoutPixels() {
    QFETCH(TCommand, command);
    TfrmChildView* doc = form_->OpenDocument("Untitled", true);
    // Each of the three commands must show the no-pixels message for a zero-size image instead of
    // opening its dialog.
    doc->View()->Image().SetSize(0, 0);
    AnswerNextMessageBox("OK");
    form_->RunCommand(command);
    QVERIFY(DialogWasAnswered());
    QCOMPARE(LastDialogText(), QString(kImageHasNoPixels));
  }

  void SimpleCommandsMatchTheirOperations_data() {
    QTest::addColumn<TCommand>("command");
    QTest::addColumn<std::function<void(TImageProc&)>>("operation");
    using Op = std::function<void(TImageProc&)>;
    QTest::newRow("Negative") << TCommand::Negative << Op([](TImageProc& p) { p.MakeNegative(); });
    QTest::newRow("Grayscale") << TCommand::Grayscale << Op([](TImageProc& p) { p.ToGrayscale(); });
    QTest::newRow("Flip Vertical") << TCommand::FlipVertical << Op([](TImageProc& p) { p.Flip(1); });
    QTest::newRow("Flip Horizontal") << TCommand::FlipHorizontal << Op([](TImageProc& p) { p.Flip(0); });
    QTest::newRow("Rotate Left") << TCommand::RotateLeft << Op([](TImageProc& p) { p.Rotate(false, 90); });
    QTest::newRow("Rotate Right") << TCommand::RotateRight << Op([](TImageProc& p) { p.Rotate(false, 270); });
  }
  void SimpleCommandsMatchTheirOperations() {
    QFETCH(TCommand, command);
    QFETCH(std::function<void(TImageProc&)>, operation);
    const TBitmap original = Pattern(5, 3);
    TfrmChildView* doc = Document(original);
    form_->RunCommand(command);
    // Each menu command must give the same pixels as its TImageProc call on a bare copy, and one
    // Undo must restore the original.
    QVERIFY(doc->View()->Image() == Processed(original, operation));
    // This rules out an operation that leaves the 5x3 pattern unchanged, which would make the
    // previous check pass without testing anything.
    QVERIFY(!(doc->View()->Image() == original));
    form_->RunCommand(TCommand::Undo);
    QVERIFY(doc->View()->Image() == original);
  }

  void ContextMenuTurnsAreLive() {
    Document(Pattern(5, 3));
    // Command states are refreshed explicitly after the document opens, before the actions are
    // read.
    form_->UpdateCommandStates();
    for (TCommand c : {TCommand::RotateLeft, TCommand::RotateRight}) {
      QVERIFY(form_->Actions().ContextItem(c)->isEnabled());
      QVERIFY(form_->Actions().MenuItem(c)->isEnabled());
    }
    QVERIFY(!form_->Actions().MenuItem(TCommand::ImageColors)->isVisible());
  }

  void ImageColorsCountsWithoutRecordingUndo() {
    TfrmChildView* doc = Document(Pattern(2, 1));
    AnswerNextMessageBox("OK");
    form_->RunCommand(TCommand::ImageColors);
    // The 2x1 pattern's two pixels differ only in their first channel, 1 and 41, so the count is
    // 2; the message text is compared verbatim.
    QCOMPARE(LastDialogText(), QString("The current images has 2 colors."));
    // Counting colours must not record an undo step.
    QVERIFY(!doc->View()->Proc().CanUndo());
  }

  void RotatePreviewTurnsTheUnrotatedCopy() {
    TImageView source;
    const TBitmap original = Pattern(20, 10);
    source.AssignBitmap(&original);
    TfrmRotate dialog(nullptr, source);
    dialog.show();
    TImageBox* preview = dialog.Preview();
    const TBitmap copy = preview->Image();
    // The preview is the 20x10 source resampled to width 193 with its aspect kept, and 193*10/20 =
    // 96.5.
    QCOMPARE(copy.Width(), 193);
    QCOMPARE(copy.Height(), 96);  // 96.5, truncated as Resample keeps an aspect
    dialog.AngleField()->setValue(45);
    // Each change re-renders from the unrotated copy, so at 90 the preview equals one 90-degree
    // turn of that copy, not a further turn of the 45-degree image.
    QVERIFY(!(preview->Image() == copy));
    dialog.AngleField()->setValue(90);
    QVERIFY(preview->Image() == Processed(copy, [](TImageProc& p) { p.Rotate(false, 90); }));
    dialog.AntialiasBox()->setChecked(true);
    QVERIFY(preview->Image() == Processed(copy, [](TImageProc& p) { p.Rotate(true, 90); }));
  }

  void RotatePreviewOfAVeryWideImageKeepsOneRow() {
    TImageView source;
    // Width 193 would give 193*1/4000, below one row, yet the height stays 1.
    const TBitmap wide(4000, 1);
    source.AssignBitmap(&wide);
    TfrmRotate dialog(nullptr, source);
    QCOMPARE(dialog.Preview()->Image().Width(), 193);
    QCOMPARE(dialog.Preview()->Image().Height(), 1);
  }

  void RotateOkTurnsTheDocumentAndCancelDoesNot() {
    const TBitmap original = Pattern(6, 4);
    TfrmChildView* doc = Document(original);
    // Cancelling after changing the angle must leave both the pixels and the undo history
    // untouched.
    AnswerNextDialog([](QWidget* w) {
      auto* dialog = qobject_cast<TfrmRotate*>(w);
      dialog->AngleField()->setValue(30);
      dialog->reject();
    });
    form_->RunCommand(TCommand::Rotate);
    QVERIFY(DialogWasAnswered());
    QVERIFY(doc->View()->Image() == original);
    QVERIFY(!doc->View()->Proc().CanUndo());

    AnswerNextDialog([](QWidget* w) {
      auto* dialog = qobject_cast<TfrmRotate*>(w);
      dialog->AngleField()->setValue(30);
      dialog->AntialiasBox()->setChecked(true);
      dialog->accept();
    });
    form_->RunCommand(TCommand::Rotate);
    // OK applies the chosen angle and antialiasing to the document as a single undoable step.
    QVERIFY(doc->View()->Image() == Processed(original, [](TImageProc& p) { p.Rotate(true, 30); }));
    form_->RunCommand(TCommand::Undo);
    QVERIFY(doc->View()->Image() == original);
  }
};

// This creates the application the widgets need and runs each private slot as a test.
QTEST_MAIN(ImageCommandsTest)
#include "image_commands_test.moc"
