// Screen capture on a real X display with a window manager (started by
// capture_on_display.sh): the component's four grabs against windows of known colour and
// place, the mouse driven from outside with xdotool, and the command end to end.
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QSpinBox>
#include <QToolButton>
#include <QTemporaryDir>
#include <QtTest>

#include "capture/ui/capture_dialog.h"
#include "capture/ui/screen_capture.h"
#include "formats/install.h"
#include "gui/gui_test_support.h"
#include "view/bitmap_image.h"
#include "workspace/main_form.h"
#include "workspace/new_dialog.h"

using namespace pictavo;
using namespace pictavo::test;

namespace {

// A top-level window filled with a brush, framed by the window manager.
std::unique_ptr<QWidget> PaintedWindow(const QString& title, const QBrush& brush, const QRect& geometry) {
  // autoFillBackground makes Qt fill the whole client area with the Window brush, so every client
  // pixel shows the brush. The geometry is only a request to the window manager, which is why the
  // tests read the real placement from outside.
  auto window = std::make_unique<QWidget>();
  window->setWindowTitle(title);
  QPalette palette = window->palette();
  palette.setBrush(QPalette::Window, brush);
  window->setPalette(palette);
  window->setAutoFillBackground(true);
  window->setGeometry(geometry);
  window->show();
  return window;
}

std::unique_ptr<QWidget> SolidWindow(const QColor& colour, const QRect& geometry) {
  // The title is the colour's name, for example "#ff00ff" for the main window's magenta.
  return PaintedWindow(colour.name(), colour, geometry);
}

// A window showing a picture in which neighbouring pixels differ.
std::unique_ptr<QWidget> PatternWindow(const QRect& geometry) {
  // Red steps by 5 per column, green by 3 per row and blue follows x XOR y, each masked to 0..255.
  // Pixel (1,1) is (5,3,0) and (2,1) is (10,3,3), so a crop that is off by one pixel no longer
  // matches.
  QImage pattern(geometry.size(), QImage::Format_RGB32);
  for (int y = 0; y < pattern.height(); ++y)
    for (int x = 0; x < pattern.width(); ++x) pattern.setPixel(x, y, qRgb(x * 5 & 255, y * 3 & 255, (x ^ y) & 255));
  return PaintedWindow("pattern", QPixmap::fromImage(pattern), geometry);
}

// QProcess::execute blocks until xdotool exits, so each pointer or key action has happened before
// the next statement runs; the exit code is ignored.
void Xdotool(const QStringList& arguments) { QProcess::execute("xdotool", arguments); }

// The root window as the X server holds it, read by an outside program.
QImage RootFromOutside() {
  // The root is read as PNG from standard output, waiting up to 10 s. If nothing arrives, fromData
  // gives a null image, and the conversion keeps it null.
  QProcess import;
  import.start("import", {"-window", "root", "png:-"});
  import.waitForFinished(10000);
  return QImage::fromData(import.readAllStandardOutput(), "PNG").convertToFormat(QImage::Format_RGB32);
}

QString Output(const QString& program, const QStringList& arguments) {
  // Gives whatever the program wrote to standard output within 10 s, decoded as UTF-8, or an empty
  // string if it wrote nothing.
  QProcess process;
  process.start(program, arguments);
  process.waitForFinished(10000);
  return QString::fromUtf8(process.readAllStandardOutput());
}

// The window's client area and its frame as X and the window manager report them; empty
// until the window manager has framed the window.
struct TPlacement {
  QRect Client, Frame;
};
TPlacement PlacementFromOutside(const QWidget& window) {
  const QString id = QString::number(window.winId());
  const QString info = Output("xwininfo", {"-id", id});
  auto field = [&info](const char* name) {
    // Reads one integer after "Name:" from xwininfo's text, for example "Width: 320" gives 320; a
    // field that is absent reads as 0.
    const QRegularExpressionMatch m = QRegularExpression(QString(name) + R"(:\s+(-?\d+))").match(info);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
  };
  const QRect client(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height"));
  // The property's value follows '=' as four comma-separated numbers in the order left, right,
  // top, bottom. Without those four numbers the frame stays empty, which Settle keeps polling on.
  const QStringList extents = Output("xprop", {"-id", id, "_NET_FRAME_EXTENTS"}).section('=', 1).split(',');
  if (extents.size() != 4) return {client, {}};
  const int left = extents[0].trimmed().toInt(), right = extents[1].trimmed().toInt();
  const int top = extents[2].trimmed().toInt(), bottom = extents[3].trimmed().toInt();
  // Grows the client area by the extents. Client (100,130,320,240) with left 2, right 2, top 20
  // and bottom 2 gives a frame of (98,110,324,262).
  return {client, client.adjusted(-left, -top, right, bottom)};
}

QImage Picture(const TBitmap& bitmap) { return BitmapToQImage(bitmap); }

// Empty when both pictures have the same size and pixels, else where they first differ.
QString Difference(const QImage& got, const QImage& want) {
  // Only RGB is compared; alpha is masked off by 0xFFFFFF. The first mismatch found in row-major
  // order is reported, in hex.
  if (got.size() != want.size())
    return QString("size %1x%2, want %3x%4").arg(got.width()).arg(got.height()).arg(want.width()).arg(want.height());
  for (int y = 0; y < got.height(); ++y)
    for (int x = 0; x < got.width(); ++x)
      if ((got.pixel(x, y) & 0xFFFFFF) != (want.pixel(x, y) & 0xFFFFFF))
        return QString("pixel %1,%2 is %3, want %4").arg(x).arg(y).arg(got.pixel(x, y), 0, 16).arg(want.pixel(x, y), 0, 16);
  return {};
}
// The do/while(false) wrapper makes the macro one statement. QVERIFY2 returns from the enclosing
// function on failure, so the macro belongs directly in a test slot.
#define COMPARE_PICTURES(got, want) \
  do {                              \
    const QString d = Difference(got, want); \
    QVERIFY2(d.isEmpty(), qPrintable(d));    \
  } while (false)

bool Holds(const QImage& picture, QRgb colour) {
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      if ((picture.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) return true;
  return false;
}

// The area's bounds are inclusive and must lie inside the picture.
bool AllOf(const QImage& picture, const QRect& area, QRgb colour) {
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if ((picture.pixel(x, y) & 0xFFFFFF) != (colour & 0xFFFFFF)) return false;
  return true;
}

// Once the overlay with this object name is on screen and ready for input, runs `act`.
void WhenOverlayUp(const QString& name, std::function<void(QWidget*)> act, int attemptsLeft = 500) {
  // Polls every 20 ms, up to 500 more times (about 10 s), after which `act` never runs. The timers
  // fire only while the grab that the caller starts next is processing events.
  QTimer::singleShot(20, [=] {
    QWidget* modal = QApplication::activeModalWidget();
    // Requiring the overlay to be the active window makes keys sent with xdotool, such as Escape,
    // reach it.
    if (modal && modal->objectName() == name && modal->isVisible() && modal->isActiveWindow()) {
      act(modal);
      return;
    }
    if (attemptsLeft > 0) WhenOverlayUp(name, act, attemptsLeft - 1);
  });
}

QString N(int v) { return QString::number(v); }

// The screen's size in device pixels, which is what pictures of it hold.
QSize ScreenPixels() {
  // QScreen::size is in device-independent pixels; at a ratio of 2, a 1920x1080 screen gives
  // 3840x2160.
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen->size() * screen->devicePixelRatio();
}

}  // namespace

// init makes a magenta main window that owns the capture component and records every OnCapture,
// and cleanup destroys both; QtTest runs this pair around each test slot.
class CaptureOnDisplay : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<QWidget> main_;
  // Deleted together with main_, so cleanup clears this pointer before resetting main_.
  TScreenCapture* capture_ = nullptr;  // a child of main_
  int captures_ = 0;
  // The reference the grabbed pictures must match, which holds only if OnCapture is raised while
  // the screen still shows what was grabbed.
  QImage atCapture_;  // the root as an outside program saw it when OnCapture was raised

  // Waits until the window manager framed and placed the window.
  static void Settle(QWidget& window) {
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // QTRY_VERIFY re-reads the placement until the frame extents have been set.
    QTRY_VERIFY(!PlacementFromOutside(window).Frame.isEmpty());
    QTest::qWait(100);
  }

  void Activate(QWidget& window) {
    window.raise();
    window.activateWindow();
    // Waits until the window manager has actually given the window focus; activateWindow only asks
    // for it.
    QTRY_VERIFY(window.isActiveWindow());
  }

 private slots:
  void initTestCase() {
    // Every check reads the screen through X tools (xwininfo, xprop, xdotool, import), so the test
    // cannot run on any other platform.
    QVERIFY2(QGuiApplication::platformName() == "xcb", "run by capture_on_display.sh on an X display");
    InstallFormatCodecs();
  }

  void init() {
    // Magenta appears nowhere else, so Holds can tell whether this window was on screen when a
    // picture was taken.
    main_ = SolidWindow(QColor(255, 0, 255), QRect(60, 60, 500, 400));
    Settle(*main_);
    capture_ = new TScreenCapture(main_.get());
    captures_ = 0;
    atCapture_ = QImage();
    capture_->OnCapture = [this](TScreenCapture& sender) {
      // A failed QCOMPARE here returns only from this lambda.
      QCOMPARE(&sender, capture_);
      ++captures_;
      atCapture_ = RootFromOutside();
    };
  }

  void cleanup() {
    capture_ = nullptr;
    main_.reset();
  }

  void FullScreenWithMinimizeHoldsNoneOfTheMainWindow() {
    QVERIFY(capture_->UnavailableReason().isEmpty());
    // Minimize is not changed here, and the picture must hold no magenta, so the main window must
    // be off screen while the grab runs and visible again afterwards.
    capture_->Delay = 2000;
    QVERIFY(Holds(RootFromOutside(), qRgb(255, 0, 255)));  // the window is there to begin with
    const auto picture = capture_->GrabFullScreen();
    QVERIFY2(picture, qPrintable(capture_->LastError()));
    QCOMPARE(QSize(picture->Width(), picture->Height()), ScreenPixels());
    QVERIFY(!Holds(Picture(*picture), qRgb(255, 0, 255)));
    // Matching the root as it was read inside OnCapture shows that the event comes after the grab
    // but before the main window returns.
    COMPARE_PICTURES(Picture(*picture), atCapture_);
    QCOMPARE(captures_, 1);
    QVERIFY(main_->isVisible());  // restored
  }

  void AutoOffLeavesTheClipboardAloneAndOnFillsIt() {
    // With Auto off, the clipboard's text must survive the grab; with Auto on, the clipboard must
    // then hold a BMP image.
    QGuiApplication::clipboard()->setText("kept");
    capture_->Auto = false;
    capture_->Delay = 100;
    QVERIFY(capture_->GrabFullScreen());
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("kept"));
    capture_->Auto = true;
    QVERIFY(capture_->GrabFullScreen());
    QVERIFY(QGuiApplication::clipboard()->mimeData()->hasFormat("image/bmp"));
  }

