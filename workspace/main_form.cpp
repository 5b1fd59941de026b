/*
 * Composes the main window and routes every command. Each command group registers its handlers
 * into one command table at construction, and the actions' Triggered signal reaches them through
 * RunCommand. Documents are TfrmChildView subwindows of the MDI area: OpenDocument creates, wires,
 * places and loads each one, and documents report back through the TDocumentHost overrides.
 * Command states are recomputed from CurrentState whenever the event loop is about to wait, when a
 * subwindow is activated and when a view's selection or zoom changes; the Edit and context menus
 * set their own states as they open. Closing asks every document before any of them closes, then
 * stops the idle updates and saves the settings.
 */
#include "workspace/main_form.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QDockWidget>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QStatusBar>
#include <QStyle>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolBar>

#include "platform/system_clipboard.h"
#include "workspace/document_names.h"
#include "workspace/effects_commands.h"
#include "workspace/program_picture.h"
#include "workspace/dropped_files.h"
#include "workspace/error_box.h"
#include "workspace/status_progress.h"
#include "workspace/view_status.h"

namespace pictavo {

namespace {
constexpr QSize kBlankSize(300, 300);
}

// The order of these steps matters. actions_ exists before BuildFileView reads its FileView item.
// BuildStatusBar makes progress_ before files_ takes it. recent_ exists before files_->OnFileUsed
// and settings_ refer to it.
TMainForm::TMainForm() : mdi_(new QMdiArea), actions_(new TMainActions(*this)) {
  setWindowTitle("Vantir Pictavo");
  setWindowIcon(ProgramIcon());
  resize(625, 498);
  mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setCentralWidget(mdi_);
  BuildStatusBar();
  BuildFileView();
  files_ = std::make_unique<TDocumentFiles>(*this, *progress_, [this](const QString& t) { ShowStatus(t); });
  // The Recent Files submenu goes just above Exit in the File menu.
  recent_ = new TRecentFilesMenu(*actions_->Menu(TMenuId::File), actions_->MenuItem(TCommand::Exit));
  connect(recent_, &TRecentFilesMenu::OpenRequested, this, [this](const QString& path) { OpenDocument(path, false); });
  connect(recent_, &TRecentFilesMenu::Message, this, &TMainForm::ShowStatus);
  // Every path that files_ reports as used is added to the Recent Files list.
  files_->OnFileUsed = [this](const QString& path) { recent_->Add(path); };
  settings_ = std::make_unique<TWindowSettings>(*this, *fileView_, *actions_->MenuItem(TCommand::FileView), *recent_);

  // Each group writes its handlers into commands_, keyed by command, where RunCommand looks them
  // up.
  fileCommands_.Register(commands_);
  editCommands_.Register(commands_);
  viewCommands_.Register(commands_);
  helpCommands_.Register(commands_);
  imageCommands_.Register(commands_);
  printCommands_.Register(commands_);
  wallpaperCommands_.Register(commands_);
  captureCommands_.Register(commands_);
  scannerCommands_.Register(commands_);
  pageCommands_.Register(commands_);
  shortcuts_.Register(commands_);
  shortcuts_.Install();
  setAcceptDrops(true);
  RegisterEffectsCommands(*this, commands_);
  connect(actions_, &TMainActions::Triggered, this, &TMainForm::RunCommand);
  // The Edit and context menus compute their states as they open, because OnIdle leaves the states
  // alone while a popup is showing.
  connect(actions_->Menu(TMenuId::Edit), &QMenu::aboutToShow, this,
          [this] { ApplyEditMenuStates(*actions_, CurrentState()); });
  connect(actions_->ContextMenu(), &QMenu::aboutToShow, this,
          [this] { ApplyContextMenuStates(*actions_, CurrentState()); });
  connect(mdi_, &QMdiArea::subWindowActivated, this, &TMainForm::UpdateCommandStates);
  // aboutToBlock is emitted each time the event loop is about to wait, so the states follow every
  // batch of events; the connection is kept so the destructor and closeEvent can cut it.
  idle_ = connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
                  &TMainForm::OnIdle);
  UpdateCommandStates();
}

