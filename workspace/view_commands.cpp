/*
 * Registers the lambdas for zoom, the File View panel and the arrangement of the MDI windows. The
 * zoom and fit commands act on the active document and do nothing without one. Zoom steps by 25
 * percent. Once a step would reach zero or below, it halves toward the view's minimum instead.
 */
#include "workspace/view_commands.h"

#include <QAction>
#include <QDockWidget>
#include <QMdiArea>
#include <algorithm>

#include "workspace/child_view.h"
#include "workspace/main_actions.h"
#include "workspace/main_form.h"

namespace pictavo {

namespace {
constexpr double kZoomStep = 25;
}

void TViewCommands::Register(TCommandTable& table) {
  auto zoom = [this](double step) {
    return [this, step] {
      if (TfrmChildView* doc = form_.ActiveDocument()) ZoomBy(*doc, step);
    };
  };
  table[TCommand::ZoomIn] = zoom(kZoomStep);
  table[TCommand::ZoomOut] = zoom(-kZoomStep);
  table[TCommand::ActualSize] = [this] {
    if (TfrmChildView* doc = form_.ActiveDocument()) doc->View()->SetZoom(100);
  };
  table[TCommand::FitToWindow] = [this] {
    if (TfrmChildView* doc = form_.ActiveDocument()) doc->View()->Fit();
  };
  table[TCommand::FileView] = [this] {
    // The panel follows the menu item's checked state rather than toggling its own visibility.
    form_.FileViewPanel()->setVisible(form_.Actions().MenuItem(TCommand::FileView)->isChecked());
  };
  table[TCommand::Cascade] = [this] { form_.MdiArea()->cascadeSubWindows(); };
  table[TCommand::Tile] = [this] { form_.MdiArea()->tileSubWindows(); };
  table[TCommand::Arrange] = [this] { ArrangeIcons(); };
  table[TCommand::MinimizeAll] = [this] { MinimizeAll(); };
}

void TViewCommands::ZoomBy(TfrmChildView& document, double step) {
  TImageBox* view = document.View();
  const double zoom = view->Zoom();
  // Example: at 100 %, Zoom Out gives 75; at 25 %, 25 - 25 is 0, so it halves instead.
  if (zoom + step > 0) {
    view->SetZoom(zoom + step);
    return;
  }
  // Below the last step, halving on until the whole picture fits.
  const double smaller = std::max(zoom / 2, view->MinimumZoom());
  // When the minimum is not below the current zoom, Zoom Out leaves the zoom alone rather than
  // raising it.
  if (smaller < zoom) view->SetZoom(smaller);
}

void TViewCommands::ArrangeIcons() {
  QMdiArea* area = form_.MdiArea();
  int x = 0;
  // Icons are laid out from the viewport's bottom-left corner, left to right, and start a new row
  // above when the next one would pass the right edge.
  int y = area->viewport()->height();
  for (QMdiSubWindow* w : area->subWindowList()) {
    if (!w->isMinimized()) continue;
    if (x > 0 && x + w->width() > area->viewport()->width()) {
      x = 0;
      y -= w->height();
    }
    w->move(x, y - w->height());
    x += w->width();
  }
}

void TViewCommands::MinimizeAll() {
  const QList<QMdiSubWindow*> windows = form_.MdiArea()->subWindowList();
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) (*it)->showMinimized();
}

}  // namespace pictavo
