#pragma once
// Which commands are enabled, and the size text of the status bar, for a given state of
// the documents. Pure functions of that state, so the rule can be checked on its own.
#include <QSize>
#include <QString>

namespace pictavo {

class TMainActions;

struct TDocumentState {
  int Documents = 0;
  bool CanUndo = false;       // of the active document's processor
  bool HasSelection = false;  // of the active document's view
  QSize ImageSize;            // of the active document
};

// "W:640  H:480", or empty without documents.
QString SizeStatusText(const TDocumentState& state);

// The general rule, run on every active-document change, when idle and after image changes.
void ApplyCommandStates(TMainActions& actions, const TDocumentState& state);
// Refinements applied as the Edit menu or the document context menu opens.
void ApplyEditMenuStates(TMainActions& actions, const TDocumentState& state);
void ApplyContextMenuStates(TMainActions& actions, const TDocumentState& state);

}  // namespace pictavo
