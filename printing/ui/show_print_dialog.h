#pragma once
// Opening a print form for a document, as its I/O component's print command.
class QPrinter;
class QWidget;

namespace pictavo {

class TImageIO;

enum TPrintDialogKind { pkPrint = 0, pkPreview = 1 };

// Shows the print dialog (kind 0) or the print preview (kind 1) modally on the given
// printer, in the component's measure unit, language and font, after raising its
// OnIOPreview with the form; true when it was closed with OK.
bool ShowPrintDialog(TImageIO& io, int kind, QPrinter& printer, QWidget* parent);

}  // namespace pictavo
