#pragma once
// Loading a document's image from a file and writing it back, with the user told about
// every failure: files that gave nothing in an error box, partly read ones in the status bar.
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

  enum TLoadResult { lrComplete, lrPartial, lrNothing };
  // Loads by extension, or by content when the content is another known format. Whatever
  // was decoded stays in the image; a file that could not be read fully marks the
  // document so that Save asks for a new name. A file that gave no pixels at all is
  // reported in a message box naming it and the reason, or, when `nothingMessage` is
  // given, that text is left there for the caller to show once the document is gone.
  TLoadResult Load(TfrmChildView& document, const QString& fileName, QString* nothingMessage = nullptr);
  // Writes the image; on success the caption becomes the name and the document is no
  // longer modified. False (with an error shown) when nothing usable was written.
  bool SaveTo(TfrmChildView& document, const QString& fileName);

  // Told of every file read completely or written.
  TStatusSink OnFileUsed;

 private:
  // A load that gave no picture: the reason goes to the caller when it asked for it.
  TLoadResult Nothing(const QString& message, QString* nothingMessage);
  QWidget& parent_;
  TStatusProgress& progress_;
  TStatusSink status_;
};

}  // namespace pictavo
