/*
 * Builds the effects dialog around two image views. The source view holds the session image while
 * the dialog is open. The result view is attached to resultProc_, whose undo copy keeps the clean
 * render of the source's visible area. Scrolling, zooming, resizing and page changes request a
 * refresh, and parameter changes request a preview while the lock is down; both go through one
 * zero-interval single-shot timer, so a burst of events makes one render. OK and "<<" apply the
 * active page to the whole source.
 */
#include "processing/ui/effects_form.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "imageio/language_table.h"
#include "processing/ui/effects_page_set.h"
#include "processing/ui/wheel_zoom.h"
#include "view/image_view.h"

namespace pictavo {

namespace {

constexpr QSize kViewSize(260, 200);

TImageView* PreviewView() {
  auto* view = new TImageView;
  view->SetCentered(true);
  view->setMinimumSize(kViewSize);
  return view;
}

}  // namespace

TfrmEffects::TfrmEffects(TEffectsSession& session, QWidget* parent)
    : QDialog(parent), session_(session), source_(PreviewView()), result_(PreviewView()), tabs_(new QTabWidget),
      sourceLabel_(new QLabel), resultLabel_(new QLabel), lock_(new QToolButton), preview_(new QPushButton),
      copyBack_(new QPushButton("<<")), ok_(new QPushButton), cancel_(new QPushButton) {
  setObjectName("frmEffects");
  source_->setAccessibleName("Original");
  result_->setAccessibleName("Result");
  // Takes the session image into the view; accept swaps the result back.
  std::swap(source_->Image(), session_.Source);
  source_->ImageChanged();
  result_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  result_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The undo copy is taken only by the RecordUndo call in RefreshPreview. It is the unprocessed
  // render that ApplyToPreview returns to and that PickAt reads colours from.
  resultProc_.AutoUndo = false;
  resultProc_.SetAttachedView(result_);
  params_.Background = session_.Background;
  pending_.setSingleShot(true);
  // With a zero interval the timer fires once the pending events are handled, and restarting it
  // before then still gives one run.
  pending_.setInterval(0);
  connect(&pending_, &QTimer::timeout, this, &TfrmEffects::RunPending);
  BuildLayout();
  BuildPages();
  SetLanguageTexts(session_.Language);
  // BuildLayout has already connected toggled, so a locked session here disables Preview and
  // requests a preview.
  lock_->setChecked(session_.LockPreview);
}

// The base class deletes the child views only after resultProc_ is destroyed, so resultProc_ is
// detached from result_ here first.
TfrmEffects::~TfrmEffects() { resultProc_.SetAttachedView(nullptr); }

void TfrmEffects::BuildLayout() {
  auto* grid = new QGridLayout(this);
  grid->addWidget(sourceLabel_, 0, 0);
  grid->addWidget(resultLabel_, 0, 2);
  grid->addWidget(source_, 1, 0);
  grid->addWidget(copyBack_, 1, 1, Qt::AlignCenter);
  grid->addWidget(result_, 1, 2);
  auto* buttons = new QVBoxLayout;
  lock_->setCheckable(true);
  lock_->setIcon(QIcon::fromTheme("object-locked"));
  lock_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  for (QWidget* w : {static_cast<QWidget*>(ok_), static_cast<QWidget*>(cancel_), static_cast<QWidget*>(lock_),
                     static_cast<QWidget*>(preview_)})
    buttons->addWidget(w);
  lock_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  buttons->addStretch();
  grid->addLayout(buttons, 0, 3, 3, 1);
  grid->addWidget(tabs_, 2, 0, 1, 3);
  grid->setRowStretch(1, 1);
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(2, 1);
  ok_->setDefault(true);
  connect(ok_, &QPushButton::clicked, this, &TfrmEffects::accept);
  connect(cancel_, &QPushButton::clicked, this, &TfrmEffects::reject);
  connect(copyBack_, &QPushButton::clicked, this, &TfrmEffects::CopyResultToOriginal);
  connect(preview_, &QPushButton::clicked, this, &TfrmEffects::ApplyToPreview);
  // Locking applies the current parameters at once and makes the manual Preview button
  // unnecessary; unlocking leaves the preview as it is.
  connect(lock_, &QToolButton::toggled, this, [this](bool down) {
    preview_->setEnabled(!down);
    if (down) RequestPreview();
  });
  // Filtering the viewports lets SourceMouse and ResultMouse replace the views' own wheel, drag
  // and click handling.
  for (TImageView* view : {source_, result_}) view->viewport()->installEventFilter(this);
  connect(source_->horizontalScrollBar(), &QScrollBar::valueChanged, this, &TfrmEffects::RequestRefresh);
  connect(source_->verticalScrollBar(), &QScrollBar::valueChanged, this, &TfrmEffects::RequestRefresh);
}

void TfrmEffects::BuildPages() {
  // Pages that the session's page set hides leave a null slot in pages_, which Page returns.
  for (int p = epContrast; p <= epFft; ++p) {
    const auto page = TEffectsPage(p);
    if (!PageShown(session_.Pages, page)) continue;
    TEffectsPageWidget* widget = CreateEffectsPage(page, params_);
    pages_[std::size_t(p)] = widget;
    tabs_->addTab(widget, BuiltInPageCaption(page));
    widget->SourceChanged(source_->Image());
    connect(widget, &TEffectsPageWidget::Changed, this, &TfrmEffects::ParametersChanged);
  }
  connect(tabs_, &QTabWidget::currentChanged, this, &TfrmEffects::PageChanged);
}

void TfrmEffects::SetLanguageTexts(TUiLanguage language) {
  const auto text = [language](int index) { return UiQString(language, index); };
  setWindowTitle(text(utPreview));
  preview_->setText(text(utPreview));
  sourceLabel_->setText(text(utOriginal) + ":");
  resultLabel_->setText(text(utResult) + ":");
  ok_->setText(text(utOk));
  cancel_->setText(text(utCancel));
  lock_->setToolTip(text(utLockPreview));
  lock_->setText(text(utLockPreview));
  copyBack_->setToolTip(text(utCopyResultToOriginal));
  copyBack_->setAccessibleName(text(utCopyResultToOriginal));
  for (int i = 0; i < tabs_->count(); ++i) {
    auto* page = static_cast<TEffectsPageWidget*>(tabs_->widget(i));
    const int caption = PageCaptionText(page->Page());
    // A negative caption index keeps the page's built-in caption.
    tabs_->setTabText(i, caption < 0 ? QString(BuiltInPageCaption(page->Page())) : text(caption));
    page->SetTexts(language);
  }
}

TEffectsPage TfrmEffects::ActivePage() const {
  auto* page = static_cast<TEffectsPageWidget*>(tabs_->currentWidget());
  // With no tabs there is no current widget; epContrast is then reported, and Page may return null
  // for it.
  return page ? page->Page() : epContrast;
}

TEffectsPageWidget* TfrmEffects::Page(TEffectsPage page) const { return pages_[std::size_t(page)]; }

bool TfrmEffects::SelectPage(TEffectsPage page) {
  if (!Page(page)) return false;
  tabs_->setCurrentWidget(Page(page));
  return true;
}

void TfrmEffects::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Only the first show sets things up; later shows keep the parameters and the zoom.
  if (activated_) return;
  activated_ = true;
  InitPages(true);
  preview_->setEnabled(!lock_->isChecked());
  source_->Fit();
  PageChanged();
}

