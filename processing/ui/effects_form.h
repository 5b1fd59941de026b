#pragma once
// The effects dialog: the source and its preview side by side above the tab pages, one
// effect tried at a time. The source view zooms (Ctrl + wheel) and scrolls (wheel, drag);
// the preview shows what the source view shows, with the active page's effect. OK
// applies that effect to the whole source, "<<" makes the preview's effect the new
// source and starts the pages afresh.
#include <QDialog>
#include <QTimer>
#include <array>
#include <bitset>

#include "processing/effects_dialog.h"
#include "processing/effects_pages.h"
#include "processing/image_proc.h"

class QLabel;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace pictavo {

class TEffectsPageWidget;
class TImageView;

class TfrmEffects : public QDialog {
  Q_OBJECT

 public:
  // Shows the session's source; on OK the result is left in session.Source.
  explicit TfrmEffects(TEffectsSession& session, QWidget* parent = nullptr);
  ~TfrmEffects() override;

  void SetLanguageTexts(TUiLanguage language);
  // Sets the active page's parameters to their start values when it has none yet (all
  // pages forget theirs when `reset`), and shows them.
  void InitPages(bool reset);
  // The preview made afresh from the source view's visible area, with the active page.
  void RefreshPreview();

  TEffectsPage ActivePage() const;
  // The page widget, or nullptr when the pages set leaves it out.
  TEffectsPageWidget* Page(TEffectsPage page) const;
  bool SelectPage(TEffectsPage page);
  TEffectParams& Params() { return params_; }
  TImageView* SourceView() const { return source_; }
  TImageView* ResultView() const { return result_; }
  QTabWidget* Tabs() const { return tabs_; }
  QToolButton* LockButton() const { return lock_; }
  QPushButton* PreviewButton() const { return preview_; }
  QPushButton* CopyBackButton() const { return copyBack_; }
  // A mouse pick on the preview at a viewport point of the result view.
  void PickAt(QPoint viewportPoint, Qt::MouseButton button);

 public slots:
  void accept() override;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildLayout();
  void BuildPages();
  void PageChanged();
  // Applies the active page to the source (for OK and "<<") or to the preview.
  bool ApplyToSource(bool withProgress);
  void ApplyToPreview();
  void ParametersChanged();
  void CopyResultToOriginal();
  TPreviewMapping SourceMapping() const;
  bool SourceMouse(QEvent* event);
  bool ResultMouse(QEvent* event);
  void RequestRefresh();
  void RequestPreview();
  void RunPending();

  TEffectsSession& session_;
  TEffectParams params_;
  TImageView* source_;
  TImageView* result_;
  TImageProc resultProc_;
  QTabWidget* tabs_;
  std::array<TEffectsPageWidget*, kEffectsPageCount + 1> pages_{};
  std::bitset<kEffectsPageCount + 1> initialised_;
  QLabel* sourceLabel_;
  QLabel* resultLabel_;
  QToolButton* lock_;
  QPushButton* preview_;
  QPushButton* copyBack_;
  QPushButton* ok_;
  QPushButton* cancel_;
  QTimer pending_;
  bool refreshPending_ = false, previewPending_ = false;
  bool activated_ = false;
  QPoint dragFrom_;
  bool dragging_ = false;
};

}  // namespace pictavo