  void ForegroundTakesTheWindowActivatedNextWithItsFrame() {
    // Placed right of the main window, which spans x 60 to 560, so the two never overlap.
    const auto helper = SolidWindow(QColor(0, 160, 0), QRect(700, 100, 320, 240));
    Settle(*helper);
    // Activating the helper and then the main window makes the helper the window that is activated
    // next once the main window hides for the grab.
    Activate(*helper);
    Activate(*main_);
    capture_->Delay = 1000;  // time for the window manager to activate the next window
    const auto picture = capture_->GrabForegroundWindow();
    QVERIFY2(picture, qPrintable(capture_->LastError()));
    const auto [client, frame] = PlacementFromOutside(*helper);
    QCOMPARE(QSize(picture->Width(), picture->Height()), frame.size());
    // The grab includes the window manager's decorations, so it is compared with the root cropped
    // to the whole frame.
    COMPARE_PICTURES(Picture(*picture), atCapture_.copy(frame));
    // The client area is the helper's colour; the frame around it is not.
    const QImage got = Picture(*picture);
    // Moves the client rectangle into the picture's coordinates: a frame at (98,110) and a client
    // at (100,130) give a client at (2,20).
    QVERIFY(AllOf(got, client.translated(-frame.topLeft()), qRgb(0, 160, 0)));
    QVERIFY(!AllOf(got, QRect(0, 0, frame.width(), 1), qRgb(0, 160, 0)));
  }

