/*
 * Maps the three print commands onto the printer from Printer(). Preview and Print open the print
 * dialog in the matching mode for the active document's image, while Setup needs no document.
 */
#include "workspace/print_commands.h"

#include "printing/ui/override_cursor.h"
#include "printing/ui/print_job.h"
#include "printing/ui/show_print_dialog.h"
#include "workspace/main_form.h"

namespace pictavo {

TPrintCommands::TPrintCommands(TMainForm& form) : form_(form) {}
TPrintCommands::~TPrintCommands() = default;

void TPrintCommands::Register(TCommandTable& table) {
  table[TCommand::PrintPreview] = [this] { ShowForm(pkPreview); };
  table[TCommand::Print] = [this] { ShowForm(pkPrint); };
  table[TCommand::PrintSetup] = [this] { RunPrintSetup(Printer(), &form_); };
}

QPrinter& TPrintCommands::Printer() {
  if (!printer_) {
    printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // Margins count from the paper's edge, and the painter's dots are the layout's dots.
    printer_->setFullPage(true);
  }
  return *printer_;
}

void TPrintCommands::ShowForm(int kind) {
  TfrmChildView* document = form_.ActiveDocument();
  // With no active document the command does nothing.
  if (!document) return;
  // The wait cursor lasts until ShowPrintDialog returns and this object goes out of scope.
  const TOverrideCursor hourglass(Qt::WaitCursor);
  ShowPrintDialog(document->View()->IO(), kind, Printer(), &form_);
}

}  // namespace pictavo
