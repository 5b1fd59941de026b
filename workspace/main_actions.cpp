/*
 * Builds the main window's menu bar, toolbar and context menu from three static tables. Every
 * action comes from MakeAction, which connects it so that triggering it emits Triggered with its
 * command. Callers can therefore handle all three surfaces in one place. Three maps keyed by
 * command keep the menu item, tool button and context item. This lets one command be enabled or
 * withheld wherever it appears. A withheld action carries a "withheld" property that makes later
 * Enable calls leave it disabled.
 */
#include "workspace/main_actions.h"

#include <QAction>
#include <QIcon>
#include <QMainWindow>
#include <QMenuBar>
#include <QToolBar>

namespace pictavo {

namespace {

// One menu entry, filled by position in the table. {Scanner, "Scanner", nullptr, true, true} sets
// SeparatorAfter and Submenu. The File View row's eighth value turns on Checkable, and the Image
// Colors row's seventh value turns on Hidden.
struct TItemDef {
  TCommand Command;
  const char* Caption;
  const char* Shortcut = nullptr;
  bool SeparatorAfter = false;
  bool Submenu = false;   // the following items with InSubmenu belong to it
  bool InSubmenu = false;
  bool Hidden = false;
  bool Checkable = false;
};

// A top-level menu: its key in menus_, its title, and its entries in display order.
struct TMenuDef {
  TMenuId Id;
  const char* Title;
  std::initializer_list<TItemDef> Items;
};

// Table order is the order of menus on the bar and of items within each menu.
const TMenuDef kMenus[] = {
    {TMenuId::File, "&File",
     {{TCommand::New, "&New", "Ctrl+N"},
      {TCommand::Open, "Open"},
      {TCommand::Save, "Save", "Ctrl+S"},
      {TCommand::SaveAs, "Save As"},
      {TCommand::SaveSettings, "Save Settings", nullptr, true},
      {TCommand::Scanner, "Scanner", nullptr, true, true},
      {TCommand::SelectSource, "Select Source", nullptr, false, false, true},
      {TCommand::Acquire, "Aquire", "Ctrl+A", false, false, true},
      {TCommand::PrintPreview, "Print Preview"},
      {TCommand::Print, "Print", "Ctrl+P"},
      {TCommand::PrintSetup, "Print Setup", nullptr, true},
      {TCommand::Exit, "Exit", "Ctrl+E"}}},
    {TMenuId::Edit, "&Edit",
     {{TCommand::Undo, "Undo", "Ctrl+U", true},
      {TCommand::CopyImage, "&Copy Image", "Ctrl+C"},
      {TCommand::CopySelection, "Copy Selection"},
      {TCommand::Paste, "&Paste", "Ctrl+V"},
      {TCommand::PasteAsNew, "Paste as New Image"},
      {TCommand::PasteIntoSelection, "Paste Into Selection"},
      {TCommand::ClearSelection, "Clear Selection", nullptr, true},
      {TCommand::Crop, "Crop", "Ctrl+X"}}},
    {TMenuId::Image, "Image",
     {{TCommand::Effects, "Effects", "Ctrl+Alt+E"},
      {TCommand::ScreenCapture, "Screen Capture", "Ctrl+Alt+C"},
      {TCommand::Wallpaper, "Set Image as Wallpaper", nullptr, true},
      {TCommand::ColorAdjust, "Color Adjust"},
      {TCommand::Negative, "Negative"},
      {TCommand::Grayscale, "Grayscale"},
      {TCommand::Flip, "Flip", nullptr, true, true},
      {TCommand::FlipVertical, "Vertical", nullptr, false, false, true},
      {TCommand::FlipHorizontal, "Horizontal", nullptr, false, false, true},
      {TCommand::RotateLeft, "Rotate Left"},
      {TCommand::RotateRight, "Rotate Right"},
      {TCommand::Rotate, "Rotate", "Ctrl+R", true},
      {TCommand::Resize, "Resize"},
      {TCommand::Resample, "Resample"},
      {TCommand::ImageColors, "Image Colors", nullptr, false, false, false, true}}},
    {TMenuId::View, "View",
     {{TCommand::ZoomIn, "Zoom In       +"},
      {TCommand::ZoomOut, "Zoom Out     -"},
      {TCommand::ActualSize, "Actual Size", nullptr, true},
      {TCommand::FileView, "File View", nullptr, true, false, false, false, true},
      {TCommand::FitToWindow, "Fit to Window", "Ctrl+0"}}},
    {TMenuId::Window, "&Window",
     {{TCommand::Cascade, "Cascade"},
      {TCommand::Tile, "Tile"},
      {TCommand::Arrange, "Arrange"},
      {TCommand::MinimizeAll, "Minimize All"}}},
    {TMenuId::Help, "&Help",
     {{TCommand::Help, "&Help", "F1"},
      {TCommand::Support, "&Support"},
      {TCommand::Website, "&Visit our Website"},
      {TCommand::About, "&About Vantir Pictavo"}}},
};

struct TToolDef {
  TCommand Command;
  const char* Hint;
  const char* Icon;  // null: a separator before the next button
};

// Separator rows still need a command, so they carry New. It is never read, because a null icon
// skips straight to the separator.
const TToolDef kToolButtons[] = {
    {TCommand::New, "New Image", "document-new"},
    {TCommand::Open, "Open Image", "document-open"},
    {TCommand::Save, "Save Image", "document-save"},
    {TCommand::New, nullptr, nullptr},
    {TCommand::CopyImage, "Copy Image", "edit-copy"},
    {TCommand::Paste, "Paste Image", "edit-paste"},
    {TCommand::Undo, "Undo last operation", "edit-undo"},
    {TCommand::New, nullptr, nullptr},
    {TCommand::Crop, "Crop Image", "edit-cut"},
    {TCommand::ScreenCapture, "Capture Full Screen", "camera-photo"},
    {TCommand::Effects, "Special Effects", "applications-graphics"},
    {TCommand::New, nullptr, nullptr},
    {TCommand::ZoomIn, "Zoom In", "zoom-in"},
    {TCommand::ZoomOut, "Zoom Out", "zoom-out"},
};

// A context menu entry, filled by position, with an optional separator below it.
struct TContextDef {
  TCommand Command;
  const char* Caption;
  bool SeparatorAfter;
};

const TContextDef kContextItems[] = {
    {TCommand::Undo, "Undo", true},          {TCommand::CopyImage, "Copy Image", false},
    {TCommand::CopySelection, "Copy Selection", true}, {TCommand::Crop, "Crop", true},
    {TCommand::RotateLeft, "Rotate Left", false}, {TCommand::RotateRight, "Rotate Right", true},
    {TCommand::Effects, "Effects", true},     {TCommand::Print, "Print", true},
    {TCommand::FitToWindow, "Fit to Window", false},
};

// The reason also appears as tooltip and status tip, so the user sees why the command is
// unavailable.
void DisableWithReason(QAction* action, const QString& reason) {
  action->setEnabled(false);
  action->setToolTip(reason);
  action->setStatusTip(reason);
}

}  // namespace

// The window becomes this object's parent; menus, toolbar and context menu are built in that
// order.
TMainActions::TMainActions(QMainWindow& window) : QObject(&window) {
  BuildMenus(window);
  BuildToolBar(window);
  BuildContextMenu(window);
}

// Uses find rather than operator[], so looking up a command never adds an empty entry. The result
// is null for a command not on that surface.
QAction* TMainActions::Find(const std::map<TCommand, QAction*>& m, TCommand c) {
  const auto it = m.find(c);
  return it == m.end() ? nullptr : it->second;
}

// A null action is ignored, and a withheld action stays disabled whatever `enabled` is.
void TMainActions::Enable(QAction* action, bool enabled) {
  if (action && !action->property("withheld").toBool()) action->setEnabled(enabled);
}

// Marks and disables the command on every surface where it exists. Nothing shown here clears the
// mark.
void TMainActions::Withhold(TCommand c, const QString& reason) {
  for (QAction* action : {MenuItem(c), ToolButton(c), ContextItem(c)})
    if (action) {
      action->setProperty("withheld", true);
      DisableWithReason(action, reason);
    }
}

// The action belongs to `owner` but reports to this object, which turns the trigger into Triggered
// with the command.
QAction* TMainActions::MakeAction(QObject* owner, TCommand c, const QString& text) {
  auto* action = new QAction(text, owner);
  connect(action, &QAction::triggered, this, [this, c] { emit Triggered(c); });
  return action;
}

void TMainActions::BuildMenus(QMainWindow& window) {
  for (const TMenuDef& def : kMenus) {
    QMenu* menu = window.menuBar()->addMenu(def.Title);
    menu->setToolTipsVisible(true);
    menus_[def.Id] = menu;
    QMenu* submenu = nullptr;
    for (const TItemDef& item : def.Items) {
      // For a submenu, the menu's own action is stored as the command's item. Enabling or
      // withholding that command therefore acts on the whole submenu.
      if (item.Submenu) {
        submenu = menu->addMenu(item.Caption);
        submenu->setToolTipsVisible(true);
        menuItems_[item.Command] = submenu->menuAction();
      } else {
        // Actions for the menu bar are owned by the window itself.
        QAction* action = MakeAction(&window, item.Command, item.Caption);
        if (item.Shortcut) action->setShortcut(QKeySequence(item.Shortcut));
        action->setVisible(!item.Hidden);
        action->setCheckable(item.Checkable);
        (item.InSubmenu ? submenu : menu)->addAction(action);
        // Each later item with InSubmenu goes into the most recently opened submenu.
        menuItems_[item.Command] = action;
      }
      // Separators are always added to the top-level menu, even after a submenu entry.
      if (item.SeparatorAfter) menu->addSeparator();
    }
  }
}

void TMainActions::BuildToolBar(QMainWindow& window) {
  toolBar_ = window.addToolBar("Tools");
  toolBar_->setObjectName("toolBar");
  toolBar_->setMovable(false);
  toolBar_->setIconSize(QSize(24, 24));
  for (const TToolDef& def : kToolButtons) {
    // A row with a null icon becomes a separator.
    if (!def.Icon) {
      toolBar_->addSeparator();
      continue;
    }
    QAction* action = MakeAction(toolBar_, def.Command, def.Hint);
    // The icon is loaded from the resource path ":/resources/icons/<name>.png".
    action->setIcon(QIcon(QString(":/resources/icons/%1.png").arg(def.Icon)));
    action->setToolTip(def.Hint);
    action->setStatusTip(def.Hint);
    toolBar_->addAction(action);
    // Every button gets the same fixed 31×30 size around its 24×24 icon.
    toolBar_->widgetForAction(action)->setFixedSize(31, 30);
    toolButtons_[def.Command] = action;
  }
}

void TMainActions::BuildContextMenu(QMainWindow& window) {
  // The context menu is owned by the window and only built here; nothing in this code shows it.
  contextMenu_ = new QMenu(&window);
  contextMenu_->setToolTipsVisible(true);
  for (const TContextDef& def : kContextItems) {
    QAction* action = MakeAction(contextMenu_, def.Command, def.Caption);
    contextMenu_->addAction(action);
    contextItems_[def.Command] = action;
    // Separators follow the item that asks for one, grouping the entries.
    if (def.SeparatorAfter) contextMenu_->addSeparator();
  }
}

}  // namespace pictavo
