// The main window with its documents: enabling rule, status text, naming, the close
// question, zoom steps, crop, undo and the clipboard.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMdiArea>
#include <QMenu>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>

#include "formats/install.h"
#include "gui/gui_test_support.h"
#include "workspace/edit_commands.h"
#include "workspace/main_form.h"

using namespace pictavo;
using namespace pictavo::test;

namespace {

// Fills a w by h bitmap whose colour depends on the position, so a wrong crop or copy offset shows
// up as a pixel mismatch. The std::uint8_t casts wrap, so x = 40 gives 280 in the first field,
// which is stored as 24.
TBitmap Pattern(int w, int h) {
  TBitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, TBgrTriple{std::uint8_t(x * 7), std::uint8_t(y * 11), std::uint8_t(x ^ y)});
  return b;
}

}  // namespace

class MainFormTest : public QObject {
  Q_OBJECT

 private:
  // A new form is built in init and destroyed in cleanup, so no document or command state carries
  // over from one test to the next.
  std::unique_ptr<TMainForm> form_;
  TMainActions& A() { return form_->Actions(); }
  // Opens a blank document captioned Untitled. The enabling test shows that it is 300 by 300
  // pixels.
  TfrmChildView* NewBlank() { return form_->OpenDocument("Untitled", true); }

 private slots:
  // Runs once before all tests, so every test can load and save through the installed codecs.
  void initTestCase() {
    InstallFormatCodecs();
    InstallLzwHooks();
  }
  void init() {
    form_ = std::make_unique<TMainForm>();
    form_->show();
  }
  // The documents are closed through CloseAllQuietly before the form itself is destroyed.
  void cleanup() {
    CloseAllQuietly(*form_);
    form_.reset();
  }

  // With no document the size status is empty and every command that needs an image is off.
  // Commands that need none, such as New, Open, SaveAs and PasteAsNew, stay enabled.
  void EnablingRuleWithoutDocuments() {
    form_->UpdateCommandStates();
    QCOMPARE(form_->StatusSize(), QString());
    for (TCommand c : {TCommand::Save, TCommand::CopyImage, TCommand::Paste, TCommand::Crop, TCommand::ZoomIn,
                       TCommand::ZoomOut, TCommand::Undo})
      QVERIFY2(!A().ToolButton(c)->isEnabled(), "tool button enabled without documents");
    for (TCommand c : {TCommand::Save, TCommand::CopyImage, TCommand::Crop, TCommand::ActualSize, TCommand::Tile,
                       TCommand::Wallpaper})
      QVERIFY(!A().MenuItem(c)->isEnabled());
    for (TCommand c : {TCommand::New, TCommand::Open, TCommand::SaveAs, TCommand::Exit, TCommand::PasteAsNew,
                       TCommand::Help, TCommand::About, TCommand::FileView})
      QVERIFY(A().MenuItem(c)->isEnabled());
    QVERIFY(!A().ContextItem(TCommand::Crop)->isEnabled());
  }

  // With one blank document, Undo is off on the toolbar and in the menu, but its context item is
  // on. The context menu is only refined when it is about to show, as ContextMenuRefinement
  // checks.
  void EnablingRuleWithADocument() {
    NewBlank();
    form_->UpdateCommandStates();
    QCOMPARE(form_->StatusSize(), QString("W:300  H:300"));
    for (TCommand c : {TCommand::Save, TCommand::CopyImage, TCommand::Paste, TCommand::Crop, TCommand::ZoomIn})
      QVERIFY(A().ToolButton(c)->isEnabled());
    QVERIFY(!A().ToolButton(TCommand::Undo)->isEnabled());  // a blank document has nothing to undo
    QVERIFY(!A().MenuItem(TCommand::Undo)->isEnabled());
    QVERIFY(A().MenuItem(TCommand::Crop)->isEnabled());
    QVERIFY(A().MenuItem(TCommand::Wallpaper)->isEnabled());
    QVERIFY(A().ContextItem(TCommand::Undo)->isEnabled());
    QVERIFY(A().ToolButton(TCommand::Effects)->isEnabled());
    QVERIFY(A().ContextItem(TCommand::Effects)->isEnabled());
    for (TCommand c : {TCommand::Effects, TCommand::ColorAdjust}) QVERIFY(A().MenuItem(c)->isEnabled());
  }