TMainForm::~TMainForm() {
  // The documents outlive this part of the window; their last signals must not reach it.
  disconnect(idle_);
  disconnect(mdi_, nullptr, this, nullptr);
  for (TfrmChildView* doc : Documents()) disconnect(doc->View(), nullptr, this, nullptr);
}

// The hint panel takes status tips and ShowStatus text, and the size panel takes the active
// image's size. The progress bar is a permanent widget, so it stays at the right and temporary
// messages do not cover it.
void TMainForm::BuildStatusBar() {
  hintPanel_ = new QLabel;
  hintPanel_->setMinimumWidth(250);
  sizePanel_ = new QLabel;
  sizePanel_->setMinimumWidth(50);
  progress_ = new TStatusProgress;
  statusBar()->addWidget(hintPanel_);
  statusBar()->addWidget(sizePanel_);
  viewStatus_ = new TViewStatus(*statusBar());
  statusBar()->addPermanentWidget(progress_);
}

void TMainForm::BuildFileView() {
  fileView_ = new TFileViewPanel(this);
  connect(fileView_, &TFileViewPanel::OpenRequested, this, [this](const QString& path) { OpenFromFileView(*this, path); });
  addDockWidget(Qt::LeftDockWidgetArea, fileView_);
  resizeDocks({fileView_}, {185}, Qt::Horizontal);
  QAction* check = actions_->MenuItem(TCommand::FileView);
  // The panel starts visible, so its View menu item starts checked.
  check->setChecked(true);
  // Minimizing the window hides the panel without the user closing it. Ignoring changes while
  // minimized keeps the check mark as it was for the restore.
  connect(fileView_, &QDockWidget::visibilityChanged, check, [this, check](bool visible) {
    if (!isMinimized()) check->setChecked(visible);
  });
}

void TMainForm::LoadSettings(const QString& path) {
  // A settings file that cannot be applied is only reported in the status bar, and start-up goes
  // on.
  const QString error = settings_->Load(path);
  if (!error.isEmpty()) ShowStatus(error);
}

void TMainForm::RunCommand(TCommand command) {
  // A command with no registered handler does nothing.
  const auto it = commands_.find(command);
  if (it != commands_.end()) it->second();
}

TfrmChildView* TMainForm::ActiveDocument() const {
  // Null when no subwindow is active or when the active one is not a document.
  return qobject_cast<TfrmChildView*>(mdi_->currentSubWindow());
}

QList<TfrmChildView*> TMainForm::Documents() const {
  // The list is in QMdiArea's default creation order, so the newest document is last;
  // PlaceNewDocument relies on this.
  QList<TfrmChildView*> documents;
  for (QMdiSubWindow* w : mdi_->subWindowList())
    if (auto* doc = qobject_cast<TfrmChildView*>(w)) documents << doc;
  return documents;
}

// The number passed is the count of open documents, for example 2 with two windows open.
QString TMainForm::NextNumberedName() const { return NumberedDocumentName(int(Documents().size())); }

