#pragma once
// The main window: composes the menus and tool bar, the document area, the status bar
// and the File View panel, and routes every command to its group.
#include <QMainWindow>
#include <QStringList>
#include <memory>
#include <optional>

#include "workspace/capture_commands.h"
#include "workspace/child_view.h"
#include "workspace/command_states.h"
#include "workspace/command_table.h"
#include "workspace/document_pages.h"
#include "workspace/document_files.h"
#include "workspace/edit_commands.h"
#include "workspace/file_commands.h"
#include "workspace/file_view_panel.h"
#include "workspace/help_commands.h"
#include "workspace/image_commands.h"
#include "workspace/main_actions.h"
#include "workspace/print_commands.h"
#include "workspace/recent_files_menu.h"
#include "workspace/scanner_commands.h"
#include "workspace/standard_shortcuts.h"
#include "workspace/view_commands.h"
#include "workspace/wallpaper_commands.h"
#include "workspace/window_settings.h"

class QLabel;
class QMdiArea;

namespace pictavo {

class TStatusProgress;
class TViewStatus;

class TMainForm : public QMainWindow, public TDocumentHost {
  Q_OBJECT

 public:
  TMainForm();
  ~TMainForm() override;

  // The start-up step run when the window is first shown: the files are opened as
  // documents, in order; with none the New dialog is offered.
  void OpenOnFirstShow(QStringList files);

  // Creates and shows a document: blank (300 x 300, white) when asked or when no such
  // file exists, else loaded from the file and fitted to its image. Null when the file
  // gave no picture at all (the user has been told why).
  TfrmChildView* OpenDocument(const QString& fileName, bool blank);
  TfrmChildView* ActiveDocument() const;
  QList<TfrmChildView*> Documents() const;
  // The name the next captured or scanned document gets.
  QString NextNumberedName() const;

  void UpdateCommandStates();
  void RunCommand(TCommand command);
  void ShowStatus(const QString& text);
  QString StatusHint() const;
  QString StatusSize() const;

  TMainActions& Actions() { return *actions_; }
  TDocumentFiles& Files() { return *files_; }
  QMdiArea* MdiArea() const { return mdi_; }
  TFileViewPanel* FileViewPanel() const { return fileView_; }
  TRecentFilesMenu& RecentFiles() { return *recent_; }
  // Applies the settings file before the window first shows; it is written back on close.
  void LoadSettings(const QString& path);
  TFileCommands& FileCommands() { return fileCommands_; }
  TPrintCommands& PrintCommands() { return printCommands_; }
  TScannerCommands& ScannerCommands() { return scannerCommands_; }
  TViewStatus& ViewStatus() { return *viewStatus_; }
  TStandardShortcuts& Shortcuts() { return shortcuts_; }

  // TDocumentHost
  bool SaveDocument(TfrmChildView& document) override { return fileCommands_.Save(document); }
  void DocumentImageChanged(TfrmChildView& document) override;
  void RunDocumentCommand(TfrmChildView& document, TCommand command) override;

 protected:
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  TDocumentState CurrentState() const;
  void BuildStatusBar();
  void BuildFileView();
  void FitToImage(TfrmChildView& document);
  void PlaceNewDocument(TfrmChildView& document);
  void OpenStartupFiles();
  void OnIdle();

  QMdiArea* mdi_;
  TMainActions* actions_;
  QLabel* hintPanel_ = nullptr;
  QLabel* sizePanel_ = nullptr;
  TStatusProgress* progress_ = nullptr;
  TFileViewPanel* fileView_ = nullptr;
  TRecentFilesMenu* recent_ = nullptr;
  std::unique_ptr<TWindowSettings> settings_;
  TViewStatus* viewStatus_ = nullptr;
  std::unique_ptr<TDocumentFiles> files_;
  TFileCommands fileCommands_{*this};
  TEditCommands editCommands_{*this};
  TViewCommands viewCommands_{*this};
  THelpCommands helpCommands_{*this};
  TImageCommands imageCommands_{*this};
  TPrintCommands printCommands_{*this};
  TWallpaperCommands wallpaperCommands_{*this};
  TCaptureCommands captureCommands_{*this};
  TScannerCommands scannerCommands_{*this};
  TPageCommands pageCommands_{*this};
  TStandardShortcuts shortcuts_{*this};
  TCommandTable commands_;
  std::optional<QStringList> startupFiles_;
  QMetaObject::Connection idle_;
};

}  // namespace pictavo
