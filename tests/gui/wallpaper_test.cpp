// Set Image as Wallpaper on a private GNOME desktop: GSettings in a key file under a
// private configuration folder, the picture in a private data folder. Without
// PICTAVO_TEST_SESSION_BUS the session bus is made unreachable, so nothing here can
// touch the real user's desktop.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>
#include <unistd.h>

#include "formats/install.h"
#include "gui/gui_test_support.h"
#include "imageio/image_io.h"
#include "settings/ini_file.h"
#include "workspace/main_form.h"
#include "workspace/wallpaper_dialog.h"

using namespace pictavo;
using namespace pictavo::test;

namespace {

// Runs Set Image as Wallpaper against a desktop held inside one temporary folder: main creates its
// home, config, data, cache and runtime folders, points HOME and the XDG variables at them and
// selects GSettings' key file back-end before QApplication exists. Tests trigger the menu command
// or call TWallpaperCommands::Apply directly, then read back the GSettings key file, the program's
// wallpaper.ini and the saved Pictavo.bmp. gDesktop points at main's temporary folder, so it is
// valid only while main runs the tests.
QTemporaryDir* gDesktop = nullptr;

// Needs gDesktop set, which main does before any test runs.
QString DesktopPath(const QString& name) { return gDesktop->filePath(name); }

// GSettings' key file back-end keeps its values as GVariant texts: 'stretched'.
QString GSettingsValue(const char* key) {
  // The key file back-end writes under the XDG_CONFIG_HOME that main set.
  const TIniLoad load = LoadIniFile(DesktopPath("config/glib-2.0/settings/keyfile").toStdString());
  return QString::fromStdString(load.File.ReadString("org/gnome/desktop/background", key, ""));
}

// Matches the GVariant text form, e.g. stretched becomes 'stretched'.
QString Quoted(const QString& s) { return "'" + s + "'"; }

// Mono pixels are black where x + y is a multiple of 3; colour channels are x * 9, y * 13 and x
// XOR y cut to 8 bits, so 30 * 9 = 270 is stored as 14.
TBitmap Pattern(int w, int h, TPixelFormat format) {
  TBitmap b(w, h, format);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      b.SetPixel(x, y, format == pxMono1 ? TBgrTriple::FromColor((x + y) % 3 ? clWhite : clBlack)
                                         : TBgrTriple{std::uint8_t(x * 9), std::uint8_t(y * 13), std::uint8_t(x ^ y)});
  return b;
}

// params, when given, are copied even if loading aborted; an aborted load returns an empty bitmap.
TBitmap ReadBack(const QString& path, TImageParams* params = nullptr) {
  TBitmap image;
  TImageIO io;
  io.SetTargetBitmap(&image);
  io.LoadFromFile(path.toStdString());
  if (params) params->Assign(io.Params);
  return io.Aborted ? TBitmap() : image;
}

// Answers the wallpaper dialog; with `thenOk`, also the message box that follows it.
void ChooseStyleAndPress(const QString& style, const QString& button, bool thenOk = false) {
  AnswerNextDialog([style, button, thenOk](QWidget* w) {
    auto* dialog = qobject_cast<TfrmWallpaper*>(w);
    if (!dialog) {
      w->close();
      return;
    }
    if (thenOk) AnswerNextMessageBox("OK");
    for (QRadioButton* radio : dialog->findChildren<QRadioButton*>())
      if (radio->text() == style) radio->setChecked(true);
    for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
      if (b->text() == button) b->click();
  });
}

}  // namespace

class WallpaperTest : public QObject {
  Q_OBJECT

  std::unique_ptr<TMainForm> form_;
  QString picture_;
  QString values_;

  // init sets GNOME for every test, since a data row switches this variable.
  void SetDesktop(const char* name) { qputenv("XDG_CURRENT_DESKTOP", name); }

 private slots:
  void initTestCase() {
    InstallFormatCodecs();
    InstallLzwHooks();
    picture_ = DesktopPath("data/pictavo/Pictavo.bmp");
    values_ = DesktopPath("config/pictavo/wallpaper.ini");
    // Both paths must resolve inside the private XDG folders main set up.
    QCOMPARE(TWallpaperCommands::PicturePath(), picture_);
    QCOMPARE(TWallpaperCommands::ValuesPath(), values_);
    if (!QFile::exists("/usr/share/glib-2.0/schemas/org.gnome.desktop.background.gschema.xml"))
      QSKIP("the GNOME desktop schemas (gsettings-desktop-schemas) are not installed");
  }
  void init() {
    SetDesktop("GNOME");
    form_ = std::make_unique<TMainForm>();
    form_->show();
  }
  void cleanup() {
    CloseAllQuietly(*form_);
    form_.reset();
  }

  void DialogAsDesigned() {
    TfrmWallpaper dialog(form_.get());
    QCOMPARE(dialog.windowTitle(), QString("Set as Wallpaper"));
    QCOMPARE(dialog.size(), QSize(281, 162));
    QCOMPARE(dialog.Style(), wsCenter);
    QStringList radios;
    for (QRadioButton* r : dialog.findChildren<QRadioButton*>()) radios << r->text();
    QCOMPARE(radios, (QStringList{"Center", "Tile", "Stretch"}));
    QVERIFY(dialog.findChild<QLabel*>()->text() == "Active Desktop must be turned off for this option to work.");
  }

