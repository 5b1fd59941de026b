#pragma once
// Screen Capture: the capture dialog, then the picture into a new numbered document.
#include "workspace/command_table.h"

namespace pictavo {

class TMainForm;
class TScreenCapture;

class TCaptureCommands {
 public:
  // Places the capture component, named "Capture", on the main window.
  explicit TCaptureCommands(TMainForm& form);
  // Also withholds the command, saying why, where the screen cannot be captured.
  void Register(TCommandTable& table);

  void ScreenCapture();
  TScreenCapture& Capture() { return *capture_; }

 private:
  TMainForm& form_;
  TScreenCapture* capture_;
};

}  // namespace pictavo
