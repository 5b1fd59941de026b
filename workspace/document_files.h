#pragma once
// Loading a document's image from a file and writing it back, with the user told about
// every failure: platform errors in an error box, damaged files in the status bar.
#include <QString>
#include <functional>

class QWidget;

namespace pictavo {

class TfrmChildView;
class TStatusProgress;

class TDocumentFiles {
 public:
  using TStatusSink = std::function<void(const QString&)>;
  TDocumentFiles(QWidget& parent, TStatusProgress& progress, TStatusSink status);

  // Loads by extension. Whatever was decoded stays in the image; a file that could not be
  // read fully marks the document so that Save asks for a new name.
  void Load(TfrmChildView& document, const QString& fileName);
  // Writes the image; on success the caption becomes the name and the document is no
  // longer modified. False (with an error shown) when nothing usable was written.
  bool SaveTo(TfrmChildView& document, const QString& fileName);

  // Told of every file read completely or written.
  TStatusSink OnFileUsed;

 private:
  QWidget& parent_;
  TStatusProgress& progress_;
  TStatusSink status_;
};

}  // namespace pictavo