TfrmChildView* TMainForm::OpenDocument(const QString& fileName, bool blank) {
  auto* document = new TfrmChildView(*this, fileName);
  TImageBox* view = document->View();
  // Every document shares the one context menu, whose item states are set when it opens.
  view->SetContextMenu(actions_->ContextMenu());
  view->Proc().Clipboard = &SystemClipboard();
  connect(view, &TImageView::Progress, progress_, &TStatusProgress::SetPercent);
  // Selection and zoom changes refresh the command states at once instead of waiting for idle.
  connect(view, &TImageView::SelectionChange, this, &TMainForm::UpdateCommandStates);
  connect(view, &TImageView::ZoomChange, this, &TMainForm::UpdateCommandStates);
  connect(view, &TImageView::PointerMove, this,
          [this, view](QPoint pixel, bool inside) { viewStatus_->ShowPointer(*view, pixel, inside); });
  // The window is added before PlaceNewDocument runs, because that method expects the new window
  // to be last in Documents().
  mdi_->addSubWindow(document);
  PlaceNewDocument(*document);
  document->show();
  mdi_->setActiveSubWindow(document);

  // A name that is not an existing file, such as an empty one, also gets a blank canvas.
  if (blank || !QFileInfo(fileName).isFile()) {
    view->Proc().ResizeCanvas(kBlankSize.width(), kBlankSize.height());
    // Clearing undo keeps the canvas set-up from being undone, and the Undo item is disabled
    // directly to match.
    view->Proc().ClearUndo();
    actions_->MenuItem(TCommand::Undo)->setEnabled(false);
  } else if (QString failure; files_->Load(*document, fileName, &failure) == TDocumentFiles::lrNothing) {
    // A document that received nothing would look like an empty picture; it goes before
    // the reason is shown.
    document->Modified = false;
    document->close();
    UpdateCommandStates();
    ShowErrorBox(this, failure);
    return nullptr;
  } else {
    document->ImageCount = CountImages(view->IO());
    // Only a window in its normal state is resized to the image; a maximized or minimized one is
    // left as it is.
    if (!document->isMaximized() && !document->isMinimized()) FitToImage(*document);
  }
  // Loading a file or making a fresh canvas is not an edit, so the document starts unmodified.
  document->Modified = false;
  UpdateCommandStates();
  return document;
}

// Each new window a title bar's height below and right of the last, back to the corner
// when that would leave the area; the system would stack them all on the same place.
void TMainForm::PlaceNewDocument(TfrmChildView& document) {
  const QList<TfrmChildView*> documents = Documents();
  QPoint at(0, 0);
  // The new document is already last, so the one before it is at size - 2; a lone document stays
  // at the corner. For example, a title bar of 20 and a last window at (40, 40) give (60, 60).
  // With a 400-wide window in a 500-wide area, an x of 320 gives 320 + 200 > 500, so the window
  // goes back to (0, 0).
  if (documents.size() > 1) {
    const TfrmChildView* last = documents[documents.size() - 2];
    const int step = document.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &document);
    at = last->pos() + QPoint(step, step);
    const QSize area = mdi_->viewport()->size();
    if (at.x() + document.width() / 2 > area.width() || at.y() + document.height() / 2 > area.height()) at = QPoint(0, 0);
  }
  document.move(at);
}

void TMainForm::FitToImage(TfrmChildView& document) {
  // The frame is the subwindow's size less its inner widget's size, so the image extent plus the
  // frame is a window that shows the whole image.
  const QSize frame = document.size() - document.widget()->size();
  QSize size = document.View()->Extent() + frame;
  // Never larger than the document area, less a margin so the frame's bottom stays visible.
  const QSize area = mdi_->viewport()->size();
  // For example, an 800 x 600 extent, a 10 x 30 frame and a 700 x 500 area give 700 x 495.
  size.setWidth(std::min(size.width(), area.width()));
  size.setHeight(std::min(size.height(), area.height() - 5));
  document.resize(size);
  // A window that now reaches past the area moves back inside it.
  const QPoint inside(std::max(0, std::min(document.x(), area.width() - size.width())),
                      std::max(0, std::min(document.y(), area.height() - 5 - size.height())));
  document.move(inside);
}

void TMainForm::RunDocumentCommand(TfrmChildView& document, TCommand command) {
  // Commands act on the active document, so this document is activated before the command runs.
  mdi_->setActiveSubWindow(&document);
  RunCommand(command);
}

