// Screen capture on a Wayland desktop, where only the desktop portal takes screenshots.
// A stand-in portal on a private session bus answers as a real one does: the method
// returns the request's path, and the request's Response signal follows with the file.
// It runs on a thread of its own because the caller waits on the bus for the reply.
// Needs a bus of its own: the program runs under dbus-run-session with
// PICTAVO_TEST_SESSION_BUS set, and skips otherwise.
#include <QAction>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDir>
#include <QMutex>
#include <QThread>
#include <QTemporaryDir>
#include <QtTest>

#include "capture/ui/capture_dialog.h"
#include "capture/ui/screen_capture.h"
#include "gui/gui_test_support.h"
#include "view/bitmap_image.h"
#include "workspace/child_view.h"
#include "workspace/main_form.h"

using namespace pictavo;
using namespace pictavo::test;

namespace {

const QString kPortalService = "org.freedesktop.portal.Desktop";
const QString kPortalPath = "/org/freedesktop/portal/desktop";

// How the stand-in answers the next request.
enum TAnswer { anPicture, anCancelled, anFailed, anRefused, anUnreadable };

QImage Picture() {
  QImage image(64, 48, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(x * 4, y * 5, (x ^ y) * 3));
  return image;
}

class TScreenshotPortal : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Screenshot")

 public:
  TScreenshotPortal(const QDBusConnection& bus, const QString& folder) : bus_(bus), folder_(folder) {}

  // `beforeReply`: the Response signal goes out before the method's reply, as a portal
  // that needs no dialog may send it.
  void Answer(TAnswer answer, bool beforeReply = false) {
    const QMutexLocker lock(&mutex_);
    answer_ = answer;
    beforeReply_ = beforeReply;
    options_.clear();
    file_.clear();
  }
  QVariantMap Options() const {
    const QMutexLocker lock(&mutex_);
    return options_;
  }
  // The file handed out with the last answer, if any.
  QString File() const {
    const QMutexLocker lock(&mutex_);
    return file_;
  }

 public slots:
  QDBusObjectPath Screenshot(const QString&, const QVariantMap& options) {
    const QMutexLocker lock(&mutex_);
    options_ = options;
    if (answer_ == anRefused) {
      sendErrorReply(QDBusError::AccessDenied, "Screenshots are not allowed here");
      return {};
    }
    // The request's path is made from the caller's unique name and its token.
    const QString caller = message().service().mid(1).replace('.', '_');
    const QString request = kPortalPath + "/request/" + caller + "/" + options.value("handle_token").toString();
    uint code = 0;
    QVariantMap results;
    if (answer_ == anPicture || answer_ == anUnreadable) {
      file_ = QDir(folder_).filePath(QString("Screenshot %1.png").arg(++files_));
      if (answer_ == anPicture) {
        Picture().save(file_);
      } else {
        QFile garbage(file_);
        if (garbage.open(QIODevice::WriteOnly)) garbage.write("not a picture");
      }
      results["uri"] = QUrl::fromLocalFile(file_).toString();
    }
    if (answer_ == anCancelled) code = 1;
    if (answer_ == anFailed) code = 2;
    QDBusMessage response = QDBusMessage::createSignal(request, "org.freedesktop.portal.Request", "Response");
    response << code << results;
    if (beforeReply_)
      bus_.send(response);
    else  // once the portal's own dialog closes
      QTimer::singleShot(20, this, [this, response] { bus_.send(response); });
    return QDBusObjectPath(request);
  }

 private:
  QDBusConnection bus_;
  const QString folder_;
  mutable QMutex mutex_;
  TAnswer answer_ = anPicture;
  bool beforeReply_ = false;
  QVariantMap options_;
  QString file_;
  int files_ = 0;
};

// Runs "Screen Capture" for the whole screen through the main window.
void RunCaptureCommand(TMainForm& form) {
  AnswerNextDialog([](QWidget* w) {
    auto* dialog = qobject_cast<TfrmCapture*>(w);
    QVERIFY(dialog);
    dialog->SetKind(ckCompleteScreen);
    dialog->accept();
    AnswerNextMessageBox("OK");
  });
  form.RunCommand(TCommand::ScreenCapture);
}

}  // namespace

class CapturePortalTest : public QObject {
  Q_OBJECT

  QTemporaryDir folder_;
  QThread thread_;
  QDBusConnection bus_{QDBusConnection::connectToBus(QDBusConnection::SessionBus, "stand-in portal")};
  TScreenshotPortal* portal_ = nullptr;

 private slots:
  void initTestCase() {
    if (!qEnvironmentVariableIsSet("PICTAVO_TEST_SESSION_BUS")) QSKIP("needs a private session bus");
    QVERIFY(bus_.isConnected());
    // A Wayland session as our code tells one, whatever platform Qt runs on.
    qputenv("WAYLAND_DISPLAY", "wayland-stand-in");
    qputenv("XDG_SESSION_TYPE", "wayland");
    portal_ = new TScreenshotPortal(bus_, folder_.path());
    portal_->moveToThread(&thread_);
    thread_.start();
  }

  void cleanupTestCase() {
    thread_.quit();
    thread_.wait();
    delete portal_;
  }

