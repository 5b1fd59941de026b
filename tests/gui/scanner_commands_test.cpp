// Select Source and Aquire in the main window, with the built-in virtual source and the
// manager's own chooser and source dialog.
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>
#include <cstdlib>

#include "formats/install.h"
#include "gui/gui_test_support.h"
#include "platform/twain/virtual_source.h"
#include "scanner/twain_params.h"
#include "workspace/child_view.h"
#include "workspace/main_actions.h"
#include "workspace/main_form.h"

using namespace pictavo;
using namespace pictavo::test;

namespace {

// Drives the Select Source and Aquire commands of a fresh TMainForm with the virtual TWAIN source
// as the only device, answering each dialog through AnswerNextDialog. Press clicks the button with
// the given text, or closes the dialog when there is none, so a test never hangs on a modal
// dialog. ChooseVirtual picks the virtual source in the chooser's list before pressing Select.
// initTestCase points SANE at an empty configuration, init gives each test its own shown main
// form, and cleanup closes it without prompts.
void Press(QWidget* dialog, const QString& text) {
  for (QPushButton* b : dialog->findChildren<QPushButton*>())
    if (b->text() == text) return b->click();
  dialog->close();
}

// If the virtual source is not listed, Select is pressed with whatever item is current.
void ChooseVirtual(QWidget* dialog) {
  auto* list = dialog->findChild<QListWidget*>();
  const auto found = list->findItems(twain::kVirtualSourceName, Qt::MatchExactly);
  if (!found.isEmpty()) list->setCurrentItem(found.first());
  Press(dialog, "Select");
}

}  // namespace

class ScannerCommandsTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TMainForm> form_;
  QTemporaryDir sane_;

 private slots:
  void initTestCase() {
    InstallFormatCodecs();
    // No SANE devices: the virtual source is the only and default one.
    QFile(sane_.filePath("dll.conf")).open(QIODevice::WriteOnly);
    // Set before init creates the first main form, so every form sees the empty configuration.
    qputenv("SANE_CONFIG_DIR", sane_.path().toUtf8());
  }
  void init() {
    form_ = std::make_unique<TMainForm>();
    form_->show();
  }
  void cleanup() {
    CloseAllQuietly(*form_);
    form_.reset();
  }

  void CommandsAreLive() {
    form_->UpdateCommandStates();
    QVERIFY(form_->Actions().MenuItem(TCommand::SelectSource)->isEnabled());
    QVERIFY(form_->Actions().MenuItem(TCommand::Acquire)->isEnabled());
    // The menu text is checked with the spelling as it stands.
    QCOMPARE(form_->Actions().MenuItem(TCommand::Acquire)->text(), QString("Aquire"));
  }

  void CancelledChooserStillLeavesNew1() {
    // With libsane present the chooser explains nothing.
    bool noted = true;
    AnswerNextDialog([&](QWidget* w) {
      noted = w->findChild<QLabel*>() != nullptr;
      Press(w, "Cancel");
    });
    QVERIFY(!form_->ScannerCommands().SelectSource());
    QVERIFY(!noted);
    QVERIFY(DialogWasAnswered());
    // Cancelling leaves the form's one starting document, New1.jpg, in place.
    QCOMPARE(form_->Documents().size(), 1);
    QCOMPARE(form_->Documents().first()->Caption(), QString("New1.jpg"));
  }

  void ChosenSourceBecomesTheDocumentsSelection() {
    AnswerNextDialog(ChooseVirtual);
    QVERIFY(form_->ScannerCommands().SelectSource());
    TTwainParams& params = DocumentTwainParams(*form_->ActiveDocument());
    QCOMPARE(params.SourceName(params.SelectedSource()), QString(twain::kVirtualSourceName).toStdString());
  }

  void AcquireThroughTheSourceDialog() {
    TfrmChildView* doc = form_->OpenDocument("Untitled", true);
    const TBitmap before = doc->View()->Image();
    bool closeRefused = false, formDisabled = false;
    // The callback runs while Acquire is still waiting on the source dialog, so it sees the main
    // window as it is during the scan.
    AnswerNextDialog([&](QWidget* w) {
      // While the scan runs the main window neither takes input nor closes.
      formDisabled = !form_->isEnabled();
      closeRefused = !form_->close();
      // Gray mode is what makes SamplesPerPixel 1 after the scan.
      if (auto* mode = w->findChild<QComboBox*>()) mode->setCurrentText("Gray");
      Press(w, "Scan");
    });
    QVERIFY(form_->ScannerCommands().Acquire());
    QVERIFY(formDisabled);
    QVERIFY(closeRefused);
    // Once Acquire returns, the window takes input again.
    QVERIFY(form_->isEnabled());
    const TBitmap& image = doc->View()->Image();
    QCOMPARE(image.Width(), 400);
    QCOMPARE(doc->View()->IO().Params.SamplesPerPixel, 1);
    QVERIFY(doc->Modified);
    // Undo brings back the blank page.
    doc->View()->Proc().Undo();
    // A single Undo restores the blank page, so the scan is one undo step.
    QVERIFY(doc->View()->Image() == before);
  }

  void CancelInTheSourceDialogChangesNothing() {
    TfrmChildView* doc = form_->OpenDocument("Untitled", true);
    const TBitmap before = doc->View()->Image();
    AnswerNextDialog([](QWidget* w) { Press(w, "Cancel"); });
    QVERIFY(!form_->ScannerCommands().Acquire());
    QVERIFY(doc->View()->Image() == before);
    QVERIFY(!doc->Modified);
    QVERIFY(form_->isEnabled());
  }
};

QTEST_MAIN(ScannerCommandsTest)
#include "scanner_commands_test.moc"
