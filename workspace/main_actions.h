#pragma once
// The main window's commands as Qt actions: the menu bar, the tool bar and the document
// context menu. Menu items, tool buttons and context items are separate actions because
// their enabled states follow different rules.
#include <QObject>
#include <map>

#include "workspace/commands.h"

class QAction;
class QMainWindow;
class QMenu;
class QToolBar;

namespace pictavo {


enum class TMenuId { File, Edit, Image, View, Window, Help };

class TMainActions : public QObject {
  Q_OBJECT

 public:
  // Builds the menus into the window's menu bar and adds the tool bar.
  explicit TMainActions(QMainWindow& window);

  // The menu item, tool button or context item of a command; null when it has none.
  QAction* MenuItem(TCommand c) const { return Find(menuItems_, c); }
  QAction* ToolButton(TCommand c) const { return Find(toolButtons_, c); }
  QAction* ContextItem(TCommand c) const { return Find(contextItems_, c); }
  QMenu* Menu(TMenuId id) const { return menus_.at(id); }
  QMenu* ContextMenu() const { return contextMenu_; }
  QToolBar* ToolBar() const { return toolBar_; }

  // Sets an action's enabled state unless its command is withheld.
  static void Enable(QAction* action, bool enabled);
  // Disables a command's menu item, tool button and context item for good, saying why.
  void Withhold(TCommand c, const QString& reason);

 signals:
  void Triggered(pictavo::TCommand command);

 private:
  static QAction* Find(const std::map<TCommand, QAction*>& m, TCommand c);
  QAction* MakeAction(QObject* owner, TCommand c, const QString& text);
  void BuildMenus(QMainWindow& window);
  void BuildToolBar(QMainWindow& window);
  void BuildContextMenu(QMainWindow& window);

  std::map<TCommand, QAction*> menuItems_, toolButtons_, contextItems_;
  std::map<TMenuId, QMenu*> menus_;
  QMenu* contextMenu_ = nullptr;
  QToolBar* toolBar_ = nullptr;
};

}  // namespace pictavo
