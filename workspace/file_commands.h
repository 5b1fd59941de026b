#pragma once
// New, Open, Save, Save As and Exit.
#include <QString>

#include "workspace/command_table.h"

namespace pictavo {

class TMainForm;
class TfrmChildView;

class TFileCommands {
 public:
  explicit TFileCommands(TMainForm& form) : form_(form) {}
  void Register(TCommandTable& table);

  void New();
  void Open();
  // Saves to the caption's file when it exists (and was read completely), else asks for a
  // name. True only when the image was written.
  bool Save(TfrmChildView& document);
  bool SaveAs(TfrmChildView& document);

 private:
  TMainForm& form_;
};

}  // namespace pictavo
