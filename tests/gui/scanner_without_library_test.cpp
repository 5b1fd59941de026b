// Select Source on a machine without libsane: the virtual source is still offered, and
// the chooser says why nothing else is.
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include "formats/install.h"
#include "gui/gui_test_support.h"
#include "platform/twain/virtual_source.h"
#include "workspace/main_form.h"

using namespace pictavo;
using namespace pictavo::test;

// Points PICTAVO_SANE_LIBRARY at a path that does not exist before any main form is made, then
// opens Select Source and reads the chooser it shows: every entry of its list and the text of its
// label. The list must hold only the virtual source, and the label must begin with the missing
// library's path and end by saying that only the virtual scanner is offered. Cancel is pressed, so
// SelectSource reports false.
class ScannerWithoutLibraryTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    InstallFormatCodecs();
    qputenv("PICTAVO_SANE_LIBRARY", "/nonexistent/libsane.so.1");
  }

  void ChooserOffersTheVirtualSourceAndSaysWhy() {
    TMainForm form;
    form.show();
    QStringList sources;
    QString note;
    AnswerNextDialog([&](QWidget* w) {
      auto* list = w->findChild<QListWidget*>();
      for (int i = 0; list && i < list->count(); ++i) sources << list->item(i)->text();
      if (auto* label = w->findChild<QLabel*>()) note = label->text();
      for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->text() == "Cancel") return b->click();
    });
    QVERIFY(!form.ScannerCommands().SelectSource());
    QVERIFY(DialogWasAnswered());
    QCOMPARE(sources, QStringList{twain::kVirtualSourceName});
    QVERIFY2(note.startsWith("Scanning needs libsane (/nonexistent/libsane.so.1"), qPrintable(note));
    QVERIFY2(note.endsWith("Only the virtual scanner is offered."), qPrintable(note));
    CloseAllQuietly(form);
  }
};

QTEST_MAIN(ScannerWithoutLibraryTest)
#include "scanner_without_library_test.moc"
