// The clipboard and erase operations of the processing component.
#include "processing/dib.h"
#include "processing/image_proc.h"

namespace pictavo {

namespace {

// Holds the clipboard open for one operation and closes it on every path.
class TClipboardSession {
 public:
  explicit TClipboardSession(TClipboard* c) : clipboard_(c && c->Open() ? c : nullptr) {}
  ~TClipboardSession() {
    if (clipboard_) clipboard_->Close();
  }
  TClipboardSession(const TClipboardSession&) = delete;
  TClipboardSession& operator=(const TClipboardSession&) = delete;
  explicit operator bool() const { return clipboard_ != nullptr; }
  TClipboard* operator->() const { return clipboard_; }

 private:
  TClipboard* clipboard_;
};

// The clipboard's picture decoded, or false when there is none we can read.
bool ReadClipboardPicture(TClipboardSession& session, TBitmap& picture) {
  const std::optional<TDibBytes> dib = session->GetDib();
  return dib && DibToBitmap(*dib, picture) != 0;
}

}  // namespace

void TImageProc::CopyImageToClipboard() {
  if (!image_) return;
  TClipboardSession session(Clipboard);
  if (!session) return;
  session->Empty();
  session->SetDib(BitmapToClipboardDib(*image_, 0, 0, 0, 0));
}

void TImageProc::PasteImageFromClipboard() {
  if (!image_) return;
  TClipboardSession session(Clipboard);
  TBitmap picture;
  if (!session || !ReadClipboardPicture(session, picture)) return;
  RecordUndoIfAuto();
  Commit(picture);
}

void TImageProc::PasteIntoSelection() {
  TSelectionBounds sel;
  if (!GetSelectionBounds(sel)) {
    PasteImageFromClipboard();
    return;
  }
  TClipboardSession session(Clipboard);
  TBitmap picture;
  if (!session || !ReadClipboardPicture(session, picture)) return;
  RecordUndoIfAuto();
  // The whole box receives the picture, stretched without filtering; the selection's
  // shape is not applied.
  picture.SetPixelFormat(image_->PixelFormat());
  TBitmap stretched(sel.Right - sel.X1, sel.Bottom - sel.Y1, image_->PixelFormat());
  StretchPlain(picture, stretched);
  Blit(stretched, *image_, sel.X1, sel.Y1);
  RefreshTarget();
}

void TImageProc::CopySelectionToClipboard() {
  TSelectionBounds sel;
  if (!GetSelectionBounds(sel)) {
    CopyImageToClipboard();
    return;
  }
  TClipboardSession session(Clipboard);
  if (!session) return;
  session->Empty();
  if (!sel.HasShape()) {
    session->SetDib(BitmapToClipboardDib(*image_, sel.X1, sel.Y1, sel.Bottom, sel.Right));
    return;
  }
  // Unselected pixels of the box arrive white.
  TBitmap part(sel.Right - sel.X1, sel.Bottom - sel.Y1, image_->PixelFormat());
  part.Fill(clWhite);
  MergeThroughMask(*sel.Mask, part, *image_, false, true);
  session->SetDib(BitmapToClipboardDib(part, 0, 0, 0, 0));
}

void TImageProc::EraseSelection() {
  if (!image_) return;
  RecordUndoIfAuto();
  TSelectionBounds sel;
  GetSelectionBounds(sel);
  if (sel.HasShape()) {
    TBitmap fill;
    CopyRegion(*image_, fill, sel.X1, sel.Y1, sel.Right, sel.Bottom);
    fill.Fill(Background());
    MergeThroughMask(*sel.Mask, *image_, fill, true, false);
  }
  RefreshTarget();
}

}  // namespace pictavo
