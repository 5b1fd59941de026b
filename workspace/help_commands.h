#pragma once
// Help, Support, Visit our Website and About.
#include "workspace/command_table.h"

namespace pictavo {

class TMainForm;

class THelpCommands {
 public:
  explicit THelpCommands(TMainForm& form) : form_(form) {}
  void Register(TCommandTable& table);

 private:
  void ShowTopic(const char* topic);
  void OfferHelpPath();
  TMainForm& form_;
};

}  // namespace pictavo