  void ForegroundWithNoActiveWindowFailsWithAReason() {
    // The main window is the only test window, so once it is hidden no window is active. The grab
    // must then fail with a reason, raise no OnCapture and still restore the main window.
    capture_->Delay = 300;
    const auto picture = capture_->GrabForegroundWindow();
    QVERIFY(!picture);
    QVERIFY(!capture_->LastError().isEmpty());
    QCOMPARE(captures_, 0);
    QVERIFY(main_->isVisible());
  }

  void ObjectTakesTheWindowReleasedOnThoughTheMouseMovesOn() {
    const auto target = SolidWindow(QColor(0, 0, 200), QRect(650, 80, 300, 200));
    const auto other = SolidWindow(QColor(230, 200, 0), QRect(650, 450, 300, 200));
    Settle(*target);
    Settle(*other);
    const TPlacement placed = PlacementFromOutside(*target);
    // These are the centres of the two client areas in root coordinates, the same coordinates
    // xdotool uses.
    const QPoint on = placed.Client.center(), away = PlacementFromOutside(*other).Client.center();
    capture_->Delay = 800;
    // A right click picks the target; 200 ms later the pointer moves onto the other window. The
    // picture must still be the target's frame, so the window is chosen at the click and not when
    // the grab finishes.
    WhenOverlayUp("CaptureObjectForm", [=](QWidget*) {
      Xdotool({"mousemove", N(on.x()), N(on.y()), "click", "3"});
      // During the second wait the pointer goes over the other window.
      QTimer::singleShot(200, [=] { Xdotool({"mousemove", N(away.x()), N(away.y())}); });
    });
    const auto picture = capture_->GrabWindowUnderCursor();
    QVERIFY2(picture, qPrintable(capture_->LastError()));
    COMPARE_PICTURES(Picture(*picture), atCapture_.copy(placed.Frame));
    QVERIFY(AllOf(Picture(*picture), placed.Client.translated(-placed.Frame.topLeft()), qRgb(0, 0, 200)));
  }

