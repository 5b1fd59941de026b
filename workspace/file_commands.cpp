/*
 * Fills the command table with closures that run the File menu's commands against the main form.
 * New runs the new-image dialog and picks a follow-up from its result. Open asks for a path and
 * opens it as a document. Save writes back to the file named by the document's caption when it
 * can. Otherwise it falls through to SaveAs, which asks for a name and writes through the form's
 * file layer. Commands that act on a document do nothing when no document is active.
 */
#include "workspace/file_commands.h"

#include <QFileInfo>

#include "imageio/params_pages.h"
#include "workspace/child_view.h"
#include "workspace/document_names.h"
#include "workspace/image_file_dialogs.h"
#include "workspace/main_form.h"
#include "workspace/new_dialog.h"

namespace pictavo {

void TFileCommands::Register(TCommandTable& table) {
  table[TCommand::New] = [this] { New(); };
  table[TCommand::Open] = [this] { Open(); };
  table[TCommand::Save] = [this] {
    // The success flag from Save is dropped here; a failed or cancelled save leaves the document
    // as it was.
    if (TfrmChildView* doc = form_.ActiveDocument()) Save(*doc);
  };
  table[TCommand::SaveAs] = [this] {
    // With no document there is nothing to save; the item stays enabled all the same.
    if (TfrmChildView* doc = form_.ActiveDocument()) SaveAs(*doc);
  };
  table[TCommand::Exit] = [this] { form_.close(); };
  table[TCommand::SaveSettings] = [this] {
    if (TfrmChildView* doc = form_.ActiveDocument()) doc->View()->IO().ShowParamsDialog(kAllParamsPages);
  };
}

void TFileCommands::New() {
  TfrmNew dialog(&form_);
  // Each known result starts the matching way of getting an image; any other result does nothing.
  switch (dialog.exec()) {
    case noEmptyImage:
      form_.OpenDocument(kUntitledName, true);
      break;
    case noOpenImage:
      Open();
      break;
    case noScreenCapture:
      form_.RunCommand(TCommand::ScreenCapture);
      break;
    case noScanner:
      form_.ScannerCommands().AcquireIntoNew();
      break;
    default:
      break;
  }
}

void TFileCommands::Open() {
  const QString path = AskOpenImage(&form_);
  // An empty path means the dialog was cancelled, so nothing opens.
  if (!path.isEmpty()) form_.OpenDocument(path, false);
}

bool TFileCommands::Save(TfrmChildView& document) {
  // A partly read image written over its own file would lose what was not read, so the user must
  // choose a name.
  if (document.LoadFailed) {
    form_.ShowStatus(QString("%1 was not read completely; choose a name so the original is kept.")
                         .arg(QFileInfo(document.Caption()).fileName()));
    return SaveAs(document);
  }
  // A format we only read (an icon, a metafile) is saved under a name the user picks.
  if (QFileInfo(document.Caption()).isFile() && TImageIO::CanSaveTo(document.Caption().toStdString()))
    return form_.Files().SaveTo(document, document.Caption());
  return SaveAs(document);
}

bool TFileCommands::SaveAs(TfrmChildView& document) {
  const QString name = AskSaveImage(&form_, document.View()->IO(), document.Caption());
  // Short-circuits, so a cancelled dialog returns false without writing anything.
  return !name.isEmpty() && form_.Files().SaveTo(document, name);
}

}  // namespace pictavo
