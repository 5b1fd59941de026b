#pragma once
// Print Preview, Print and Print Setup, on the one printer the workspace keeps for the
// whole session (its choices stay from one print to the next).
#include <QPrinter>
#include <memory>

#include "workspace/command_table.h"

namespace pictavo {

class TMainForm;

class TPrintCommands {
 public:
  explicit TPrintCommands(TMainForm& form);
  ~TPrintCommands();
  void Register(TCommandTable& table);

  // Made on first use: finding the system's printers can take a moment.
  QPrinter& Printer();

 private:
  void ShowForm(int kind);
  TMainForm& form_;
  std::unique_ptr<QPrinter> printer_;
};

}  // namespace pictavo
