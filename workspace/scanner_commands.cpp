#include "workspace/scanner_commands.h"

#include <QCoreApplication>
#include <QEvent>

#include "platform/twain/source_manager.h"
#include "platform/twain/ui/twain_dialogs.h"
#include "scanner/image_acquire.h"
#include "workspace/child_view.h"
#include "workspace/document_names.h"
#include "workspace/main_form.h"

namespace pictavo {

namespace {

// Lives as a child of its document, so the parameters go when the document closes.
class TTwainHolder : public QObject {
 public:
  explicit TTwainHolder(QObject* parent) : QObject(parent) {
    Params.AppProductName = "Vantir Pictavo";
    Params.AppManufacturer = "Vantir";
    Params.AppVersionInfo = "1.0";
    Params.TwainLink.PumpEvents = [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); };
  }
  TTwainParams Params;
};

// Turns away requests to close the main window (its own close box included) while a
// scan is writing into one of its documents.
class TCloseBlocker : public QObject {
 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::Close) return false;
    event->ignore();
    return true;
  }
};

}  // namespace

TTwainParams& DocumentTwainParams(TfrmChildView& document) {
  for (QObject* child : document.children())
    if (auto* holder = dynamic_cast<TTwainHolder*>(child)) return holder->Params;
  return (new TTwainHolder(&document))->Params;
}

TScannerCommands::TScannerCommands(TMainForm& form) : form_(form) {
  InstallDataSourceManager(twain::DSM_Entry);
  twain::InstallTwainDialogs();
}

void TScannerCommands::Register(TCommandTable& table) {
  table[TCommand::SelectSource] = [this] { SelectSource(); };
  table[TCommand::Acquire] = [this] { Acquire(); };
}

TfrmChildView& TScannerCommands::TargetDocument() {
  if (TfrmChildView* doc = form_.ActiveDocument()) return *doc;
  return *form_.OpenDocument(NumberedDocumentName(int(form_.Documents().size())), true);
}

bool TScannerCommands::SelectSource() {
  TfrmChildView& doc = TargetDocument();
  return pictavo::SelectSource(doc.View()->IO(), DocumentTwainParams(doc));
}

bool TScannerCommands::Acquire() { return AcquireInto(TargetDocument()); }

bool TScannerCommands::AcquireIntoNew() {
  TfrmChildView* doc = form_.OpenDocument(NumberedDocumentName(int(form_.Documents().size())), true);
  return doc && AcquireInto(*doc);
}

bool TScannerCommands::AcquireInto(TfrmChildView& document) {
  document.View()->Proc().RecordUndo();
  // The acquisition pumps events while it waits: nothing else may close the document or
  // start another scan meanwhile, so the main window is off until it ends.
  TCloseBlocker blocker;
  form_.installEventFilter(&blocker);
  form_.setEnabled(false);
  const bool done = pictavo::Acquire(document.View()->IO(), DocumentTwainParams(document));
  form_.setEnabled(true);
  form_.removeEventFilter(&blocker);
  form_.activateWindow();
  return done;
}

}  // namespace pictavo
