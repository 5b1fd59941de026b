#pragma once
// "Paramters preview": the format-parameters dialog. One tab a format page; the page that
// shows when OK is pressed is stored into the I/O component's parameters. A sample of the
// image at 1:1 is written with the showing page's settings and read back beside the pages.
#include <QDialog>
#include <cstdint>
#include <vector>

#include "imageio/bitmap.h"
#include "imageio/image_io.h"
#include "view/ui/params_editors.h"

class QLabel;
class QPushButton;
class QTabWidget;

namespace pictavo {

class TImageView;

class TParamsDialog : public QDialog {
  Q_OBJECT

 public:
  TParamsDialog(QWidget* parent, TImageIO& io, std::uint16_t pages);

  QTabWidget* Pages() const { return tabs_; }
  QPushButton* LockPreview() const { return lock_; }
  QPushButton* PreviewButton() const { return previewButton_; }
  TImageView* PreviewView() const { return previewView_; }
  QString PreviewText() const;

  void accept() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* BuildPage(const TParamsPage& page, std::vector<TParamsEditor>& editors);
  QWidget* BuildPreviewPanel();
  QString Text(int index) const;
  // The record as the showing page would leave it; false with the reason when a value
  // does not store.
  bool StoreShowingPage(TImageParams& params, std::string& error) const;
  void RefreshPreview();
  void RefreshIfLocked();

  TImageIO& io_;
  TUiLanguage language_;
  TBitmap sample_;
  std::vector<const TParamsPage*> pages_;
  std::vector<std::vector<TParamsEditor>> editors_;  // per page, in tab order
  QTabWidget* tabs_;
  TImageView* previewView_ = nullptr;
  QLabel* previewText_ = nullptr;
  QPushButton* lock_ = nullptr;
  QPushButton* previewButton_ = nullptr;
};

// The dialog as TImageIO::ShowParamsDialog shows it.
bool RunParamsDialog(TImageIO& io, std::uint16_t pages);
// Makes RunParamsDialog the I/O components' parameters dialog.
void InstallParamsDialog();

}  // namespace pictavo