void TMainForm::DocumentImageChanged(TfrmChildView& document) {
  // The Undo item follows the document's own undo state at once, ahead of the full state update.
  actions_->MenuItem(TCommand::Undo)->setEnabled(document.View()->Proc().CanUndo());
  UpdateCommandStates();
}

TDocumentState TMainForm::CurrentState() const {
  // With no active document only the document count is filled in; the other fields keep their
  // defaults.
  TDocumentState state;
  state.Documents = int(Documents().size());
  if (TfrmChildView* doc = ActiveDocument()) {
    TImageBox* view = doc->View();
    state.CanUndo = view->Proc().CanUndo();
    state.HasSelection = view->SelectionPresent();
    state.ImageSize = QSize(view->Image().Width(), view->Image().Height());
  }
  return state;
}

void TMainForm::UpdateCommandStates() {
  const TDocumentState state = CurrentState();
  sizePanel_->setText(SizeStatusText(state));
  // Mirrors each document's Modified flag into Qt's window-modified state.
  for (TfrmChildView* doc : Documents()) doc->setWindowModified(doc->Modified);
  TfrmChildView* active = ActiveDocument();
  viewStatus_->Refresh(active);
  // Page shortcuts need an active document with more than one page.
  shortcuts_.UpdateStates(active && PageInfoOf(*active).Count > 1, state.HasSelection);
  ApplyCommandStates(*actions_, state);
}

void TMainForm::OnIdle() {
  // An open menu keeps the states it set when it opened.
  if (QApplication::activePopupWidget()) return;
  UpdateCommandStates();
}

void TMainForm::ShowStatus(const QString& text) { hintPanel_->setText(text); }
QString TMainForm::StatusHint() const { return hintPanel_->text(); }
QString TMainForm::StatusSize() const { return sizePanel_->text(); }

bool TMainForm::event(QEvent* event) {
  // Status tips, such as those of Recent Files items, go to the hint panel. Returning true keeps
  // QMainWindow from also showing them as a temporary status bar message.
  if (event->type() == QEvent::StatusTip) {
    ShowStatus(static_cast<QStatusTipEvent*>(event)->tip());
    return true;
  }
  return QMainWindow::event(event);
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
  // The drag is refused when no file can be taken from it.
  if (!DroppedFiles(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* event) {
  const QStringList files = DroppedFiles(event->mimeData());
  if (files.isEmpty()) return;
  event->acceptProposedAction();
  // Each file opens in turn; a file that fails is reported, and the rest still open.
  for (const QString& file : files) OpenDocument(file, false);
}

// An empty list still counts: it makes the first show offer the New dialog.
void TMainForm::OpenOnFirstShow(QStringList files) { startupFiles_ = std::move(files); }

void TMainForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // After the window is on screen, as the New dialog belongs in front of it.
  if (startupFiles_) QTimer::singleShot(0, this, &TMainForm::OpenStartupFiles);
}

void TMainForm::OpenStartupFiles() {
  // The list is taken out and cleared before anything opens, so a show during opening cannot start
  // it again.
  if (!startupFiles_) return;
  const QStringList files = std::move(*startupFiles_);
  startupFiles_.reset();
  for (const QString& file : files) OpenDocument(file, false);
  QCoreApplication::processEvents();
  if (files.isEmpty()) fileCommands_.New();
}

void TMainForm::closeEvent(QCloseEvent* event) {
  // Every question first: a Cancel on any document must leave all of them open.
  const QList<TfrmChildView*> documents = Documents();
  for (TfrmChildView* doc : documents) {
    if (!doc->MayClose()) {
      event->ignore();
      return;
    }
  }
  // Every document has agreed by now, so each is told it may close.
  for (TfrmChildView* doc : documents) doc->CloseApproved();
  disconnect(idle_);
  const QString error = settings_->Save();
  // A failed save is reported, but the window still closes.
  if (!error.isEmpty()) ShowErrorBox(this, "The settings were not saved. " + error);
  QMainWindow::closeEvent(event);
}

}  // namespace pictavo