  void RegionDraggedEitherWayGivesTheSameCropOfTheRoot() {
    const auto pattern = PatternWindow(QRect(620, 120, 400, 300));
    Settle(*pattern);
    const QRect client = PlacementFromOutside(*pattern).Client;
    // Even offsets, so the corners fall on whole units on a screen of two pixels a unit too.
    const QPoint a = client.topLeft() + QPoint(36, 20), b = client.topLeft() + QPoint(310, 254);
    // Keeping the main window up does no harm, because it ends at x 560 and the pattern window
    // starts at x 620.
    capture_->Minimize = false;
    capture_->Delay = 200;
    QImage dragged[2];
    for (int way = 0; way < 2; ++way) {
      // Way 0 drags from the top-left to the bottom-right corner; way 1 drags the other way.
      const QPoint from = way ? b : a, to = way ? a : b;
      WhenOverlayUp("CaptureRectForm", [=](QWidget*) {
        // A right-button click first: it anchors nothing that ends the drag.
        Xdotool({"mousemove", N(from.x() - 50), N(from.y()), "click", "3"});
        // The button is held through a horizontal move to the midpoint before reaching the end
        // corner, so the region comes from the press and release points, not from a single move.
        Xdotool({"mousemove", N(from.x()), N(from.y()), "mousedown", "1", "mousemove", N((from.x() + to.x()) / 2),
                 N(from.y()), "mousemove", N(to.x()), N(to.y()), "mouseup", "1"});
      });
      const auto picture = capture_->GrabRegion();
      QVERIFY2(picture, qPrintable(capture_->LastError()));
      dragged[way] = Picture(*picture);
    }
    // The end corner is exclusive, so the size is b minus a, for example 274x234.
    QCOMPARE(dragged[0].size(), QSize(b.x() - a.x(), b.y() - a.y()));
    COMPARE_PICTURES(dragged[0], dragged[1]);
    // QRect(a, b - (1,1)) takes both corners inclusively, giving the same 274x234 as the grabs.
    COMPARE_PICTURES(dragged[0], RootFromOutside().copy(QRect(a, b - QPoint(1, 1))));
  }