void TfrmEffects::InitPages(bool reset) {
  if (reset) initialised_.reset();
  const TEffectsPage page = ActivePage();
  // A page's parameters are reset only when it is first activated after a reset, so returning to a
  // tab keeps what was set there.
  if (!Page(page) || initialised_[page]) return;
  ResetPageParams(page, params_, source_->Image());
  Page(page)->ShowParams();
  initialised_[page] = true;
}

void TfrmEffects::PageChanged() {
  InitPages(false);
  const TEffectsPage page = ActivePage();
  // Wave and FFT pages show the whole source fitted; FFT also blocks zooming and dragging in
  // SourceMouse.
  if (page == epWave || page == epFft) source_->Fit();
  RequestRefresh();
}

TPreviewMapping TfrmEffects::SourceMapping() const {
  // Scroll values are multiplied by the device pixel ratio to match the physical port size used in
  // RefreshPreview: a scroll of 100 at ratio 1.5 gives 150.
  const double ratio = source_->devicePixelRatioF();
  TPreviewMapping m;
  m.Zoom = source_->Zoom() / 100.0;
  m.ScrollX = std::int32_t(std::lround(std::max(0, source_->horizontalScrollBar()->value()) * ratio));
  m.ScrollY = std::int32_t(std::lround(std::max(0, source_->verticalScrollBar()->value()) * ratio));
  return m;
}

void TfrmEffects::RefreshPreview() {
  // A refresh also applies the effect, so it clears a pending preview too.
  refreshPending_ = previewPending_ = false;
  const QSize port = source_->viewport()->size() * source_->devicePixelRatioF();
  RenderDisplayed(source_->Image(), SourceMapping(), port.width(), port.height(), result_->Image());
  // Recorded before Apply, so the undo copy is the clean render without the effect.
  resultProc_.RecordUndo();
  if (TEffectsPageWidget* page = Page(ActivePage())) {
    page->PreviewRefreshed(result_->Image());
    page->Apply(result_->Image(), SourceMapping(), true, {});
  }
  result_->ImageChanged();
}

