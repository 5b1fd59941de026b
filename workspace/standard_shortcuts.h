#pragma once
// The keys every image program answers to, beside the program's own: Ctrl+O, Ctrl+Z,
// Ctrl+Q, Ctrl+Shift+S, Ctrl+W (close the document), Escape (drop the selection) and
// Page Up / Page Down (the images of a multi-image file).
#include "workspace/command_table.h"

class QAction;

namespace pictavo {

class TMainForm;

class TStandardShortcuts {
 public:
  explicit TStandardShortcuts(TMainForm& form) : form_(form) {}
  void Register(TCommandTable& table);
  // Adds the keys to the menu items that have them and the window-wide actions for the rest.
  void Install();
  // Page keys only act on a multi-image file, so that elsewhere they scroll the view;
  // Escape only while there is a selection.
  void UpdateStates(bool multiImage, bool hasSelection);
  QAction* Action(TCommand command) const;

 private:
  TMainForm& form_;
  QAction* previous_ = nullptr;
  QAction* next_ = nullptr;
  QAction* close_ = nullptr;
  QAction* drop_ = nullptr;
};

}  // namespace pictavo
