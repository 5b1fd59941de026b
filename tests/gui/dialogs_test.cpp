// The open/save filters, the save dialog's parameter copy, the New dialog and the
// clipboard's data formats.
#include <QFileDialog>
#include <QMimeData>
#include <QToolButton>
#include <QtTest>

#include "gui/gui_test_support.h"
#include "imageio/image_io.h"
#include "platform/system_clipboard.h"
#include "processing/dib.h"
#include "workspace/image_file_dialogs.h"
#include "workspace/new_dialog.h"

#include "formats/install.h"

using namespace pictavo;
using namespace pictavo::test;

class DialogsTest : public QObject {
  Q_OBJECT

 private slots:
  void FiltersKeepTheirNamesAndPatterns() {
    // Clearing the GIF decoder hook first makes the open list show its state without GIF support;
    // the later InstallLzwHooks call leaves the hooks installed for any test that runs after this
    // one.
    ProcessLzwHooks().GifDecoder = nullptr;
    // Without a GIF decoder the open list has 12 entries and the combined first entry lists no
    // *.gif pattern.
    QStringList open = OpenFilters();
    QCOMPARE(open.size(), 12);
    QVERIFY(!open[0].contains("*.gif"));
    InstallLzwHooks();
    // Once the hooks are installed, the list gains exactly one entry, GIF, at the end, and *.gif
    // is appended last inside the combined first entry's pattern.
    open = OpenFilters();
    QCOMPARE(open.size(), 13);
    QVERIFY(open[0].endsWith("*.pbm *.gif)"));
    QCOMPARE(open.last(), QString("CompuServe Bitmap (GIF) (*.gif)"));
    QCOMPARE(open[1], QString("TIFF Bitmap (TIF;TIFF) (*.tif *.tiff)"));
    QVERIFY(open[0].startsWith("All graphics (*.tif *.tiff *.jpg"));
    // The save list has 12 entries whether or not the decoder hook was set, starting with JPEG and
    // ending with GIF.
    const QStringList save = SaveFilters();
    QCOMPARE(save.size(), 12);
    QCOMPARE(save.first(), QString("JPEG Bitmap (JPG) (*.jpg)"));
    QCOMPARE(save.last(), QString("Compuserve GIF (*.gif)"));
  }

