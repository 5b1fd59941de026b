// The File View panel: which files the list shows, what a double-click opens, and the
// panel's close button and View menu item kept in step.
#include <QAction>
#include <QDir>
#include <QListView>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

#include "formats/install.h"
#include "gui/gui_test_support.h"
#include "imageio/image_io.h"
#include "workspace/main_form.h"

using namespace pictavo;
using namespace pictavo::test;

namespace {

// A folder with {a.JPG, b.txt, c.pcx, d/}: two pictures, of which one has its
// extension in capitals.
void FillFolder(const QString& dir) {
  // The same 40 x 30 picture is saved under both names, and each save must not be aborted.
  TBitmap image(40, 30);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) image.SetPixel(x, y, TBgrTriple{std::uint8_t(x * 5), std::uint8_t(y * 7), 90});
  for (const char* name : {"a.JPG", "c.pcx"}) {
    TImageIO io;
    io.SetTargetBitmap(&image);
    io.SaveToFile((dir + "/" + name).toStdString());
    QVERIFY(!io.Aborted);
  }
  QFile text(dir + "/b.txt");
  QVERIFY(text.open(QIODevice::WriteOnly));
  text.write("not a picture");
  text.close();
  // The subfolder and b.txt give the list entries it must leave out.
  QVERIFY(QDir(dir).mkdir("d"));
}

QStringList ListedNames(const QListView& list) {
  QStringList names;
  const QModelIndex root = list.rootIndex();
  // The rows under the list's root are read and then sorted, so the comparison does not depend on
  // display order.
  for (int row = 0; row < list.model()->rowCount(root); ++row) names << list.model()->index(row, 0, root).data().toString();
  names.sort();
  return names;
}

void DoubleClickFile(QListView& list, const QString& name) {
  // The search starts at the root's first row and must find exactly one entry with that text. The
  // entry is clicked once and then double-clicked at its centre.
  const QModelIndexList found = list.model()->match(list.model()->index(0, 0, list.rootIndex()), Qt::DisplayRole, name);
  QCOMPARE(found.size(), 1);
  const QPoint at = list.visualRect(found.first()).center();
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, at);
  QCoreApplication::processEvents();
}

}  // namespace

class FileViewTest : public QObject {
  Q_OBJECT

  std::unique_ptr<TMainForm> form_;
  QTemporaryDir dir_;

  // form_ is rebuilt by init for every test, so this returns the panel of the current form.
  TFileViewPanel& Panel() { return *form_->FileViewPanel(); }

 private slots:
  void initTestCase() {
    InstallFormatCodecs();
    InstallLzwHooks();
    FillFolder(dir_.path());
  }
  void init() {
    form_ = std::make_unique<TMainForm>();
    // Before the window shows, as the settings file does it.
    QVERIFY(Panel().SelectFolder(dir_.path()));
    form_->show();
    // The comparison is retried until the list holds exactly the two pictures, which shows that
    // a.JPG counts despite its capitals.
    QTRY_COMPARE(ListedNames(*Panel().List()), (QStringList{"a.JPG", "c.pcx"}));
  }
  void cleanup() {
    CloseAllQuietly(*form_);
    form_.reset();
  }

  void ListShowsOnlyPicturesWhateverTheCaseOfTheirExtension() {
    // Checked in init(); the tree holds the folder that was asked for.
    QCOMPARE(Panel().SelectedFolder(), dir_.path());
    QCOMPARE(Panel().List()->statusTip(), QString("Double Click Image To Open"));
  }

  // A second double-click, made while another document is in front, must bring back the first
  // document, not open another. The 50 ms wait gives any extra document time to appear before the
  // count is checked.
  void DoubleClickingTheSameFileTwiceGivesOneDocument() {
    QListView& list = *Panel().List();
    DoubleClickFile(list, "a.JPG");
    QTRY_COMPARE(form_->Documents().size(), 1);
    const QString path = dir_.path() + "/a.JPG";
    QCOMPARE(form_->ActiveDocument()->Caption(), path);
    QCOMPARE(form_->ActiveDocument()->View()->Image().Width(), 40);

    form_->OpenDocument("Untitled", true);  // another document in front
    DoubleClickFile(list, "a.JPG");
    QTest::qWait(50);
    QCOMPARE(form_->Documents().size(), 2);
    QCOMPARE(form_->ActiveDocument()->Caption(), path);
  }

  // A document captioned "A.jpg" does not match a.JPG, so opening a.JPG adds a second document.
  // Opening a.JPG again then reuses it.
  void ACaptionDifferingOnlyInCaseIsAnotherDocument() {
    const QString path = dir_.path() + "/a.JPG";
    form_->OpenDocument(dir_.path() + "/A.jpg", true);
    OpenFromFileView(*form_, path);
    QCOMPARE(form_->Documents().size(), 2);
    OpenFromFileView(*form_, path);
    QCOMPARE(form_->Documents().size(), 2);
  }

  void DoubleClickWithNothingSelectedGivesABlankUntitledDocument() {
    QListView& list = *Panel().List();
    list.clearSelection();
    // The double-click lands near the bottom-left of the viewport, away from the two rows, with
    // nothing selected.
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, QPoint(5, list.viewport()->height() - 5));
    QTRY_COMPARE(form_->Documents().size(), 1);
    QCOMPARE(form_->ActiveDocument()->Caption(), QString());
  }

  // Closing the panel must uncheck the View menu item, and each trigger of the item must toggle
  // both the check and the panel together.
  void CloseButtonAndViewMenuItemStayInStep() {
    QAction* item = form_->Actions().MenuItem(TCommand::FileView);
    QVERIFY(item->isChecked());
    Panel().close();  // what the header's close button does
    QVERIFY(Panel().isHidden());
    QVERIFY(!item->isChecked());
    item->trigger();
    QVERIFY(item->isChecked());
    QVERIFY(!Panel().isHidden());
    item->trigger();
    QVERIFY(!item->isChecked());
    QVERIFY(Panel().isHidden());
  }

  void TreeRevealsTheSelectedFolder() {
    QTreeView& tree = *Panel().Tree();
    const QModelIndex folder = tree.currentIndex();
    // The check is retried, since the tree may scroll to the selected folder only later.
    QTRY_VERIFY(tree.viewport()->rect().contains(tree.visualRect(folder)));
  }
};

QTEST_MAIN(FileViewTest)
#include "file_view_test.moc"
