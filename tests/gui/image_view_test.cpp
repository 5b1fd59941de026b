// The image view: geometry, painting, mouse selection and zoom.
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

#include "view/bitmap_image.h"
#include "view/image_view.h"
#include "view/selection_rect.h"

using namespace pictavo;

namespace {

TBitmap Filled(int w, int h, TColor c) {
  TBitmap b(w, h);
  b.Fill(c);
  return b;
}

}  // namespace

class ImageViewTest : public QObject {
  Q_OBJECT

 private slots:
  // WrapBitmap builds the QImage over the bitmap's own rows, so the bit pointers match. The triple
  // {10, 20, 30} reads as rgb(30, 20, 10), its channels in reverse order.
  void WrapSharesTheRows() {
    TBitmap rgb(5, 3);
    rgb.SetPixel(4, 2, TBgrTriple{10, 20, 30});
    const QImage wrapped = WrapBitmap(rgb);
    QCOMPARE(wrapped.constBits(), rgb.Bits());
    QCOMPARE(wrapped.pixel(4, 2), qRgb(30, 20, 10));

    TBitmap mono(9, 2, pxMono1);
    // In the 1-bit format, byte 1 of a row holds pixels 8 to 15 with the leftmost in the high bit,
    // so 0x80 sets pixel 8, and a set bit shows white.
    mono.RowStart(1)[1] = 0x80;  // pixel (8, 1) white
    const QImage monoImage = WrapBitmap(mono);
    QCOMPARE(monoImage.constBits(), mono.Bits());
    QCOMPARE(monoImage.pixel(8, 1), qRgb(255, 255, 255));
    QCOMPARE(monoImage.pixel(7, 1), qRgb(0, 0, 0));
  }

