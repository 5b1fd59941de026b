/*
 * Enables and disables the main window's commands from a TDocumentState. ApplyCommandStates
 * enables every listed tool button, menu item and context item only while a document is open. The
 * Undo tool button also needs CanUndo. The Edit and context menu functions then narrow Undo and
 * the selection commands. They must run after the general rule, because it enables those items
 * whenever a document is open.
 */
#include "workspace/command_states.h"

#include <QAction>

#include "workspace/main_actions.h"

namespace pictavo {

namespace {

using enum TCommand;

// Undo is left out here because its tool button also depends on CanUndo, which is handled below.
constexpr TCommand kToolButtonsNeedingDocument[] = {Save, CopyImage, Paste, Crop, Effects, ZoomIn, ZoomOut};

// Undo and the selection items appear here with only the open check. They are narrowed when the
// Edit menu opens.
constexpr TCommand kMenuItemsNeedingDocument[] = {
    Save, SaveSettings, Print, PrintPreview, CopyImage, CopySelection, Paste, PasteIntoSelection,
    ClearSelection, Crop, Effects, Flip, Negative, Resize, Resample, ImageColors, ZoomIn, ZoomOut,
    ActualSize, Cascade, Tile, Arrange, MinimizeAll, Grayscale, ColorAdjust, RotateLeft, RotateRight,
    Rotate, Wallpaper, FitToWindow};

constexpr TCommand kContextItemsNeedingDocument[] = {RotateLeft, RotateRight, Crop, CopyImage,
                                                      CopySelection, Print, Effects, Undo, FitToWindow};

}  // namespace

QString SizeStatusText(const TDocumentState& state) {
  // For example, a 640x480 image gives "W:640  H:480", with two spaces between.
  if (state.Documents == 0) return {};
  return QString("W:%1  H:%2").arg(state.ImageSize.width()).arg(state.ImageSize.height());
}

void ApplyCommandStates(TMainActions& actions, const TDocumentState& state) {
  const bool open = state.Documents > 0;
  for (TCommand c : kToolButtonsNeedingDocument) TMainActions::Enable(actions.ToolButton(c), open);
  TMainActions::Enable(actions.ToolButton(Undo), open && state.CanUndo);
  for (TCommand c : kMenuItemsNeedingDocument) TMainActions::Enable(actions.MenuItem(c), open);
  for (TCommand c : kContextItemsNeedingDocument) TMainActions::Enable(actions.ContextItem(c), open);
}

void ApplyEditMenuStates(TMainActions& actions, const TDocumentState& state) {
  // Without documents, the items stay as the general rule left them, which is disabled.
  if (state.Documents == 0) return;
  TMainActions::Enable(actions.MenuItem(Undo), state.CanUndo);
  for (TCommand c : {PasteIntoSelection, ClearSelection, CopySelection, Crop})
    TMainActions::Enable(actions.MenuItem(c), state.HasSelection);
}

// No document check is made. With no documents, CanUndo and HasSelection keep their false
// defaults.
void ApplyContextMenuStates(TMainActions& actions, const TDocumentState& state) {
  TMainActions::Enable(actions.ContextItem(Undo), state.CanUndo);
  for (TCommand c : {CopySelection, Crop}) TMainActions::Enable(actions.ContextItem(c), state.HasSelection);
}

}  // namespace pictavo
