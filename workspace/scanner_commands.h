#pragma once
// Select Source and Aquire: each works on the active document, or on a new blank one
// when none is open. Each document keeps its own acquisition parameters.
#include "workspace/command_table.h"

namespace pictavo {

class TMainForm;
class TfrmChildView;
class TTwainParams;

class TScannerCommands {
 public:
  explicit TScannerCommands(TMainForm& form);
  void Register(TCommandTable& table);

  bool SelectSource();
  bool Acquire();
  // The New dialog's scanner choice: a new numbered document, then a scan into it.
  bool AcquireIntoNew();

 private:
  TfrmChildView& TargetDocument();
  bool AcquireInto(TfrmChildView& document);

  TMainForm& form_;
};

// The document's acquisition parameters, made on first use and freed with the document.
TTwainParams& DocumentTwainParams(TfrmChildView& document);

}  // namespace pictavo
