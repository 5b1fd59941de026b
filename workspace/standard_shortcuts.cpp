/*
 * Adds extra key sequences to existing menu items. It also creates four window-wide actions on the
 * main form, for the previous and next image, closing the document and dropping the selection.
 * Each action hands its command to the form's RunCommand; Register supplies the table entries for
 * closing and dropping. UpdateStates uses the actions that Install creates, so Install has to run
 * first.
 */
#include "workspace/standard_shortcuts.h"

#include <QAction>

#include "workspace/child_view.h"
#include "workspace/main_actions.h"
#include "workspace/main_form.h"

namespace pictavo {

namespace {

struct TExtraKey {
  TCommand Command;
  const char* Key;
};

// Added to the menu items' own shortcuts; none of them collides with one of the program's.
constexpr TExtraKey kMenuKeys[] = {
    {TCommand::Open, "Ctrl+O"},
    {TCommand::Undo, "Ctrl+Z"},
    {TCommand::Exit, "Ctrl+Q"},
    {TCommand::SaveAs, "Ctrl+Shift+S"},
};

}  // namespace

void TStandardShortcuts::Register(TCommandTable& table) {
  table[TCommand::CloseDocument] = [this] {
    if (TfrmChildView* doc = form_.ActiveDocument()) doc->close();
  };
  table[TCommand::DropSelection] = [this] {
    if (TfrmChildView* doc = form_.ActiveDocument()) doc->View()->ClearSelection();
  };
}

void TStandardShortcuts::Install() {
  for (const TExtraKey& k : kMenuKeys) {
    QAction* item = form_.Actions().MenuItem(k.Command);
    // The new key is appended to the list, so any shortcut the item already had keeps working.
    QList<QKeySequence> keys = item->shortcuts();
    keys << QKeySequence(k.Key);
    item->setShortcuts(keys);
  }
  auto windowAction = [this](TCommand command, QKeySequence key) {
    auto* action = new QAction(&form_);
    action->setShortcut(key);
    // The key only names its command, and the form's RunCommand decides what runs.
    QObject::connect(action, &QAction::triggered, &form_, [this, command] { form_.RunCommand(command); });
    // The action is added to the main form itself, so its key works wherever the focus is inside
    // that window.
    form_.addAction(action);
    return action;
  };
  previous_ = windowAction(TCommand::PreviousImage, QKeySequence(Qt::Key_PageUp));
  next_ = windowAction(TCommand::NextImage, QKeySequence(Qt::Key_PageDown));
  close_ = windowAction(TCommand::CloseDocument, QKeySequence("Ctrl+W"));
  drop_ = windowAction(TCommand::DropSelection, QKeySequence(Qt::Key_Escape));
}

void TStandardShortcuts::UpdateStates(bool multiImage, bool hasSelection) {
  previous_->setEnabled(multiImage);
  next_->setEnabled(multiImage);
  drop_->setEnabled(hasSelection);
}

QAction* TStandardShortcuts::Action(TCommand command) const {
  switch (command) {
    case TCommand::PreviousImage: return previous_;
    case TCommand::NextImage: return next_;
    case TCommand::CloseDocument: return close_;
    case TCommand::DropSelection: return drop_;
    // Any other command has no window-wide action of its own here.
    default: return nullptr;
  }
}

}  // namespace pictavo
