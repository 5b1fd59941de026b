/*
 * Registers the Edit command handlers. Most act on the active document and do nothing without one.
 * PasteAsNew instead opens a new Untitled document. Paste, PasteIntoSelection and Crop call
 * RecordUndo before changing the image. Undo restores the recorded copy and then clears it, so
 * only one step can be undone. Undo and PasteAsNew disable the Undo menu item directly.
 */
#include "workspace/edit_commands.h"

#include <QAction>
#include <QMessageBox>

#include "workspace/child_view.h"
#include "workspace/document_names.h"
#include "workspace/main_actions.h"
#include "workspace/main_form.h"

namespace pictavo {

namespace {

// Runs a command on the active document, when there is one.
std::function<void()> OnActive(TMainForm& form, std::function<void(TfrmChildView&)> command) {
  // The form is captured by reference, so it must outlive the command table.
  return [&form, command = std::move(command)] {
    if (TfrmChildView* doc = form.ActiveDocument()) command(*doc);
  };
}

}  // namespace

void TEditCommands::Register(TCommandTable& table) {
  table[TCommand::Undo] = OnActive(form_, [this](TfrmChildView& d) { Undo(d); });
  // Copying does not change the image, so no undo copy is recorded.
  table[TCommand::CopyImage] = OnActive(form_, [](TfrmChildView& d) { d.View()->Proc().CopyImageToClipboard(); });
  table[TCommand::CopySelection] =
      OnActive(form_, [](TfrmChildView& d) { d.View()->Proc().CopySelectionToClipboard(); });
  table[TCommand::Paste] = OnActive(form_, [this](TfrmChildView& d) { Paste(d); });
  table[TCommand::PasteAsNew] = [this] { PasteAsNew(); };
  table[TCommand::PasteIntoSelection] = OnActive(form_, [this](TfrmChildView& d) { PasteIntoSelection(d); });
  table[TCommand::ClearSelection] = OnActive(form_, [](TfrmChildView& d) { d.View()->Proc().EraseSelection(); });
  table[TCommand::Crop] = OnActive(form_, [this](TfrmChildView& d) { Crop(d); });
}

void TEditCommands::Undo(TfrmChildView& document) {
  TImageProc& proc = document.View()->Proc();
  proc.Undo();
  // Clearing after restoring leaves nothing further to undo, so a second Undo has nothing to
  // restore.
  proc.ClearUndo();
  form_.Actions().MenuItem(TCommand::Undo)->setEnabled(false);
  TMainActions::Enable(form_.Actions().ToolButton(TCommand::Undo), false);
}

void TEditCommands::Paste(TfrmChildView& document) {
  TImageProc& proc = document.View()->Proc();
  proc.RecordUndo();
  proc.PasteImageFromClipboard();
}

void TEditCommands::PasteAsNew() {
  TfrmChildView* document = form_.OpenDocument(kUntitledName, true);
  TImageProc& proc = document->View()->Proc();
  proc.PasteImageFromClipboard();
  // Cleared so Undo cannot return the new document to its blank state.
  proc.ClearUndo();
  form_.Actions().MenuItem(TCommand::Undo)->setEnabled(false);
}

void TEditCommands::PasteIntoSelection(TfrmChildView& document) {
  TImageProc& proc = document.View()->Proc();
  proc.RecordUndo();
  proc.PasteIntoSelection();
}

void TEditCommands::Crop(TfrmChildView& document) {
  // Without a selection, a message is shown and the image is left unchanged.
  if (!document.View()->SelectionPresent()) {
    QMessageBox::information(&form_, "Vantir Pictavo", kCropNeedsSelection);
    return;
  }
  TImageProc& proc = document.View()->Proc();
  proc.RecordUndo();
  proc.CropToSelection();
}

}  // namespace pictavo