  // AssignBitmap alone updates the size status, with no call to UpdateCommandStates.
  void StatusTextFollowsTheActiveImage() {
    TfrmChildView* doc = NewBlank();
    TBitmap image(640, 480);
    doc->View()->AssignBitmap(&image);
    QCOMPARE(form_->StatusSize(), QString("W:640  H:480"));
    // A state whose first field is zero and whose flags are false gives no text, even though it
    // carries a 640 by 480 size.
    QCOMPARE(SizeStatusText({0, false, false, QSize(640, 480)}), QString());
  }

  // Showing the Edit menu disables Crop and CopySelection while nothing is selected. The next
  // UpdateCommandStates turns Crop back on, so the refinement lasts only until that call.
  void EditMenuRefinementHoldsUntilIdle() {
    NewBlank();
    form_->UpdateCommandStates();
    QVERIFY(A().MenuItem(TCommand::Crop)->isEnabled());
    emit A().Menu(TMenuId::Edit)->aboutToShow();
    QVERIFY(!A().MenuItem(TCommand::Crop)->isEnabled());
    QVERIFY(!A().MenuItem(TCommand::CopySelection)->isEnabled());
    form_->UpdateCommandStates();
    QVERIFY(A().MenuItem(TCommand::Crop)->isEnabled());
  }

  // The tool button's status tip, sent to the main window as a QStatusTipEvent, ends up as the
  // status hint.
  void ToolButtonHintGoesToStatusPanel() {
    QStatusTipEvent tip(A().ToolButton(TCommand::Open)->statusTip());
    QApplication::sendEvent(form_.get(), &tip);
    QCOMPARE(form_->StatusHint(), QString("Open Image"));
  }

  // The number is the document count plus one, not a search for a free name. With two documents
  // open it is New3.jpg. After New3.jpg is opened and the first document closed, the count is two
  // again, so New3.jpg is offered a second time.
  void NumberedNameCountsOpenDocuments() {
    TfrmChildView* first = NewBlank();
    NewBlank();
    QCOMPARE(form_->NextNumberedName(), QString("New3.jpg"));
    form_->OpenDocument(form_->NextNumberedName(), true);
    first->close();
    QCOMPARE(form_->Documents().size(), 2);
    QCOMPARE(form_->NextNumberedName(), QString("New3.jpg"));
  }

  // A missing file still yields a document: a 300 pixel wide white blank, captioned with the full
  // argument, not marked modified.
  void MissingFileGivesBlankDocumentNamedByTheArgument() {
    TfrmChildView* doc = form_->OpenDocument("/nonexistent/missing.bmp", false);
    QCOMPARE(doc->Caption(), QString("/nonexistent/missing.bmp"));
    QCOMPARE(doc->View()->Image().Width(), 300);
    QCOMPARE(doc->View()->Image().GetPixel(150, 150), TBgrTriple::FromColor(clWhite));
    QVERIFY(!doc->Modified);
  }

  // Cancel on the save question stops the whole main window from closing. The question names the
  // document by its caption.
  void CloseQuestionCancelKeepsDocumentAndProgram() {
    TfrmChildView* doc = NewBlank();
    doc->Modified = true;
    AnswerNextMessageBox("Cancel");
    QVERIFY(!form_->close());
    QVERIFY(DialogWasAnswered());
    QCOMPARE(LastDialogText(), QString("Save Changes to Untitled?"));
    QCOMPARE(form_->Documents().size(), 1);
    QVERIFY(form_->isVisible());
  }

  // The file is written first so it can be checked, byte for byte, after No closes the modified
  // document.
  void CloseQuestionNoClosesWithoutSaving() {
    QTemporaryDir dir;
    const QString path = dir.filePath("kept.xyz");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("original");
    file.close();
    TfrmChildView* doc = form_->OpenDocument(path, true);
    doc->Modified = true;
    AnswerNextMessageBox("&No");
    QVERIFY(doc->close());
    QCOMPARE(form_->Documents().size(), 0);
    QFile check(path);
    QVERIFY(check.open(QIODevice::ReadOnly));
    QCOMPARE(check.readAll(), QByteArray("original"));
  }

