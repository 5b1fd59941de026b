// What the main window does when it is first shown.
#include <QMdiArea>
#include <QToolButton>
#include <QTemporaryDir>
#include <QtTest>

#include "formats/install.h"
#include "gui/gui_test_support.h"
#include "workspace/main_form.h"
#include "workspace/new_dialog.h"

using namespace pictavo;
using namespace pictavo::test;

// Checks the main window's first show after OpenOnFirstShow. With two BMP files written to a
// temporary folder, both open as unmodified documents in the order given and no dialog appears: a
// close-answer is queued and must still be unused 100 ms after both documents exist. With an empty
// list the New dialog, titled Select Option, appears, and choosing the empty-image option leaves
// one document called Untitled. Both outcomes are awaited with QTRY checks rather than checked
// right after show().
class StartupTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { InstallFormatCodecs(); }

  void FilesOpenInOrderWithoutTheNewDialog() {
    QTemporaryDir dir;
    const QString a = dir.filePath("a.bmp"), b = dir.filePath("b.bmp");
    QVERIFY(WriteTestBmp(a, TBitmap(40, 30)));
    QVERIFY(WriteTestBmp(b, TBitmap(20, 10)));
    TMainForm form;
    form.OpenOnFirstShow({a, b});
    AnswerNextDialog([](QWidget* w) { w->close(); });
    form.show();
    QTRY_COMPARE(form.Documents().size(), 2);
    QTest::qWait(100);
    QVERIFY(!DialogWasAnswered());
    const QList<QMdiSubWindow*> order = form.MdiArea()->subWindowList(QMdiArea::CreationOrder);
    QCOMPARE(qobject_cast<TfrmChildView*>(order[0])->Caption(), a);
    QCOMPARE(qobject_cast<TfrmChildView*>(order[1])->Caption(), b);
    for (TfrmChildView* doc : form.Documents()) QVERIFY(!doc->Modified);
  }

  void NoFilesOffersTheNewDialog() {
    TMainForm form;
    form.OpenOnFirstShow({});
    QString title;
    AnswerNextDialog([&title](QWidget* w) {
      title = w->windowTitle();
      auto* dialog = qobject_cast<TfrmNew*>(w);
      QVERIFY(dialog);
      dialog->OptionButton(noEmptyImage)->click();
    });
    form.show();
    QTRY_VERIFY(DialogWasAnswered());
    QCOMPARE(title, QString("Select Option"));
    QTRY_COMPARE(form.Documents().size(), 1);
    QCOMPARE(form.Documents().first()->Caption(), QString("Untitled"));
  }
};

QTEST_MAIN(StartupTest)
#include "startup_test.moc"