  void EscapeCancelsEitherOverlayAndRestores() {
    capture_->Delay = 100;
    // A cancel must give no picture and an empty LastError, unlike a failure, which gives a
    // reason, and must raise no OnCapture.
    for (const char* overlay : {"CaptureObjectForm", "CaptureRectForm"}) {
      WhenOverlayUp(overlay, [](QWidget*) { Xdotool({"key", "Escape"}); });
      const bool object = QString(overlay) == "CaptureObjectForm";
      const auto picture = object ? capture_->GrabWindowUnderCursor() : capture_->GrabRegion();
      QVERIFY(!picture);
      QCOMPARE(capture_->LastError(), QString());
      QCOMPARE(captures_, 0);
      QVERIFY(main_->isVisible());
    }
  }

  void CommandPutsThePictureIntoANewModifiedDocument() {
    // Drops the fixture's window so that only the main form is on screen.
    cleanup();
    TMainForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The component's settings as the form creates it are checked first: Auto is off and Delay is
    // 1200.
    auto* component = form.findChild<TScreenCapture*>("Capture");
    QVERIFY(component);
    QVERIFY(!component->Auto);
    QCOMPARE(component->Delay, 1200);
    QVERIFY(form.Actions().ToolButton(TCommand::ScreenCapture)->isEnabled());
    // One document is opened first, so the capture must add a second one.
    form.OpenDocument("Untitled", true);
    AnswerNextDialog([](QWidget* w) {
      auto* dialog = qobject_cast<TfrmCapture*>(w);
      QVERIFY(dialog);
      dialog->SetKind(ckCompleteScreen);
      // The spin box sets the delay in seconds: 2 becomes a Delay of 2000.
      dialog->SpinEdit1->setValue(2);
      dialog->accept();
    });
    form.RunCommand(TCommand::ScreenCapture);
    QCOMPARE(component->Delay, 2000);
    QCOMPARE(form.Documents().size(), 2);
    TfrmChildView* document = form.ActiveDocument();
    QCOMPARE(document->Caption(), QString("New2.jpg"));
    QVERIFY(document->Modified);
    QCOMPARE(document->View()->Image(), component->LastCapture());
    QCOMPARE(document->View()->Image().Width(), ScreenPixels().width());
    CloseAllQuietly(form);
  }

  void CommandWhoseGrabFailsSaysWhyAndMakesNoDocument() {
    cleanup();
    TMainForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Once the main window is hidden, no window is left to be the foreground one.
    AnswerNextDialog([](QWidget* w) {
      auto* dialog = qobject_cast<TfrmCapture*>(w);
      QVERIFY(dialog);
      dialog->SetKind(ckWindow);
      // The message-box handler is set before accept, because accept returns to RunCommand, which
      // then shows the error box modally.
      AnswerNextMessageBox("OK");
      dialog->accept();
    });
    form.RunCommand(TCommand::ScreenCapture);
    QVERIFY(DialogWasAnswered());
    QCOMPARE(LastDialogText(), QString("No window is active on the screen."));
    QVERIFY(form.Documents().isEmpty());
    QVERIFY(form.isVisible());
  }

  void NewDialogsCaptureChoiceOpensTheCaptureDialog() {
    cleanup();
    TMainForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QString second;
    // The second handler is set before the click, because the click opens the capture dialog
    // modally and the handler must already be waiting for it. Rejecting that dialog must leave no
    // document.
    AnswerNextDialog([&second](QWidget* w) {
      auto* choice = qobject_cast<TfrmNew*>(w);
      QVERIFY(choice);
      QVERIFY(choice->OptionButton(noScreenCapture)->isEnabled());
      AnswerNextDialog([&second](QWidget* next) {
        second = next->windowTitle();
        qobject_cast<QDialog*>(next)->reject();
      });
      choice->OptionButton(noScreenCapture)->click();
    });
    form.RunCommand(TCommand::New);
    QCOMPARE(second, QString("Screen Capture"));
    QVERIFY(form.Documents().isEmpty());
  }
};

QTEST_MAIN(CaptureOnDisplay)
#include "capture_on_display.moc"
