#pragma once
// A document window: one image view filling the window, the document's name as caption
// (which Save takes as its file name) and whether the image changed since it was last
// loaded or saved.
#include <QMdiSubWindow>

#include "view/image_box.h"
#include "workspace/commands.h"

namespace pictavo {

class TfrmChildView;

// What a document needs from the window that holds it.
class TDocumentHost {
 public:
  virtual ~TDocumentHost() = default;
  // Saves as the Save command does; true only when the image was written.
  virtual bool SaveDocument(TfrmChildView& document) = 0;
  virtual void DocumentImageChanged(TfrmChildView& document) = 0;
  // A command typed into the document (the zoom keys).
  virtual void RunDocumentCommand(TfrmChildView& document, TCommand command) = 0;
};

class TfrmChildView : public QMdiSubWindow {
  Q_OBJECT

 public:
  TfrmChildView(TDocumentHost& host, const QString& caption);

  TImageBox* View() const { return view_; }
  // The document's name; the title adds Qt's modified marker to it.
  QString Caption() const;
  void SetCaption(const QString& caption);

  bool Modified = false;
  // The last load did not give the whole file; saving over it would lose the original.
  bool LoadFailed = false;
  // How many images the document's file holds (TIFF pages, GIF frames, icon images).
  int ImageCount = 1;

  // The close question (saving on Yes); true when the window may close. Asked once: a
  // window whose closing was approved closes without asking again.
  bool MayClose();
  // Closes without the question, after MayClose approved it.
  void CloseApproved();

  static QString CloseQuestionText(const QString& caption) { return "Save Changes to " + caption + "?"; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  TDocumentHost& host_;
  bool closeApproved_ = false;
  TImageBox* view_;
};

}  // namespace pictavo
