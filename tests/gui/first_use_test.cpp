// The workspace as a first user meets it: saves that fail say so, colours that survive
// copy and paste, files whose extension lies, Exit with Cancel, zoom to fit, the
// standard keys, dropped files and the pages of a multi-image file.
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDropEvent>
#include <QFileDialog>
#include <QMdiArea>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include "formats/install.h"
#include "gui/gui_test_support.h"
#include "view/view_downscale.h"
#include "workspace/image_file_dialogs.h"
#include "workspace/main_form.h"
#include "workspace/view_status.h"

using namespace pictavo;
using namespace pictavo::test;

namespace {

// Triples are stored blue first, so kRed has 255 in its last component.
constexpr TBgrTriple kRed{0, 0, 255}, kWhite{255, 255, 255};

// 16 x 8, one bit a pixel, a palette of red and white: four white, eight red, four white.
QImage RedAndWhite() {
  // Index 0 is red and index 1 is white. Columns 0-3 and 12-15 get index 1, and columns 4-11 get
  // index 0.
  QImage image(16, 8, QImage::Format_Mono);
  image.setColorTable({qRgb(255, 0, 0), qRgb(255, 255, 255)});
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) image.setPixel(x, y, x < 4 || x >= 12 ? 1 : 0);
  return image;
}

QByteArray PngBytes(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

bool WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  // True only if the file opened and every byte was written.
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

void PutLe(QByteArray& out, std::uint32_t v, int bytes) {
  // Writes the low `bytes` bytes of v, lowest first; v = 0x0102 with 2 bytes gives 02 01.
  for (int i = 0; i < bytes; ++i) out.append(char((v >> (8 * i)) & 0xFF));
}

// A little-endian TIFF of `pages` 4 x 2 gray pages, page k all of level 80 * k.
QByteArray GrayPagesTiff(int pages) {
  // A TIFF header, "II*\0", is followed by the first directory's offset, 8.
  QByteArray tiff("II*\0", 4);
  PutLe(tiff, 8, 4);
  // Each directory is a 2-byte count, nine 12-byte entries and a 4-byte next offset: 114 bytes. It
  // is followed by the page's 8 pixel bytes.
  constexpr int kEntries = 9, kIfdSize = 2 + 12 * kEntries + 4, kPixels = 8;
  for (int page = 0; page < pages; ++page) {
    const std::uint32_t ifd = std::uint32_t(tiff.size());
    const std::uint32_t pixels = ifd + kIfdSize;
    // The next offset points just past this page's pixels, or is 0 on the last page. For three
    // pages the directories sit at 8, 130 and 252, and the first page's pixels at 122.
    const std::uint32_t next = page + 1 < pages ? pixels + kPixels : 0;
    PutLe(tiff, kEntries, 2);
    // These are the standard TIFF tags: width 4, height 2, 8 bits a sample, no compression,
    // BlackIsZero, the strip offset, one sample a pixel, 2 rows a strip, and 8 strip bytes. Type 3
    // is SHORT and type 4 is LONG.
    const std::uint32_t entries[kEntries][3] = {{256, 3, 4}, {257, 3, 2},      {258, 3, 8},
                                                {259, 3, 1}, {262, 3, 1},      {273, 4, pixels},
                                                {277, 3, 1}, {278, 3, 2},      {279, 4, kPixels}};
    for (const auto& e : entries) {
      PutLe(tiff, e[0], 2);
      PutLe(tiff, e[1], 2);
      // Every entry has a count of 1, so each value fits in the entry's own 4-byte field.
      PutLe(tiff, 1, 4);
      PutLe(tiff, e[2], 4);
    }
    PutLe(tiff, next, 4);
    tiff.append(QByteArray(kPixels, char(80 * page)));
  }
  return tiff;
}

}  // namespace

class FirstUseTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TMainForm> form_;
  QTemporaryDir dir_;

 private slots:
  void initTestCase() {
    InstallFormatCodecs();
    InstallLzwHooks();
  }
  void init() {
    form_ = std::make_unique<TMainForm>();
    form_->resize(800, 600);
    form_->show();
  }
  void cleanup() {
    CloseAllQuietly(*form_);
    form_.reset();
  }

  // Saving an empty image must fail with a message naming the file. No file may be created, and
  // both documents must stay open.
  void SavingAnEmptyImageShowsAnErrorAndTheProgramLives() {
    TfrmChildView* doc = form_->OpenDocument("Untitled", true);
    form_->OpenDocument("Untitled", true);
    doc->View()->Image() = TBitmap();
    const QString path = dir_.filePath("empty.png");
    AnswerNextMessageBox("OK");
    QVERIFY(!form_->Files().SaveTo(*doc, path));
    QVERIFY(LastDialogText().contains("empty.png was not saved"));
    QVERIFY(!QFile::exists(path));
    QCOMPARE(form_->Documents().size(), 2);
  }

  void TwoPaletteColoursSurviveEverySave_data() {
    QTest::addColumn<QString>("extension");
    for (const char* ext : {"bmp", "png", "ppm", "tif"}) QTest::newRow(ext) << QString(ext);
  }
  // Each format must keep the palette: white at column 0, red at column 4 and white at column 12.
  void TwoPaletteColoursSurviveEverySave() {
    QFETCH(QString, extension);
    const QString source = dir_.filePath("rw.png");
    QVERIFY(RedAndWhite().save(source, "PNG"));
    TfrmChildView* doc = form_->OpenDocument(source, false);
    QVERIFY(doc);
    const QString target = dir_.filePath("rw." + extension);
    QVERIFY(form_->Files().SaveTo(*doc, target));
    TfrmChildView* back = form_->OpenDocument(target, false);
    QVERIFY(back);
    QCOMPARE(back->View()->Image().GetPixel(0, 0), kWhite);
    QCOMPARE(back->View()->Image().GetPixel(4, 0), kRed);
    QCOMPARE(back->View()->Image().GetPixel(12, 7), kWhite);
  }

  void PastingAnotherProgramsTwoColourPngKeepsItsColours() {
    // setMimeData gives the clipboard ownership of data, so it is not deleted here.
    auto* data = new QMimeData;
    data->setData("image/png", PngBytes(RedAndWhite()));
    QGuiApplication::clipboard()->setMimeData(data);
    TfrmChildView* doc = form_->OpenDocument("Untitled", true);
    form_->RunCommand(TCommand::Paste);
    const TBitmap& image = doc->View()->Image();
    QCOMPARE(image.Width(), 16);
    QCOMPARE(image.GetPixel(0, 0), kWhite);
    QCOMPARE(image.GetPixel(8, 3), kRed);
  }

  // PNG bytes stored under a .jpg name must open by their content, with a status hint naming the
  // real format.
  void APngNamedJpgOpensByItsContent() {
    const QString path = dir_.filePath("photo.jpg");
    QVERIFY(WriteBytes(path, PngBytes(RedAndWhite())));
    TfrmChildView* doc = form_->OpenDocument(path, false);
    QVERIFY(doc);
    QVERIFY(!doc->LoadFailed);
    QCOMPARE(doc->View()->Image().GetPixel(4, 0), kRed);
    QVERIFY(form_->StatusHint().contains("photo.jpg is a Portable Network Graphics file"));
  }

  // Cancel at the prompt for the modified "Two" must stop close, keeping all three documents and
  // the window.
  void ExitWithCancelOnTheSecondDocumentKeepsAllThree() {
    form_->OpenDocument("One", true);
    TfrmChildView* second = form_->OpenDocument("Two", true);
    form_->OpenDocument("Three", true);
    second->Modified = true;
    AnswerNextMessageBox("Cancel");
    QVERIFY(!form_->close());
    QVERIFY(DialogWasAnswered());
    QVERIFY(LastDialogText().contains("Two"));
    QCOMPARE(form_->Documents().size(), 3);
    QVERIFY(form_->isVisible());
  }

  void SaveOfAnIconGoesThroughSaveAsProposingPng() {
    // For .ico names the save filter is PNG's. SaveProposal changes .ico to .png, keeps .tif, and
    // gives a name with no extension .jpg.
    QCOMPARE(SaveFilterIndexFor("/pictures/app.ico"), SaveFilters().indexOf(SaveFilters().filter("(*.png)").first()));
    QCOMPARE(SaveProposal(dir_.filePath("app.ico")), dir_.filePath("app.png"));
    QCOMPARE(SaveProposal(dir_.filePath("photo.tif")), dir_.filePath("photo.tif"));
    QCOMPARE(SaveProposal("Untitled"), QString("Untitled.jpg"));
    const QString icon = dir_.filePath("app.ico");
    QVERIFY(WriteBytes(icon, "not written over"));
    TfrmChildView* doc = form_->OpenDocument(icon, true);
    QString shownFilter;
    AnswerNextDialog([&shownFilter](QWidget* dialog) {
      shownFilter = static_cast<QFileDialog*>(dialog)->selectedNameFilter();
      static_cast<QDialog*>(dialog)->reject();
    });
    // Save on an icon document must go through the save dialog with the PNG filter shown.
    // Rejecting that dialog makes Save return false.
    QVERIFY(!form_->FileCommands().Save(*doc));
    QVERIFY(shownFilter.startsWith("Portable Network Graphics"));
  }

  void FitToWindowShowsALargePhotoWhole() {
    const QString path = dir_.filePath("large.png");
    QImage photo(6000, 4000, QImage::Format_RGB32);
    photo.fill(qRgb(90, 140, 200));
    QVERIFY(photo.save(path, "PNG", 9));
    TfrmChildView* doc = form_->OpenDocument(path, false);
    QVERIFY(doc);
    form_->RunCommand(TCommand::FitToWindow);
    TImageBox* view = doc->View();
    QVERIFY(view->Zoom() < 25);
    const QSizeF shown = view->Geometry().ShownSize();
    // One pixel of slack is allowed for rounding when the fitted image is compared with the
    // viewport.
    QTRY_VERIFY(shown.width() <= view->viewport()->width() + 1);
    QTRY_VERIFY(shown.height() <= view->viewport()->height() + 1);
    form_->UpdateCommandStates();
    // The zoom text shows one decimal below 10 % and none above, for example 12.6 as "13%" and 8.4
    // as "8.4%".
    QCOMPARE(form_->ViewStatus().ZoomText(), QString::number(view->Zoom(), 'f', view->Zoom() < 10 ? 1 : 0) + "%");
    // Zoom Out now goes below 25 % but never below what fits.
    view->SetZoom(25);
    form_->RunCommand(TCommand::ZoomOut);
    QVERIFY(view->Zoom() < 25);
    for (int i = 0; i < 5; ++i) form_->RunCommand(TCommand::ZoomOut);
    // Repeated Zoom Out must stop at FitZoom.
    QCOMPARE(view->Zoom(), view->FitZoom());
  }

  void ZoomedOutDrawingKeepsAThinLineVisible() {
    TBitmap page(400, 400);
    page.Fill(clWhite);
    for (int y = 0; y < 400; ++y) page.SetPixel(201, y, {0, 0, 0});
    // Each output pixel averages a 4 x 4 block. Output x = 50 covers columns 200-203, which
    // include the black column 201, so 4 of 16 pixels are black: 255 * 12 / 16 is about 191.
    const QImage quarter = AverageDown(page, QRect(0, 0, 400, 400), QSize(100, 100));
    QCOMPARE(qGray(quarter.pixel(50, 50)), 191);  // one black pixel of four: a gray line
    QCOMPARE(qGray(quarter.pixel(10, 50)), 255);
    TBitmap mono(16, 4, pxMono1);
    mono.Fill(clWhite);
    for (int y = 0; y < 4; ++y) mono.SetPixel(0, y, {0, 0, 0});
    // The one-bit picture averages the same way, with its black column 0 inside the first block.
    QCOMPARE(qGray(AverageDown(mono, QRect(0, 0, 16, 4), QSize(4, 1)).pixel(0, 0)), 191);
  }

  // A new document is 300 wide. Crop cuts it to the 40-wide selection, and Ctrl+Z undoes the crop.
  // Escape must drop the selection without erasing anything.
  void StandardKeysUndoAndDropTheSelection() {
    TfrmChildView* doc = form_->OpenDocument("Untitled", true);
    QApplication::setActiveWindow(form_.get());
    doc->View()->SelectImageRect(QRect(10, 10, 40, 30));
    form_->UpdateCommandStates();
    QCOMPARE(form_->ViewStatus().SelectionText(), QString("Sel: 40 x 30"));
    form_->RunCommand(TCommand::Crop);
    QCOMPARE(doc->View()->Image().Width(), 40);
    QTest::keyClick(form_.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(doc->View()->Image().Width(), 300);
    doc->View()->SelectImageRect(QRect(1, 1, 5, 5));
    form_->UpdateCommandStates();
    QTest::keyClick(form_.get(), Qt::Key_Escape);
    QVERIFY(!doc->View()->SelectionPresent());
    QCOMPARE(doc->View()->Image().Width(), 300);  // nothing erased
    // Each of these keys must belong to exactly one action, because Qt treats a shortcut that
    // several actions share as ambiguous and triggers none of them.
    for (const char* key : {"Ctrl+O", "Ctrl+Q", "Ctrl+Shift+S", "Ctrl+Z"}) {
      int owners = 0;
      for (QAction* a : form_->findChildren<QAction*>())
        if (a->shortcuts().contains(QKeySequence(key))) ++owners;
      QVERIFY2(owners == 1, key);
    }
  }

  // A modified document shows the window-modified marker, and its caption text stays unchanged.
  void ModifiedDocumentsShowTheMarkerAndKeepTheirCaption() {
    TfrmChildView* doc = form_->OpenDocument("/pictures/New1.jpg", true);
    doc->Modified = true;
    form_->UpdateCommandStates();
    QVERIFY(doc->isWindowModified());
    QCOMPARE(doc->Caption(), QString("/pictures/New1.jpg"));
  }

  // Each new document must open lower and further right than the one before it.
  void NewDocumentsCascade() {
    TfrmChildView* first = form_->OpenDocument("One", true);
    TfrmChildView* second = form_->OpenDocument("Two", true);
    QVERIFY(second->pos().x() > first->pos().x());
    QVERIFY(second->pos().y() > first->pos().y());
  }

  void DroppingTwoFilesOpensTwoDocuments() {
    const QString a = dir_.filePath("a.bmp"), b = dir_.filePath("b.bmp");
    QVERIFY(WriteTestBmp(a, TBitmap(30, 20)));
    QVERIFY(WriteTestBmp(b, TBitmap(20, 10)));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)});
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form_.get(), &enter);
    // The drag must be accepted on entry, or the drop would not be delivered.
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form_.get(), &drop);
    // Documents are created in the order of the dropped URLs.
    const QList<QMdiSubWindow*> order = form_->MdiArea()->subWindowList(QMdiArea::CreationOrder);
    QCOMPARE(order.size(), 2);
    QCOMPARE(qobject_cast<TfrmChildView*>(order[0])->Caption(), a);
    QCOMPARE(qobject_cast<TfrmChildView*>(order[1])->Caption(), b);
  }

  // Page Down moves to the second of three pages, whose level is 80. The page must read 80 in the
  // red channel, and changing page must not mark the document modified.
  void PageDownShowsTheNextImageOfATiff() {
    const QString path = dir_.filePath("pages.tif");
    QVERIFY(WriteBytes(path, GrayPagesTiff(3)));
    TfrmChildView* doc = form_->OpenDocument(path, false);
    QVERIFY(doc);
    QApplication::setActiveWindow(form_.get());
    form_->UpdateCommandStates();
    QCOMPARE(form_->ViewStatus().ImageText(), QString("Image 1 of 3"));
    QTest::keyClick(form_.get(), Qt::Key_PageDown);
    form_->UpdateCommandStates();
    QCOMPARE(form_->ViewStatus().ImageText(), QString("Image 2 of 3"));
    QCOMPARE(doc->View()->Image().GetPixel(0, 0).Red, 80);
    QVERIFY(!doc->Modified);
    // An edited page asks first; Cancel stays on it.
    doc->Modified = true;
    // When the shown page is modified, Next Image asks first, and Cancel must keep the page on
    // screen.
    AnswerNextMessageBox("Cancel");
    form_->RunCommand(TCommand::NextImage);
    QVERIFY(DialogWasAnswered());
    QCOMPARE(doc->View()->Image().GetPixel(0, 0).Red, 80);
  }

  void PointerShowsItsPixelAndColour() {
    TfrmChildView* doc = form_->OpenDocument("Untitled", true);
    doc->View()->Image().SetPixel(5, 6, {30, 20, 10});
    // The blue-first triple {30, 20, 10} is shown in RGB order as 10,20,30. Passing false clears
    // the text.
    form_->ViewStatus().ShowPointer(*doc->View(), QPoint(5, 6), true);
    QCOMPARE(form_->ViewStatus().PointerText(), QString("X:5 Y:6  RGB 10,20,30"));
    form_->ViewStatus().ShowPointer(*doc->View(), QPoint(), false);
    QVERIFY(form_->ViewStatus().PointerText().isEmpty());
  }
};

QTEST_MAIN(FirstUseTest)
#include "first_use_test.moc"
