// The capture dialog, the two overlays driven by synthetic mouse and key events, and how
// the program behaves where the screen cannot be captured (the offscreen platform).
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>

#include "capture/ui/capture_dialog.h"
#include "capture/ui/capture_object_form.h"
#include "capture/ui/capture_rect_form.h"
#include "capture/ui/screen_capture.h"
#include "workspace/main_form.h"
#include "workspace/new_dialog.h"

using namespace pictavo;

namespace {

// The red level is x & 255 and the green level is y & 255, so two crops taken from different
// places within a 256-pixel square differ.
QImage Snapshot() {
  QImage image(400, 300, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(x & 255, y & 255, 90));
  return image;
}

// Sends a synchronous event whose global position comes from mapToGlobal, so the widget sees the
// same position that mapToGlobal gives the test later.
void Mouse(QWidget& w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
  QMouseEvent event(type, at, w.mapToGlobal(at), button, held, Qt::NoModifier);
  QApplication::sendEvent(&w, &event);
}

// A press, then two moves with the left button held (to the midpoint and to the end), then the
// release.
void Drag(QWidget& w, QPoint from, QPoint to) {
  Mouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  Mouse(w, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
  Mouse(w, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
  Mouse(w, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

}  // namespace

class CaptureDialogTest : public QObject {
  Q_OBJECT

 private slots:
  // On the offscreen platform and outside a Wayland session neither X11 nor the portal
  // can capture, whatever desktop the tests were started from.
  void initTestCase() {
    qunsetenv("WAYLAND_DISPLAY");
    qunsetenv("XDG_SESSION_TYPE");
  }

  // Checks the captions and controls, then that choosing Region changes Kind and that Cancel
  // rejects the dialog.
  void DialogTextsAndControls() {
    TfrmCapture dialog(nullptr);
    QCOMPARE(dialog.windowTitle(), QString("Screen Capture"));
    QCOMPARE(dialog.RadioGroup1->title(), QString("Select Capture Option"));
    QStringList items;
    for (QRadioButton* r : dialog.RadioGroup1->findChildren<QRadioButton*>()) items << r->text();
    QCOMPARE(items, QStringList({"Complete Screen", "Windows", "Object", "Region"}));
    QCOMPARE(dialog.Kind(), ckCompleteScreen);
    QCOMPARE(dialog.Label1->text(), QString("Capture delay in seconds for Complete Screen and Window Capture"));
    QVERIFY(dialog.Label1->wordWrap());
    QCOMPARE(dialog.SpinEdit1->minimum(), 2);
    QCOMPARE(dialog.SpinEdit1->maximum(), 20);
    QCOMPARE(dialog.DelaySeconds(), 2);
    QCOMPARE(dialog.Button1->text(), QString("Capture"));
    QCOMPARE(dialog.Button2->text(), QString("Cancel"));
    // The fourth radio button in child order is Region, going by the caption order checked above.
    dialog.findChildren<QRadioButton*>().at(3)->click();
    QCOMPARE(dialog.Kind(), ckRegion);
    dialog.show();
    dialog.Button2->click();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
  }

  void RegionDraggedEitherWayGivesTheSameRectangle() {
    QList<QRect> asked;
    // Records every area the overlay asks for and returns that crop of the snapshot with an empty
    // error.
    auto grab = [&asked](QRect area) {
      asked << area;
      return TScreenGrab{Snapshot().copy(area), {}};
    };
    // (30, 40) to (230, 140) gives a width of 200 and a height of 100, whichever corner the drag
    // starts from.
    for (const auto& [from, to] : {std::pair{QPoint(30, 40), QPoint(230, 140)}, std::pair{QPoint(230, 140), QPoint(30, 40)}}) {
      TCaptureRectForm overlay(Snapshot(), grab);
      overlay.show();
      Drag(overlay, from, to);
      QCOMPARE(overlay.result(), int(QDialog::Accepted));
      QVERIFY(overlay.Result());
      QCOMPARE(overlay.Result().Picture, Snapshot().copy(30, 40, 200, 100));
    }
    // Each drag asks for exactly one grab, always with the rectangle ordered top-left first.
    QCOMPARE(asked, QList<QRect>({QRect(30, 40, 200, 100), QRect(30, 40, 200, 100)}));
  }

  void RegionOverlayEndsOnlyOnALeftRelease() {
    TCaptureRectForm overlay(Snapshot(), [](QRect) { return TScreenGrab::Failed("not here"); });
    overlay.show();
    // The timer runs at 100 ms from the moment the overlay is shown.
    QVERIFY(overlay.Timer1.isActive());
    QCOMPARE(overlay.Timer1.interval(), 100);
    // Right and middle presses and releases must leave the overlay open.
    Mouse(overlay, QEvent::MouseButtonPress, QPoint(10, 10), Qt::RightButton, Qt::RightButton);
    Mouse(overlay, QEvent::MouseButtonRelease, QPoint(50, 50), Qt::RightButton, Qt::NoButton);
    Mouse(overlay, QEvent::MouseButtonPress, QPoint(10, 10), Qt::MiddleButton, Qt::MiddleButton);
    Mouse(overlay, QEvent::MouseButtonRelease, QPoint(50, 50), Qt::MiddleButton, Qt::NoButton);
    QVERIFY(overlay.isVisible());
    // A click without a drag is an empty region: closed, but with a reason and no picture.
    Mouse(overlay, QEvent::MouseButtonPress, QPoint(60, 60), Qt::LeftButton, Qt::LeftButton);
    Mouse(overlay, QEvent::MouseButtonRelease, QPoint(60, 60), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(overlay.result(), int(QDialog::Accepted));
    QVERIFY(!overlay.Result());
    QVERIFY(!overlay.Result().Error.isEmpty());
  }

  void RegionOutlineIsPaintedInTheDashPattern() {
    TCaptureRectForm overlay(Snapshot(), [](QRect) { return TScreenGrab::Failed("not here"); });
    // Timer1 is stopped before the overlay is shown, so it cannot fire between painting and the
    // check against the kFirstDashPhase pattern.
    overlay.Timer1.stop();
    overlay.show();
    Mouse(overlay, QEvent::MouseButtonPress, QPoint(20, 20), Qt::LeftButton, Qt::LeftButton);
    Mouse(overlay, QEvent::MouseMove, QPoint(120, 80), Qt::NoButton, Qt::LeftButton);
    const QImage shown = overlay.grab().toImage();
    int checked = 0;
    for (const TOutlinePoint& p : OutlinePoints({20, 20}, {120, 80}, kFirstDashPhase)) {
      QCOMPARE(shown.pixel(p.X, p.Y) & 0xFFFFFF, (p.White ? qRgb(255, 255, 255) : qRgb(255, 0, 0)) & 0xFFFFFF);
      ++checked;
    }
    // The outline runs from (20, 20) to (120, 80), a box 100 wide and 60 high, giving 2 * (100 +
    // 60) = 320 points.
    QCOMPARE(checked, 2 * (100 + 60));
    QCOMPARE(shown.pixel(70, 50), Snapshot().pixel(70, 50));  // inside, the frozen screen
    // After moving on, the old outline is gone.
    Mouse(overlay, QEvent::MouseMove, QPoint(60, 50), Qt::NoButton, Qt::LeftButton);
    const QImage moved = overlay.grab().toImage();
    // These points lay on the old right and bottom edges; once the drag ends at (60, 50) they must
    // show the frozen screen again.
    QCOMPARE(moved.pixel(120, 70), Snapshot().pixel(120, 70));
    QCOMPARE(moved.pixel(90, 80), Snapshot().pixel(90, 80));
  }

  void EscapeClosesEitherOverlayWithoutAResult() {
    TCaptureRectForm region(Snapshot(), [](QRect) { return TScreenGrab::Failed("not here"); });
    TCaptureObjectForm object(Snapshot());
    // The same Escape key check runs on both overlay types.
    for (QDialog* overlay : std::initializer_list<QDialog*>{&region, &object}) {
      overlay->show();
      QTest::keyClick(overlay, Qt::Key_Escape);
      QCOMPARE(overlay->result(), int(QDialog::Rejected));
    }
  }

  void ObjectOverlayClosesOnAnyButtonRelease() {
    // A release of any button closes the overlay without an earlier press, and the release point
    // is reported in global coordinates.
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
      TCaptureObjectForm overlay(Snapshot());
      overlay.show();
      Mouse(overlay, QEvent::MouseButtonRelease, QPoint(77, 55), button, Qt::NoButton);
      QCOMPARE(overlay.result(), int(QDialog::Accepted));
      QCOMPARE(overlay.ReleasePoint(), overlay.mapToGlobal(QPoint(77, 55)));
      QCOMPARE(overlay.cursor().shape(), Qt::BitmapCursor);
    }
  }

  void WithoutAScreenTheCommandsAreWithheldWithAReason() {
    // Unsetting the session variables in initTestCase is what makes this reason non-empty on the
    // offscreen platform.
    const QString why = ScreenUnavailableReason();
    QVERIFY(!why.isEmpty());
    TMainForm form;
    // The menu item and the tool button must both be disabled and must show the same reason as
    // their tooltip.
    for (QAction* action : {form.Actions().MenuItem(TCommand::ScreenCapture), form.Actions().ToolButton(TCommand::ScreenCapture)}) {
      form.UpdateCommandStates();
      QVERIFY(!action->isEnabled());
      QCOMPARE(action->toolTip(), why);
    }
    TfrmNew dialog(&form);
    QToolButton* option = dialog.OptionButton(noScreenCapture);
    QVERIFY(!option->isEnabled());
    QCOMPARE(option->toolTip(), why);
  }

  void AGrabThatCannotHappenGivesNoPictureAndNoEvent() {
    QWidget owner;
    owner.show();
    TScreenCapture capture(&owner);
    QCOMPARE(capture.Version(), QString("TScreenCapture v1.0"));
    // Auto and Minimize both default to true and Delay to 500.
    QVERIFY(capture.Auto && capture.Minimize);
    QCOMPARE(capture.Delay, 500);
    int raised = 0;
    capture.OnCapture = [&raised](TScreenCapture&) { ++raised; };
    // A failed grab records the unavailable reason as LastError, never calls OnCapture, and leaves
    // the owner window visible even with Minimize set.
    QVERIFY(!capture.GrabFullScreen());
    QCOMPARE(capture.LastError(), capture.UnavailableReason());
    QVERIFY(!capture.LastError().isEmpty());
    QCOMPARE(raised, 0);
    QVERIFY(owner.isVisible());
  }
};

QTEST_MAIN(CaptureDialogTest)
#include "capture_dialog_test.moc"
