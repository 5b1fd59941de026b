// The desktops reached over the session bus (Plasma, XFCE, the desktop portal), each
// played by a stand-in service on a private bus. Needs a bus of its own: the program runs
// under dbus-run-session with PICTAVO_TEST_SESSION_BUS set, and skips otherwise.
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QtTest>

#include "platform/desktop_wallpaper.h"

using namespace pictavo;

namespace {

// Records the URI and options it is called with and answers with a fixed request path; it sends no
// Response signal.
class TPortalStandIn : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Wallpaper")

 public:
  QString Uri;
  QVariantMap Options;

 public slots:
  // The first argument, the parent window, is ignored.
  QDBusObjectPath SetWallpaperURI(const QString&, const QString& uri, const QVariantMap& options) {
    Uri = uri;
    Options = options;
    return QDBusObjectPath("/org/freedesktop/portal/desktop/request/1");
  }
};

class TPlasmaStandIn : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.kde.PlasmaShell")

 public:
  QString Script;

 public slots:
  // Keeps the script for the tests to inspect and answers with an empty string.
  QString evaluateScript(const QString& script) {
    Script = script;
    return {};
  }
};

class TXfconfStandIn : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.xfce.Xfconf")

 public:
  // Two backdrops on different monitors and workspaces, plus a setting that is not a backdrop. The
  // test expects both backdrops to change and single-workspace-mode to stay true.
  QVariantMap Properties{{"/backdrop/screen0/monitor0/workspace0/last-image", QString("/old.png")},
                         {"/backdrop/screen0/monitor0/workspace0/image-style", 5},
                         {"/backdrop/screen0/monitorHDMI/workspace1/last-image", QString("/old.png")},
                         {"/backdrop/single-workspace-mode", true}};

 public slots:
  QVariantMap GetAllProperties(const QString& channel, const QString&) {
    // Other channels read as empty, so only "xfce4-desktop" is served.
    return channel == "xfce4-desktop" ? Properties : QVariantMap();
  }
  void SetProperty(const QString& channel, const QString& property, const QDBusVariant& value) {
    // Unwraps the QDBusVariant so that the stored value compares as a plain QVariant.
    if (channel == "xfce4-desktop") Properties[property] = value.variant();
  }
};

}  // namespace

class DesktopBusTest : public QObject {
  Q_OBJECT

  TPortalStandIn portal_;
  TPlasmaStandIn plasma_;
  TXfconfStandIn xfconf_;
  // The apostrophe, double quotes and spaces test both the URI's percent-encoding and the quoting
  // inside the Plasma script.
  const QString picture_ = "/data/it's \"here\"/Pictavo.bmp";

  // Registers on the session bus, which under dbus-run-session belongs to this program alone.
  static void Serve(const QString& service, const QString& path, QObject* object) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    QVERIFY(bus.registerService(service));
    QVERIFY(bus.registerObject(path, object, QDBusConnection::ExportAllSlots));
  }

 private slots:
  void initTestCase() {
    if (!qEnvironmentVariableIsSet("PICTAVO_TEST_SESSION_BUS")) QSKIP("needs a private session bus");
    QVERIFY(QDBusConnection::sessionBus().isConnected());
    Serve("org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop", &portal_);
    Serve("org.kde.plasmashell", "/PlasmaShell", &plasma_);
    Serve("org.xfce.Xfconf", "/org/xfce/Xfconf", &xfconf_);
  }

  void PortalGetsThePicturesUri() {
    // XDG_CURRENT_DESKTOP picks the route; Sway goes through the portal.
    qputenv("XDG_CURRENT_DESKTOP", "Sway");
    QCOMPARE(ApplyDesktopWallpaper(picture_, wsStretch), QString());
    QCOMPARE(portal_.Uri, QUrl::fromLocalFile(picture_).toString(QUrl::FullyEncoded));
    QCOMPARE(portal_.Options.value("set-on").toString(), QString("background"));
  }

  void PlasmaGetsAScriptWithTheUriAndFillMode_data() {
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("fillMode");
    // Each style maps to a Plasma fill mode: center 6, tile 3, stretch 0.
    QTest::newRow("center") << int(wsCenter) << 6;
    QTest::newRow("tile") << int(wsTile) << 3;
    QTest::newRow("stretch") << int(wsStretch) << 0;
  }
  void PlasmaGetsAScriptWithTheUriAndFillMode() {
    QFETCH(int, style);
    QFETCH(int, fillMode);
    qputenv("XDG_CURRENT_DESKTOP", "KDE");
    QCOMPARE(ApplyDesktopWallpaper(picture_, TWallpaperStyle(style)), QString());
    const QString uri = QUrl::fromLocalFile(picture_).toString(QUrl::FullyEncoded);
    QVERIFY2(plasma_.Script.contains("writeConfig('Image', \"" + uri + "\")"), qPrintable(plasma_.Script));
    QVERIFY2(plasma_.Script.contains(QString("writeConfig('FillMode', %1)").arg(fillMode)), qPrintable(plasma_.Script));
  }

  void XfceSetsEveryBackdrop() {
    qputenv("XDG_CURRENT_DESKTOP", "XFCE");
    QCOMPARE(ApplyDesktopWallpaper(picture_, wsTile), QString());
    for (const char* backdrop : {"/backdrop/screen0/monitor0/workspace0", "/backdrop/screen0/monitorHDMI/workspace1"}) {
      QCOMPARE(xfconf_.Properties.value(QString(backdrop) + "/last-image").toString(), picture_);
      // Tile must write an image style of 2, replacing the 5 each backdrop starts with.
      QCOMPARE(xfconf_.Properties.value(QString(backdrop) + "/image-style").toInt(), 2);
    }
    QCOMPARE(xfconf_.Properties.value("/backdrop/single-workspace-mode").toBool(), true);
  }

  void ADesktopThatIsNotRunningIsReported() {
    // Plasma is never registered again, so this slot must stay last; slots run in the order they
    // are declared.
    QDBusConnection::sessionBus().unregisterService("org.kde.plasmashell");
    qputenv("XDG_CURRENT_DESKTOP", "KDE");
    QVERIFY(!ApplyDesktopWallpaper(picture_, wsCenter).isEmpty());
  }
};

// Uses QCoreApplication, because no test here needs a window.
QTEST_GUILESS_MAIN(DesktopBusTest)
#include "desktop_bus_test.moc"
