// The settings file as the main window reads and writes it, Recent Files, and keeping a
// remembered placement on the screens that exist now.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>

#include "formats/install.h"
#include "gui/gui_test_support.h"
#include "workspace/main_form.h"
#include "workspace/screen_placement.h"

using namespace pictavo;
using namespace pictavo::test;

namespace {

// Runs TMainForm against a settings file in a temporary folder and compares the bytes it leaves
// behind. Run is one program run: settings are loaded before show, an optional action works on the
// live window, documents are marked unmodified so closing is not held up, then close writes the
// file. Expected builds the [Main] section as written, placement keys first, then Path and
// FileViewActive. HOME is redirected before any run, and init deletes the file so each test starts
// without one. PlaceOnScreens is tested directly with a fixed pair of screens.
QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

}  // namespace

class WindowSettingsTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  QString home_;
  QString ini_;

  // One run of the program: settings read before the window shows; `act` works on the
  // running window; closing writes the settings.
  void Run(const std::function<void(TMainForm&)>& act = {}) {
    TMainForm form;
    form.LoadSettings(ini_);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    if (act) act(form);
    for (TfrmChildView* doc : form.Documents()) doc->Modified = false;
    QVERIFY(form.close());
  }

  QByteArray Expected(const QString& placement, const QString& path, bool panel) {
    return ("[Main]\n" + placement + "Path=" + path + "\nFileViewActive=" + (panel ? "1" : "0") + "\n").toUtf8();
  }

 private slots:
  void initTestCase() {
    InstallFormatCodecs();
    InstallLzwHooks();
    // The folder the tree falls back to; never the real user's.
    home_ = dir_.filePath("home");
    QVERIFY(QDir().mkpath(home_));
    qputenv("HOME", home_.toUtf8());
  }
  void init() {
    ini_ = dir_.filePath("pictavo.ini");
    QFile::remove(ini_);
  }

  void WithoutAFileTheDefaultsApplyAndASecondRunChangesNothing() {
    Run([this](TMainForm& form) {
      QCOMPARE(form.pos(), QPoint(25, 25));
      QCOMPARE(form.size(), QSize(500, 500));
      QVERIFY(!form.isMaximized());
      QVERIFY(form.FileViewPanel()->isVisible());
      QVERIFY(form.Actions().MenuItem(TCommand::FileView)->isChecked());
      QCOMPARE(form.FileViewPanel()->SelectedFolder(), home_);
    });
    const QByteArray first = ReadAll(ini_);
    // The defaults as written: not maximized, 25,25 at 500 x 500, the home folder and the panel
    // shown.
    QCOMPARE(first, Expected("Max=0\nTop=25\nLeft=25\nWidth=500\nHeight=500\n", home_, true));
    Run();
    // A run that changes nothing rewrites the same bytes.
    QCOMPARE(ReadAll(ini_), first);
  }

  void PanelOffIsHiddenAndUnticked() {
    WriteAll(ini_, "[Main]\nFileViewActive=0\n");
    Run([](TMainForm& form) {
      QVERIFY(form.FileViewPanel()->isHidden());
      QVERIFY(!form.Actions().MenuItem(TCommand::FileView)->isChecked());
    });
    QVERIFY(ReadAll(ini_).contains("FileViewActive=0\n"));
  }

  void ClosingMinimizedKeepsThePlacementButWritesFolderAndPanel() {
    // Placed on a monitor that has gone since: shown on this screen, but a minimized
    // window's placement says nothing, so the file keeps what it had.
    const QString placement = "Max=0\nTop=40\nLeft=3000\nWidth=600\nHeight=450\n";
    // A comment line before [Main] and an unrelated [Other] section, both of which must survive
    // the write.
    WriteAll(ini_, ("; kept\n[Main]\n" + placement + "Path=" + dir_.filePath("deleted") + "\nFileViewActive=1\n[Other]\nx=1\n").toUtf8());
    Run([this](TMainForm& form) {
      // Left=3000 is off the screens, so the window comes back to 25,25 but keeps its 600 x 450
      // size.
      QCOMPARE(QRect(form.pos(), form.size()), QRect(25, 25, 600, 450));
      // A folder that no longer exists: the tree starts at home.
      QCOMPARE(form.FileViewPanel()->SelectedFolder(), home_);
      form.FileViewPanel()->close();
      form.showMinimized();
      QTRY_VERIFY(form.isMinimized());
    });
    // Only Path and FileViewActive change: home replaces the deleted folder, and the closed panel
    // writes 0.
    QCOMPARE(ReadAll(ini_), "; kept\n" + Expected(placement, home_, false) + "[Other]\nx=1\n");
  }

  void MaxStartsMaximizedWithoutReadingThePlacement() {
    WriteAll(ini_, "[Main]\nMax=1\nTop=-100000\nLeft=-100000\nWidth=1\nHeight=1\n");
    Run([](TMainForm& form) { QTRY_VERIFY(form.isMaximized()); });
    // Max=1 is kept; the rest of the file is not checked.
    QVERIFY(ReadAll(ini_).startsWith("[Main]\nMax=1\n"));
  }

  void AFileThatCannotBeReadIsLeftAlone() {
    // 2 << 20 is 2,097,152 bytes of 'x', which the loader refuses to read.
    const QByteArray junk(2 << 20, 'x');
    WriteAll(ini_, junk);
    Run([](TMainForm& form) {
      QCOMPARE(form.pos(), QPoint(25, 25));
      QVERIFY(form.StatusHint().contains("not read"));
    });
    // Even closing leaves the unread file unchanged.
    QCOMPARE(ReadAll(ini_), junk);
  }

  void PlacementOffEveryScreenIsBroughtBack_data() {
    QTest::addColumn<QRect>("wanted");
    QTest::addColumn<QRect>("placed");
    QTest::newRow("on the screen") << QRect(25, 25, 500, 500) << QRect(25, 25, 500, 500);
    QTest::newRow("on the second screen") << QRect(1300, 100, 400, 300) << QRect(1300, 100, 400, 300);
    // Off both screens, or with only 10 pixels showing (-390 + 400), the window moves to 25,25 and
    // keeps its size.
    QTest::newRow("monitor removed") << QRect(3000, 100, 400, 300) << QRect(25, 25, 400, 300);
    QTest::newRow("only a sliver shows") << QRect(-390, 100, 400, 300) << QRect(25, 25, 400, 300);
    // Too large on screen, it shrinks to the screens' joint bounds of 2304 x 1024; too large and
    // off screen, it takes the primary screen's 1280 x 1024.
    QTest::newRow("absurd size") << QRect(0, 0, 99999, 99999) << QRect(0, 0, 2304, 1024);
    QTest::newRow("absurd size off screen") << QRect(-99999, 0, 99999, 99999) << QRect(0, 0, 1280, 1024);
    // A zero or negative size becomes 100 x 100 at the same spot.
    QTest::newRow("no size") << QRect(25, 25, 0, -5) << QRect(25, 25, 100, 100);
  }
  void PlacementOffEveryScreenIsBroughtBack() {
    QFETCH(QRect, wanted);
    QFETCH(QRect, placed);
    // A 1280 x 1024 primary screen with a 1024 x 768 one to its right.
    QCOMPARE(PlaceOnScreens(wanted, {QRect(0, 0, 1280, 1024), QRect(1280, 0, 1024, 768)}), placed);
  }

  void RecentFilesSurviveARestartNewestFirst() {
    const QString opened = dir_.filePath("opened.bmp");
    const QString saved = dir_.filePath("saved as.bmp");
    QVERIFY(WriteTestBmp(opened, TBitmap(8, 6)));
    Run([&](TMainForm& form) {
      TfrmChildView* doc = form.OpenDocument(opened, false);
      QVERIFY(form.Files().SaveTo(*doc, saved));
    });
    const QByteArray text = ReadAll(ini_);
    // The file saved last is File1, and the one opened before it is File2.
    QVERIFY(text.contains("\n[Recent]\nFile1=" + saved.toUtf8() + "\nFile2=" + opened.toUtf8() + "\n"));
    Run([&](TMainForm& form) {
      const QList<QAction*> items = form.RecentFiles().Menu()->actions();
      QCOMPARE(items.size(), 2);
      QCOMPARE(items[0]->text(), "&1 " + saved);
      QCOMPARE(items[1]->text(), "&2 " + opened);
      // Opening the second entry moves it to the top of the list.
      items[1]->trigger();
      QCOMPARE(form.Documents().size(), 1);
      QCOMPARE(form.ActiveDocument()->Caption(), opened);
      QCOMPARE(form.RecentFiles().Menu()->actions()[0]->text(), "&1 " + opened);
    });
  }

  void RecentFileThatIsGoneIsDropped() {
    const QString gone = dir_.filePath("gone.bmp");
    WriteAll(ini_, ("[Recent]\nFile1=" + gone + "\n").toUtf8());
    Run([&](TMainForm& form) {
      QMenu* menu = form.RecentFiles().Menu();
      QCOMPARE(menu->actions().size(), 1);
      // Triggering a file that is gone removes it, empties and disables the menu, and names the
      // file in the status hint.
      menu->actions()[0]->trigger();
      QCOMPARE(form.Documents().size(), 0);
      QVERIFY(menu->actions().isEmpty());
      QVERIFY(!menu->isEnabled());
      QVERIFY(form.StatusHint().contains(gone));
    });
    // The dropped entry is not written back.
    QVERIFY(!ReadAll(ini_).contains("gone.bmp"));
  }

  void RecentFilesSitAboveExitWithASeparator() {
    TMainForm form;
    const QList<QAction*> items = form.Actions().Menu(TMenuId::File)->actions();
    // Exit needs a separator, the Recent submenu and another separator before it, so at least
    // three items.
    const qsizetype exit = items.indexOf(form.Actions().MenuItem(TCommand::Exit));
    QVERIFY(exit >= 3);
    QVERIFY(items[exit - 1]->isSeparator());
    QCOMPARE(items[exit - 2], form.RecentFiles().Menu()->menuAction());
    QVERIFY(items[exit - 3]->isSeparator());
  }
};

QTEST_MAIN(WindowSettingsTest)
#include "window_settings_test.moc"
