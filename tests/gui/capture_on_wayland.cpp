// Screen capture on a real Wayland desktop (started by capture_on_wayland.sh): the picture
// comes from the desktop portal, taken by the compositor.
#include <QtTest>

#include "capture/ui/screen_capture.h"
#include "view/bitmap_image.h"

using namespace pictavo;

namespace {

std::unique_ptr<QWidget> SolidWindow(const QColor& colour) {
  auto window = std::make_unique<QWidget>();
  window->setWindowTitle(colour.name());
  QPalette palette = window->palette();
  palette.setColor(QPalette::Window, colour);
  window->setPalette(palette);
  window->setAutoFillBackground(true);
  window->show();
  return window;
}

// The share of the picture's pixels that have exactly this colour.
double Share(const QImage& picture, const QColor& colour) {
  const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
  qint64 hits = 0;
  for (int y = 0; y < rgb.height(); ++y)
    for (int x = 0; x < rgb.width(); ++x) hits += QColor(rgb.pixel(x, y)) == colour;
  return double(hits) / (qint64(rgb.width()) * rgb.height());
}

}  // namespace

class CaptureOnWaylandTest : public QObject {
  Q_OBJECT

 private slots:
  void TheSessionIsCapturedThroughThePortal() {
    QVERIFY(QGuiApplication::platformName().startsWith("wayland"));
    QCOMPARE(ScreenUnavailableReason(), QString());
  }

  // The owner is hidden while the compositor takes the screen: sway tiles the remaining
  // window over the whole output.
  void FullScreenWithMinimizeShowsTheOtherWindowOnly() {
    const QColor ownerColour(0, 200, 0), otherColour(200, 0, 200);
    const auto other = SolidWindow(otherColour);
    const auto owner = SolidWindow(ownerColour);
    QVERIFY(QTest::qWaitForWindowExposed(owner.get()));
    QVERIFY(QTest::qWaitForWindowExposed(other.get()));
    TScreenCapture capture(owner.get());
    capture.Auto = false;
    capture.Delay = 1000;
    const std::unique_ptr<TBitmap> picture = capture.GrabFullScreen();
    QVERIFY2(picture, qPrintable(capture.LastError()));
    const QImage image = BitmapToQImage(*picture);
    QCOMPARE(image.size(), QSize(640, 480));
    QCOMPARE(Share(image, ownerColour), 0.0);
    QVERIFY2(Share(image, otherColour) > 0.9, qPrintable(QString::number(Share(image, otherColour))));
    QVERIFY(owner->isVisible());
  }
};

QTEST_MAIN(CaptureOnWaylandTest)
#include "capture_on_wayland.moc"
