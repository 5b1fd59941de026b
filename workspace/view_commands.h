#pragma once
// Zoom, the File View panel and the arrangement of the document windows.
#include "workspace/command_table.h"

namespace pictavo {

class TMainForm;
class TfrmChildView;

class TViewCommands {
 public:
  explicit TViewCommands(TMainForm& form) : form_(form) {}
  void Register(TCommandTable& table);

  // Changes the zoom by `step` percent; where that gives 0 or less, halves it instead, but
  // never below 25 % or what fits, whichever is smaller.
  static void ZoomBy(TfrmChildView& document, double step);
  void ArrangeIcons();
  void MinimizeAll();

 private:
  TMainForm& form_;
};

}  // namespace pictavo