  // Each row gives a typed name, a save filter index and the path expected back. The OS/2 row
  // shows that index 5 yields .bmp. An index past the list, 42, falls back to the first filter's
  // .jpg. A name that already has an extension keeps it even with filter 0 chosen.
  void TypedNamesGetTheFiltersExtension_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("saved");
    QTest::newRow("first filter is JPEG") << "/tmp/photo" << 0 << "/tmp/photo.jpg";
    QTest::newRow("TIFF") << "/tmp/photo" << 1 << "/tmp/photo.tif";
    QTest::newRow("OS/2 only selects .bmp") << "/tmp/photo" << 5 << "/tmp/photo.bmp";
    QTest::newRow("GIF") << "/tmp/photo" << 11 << "/tmp/photo.gif";
    QTest::newRow("own extension kept") << "/tmp/photo.png" << 0 << "/tmp/photo.png";
    QTest::newRow("unknown filter") << "/tmp/photo" << 42 << "/tmp/photo.jpg";
  }
  void TypedNamesGetTheFiltersExtension() {
    QFETCH(QString, typed);
    QFETCH(int, filter);
    QFETCH(QString, saved);
    QCOMPARE(WithFilterExtension(typed, filter), saved);
  }

  // The callback sets quality to 95 and then rejects. So the cancelled save dialog must put back
  // the parameters it held before it opened: quality 60, not 95.
  void CancelledSaveDialogPutsParametersBack() {
    TImageIO io;
    io.Params.JpegQuality = 60;
    QString title;
    AnswerNextDialog([&io, &title](QWidget* w) {
      title = w->windowTitle();
      io.Params.JpegQuality = 95;  // as the parameters dialog inside would
      static_cast<QDialog*>(w)->reject();
    });
    // A rejected dialog yields an empty path.
    QCOMPARE(AskSaveImage(nullptr, io, "x.jpg"), QString());
    QCOMPARE(title, QString("Save Image"));
    QCOMPARE(io.Params.JpegQuality, 60);
  }

  // With PNG, index 3, chosen and only "typed" entered in the temporary folder, the returned path
  // must carry PNG's extension.
  void SaveDialogAppendsTheSelectedFiltersExtension() {
    QTemporaryDir dir;
    TImageIO io;
    AnswerNextDialog([&dir](QWidget* w) {
      auto* dialog = static_cast<QFileDialog*>(w);
      dialog->selectNameFilter(SaveFilters()[3]);  // PNG
      // selectNameFilter alone may not emit this signal, so it is emitted by hand to reach any
      // handler connected to it.
      emit dialog->filterSelected(SaveFilters()[3]);
      dialog->setDirectory(dir.path());
      dialog->selectFile("typed");
      static_cast<QDialog*>(dialog)->accept();
    });
    QCOMPARE(AskSaveImage(nullptr, io, QString()), dir.filePath("typed.png"));
  }

  // Entering the Open Image button shows its description. A mouse move at (2, 2) on the dialog
  // itself must clear the description. Clicking a button ends the dialog with that option's value
  // as its result.
  void NewDialogDescribesTheButtonUnderTheMouse() {
    TfrmNew dialog(nullptr);
    QCOMPARE(dialog.windowTitle(), QString("Select Option"));
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(dialog.OptionButton(noOpenImage), &enter);
    QCOMPARE(dialog.DescriptionText(), QString("Open and existing image."));
    QTest::mouseMove(&dialog, QPoint(2, 2));
    QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), QPointF(2, 2), Qt::NoButton, Qt::NoButton, {});
    QApplication::sendEvent(&dialog, &move);
    QCOMPARE(dialog.DescriptionText(), QString());
    dialog.OptionButton(noEmptyImage)->click();
    QCOMPARE(dialog.result(), int(noEmptyImage));
  }

  // A 10 x 3 bitmap is turned into clipboard data. The image/bmp entry is the DIB with a 14-byte
  // "BM" file header in front, so its size is 14 plus the DIB size.
  void ClipboardOffersBmpFileAndPng() {
    TBitmap image(10, 3);
    image.SetPixel(0, 2, TBgrTriple{1, 2, 3});
    const TDibBytes dib = BitmapToClipboardDib(image, 0, 0, 0, 0);
    std::unique_ptr<QMimeData> data(DibToMimeData(dib));
    const QByteArray bmp = data->data("image/bmp");
    QVERIFY(bmp.startsWith("BM"));
    QCOMPARE(bmp.size(), qsizetype(14 + dib.size()));
    // Byte 10 is the low byte of the pixel offset: 14 + 40 = 54 for a picture with no colour
    // table.
    QCOMPARE(std::uint8_t(bmp[10]), std::uint8_t(54));  // pixels right after the 40-byte header
    QImage png;
    QVERIFY(png.loadFromData(data->data("image/png"), "PNG"));
    QCOMPARE(png.size(), QSize(10, 3));
    // The triple {1, 2, 3} was set blue first, so the PNG reads it back as red 3, green 2, blue 1.
    QCOMPARE(png.pixel(0, 2), qRgb(3, 2, 1));
    // Our own BMP comes back byte for byte.
    const std::optional<TDibBytes> back = MimeDataToDib(*data);
    QVERIFY(back);
    QVERIFY(*back == dib);
  }

  // A one-bit bitmap carries a two-entry colour table of 4 bytes each, which moves the pixel
  // offset from 54 to 14 + 40 + 8 = 62.
  void ClipboardOffsetsCountTheColourTable() {
    TBitmap mono(10, 3, pxMono1);
    std::unique_ptr<QMimeData> data(DibToMimeData(BitmapToClipboardDib(mono, 0, 0, 0, 0)));
    QCOMPARE(std::uint8_t(data->data("image/bmp")[10]), std::uint8_t(14 + 40 + 8));
  }

  // Plain text gives no DIB, and neither does an image/bmp entry holding only the two bytes "BM".
  void ClipboardRefusesWhatIsNoPicture() {
    QMimeData text;
    text.setText("hello");
    QVERIFY(!MimeDataToDib(text));
    QMimeData shortBmp;
    shortBmp.setData("image/bmp", "BM");
    QVERIFY(!MimeDataToDib(shortBmp));
  }
};

QTEST_MAIN(DialogsTest)
#include "dialogs_test.moc"