  // Must run before the stand-in is served.
  void WithoutThePortalTheCommandsAreWithheldWithAReason() {
    const QString why = ScreenUnavailableReason();
    QCOMPARE(why, QString("Screen capture on Wayland needs the desktop portal, which is not running."));
    TMainForm form;
    form.UpdateCommandStates();
    for (QAction* action : {form.Actions().MenuItem(TCommand::ScreenCapture), form.Actions().ToolButton(TCommand::ScreenCapture)}) {
      QVERIFY(!action->isEnabled());
      QCOMPARE(action->toolTip(), why);
    }
    QVERIFY(bus_.registerService(kPortalService));
    QVERIFY(bus_.registerObject(kPortalPath, portal_, QDBusConnection::ExportAllSlots));
    QCOMPARE(ScreenUnavailableReason(), QString());
  }

  void EveryGrabTakesThePortalsPicture_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("interactive");
    QTest::addColumn<bool>("beforeReply");
    QTest::newRow("full screen") << int(ckCompleteScreen) << false << false;
    QTest::newRow("full screen, answered at once") << int(ckCompleteScreen) << false << true;
    QTest::newRow("window") << int(ckWindow) << true << false;
    QTest::newRow("object") << int(ckObject) << true << false;
    QTest::newRow("region") << int(ckRegion) << true << false;
  }
  void EveryGrabTakesThePortalsPicture() {
    QFETCH(int, kind);
    QFETCH(bool, interactive);
    QFETCH(bool, beforeReply);
    QWidget owner;
    owner.show();
    TScreenCapture capture(&owner);
    capture.Delay = 0;
    capture.Auto = false;
    int raised = 0;
    capture.OnCapture = [&raised](TScreenCapture&) { ++raised; };
    portal_->Answer(anPicture, beforeReply);
    const std::unique_ptr<TBitmap> picture = kind == ckCompleteScreen ? capture.GrabFullScreen()
                                             : kind == ckWindow       ? capture.GrabForegroundWindow()
                                             : kind == ckObject       ? capture.GrabWindowUnderCursor()
                                                                      : capture.GrabRegion();
    QVERIFY2(picture, qPrintable(capture.LastError()));
    TBitmap expected;
    QVERIFY(QImageToBitmap(Picture(), expected));
    QVERIFY(*picture == expected);
    QCOMPARE(raised, 1);
    const QVariantMap options = portal_->Options();
    QCOMPARE(options.value("interactive").toBool(), interactive);
    QVERIFY(!options.value("handle_token").toString().isEmpty());
    QVERIFY(!portal_->File().isEmpty());
    QVERIFY2(!QFile::exists(portal_->File()), "the portal's file is left behind");
    QVERIFY(owner.isVisible());
  }

  void AnswersWithoutAPictureSayWhy_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("error");
    QTest::newRow("cancelled") << int(anCancelled) << QString();
    QTest::newRow("failed") << int(anFailed) << QString("The desktop portal could not take the screenshot.");
    QTest::newRow("refused") << int(anRefused)
                             << QString("The desktop portal refused the screenshot: Screenshots are not allowed here");
    QTest::newRow("unreadable") << int(anUnreadable) << QString("The desktop portal's screenshot could not be read: ");
  }
  void AnswersWithoutAPictureSayWhy() {
    QFETCH(int, answer);
    QFETCH(QString, error);
    QWidget owner;
    TScreenCapture capture(&owner);
    capture.Delay = 0;
    int raised = 0;
    capture.OnCapture = [&raised](TScreenCapture&) { ++raised; };
    portal_->Answer(TAnswer(answer));
    QVERIFY(!capture.GrabFullScreen());
    QVERIFY2(capture.LastError().startsWith(error) && capture.LastError().isEmpty() == error.isEmpty(),
             qPrintable(capture.LastError()));
    QCOMPARE(raised, 0);
    if (!portal_->File().isEmpty()) QVERIFY2(!QFile::exists(portal_->File()), "the portal's file is left behind");
  }

  // Through the main window: a cancel makes nothing and says nothing; a failure makes no
  // document and says why; a picture becomes a new modified document.
  void TheCommandMakesADocumentOnlyForAPicture() {
    TMainForm form;
    form.show();
    const auto documents = [&form] { return form.Documents().size(); };
    portal_->Answer(anCancelled);
    RunCaptureCommand(form);
    QCOMPARE(documents(), 0);
    QVERIFY(!DialogWasAnswered());

    portal_->Answer(anFailed);
    RunCaptureCommand(form);
    QTRY_VERIFY(DialogWasAnswered());
    QCOMPARE(LastDialogText(), QString("The desktop portal could not take the screenshot."));
    QCOMPARE(documents(), 0);

    portal_->Answer(anPicture);
    RunCaptureCommand(form);
    QCOMPARE(documents(), 1);
    TfrmChildView* document = form.Documents().first();
    QVERIFY(document->Modified);
    QCOMPARE(document->View()->Image().Width(), 64);
    CloseAllQuietly(form);
  }
};

QTEST_MAIN(CapturePortalTest)
#include "capture_portal_test.moc"