  void StretchThroughTheMenuSetsBothUrisAndTheValues() {
    TfrmChildView* doc = form_->OpenDocument("Untitled", true);
    doc->View()->Image() = Pattern(37, 21, pxRgb24);
    ChooseStyleAndPress("Stretch", "OK");
    form_->Actions().MenuItem(TCommand::Wallpaper)->trigger();
    QVERIFY(DialogWasAnswered());

    // The file URI of the picture path; the light and dark URIs both get it.
    const QString uri = Quoted(QUrl::fromLocalFile(picture_).toString());
    QCOMPARE(GSettingsValue("picture-uri"), uri);
    QCOMPARE(GSettingsValue("picture-uri-dark"), uri);
    QCOMPARE(GSettingsValue("picture-options"), Quoted("stretched"));
    const TIniFile values = LoadIniFile(values_.toStdString()).File;
    QCOMPARE(values.ReadString("desktop", "Wallpaper", ""), picture_.toStdString());
    QCOMPARE(values.ReadString("desktop", "tilewallpaper", ""), std::string("0"));
    // 2 is the Stretch style's number, the same value the data-driven test writes from
    // int(wsStretch).
    QCOMPARE(values.ReadString("desktop", "wallpaperstyle", ""), std::string("2"));
    TImageParams params;
    QVERIFY(ReadBack(picture_, &params) == doc->View()->Image());
    // The saved picture is 24-bit and holds the document's pixels.
    QCOMPARE(params.BitsPerSample * params.SamplesPerPixel, 24);
  }

  void CancelChangesNothing() {
    form_->OpenDocument("Untitled", true);
    // Removed first, so its absence afterwards shows Cancel wrote nothing.
    QFile::remove(picture_);
    ChooseStyleAndPress("Tile", "Cancel");
    form_->Actions().MenuItem(TCommand::Wallpaper)->trigger();
    QVERIFY(DialogWasAnswered());
    QVERIFY(!QFile::exists(picture_));
  }

  // Each style's GSettings option name and tile flag; only Tile sets tilewallpaper to 1.
  void EachStyleAndDepthGivesA24BitPicture_data() {
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("tile");
    QTest::newRow("center, colour") << int(wsCenter) << int(pxRgb24) << "centered" << "0";
    QTest::newRow("tile, 1-bit") << int(wsTile) << int(pxMono1) << "wallpaper" << "1";
    QTest::newRow("stretch, 1-bit") << int(wsStretch) << int(pxMono1) << "stretched" << "0";
  }
  void EachStyleAndDepthGivesA24BitPicture() {
    QFETCH(int, style);
    QFETCH(int, format);
    QFETCH(QString, options);
    QFETCH(QString, tile);
    const TBitmap image = Pattern(19, 7, TPixelFormat(format));
    TWallpaperCommands commands(*form_);
    // An empty string from Apply means success.
    QCOMPARE(commands.Apply(image, TWallpaperStyle(style)), QString());
    QCOMPARE(GSettingsValue("picture-options"), Quoted(options));
    const TIniFile values = LoadIniFile(values_.toStdString()).File;
    QCOMPARE(QString::fromStdString(values.ReadString("desktop", "tilewallpaper", "")), tile);
    QCOMPARE(values.ReadString("desktop", "wallpaperstyle", ""), std::to_string(style));
    TImageParams params;
    TBitmap back = ReadBack(picture_, &params);
    QCOMPARE(params.BitsPerSample * params.SamplesPerPixel, 24);
    TBitmap expected = image;
    // 1-bit input comes back as the same pattern widened to 24 bits.
    expected.SetPixelFormat(pxRgb24);
    QVERIFY(back == expected);
  }

