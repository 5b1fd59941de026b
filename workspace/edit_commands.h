/*
 * Declares the Edit command group. It binds Undo, the clipboard commands, Clear Selection and Crop
 * to the main form's active document. It also declares the message shown when Crop runs without a
 * selection.
 */
#pragma once
// Undo, the clipboard commands, Clear Selection and Crop.
#include "workspace/command_table.h"

namespace pictavo {

class TMainForm;
class TfrmChildView;

inline constexpr char kCropNeedsSelection[] = "You need to select an area of the image to crop.";

class TEditCommands {
 public:
  // Keeps a reference to the form, so the form must outlive this object and the handlers it
  // registers.
  explicit TEditCommands(TMainForm& form) : form_(form) {}
  void Register(TCommandTable& table);

  void Undo(TfrmChildView& document);
  void Paste(TfrmChildView& document);
  void PasteAsNew();
  void PasteIntoSelection(TfrmChildView& document);
  void Crop(TfrmChildView& document);

 private:
  TMainForm& form_;
};

}  // namespace pictavo