  void QImageRoundTrip() {
    TBitmap source(7, 4);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 7; ++x) source.SetPixel(x, y, TBgrTriple{std::uint8_t(x * 30), std::uint8_t(y * 60), 7});
    TBitmap back;
    // A round trip through QImage must give an identical bitmap, and a null QImage must fail to
    // convert.
    QVERIFY(QImageToBitmap(BitmapToQImage(source), back));
    QVERIFY(back == source);
    QVERIFY(!QImageToBitmap(QImage(), back));
  }

  void SelectRectangleSetsExactlyTheBits_data() {
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QRect>("expected");
    // On a 20x5 mask the rows cover a box inside one byte, one that crosses byte boundaries, whole
    // rows, clipping to the mask edge, and an area wholly outside that selects nothing.
    QTest::newRow("inside one byte") << QRect(QPoint(2, 1), QPoint(5, 2)) << QRect(QPoint(2, 1), QPoint(5, 2));
    QTest::newRow("across bytes") << QRect(QPoint(3, 0), QPoint(17, 4)) << QRect(QPoint(3, 0), QPoint(17, 4));
    QTest::newRow("whole rows") << QRect(QPoint(0, 2), QPoint(19, 2)) << QRect(QPoint(0, 2), QPoint(19, 2));
    QTest::newRow("clipped") << QRect(QPoint(-4, -4), QPoint(40, 1)) << QRect(QPoint(0, 0), QPoint(19, 1));
    QTest::newRow("outside") << QRect(QPoint(30, 30), QPoint(40, 40)) << QRect();
  }
  void SelectRectangleSetsExactlyTheBits() {
    QFETCH(QRect, area);
    QFETCH(QRect, expected);
    TImageMask mask;
    mask.Allocate(20, 5, 1);
    SelectRectangle(mask, area);
    QCOMPARE(SelectionBox(mask), expected);
    // Every bit must be set exactly inside the expected box and clear everywhere else.
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 20; ++x) QCOMPARE(mask.GetPixel(x, y) != 0, expected.contains(x, y));
  }

  void ExtentIsScaledSizePlusOne() {
    TImageView view;
    TBitmap image = Filled(200, 101, clWhite);
    view.AssignBitmap(&image);
    const double ratio = view.devicePixelRatioF();
    // Extent is the zoomed image size divided by the device pixel ratio, plus one. At ratio 1,
    // 200x101 gives 201x102, and at 50 % the size 100x50.5 gives 101x51.
    QCOMPARE(view.Extent(), QSize(int(200 / ratio) + 1, int(101 / ratio) + 1));
    view.SetZoom(50);
    QCOMPARE(view.Extent(), QSize(int(100 / ratio) + 1, int(50.5 / ratio) + 1));
  }

  void ZoomIgnoresNonPositiveValues() {
    TImageView view;
    view.SetZoom(40);
    // Zero and negative zooms are ignored, so the previous 40 remains.
    view.SetZoom(0);
    view.SetZoom(-25);
    QCOMPARE(view.Zoom(), 40.0);
  }

  void ZoomKeepsTheCentre() {
    TImageView view;
    view.resize(200, 200);
    TBitmap image = Filled(1000, 1000, clWhite);
    view.AssignBitmap(&image);
    view.show();
    view.horizontalScrollBar()->setValue(300);
    view.verticalScrollBar()->setValue(100);
    const QPointF centre(view.viewport()->width() / 2.0, view.viewport()->height() / 2.0);
    const QPoint before = view.Geometry().ImagePixelAt(centre);
    view.SetZoom(200);
    const QPoint after = view.Geometry().ImagePixelAt(centre);
    // Rounding may move the image pixel under the viewport centre by at most one when the zoom
    // goes to 200 %.
    QVERIFY(std::abs(before.x() - after.x()) <= 1);
    QVERIFY(std::abs(before.y() - after.y()) <= 1);
  }

  void FitShowsTheWholeImage() {
    TImageView view;
    view.resize(300, 200);
    TBitmap image = Filled(600, 200, clWhite);
    view.AssignBitmap(&image);
    view.show();
    view.Fit();
    const QSizeF shown = view.Geometry().ShownSize();
    // After Fit, the 600x200 image's shown width matches the viewport width within a pixel, since
    // width is the limiting side.
    QVERIFY(shown.width() <= view.maximumViewportSize().width() + 0.5);
    QVERIFY(shown.width() >= view.maximumViewportSize().width() - 1);
  }

  void PaintsImageAndChessboard() {
    TImageView view;
    view.resize(120, 120);
    TBitmap image = Filled(40, 30, RgbColor(200, 10, 10));
    image.SetPixel(39, 29, TBgrTriple{0, 255, 0});
    view.AssignBitmap(&image);
    view.SetBackground(clWhite);
    view.show();
    const QImage shot = view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const double r = shot.devicePixelRatio();
    // at converts logical coordinates into device pixels of the grab.
    auto at = [&](int x, int y) { return QColor(shot.pixel(int(x * r), int(y * r))); };
    // At 100 % one image pixel is one device pixel.
    QCOMPARE(QColor(shot.pixel(0, 0)), QColor(200, 10, 10));
    QCOMPARE(QColor(shot.pixel(39, 29)), QColor(0, 255, 0));
    // Outside the image: 6-pixel squares of the background colour and its inverse.
    const int x0 = int(40 / r) + 12;  // clear of the image, at a square boundary
    const int y0 = 60;
    // These lines snap to the 6-pixel grid; at ratio 1, x0 = 52 gives sx = 48 and y0 = 60 gives sy
    // = 60. Squares alternate along each axis and repeat diagonally.
    const int sx = x0 - x0 % 6, sy = y0 - y0 % 6;
    const QColor first = at(sx, sy);
    QVERIFY(first == QColor(Qt::white) || first == QColor(Qt::black));
    QCOMPARE(at(sx + 5, sy + 5), first);
    QVERIFY(at(sx + 6, sy) != first);
    QVERIFY(at(sx, sy + 6) != first);
    QCOMPARE(at(sx + 6, sy + 6), first);
  }

  void LeftDragSelectsAndClickClears() {
    TImageView view;
    view.resize(200, 200);
    TBitmap image = Filled(100, 80, clWhite);
    view.AssignBitmap(&image);
    view.show();
    QSignalSpy changes(&view, &TImageView::ImageChange);
    const double s = view.Geometry().Scale();
    // Even pixels, so that they stay addressable when a logical pixel covers two.
    auto point = [s](int x, int y) { return QPoint(int((x + 0.5) * s), int((y + 0.5) * s)); };
    QWidget* port = view.viewport();
    QTest::mousePress(port, Qt::LeftButton, {}, point(10, 6));
    // This hand-built move event carries the held left button in its button state, so the drag
    // extends the selection.
    QMouseEvent move(QEvent::MouseMove, point(30, 20), port->mapToGlobal(point(30, 20)), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(port, &move);
    QTest::mouseRelease(port, Qt::LeftButton, {}, point(30, 20));
    QVERIFY(view.SelectionPresent());
    // The selection includes both end pixels, from (10, 6) through (30, 20), and nothing at x 31.
    QCOMPARE(SelectionBox(view.SelectionMask()), QRect(QPoint(10, 6), QPoint(30, 20)));
    QVERIFY(view.SelectionMask().GetPixel(30, 20));
    QVERIFY(!view.SelectionMask().GetPixel(31, 20));
    QCOMPARE(changes.count(), 0);  // selecting is not an image change

    // A plain click without a drag clears the selection.
    QTest::mouseClick(port, Qt::LeftButton, {}, point(50, 50));
    QVERIFY(!view.SelectionPresent());
  }

  void SizeChangeDropsSelectionAndKeepsAlphaOpaque() {
    TImageView view;
    TBitmap image = Filled(50, 50, clWhite);
    view.AssignBitmap(&image);
    view.SelectImageRect(QRect(5, 5, 10, 10));
    QVERIFY(view.SelectionPresent());
    TBitmap smaller = Filled(20, 10, clBlack);
    // Assigning a bitmap of another size drops the selection and resizes the alpha mask to match,
    // keeping it fully opaque.
    view.AssignBitmap(&smaller);
    QVERIFY(!view.SelectionPresent());
    QCOMPARE(view.AlphaMask().Width(), 20);
    QVERIFY(view.AlphaMask().FullyOpaque());
  }

  void AssignNothingFillsWithBackground() {
    TImageView view;
    TBitmap image = Filled(4, 4, clBlack);
    view.AssignBitmap(&image);
    view.SetBackground(RgbColor(1, 2, 3));
    QSignalSpy changes(&view, &TImageView::ImageChange);
    // Assigning null emits one ImageChange and fills the image with the background colour set
    // earlier.
    view.AssignBitmap(nullptr);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(view.Image().GetPixel(3, 3), TBgrTriple::FromColor(RgbColor(1, 2, 3)));
  }
};

QTEST_MAIN(ImageViewTest)
#include "image_view_test.moc"