  void UnwritableDataFolderShowsAnErrorAndChangesNothing_data() {
    QTest::addColumn<QString>("blocked");
    QTest::newRow("data folder is a file") << "data/pictavo";
    QTest::newRow("picture is a folder") << "data/pictavo/Pictavo.bmp";
    QTest::newRow("read-only data folder") << "read-only";
  }
  // A first successful Apply gives a key file and values file to compare against; the data folder
  // is then rebuilt with the row's obstacle, and a failed Stretch must leave both byte for byte as
  // they were.
  void UnwritableDataFolderShowsAnErrorAndChangesNothing() {
    QFETCH(QString, blocked);
    TWallpaperCommands commands(*form_);
    QCOMPARE(commands.Apply(Pattern(5, 5, pxRgb24), wsCenter), QString());
    const QByteArray keyfile = [] {
      QFile f(DesktopPath("config/glib-2.0/settings/keyfile"));
      // No key file yet reads as empty bytes.
      return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    QFile valuesFile(values_);
    QVERIFY(valuesFile.open(QIODevice::ReadOnly));
    const QByteArray values = valuesFile.readAll();
    valuesFile.close();

    QDir(DesktopPath("data")).removeRecursively();
    QVERIFY(QDir().mkpath(DesktopPath("data/pictavo")));
    if (blocked == "read-only") {
      if (::geteuid() == 0) QSKIP("permissions do not stop root");
      // The owner may read and enter but not write, so no picture can be created there.
      QVERIFY(QFile::setPermissions(DesktopPath("data/pictavo"), QFile::ReadOwner | QFile::ExeOwner));
    } else if (blocked.endsWith(".bmp")) {
      // A folder sits where the picture file should be written.
      QVERIFY(QDir().mkpath(DesktopPath(blocked)));
    } else {
      // data/pictavo is replaced by an ordinary file of that name.
      QVERIFY(QDir(DesktopPath(blocked)).removeRecursively());
      QFile file(DesktopPath(blocked));
      QVERIFY(file.open(QIODevice::WriteOnly));
    }
    form_->OpenDocument("Untitled", true);
    // thenOk answers the error box that the failed save shows.
    ChooseStyleAndPress("Stretch", "OK", true);
    form_->Actions().MenuItem(TCommand::Wallpaper)->trigger();
    QVERIFY(DialogWasAnswered());
    QVERIFY2(!LastDialogText().isEmpty(), "no error box");
    QFile f(DesktopPath("config/glib-2.0/settings/keyfile"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), keyfile);
    QVERIFY(valuesFile.open(QIODevice::ReadOnly));
    QCOMPARE(valuesFile.readAll(), values);
    // Write permission is given back so the folder can be removed for the next test.
    QFile::setPermissions(DesktopPath("data/pictavo"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir(DesktopPath("data")).removeRecursively();
    QFile::remove(DesktopPath("data"));
  }

  void WithoutADesktopTheUserIsToldWhereThePictureIs_data() {
    QTest::addColumn<QByteArray>("desktop");
    QTest::addColumn<QString>("reason");
    // An empty reason matches any text, so this row checks only the path and the message.
    QTest::newRow("no desktop, portal unreachable") << QByteArray("") << "";
    // Not installed on a GNOME test machine: a missing schema is reported, not fatal.
    QTest::newRow("MATE without its schema") << QByteArray("MATE") << "org.mate.background is not installed";
  }
  void WithoutADesktopTheUserIsToldWhereThePictureIs() {
    QFETCH(QByteArray, desktop);
    QFETCH(QString, reason);
    if (desktop == "MATE" && QFile::exists("/usr/share/glib-2.0/schemas/org.mate.background.gschema.xml"))
      QSKIP("the MATE schema is installed here");
    SetDesktop(desktop.constData());
    TWallpaperCommands commands(*form_);
    AnswerNextMessageBox("OK");
    // Apply still returns an empty string: the picture was saved, and the box tells where it is.
    QCOMPARE(commands.Apply(Pattern(6, 4, pxRgb24), wsTile), QString());
    QVERIFY(DialogWasAnswered());
    QVERIFY2(LastDialogText().contains(picture_) && LastDialogText().contains("not set as the wallpaper"),
             qPrintable(LastDialogText()));
    QVERIFY2(LastDialogText().contains(reason), qPrintable(LastDialogText()));
    // The picture and the values are kept all the same.
    QVERIFY(QFile::exists(picture_));
    // Tile writes tilewallpaper=1 even though no desktop took the picture.
    QCOMPARE(LoadIniFile(values_.toStdString()).File.ReadString("desktop", "tilewallpaper", ""), std::string("1"));
  }
};

int main(int argc, char** argv) {
  QTemporaryDir desktop;
  gDesktop = &desktop;
  for (const char* folder : {"home", "config", "data", "cache", "runtime"}) QDir().mkpath(desktop.filePath(folder));
  // Owner-only access, as the XDG base directory rules require of XDG_RUNTIME_DIR.
  QFile::setPermissions(desktop.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  qputenv("HOME", desktop.filePath("home").toUtf8());
  qputenv("XDG_CONFIG_HOME", desktop.filePath("config").toUtf8());
  qputenv("XDG_DATA_HOME", desktop.filePath("data").toUtf8());
  qputenv("XDG_CACHE_HOME", desktop.filePath("cache").toUtf8());
  qputenv("XDG_RUNTIME_DIR", desktop.filePath("runtime").toUtf8());
  // Settings go to a plain key file under XDG_CONFIG_HOME; dropping the schema folder override
  // leaves GSettings with its installed schemas.
  qputenv("GSETTINGS_BACKEND", "keyfile");
  qunsetenv("GSETTINGS_SCHEMA_DIR");
  if (!qEnvironmentVariableIsSet("PICTAVO_TEST_SESSION_BUS"))
    qputenv("DBUS_SESSION_BUS_ADDRESS", desktop.filePath("no-bus").prepend("unix:path=").toUtf8());
  // Every variable is set before QApplication exists, so the application reads the private values.
  QApplication app(argc, argv);
  WallpaperTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "wallpaper_test.moc"