  void CloseQuestionYesWithFailedSaveKeepsTheWindow() {
    QTemporaryDir dir;
    const QString path = dir.filePath("picture.png");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    TfrmChildView* doc = form_->OpenDocument(path, true);
    // Replacing the image with an empty bitmap makes the save chosen in the close question fail.
    doc->View()->Image() = TBitmap();  // no writer saves an empty image
    doc->Modified = true;
    // "Yes", then the error box of the failed save.
    AnswerNextDialog([](QWidget* question) {
      AnswerNextMessageBox("OK");
      for (QAbstractButton* b : static_cast<QMessageBox*>(question)->buttons())
        if (b->text() == "&Yes") b->click();
    });
    // After the failed save, close returns false and the document stays open and still modified.
    QVERIFY(!doc->close());
    QVERIFY(LastDialogText().contains("picture.png was not saved: the image is empty"));
    QCOMPARE(form_->Documents().size(), 1);
    QVERIFY(doc->Modified);
  }

  // Each ZoomOut takes 25 off the starting 100 until it reaches the floor of 25, giving 75, 50,
  // 25, then 25 again. ZoomIn then adds 25, giving 50, and ActualSize resets to 100.
  void ZoomOutStopsAtTwentyFive() {
    TfrmChildView* doc = NewBlank();
    QCOMPARE(doc->View()->Zoom(), 100.0);
    for (double expected : {75.0, 50.0, 25.0, 25.0}) {
      form_->RunCommand(TCommand::ZoomOut);
      QCOMPARE(doc->View()->Zoom(), expected);
    }
    form_->RunCommand(TCommand::ZoomIn);
    QCOMPARE(doc->View()->Zoom(), 50.0);
    form_->RunCommand(TCommand::ActualSize);
    QCOMPARE(doc->View()->Zoom(), 100.0);
  }

  // The keys step like the commands: + gives 125, and two presses of - give 100 and then 75.
  void PlusAndMinusKeysZoom() {
    TfrmChildView* doc = NewBlank();
    QTest::keyClick(doc->View(), '+');
    QCOMPARE(doc->View()->Zoom(), 125.0);
    QTest::keyClick(doc->View(), '-');
    QTest::keyClick(doc->View(), '-');
    QCOMPARE(doc->View()->Zoom(), 75.0);
  }

  // Crop with no selection only shows kCropNeedsSelection. The image keeps its 300 width, the
  // document is not modified and nothing can be undone.
  void CropWithoutSelectionOnlyExplains() {
    TfrmChildView* doc = NewBlank();
    AnswerNextMessageBox("OK");
    form_->RunCommand(TCommand::Crop);
    QVERIFY(DialogWasAnswered());
    QCOMPARE(LastDialogText(), QString(kCropNeedsSelection));
    QCOMPARE(doc->View()->Image().Width(), 300);
    QVERIFY(!doc->Modified);
    QVERIFY(!doc->View()->Proc().CanUndo());
  }

  // The 20 by 15 rectangle at (10, 5) becomes the whole image, so its pixel (0, 0) is the source's
  // pixel (10, 5).
  void CropThenOneLevelOfUndo() {
    TfrmChildView* doc = NewBlank();
    TBitmap image = Pattern(60, 40);
    doc->View()->AssignBitmap(&image);
    doc->View()->SelectImageRect(QRect(10, 5, 20, 15));
    form_->RunCommand(TCommand::Crop);
    QCOMPARE(doc->View()->Image().Width(), 20);
    QCOMPARE(doc->View()->Image().Height(), 15);
    QCOMPARE(doc->View()->Image().GetPixel(0, 0), image.GetPixel(10, 5));
    QVERIFY(doc->Modified);
    // The menu's Undo is on right after the crop, but the toolbar button needs UpdateCommandStates
    // first.
    QVERIFY(A().MenuItem(TCommand::Undo)->isEnabled());
    form_->UpdateCommandStates();
    QVERIFY(A().ToolButton(TCommand::Undo)->isEnabled());

    // Undo restores the exact uncropped image and leaves nothing more to undo, so a second Undo
    // changes nothing.
    form_->RunCommand(TCommand::Undo);
    QVERIFY(doc->View()->Image() == image);
    QVERIFY(!doc->View()->Proc().CanUndo());
    QVERIFY(!A().MenuItem(TCommand::Undo)->isEnabled());
    QVERIFY(!A().ToolButton(TCommand::Undo)->isEnabled());
    form_->RunCommand(TCommand::Undo);  // nothing left to undo
    QVERIFY(doc->View()->Image() == image);
  }

