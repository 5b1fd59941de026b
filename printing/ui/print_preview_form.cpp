/*
 * Builds the full-window preview dialog. A File menu and a tool bar share one print action and one
 * setup action, and the zoomable preview fills the rest. The layout widgets are the shared
 * controls, placed on the tool bar. Printing keeps the form open, and Close accepts it.
 */
#include "printing/ui/print_preview_form.h"

#include <QComboBox>
#include <QIcon>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "printing/ui/number_edit.h"

namespace pictavo {

TfrmPrintPreview::TfrmPrintPreview(const TImageIO& io, QPrinter& printer, TMeasureUnit unit, TUiLanguage language,
                                   QWidget* parent)
    : TPrintFormBase(io, printer, unit, language, true, parent) {
  setWindowState(Qt::WindowMaximized);
  printAction_ = new QAction(QIcon(":/resources/icons/document-print.png"), Text(utPrint), this);
  setupAction_ = new QAction(QIcon(":/resources/icons/document-page-setup.png"), Text(utPrintSetup), this);
  // PrintNow's result is dropped here: the form stays open whether or not the page printed.
  connect(printAction_, &QAction::triggered, this, &TPrintFormBase::PrintNow);
  connect(setupAction_, &QAction::triggered, this, &TPrintFormBase::PrintSetup);

  auto* menuBar = new QMenuBar;
  QMenu* file = menuBar->addMenu("&File");
  file->addAction(printAction_);
  file->addAction(setupAction_);
  file->addSeparator();
  // Close accepts the dialog rather than rejecting it.
  file->addAction(Text(utPrintClose), this, &QDialog::accept);

  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(0);
  box->setMenuBar(menuBar);
  box->addWidget(BuildToolBar());
  // A stretch of 1 gives the preview all the height the tool bar leaves.
  box->addWidget(&Preview(), 1);
}

QToolBar* TfrmPrintPreview::BuildToolBar() {
  auto* bar = new QToolBar;
  bar->setIconSize(QSize(24, 24));
  TLayoutControls& c = Controls();
  // Here the margins run left first, unlike the compact form, which starts with top.
  for (TNumberEdit* margin : {c.LeftMargin(), c.TopMargin(), c.RightMargin(), c.BottomMargin()}) bar->addWidget(margin);
  bar->addSeparator();
  bar->addWidget(c.SizeMode());
  bar->addWidget(c.WidthEdit());
  bar->addWidget(c.HeightEdit());
  bar->addSeparator();
  for (int i = 0; i < 9; ++i) bar->addWidget(c.PositionButton(i));
  bar->addSeparator();
  bar->addWidget(c.Gamma());
  bar->addSeparator();
  bar->addAction(setupAction_);
  bar->addAction(printAction_);
  // A plain text button that does the same as the menu's Close item.
  auto* close = new QToolButton;
  close->setText(Text(utPrintClose));
  connect(close, &QToolButton::clicked, this, &QDialog::accept);
  bar->addWidget(close);
  return bar;
}

}  // namespace pictavo