void TfrmEffects::ApplyToPreview() {
  previewPending_ = false;
  // Undo first returns to the clean render, so each preview applies the effect once instead of
  // stacking it.
  resultProc_.Undo();
  if (TEffectsPageWidget* page = Page(ActivePage())) page->Apply(result_->Image(), SourceMapping(), true, {});
  result_->ImageChanged();
}

void TfrmEffects::ParametersChanged() {
  // When unlocked, changes wait for the Preview button.
  if (lock_->isChecked()) RequestPreview();
}

bool TfrmEffects::ApplyToSource(bool withProgress) {
  TEffectsPageWidget* page = Page(ActivePage());
  if (!page) return false;
  // An empty mapping and false apply to the whole image; progress is reported only for OK.
  if (!page->Apply(source_->Image(), {}, false, withProgress ? session_.Progress : TWorkerProgress{})) return false;
  source_->ImageChanged();
  // Every page, not just the active one, learns the new source.
  for (TEffectsPageWidget* p : pages_)
    if (p) p->SourceChanged(source_->Image());
  return true;
}

void TfrmEffects::CopyResultToOriginal() {
  if (!ApplyToSource(false)) return;
  // The new source restarts every page's parameters, and then the preview is rendered from it.
  InitPages(true);
  RefreshPreview();
}

void TfrmEffects::accept() {
  // A failed apply keeps the dialog open.
  if (!ApplyToSource(true)) return;
  // Stopped so that no pending render runs on the view emptied below.
  pending_.stop();
  std::swap(session_.Source, source_->Image());
  source_->Image() = TBitmap();
  QDialog::accept();
}

void TfrmEffects::RequestRefresh() {
  refreshPending_ = true;
  pending_.start();
}

void TfrmEffects::RequestPreview() {
  previewPending_ = true;
  pending_.start();
}

void TfrmEffects::RunPending() {
  // A refresh covers a pending preview, so it takes precedence.
  if (refreshPending_) RefreshPreview();
  else if (previewPending_) ApplyToPreview();
}

void TfrmEffects::PickAt(QPoint viewportPoint, Qt::MouseButton button) {
  TEffectsPageWidget* page = Page(ActivePage());
  const TBitmap& clean = resultProc_.UndoCopy();
  if (!page || clean.Empty()) return;
  const QPoint shown = result_->Geometry().ImagePixelAt(viewportPoint);
  // Points right of or below the rendered image are ignored.
  if (shown.x() >= clean.Width() || shown.y() >= clean.Height()) return;
  const TPreviewMapping m = SourceMapping();
  // The preview pixel is mapped back to source coordinates through the zoom and scroll, and the
  // colour is taken from the clean render.
  page->Pick(button, QPoint(m.FromPreviewX(shown.x()), m.FromPreviewY(shown.y())),
             clean.GetPixel(shown.x(), shown.y()).ToColor());
}

bool TfrmEffects::eventFilter(QObject* watched, QEvent* event) {
  if (watched == source_->viewport()) return SourceMouse(event);
  if (watched == result_->viewport()) return ResultMouse(event);
  return QDialog::eventFilter(watched, event);
}

bool TfrmEffects::SourceMouse(QEvent* event) {
  const bool fixed = ActivePage() == epFft;
  switch (event->type()) {
    // Not consumed, so the view still resizes; the larger port needs a new render.
    case QEvent::Resize: RequestRefresh(); return false;
    case QEvent::Wheel:
      if (fixed) return true;
      // Without a zoom, the wheel goes on to the view's own scrolling, and valueChanged then
      // requests a refresh.
      if (!WheelZoom(*source_, *static_cast<QWheelEvent*>(event))) return false;
      RequestRefresh();
      return true;
    case QEvent::MouseButtonPress:
      // Only the left button starts a drag, and only off the FFT page; other presses are still
      // consumed.
      dragging_ = !fixed && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
      dragFrom_ = static_cast<QMouseEvent*>(event)->position().toPoint();
      return true;
    case QEvent::MouseMove:
      if (dragging_) {
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        // The scroll bars move opposite to the pointer, so the image follows it; valueChanged then
        // requests a refresh.
        source_->horizontalScrollBar()->setValue(source_->horizontalScrollBar()->value() - (at - dragFrom_).x());
        source_->verticalScrollBar()->setValue(source_->verticalScrollBar()->value() - (at - dragFrom_).y());
        dragFrom_ = at;
      }
      return true;
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
      dragging_ = false;
      return true;
    default: return false;
  }
}

bool TfrmEffects::ResultMouse(QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      PickAt(mouse->position().toPoint(), mouse->button());
      return true;
    }
    case QEvent::MouseMove:
    case QEvent::MouseButtonDblClick:
    // Consumed so that the preview cannot scroll or zoom away from the source view's mapping.
    case QEvent::Wheel: return true;
    default: return false;
  }
}

}  // namespace pictavo