  void CopySelectionPastesAsNewImageThroughTheClipboard() {
    TfrmChildView* source = NewBlank();
    TBitmap image = Pattern(50, 30);
    source->View()->AssignBitmap(&image);
    // A QRect built from two corners includes both of them, so this selection is 20 - 4 + 1 = 17
    // wide and 12 - 3 + 1 = 10 high. That is the size checked on the pasted copy.
    source->View()->SelectImageRect(QRect(QPoint(4, 3), QPoint(20, 12)));
    QGuiApplication::clipboard()->clear();
    form_->RunCommand(TCommand::CopySelection);
    // The copy goes to the clipboard as both BMP and PNG data.
    QVERIFY(QGuiApplication::clipboard()->mimeData()->hasFormat("image/bmp"));
    QVERIFY(QGuiApplication::clipboard()->mimeData()->hasFormat("image/png"));

    // PasteAsNew opens a separate Untitled document holding the copied pixels, with no undo step.
    form_->RunCommand(TCommand::PasteAsNew);
    TfrmChildView* pasted = form_->ActiveDocument();
    QVERIFY(pasted != source);
    QCOMPARE(pasted->Caption(), QString("Untitled"));
    const TBitmap& copy = pasted->View()->Image();
    QCOMPARE(copy.Width(), 17);
    QCOMPARE(copy.Height(), 10);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 17; ++x) QCOMPARE(copy.GetPixel(x, y), image.GetPixel(x + 4, y + 3));
    QVERIFY(!pasted->View()->Proc().CanUndo());
  }

  void PasteTakesAnotherProgramsPicture() {
    TfrmChildView* doc = NewBlank();
    // A plain QImage set by another program is accepted too. TBgrTriple lists blue first, so
    // qRgb(10, 200, 30) reads back as {30, 200, 10}.
    QImage foreign(8, 6, QImage::Format_RGB32);
    foreign.fill(qRgb(10, 200, 30));
    QGuiApplication::clipboard()->setImage(foreign);
    form_->RunCommand(TCommand::Paste);
    QCOMPARE(doc->View()->Image().Width(), 8);
    QCOMPARE(doc->View()->Image().GetPixel(7, 5), (TBgrTriple{30, 200, 10}));
    // Unlike PasteAsNew, a paste into an existing document can be undone.
    QVERIFY(doc->View()->Proc().CanUndo());
  }

  // With an empty clipboard, PasteAsNew still opens a blank Untitled document 300 pixels wide.
  void PasteAsNewWithEmptyClipboardLeavesBlankDocument() {
    QGuiApplication::clipboard()->clear();
    form_->RunCommand(TCommand::PasteAsNew);
    TfrmChildView* doc = form_->ActiveDocument();
    QVERIFY(doc);
    QCOMPARE(doc->Caption(), QString("Untitled"));
    QCOMPARE(doc->View()->Image().Width(), 300);
  }

  void OpenedFileFitsItsWindowAndSaveOverwritesIt() {
    QTemporaryDir dir;
    const QString path = dir.filePath("small.bmp");
    const TBitmap image = Pattern(64, 48);
    QVERIFY(WriteTestBmp(path, image));
    TfrmChildView* doc = form_->OpenDocument(path, false);
    QVERIFY(doc->View()->Image() == image);
    QVERIFY(!doc->Modified);
    QVERIFY(!doc->LoadFailed);
    // For an image this small, the child window takes the view's extent as its size.
    QCOMPARE(doc->widget()->size(), doc->View()->Extent());

    doc->View()->SelectImageRect(QRect(0, 0, 10, 10));
    // ClearSelection marks the document modified. The reopened file shows the selected 10 by 10
    // area as white and the pixels outside it unchanged.
    form_->RunCommand(TCommand::ClearSelection);
    QVERIFY(doc->Modified);
    form_->RunCommand(TCommand::Save);  // no dialog: the caption's file exists
    QVERIFY(!doc->Modified);
    // A second main form reads the saved file back, apart from the first.
    TMainForm reader;
    TfrmChildView* reopened = reader.OpenDocument(path, false);
    QCOMPARE(reopened->View()->Image().GetPixel(5, 5), TBgrTriple::FromColor(clWhite));
    QCOMPARE(reopened->View()->Image().GetPixel(20, 20), image.GetPixel(20, 20));
    reopened->close();
  }

  // A 3000 by 2000 image still gets a window that fits inside the MDI viewport, with at least 5
  // pixels to spare in height.
  void LargeImageWindowStaysInsideTheDocumentArea() {
    QTemporaryDir dir;
    const QString path = dir.filePath("large.bmp");
    QVERIFY(WriteTestBmp(path, TBitmap(3000, 2000)));
    TfrmChildView* doc = form_->OpenDocument(path, false);
    const QSize area = form_->MdiArea()->viewport()->size();
    QVERIFY(doc->width() <= area.width());
    QVERIFY(doc->height() <= area.height() - 5);
  }

  // AssignBitmap alone marks the document modified, which is why the close question appears. Yes
  // writes the black image over the file before the window closes.
  void CloseQuestionYesSavesThenCloses() {
    QTemporaryDir dir;
    const QString path = dir.filePath("edited.bmp");
    QVERIFY(WriteTestBmp(path, Pattern(20, 20)));
    TfrmChildView* doc = form_->OpenDocument(path, false);
    TBitmap black(20, 20);
    doc->View()->AssignBitmap(&black);
    AnswerNextMessageBox("&Yes");
    QVERIFY(doc->close());
    QCOMPARE(LastDialogText(), QString("Save Changes to %1?").arg(path));
    TMainForm reader;
    TfrmChildView* reopened = reader.OpenDocument(path, false);
    QVERIFY(reopened->View()->Image() == black);
    reopened->close();
  }

  // Opening a file cut to 200 bytes returns null and adds no document. It shows a message that
  // names the file and is followed by a reason.
  void UnreadableFileShowsWhyAndLeavesNoDocument() {
    QTemporaryDir dir;
    const QString path = dir.filePath("cut.bmp");
    QVERIFY(WriteTestBmp(path, Pattern(30, 30)));
    QFile file(path);
    QVERIFY(file.resize(200));  // far too short for its rows: nothing is read
    AnswerNextMessageBox("OK");
    QVERIFY(!form_->OpenDocument(path, false));
    QVERIFY(DialogWasAnswered());
    QVERIFY(LastDialogText().startsWith("cut.bmp could not be opened: "));
    // The reason after the prefix must not be empty.
    QVERIFY(LastDialogText().size() > QString("cut.bmp could not be opened: ").size());
    QVERIFY(form_->Documents().isEmpty());
  }

  // For a blank document with no selection, aboutToShow disables Undo and Crop and keeps CopyImage
  // on. Once a selection exists, the next showing enables Crop and CopySelection.
  void ContextMenuRefinement() {
    TfrmChildView* doc = NewBlank();
    form_->UpdateCommandStates();
    emit A().ContextMenu()->aboutToShow();
    QVERIFY(!A().ContextItem(TCommand::Undo)->isEnabled());
    QVERIFY(!A().ContextItem(TCommand::Crop)->isEnabled());
    QVERIFY(A().ContextItem(TCommand::CopyImage)->isEnabled());
    doc->View()->SelectImageRect(QRect(1, 1, 5, 5));
    emit A().ContextMenu()->aboutToShow();
    QVERIFY(A().ContextItem(TCommand::Crop)->isEnabled());
    QVERIFY(A().ContextItem(TCommand::CopySelection)->isEnabled());
  }

  // Unlike the cut BMP above, a PNG cut to half its size opens as a document flagged LoadFailed,
  // with the file name in the status hint.
  void DamagedFileIsReportedAndNeverSavedOverTheOriginal() {
    QTemporaryDir dir;
    const QString path = dir.filePath("damaged.png");
    QImage noise(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) noise.setPixel(x, y, qRgb((x * 73 + y * 31) % 251, (x * y) % 253, (x ^ y) * 3));
    QVERIFY(noise.save(path, "PNG"));
    QFile file(path);
    QVERIFY(file.resize(file.size() / 2));  // a partial picture, as from a cut download
    TfrmChildView* doc = form_->OpenDocument(path, false);
    QVERIFY(doc);
    QVERIFY(doc->LoadFailed);
    QVERIFY(form_->StatusHint().contains("damaged.png"));
    QFile original(path);
    QVERIFY(original.open(QIODevice::ReadOnly));
    const QByteArray kept = original.readAll();
    original.close();
    QVERIFY(!doc->Modified);
    // Save must ask for a name instead of writing over the file; cancel the dialog.
    AnswerNextDialog([](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); });
    // Save on such a document shows a dialog instead of writing. Rejecting it makes Save return
    // false, sets a status hint and keeps the file's bytes as they were.
    QVERIFY(!form_->FileCommands().Save(*doc));
    QVERIFY(DialogWasAnswered());
    QVERIFY(form_->StatusHint().contains("was not read completely"));
    QFile check(path);
    QVERIFY(check.open(QIODevice::ReadOnly));
    QCOMPARE(check.readAll(), kept);
  }
};

QTEST_MAIN(MainFormTest)
#include "main_form_test.moc"
