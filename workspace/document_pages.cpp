/*
 * Tracks which image of a multi-image file a document shows. The index lives in the format's own
 * TImageParams field; IndexField picks that field by FileType and returns null for single-image
 * formats. CountImages takes TIFF and GIF counts from the parameters and reads icon and cursor
 * headers from the file itself. Step writes the new index, reloads the same file through the
 * form's TDocumentFiles, clears Modified and refreshes the command states.
 */
#include "workspace/document_pages.h"

#include <QFile>

#include "imageio/image_io.h"
#include "workspace/child_view.h"
#include "workspace/main_form.h"

namespace pictavo {

namespace {

// The parameter that picks the image to read, for the formats that hold several.
std::int32_t* IndexField(TImageParams& params) {
  switch (params.FileType) {
    case ftTiff: return &params.TiffImageIndex;
    case ftGif: return &params.GifImageIndex;
    case ftIco: return &params.IcoImageIndex;
    case ftCur: return &params.CurImageIndex;
    default: return nullptr;
  }
}

// The image count of an icon or cursor directory: a 16-bit number after type and reserved.
int IconCount(const std::string& fileName) {
  QFile file(QFile::decodeName(fileName.c_str()));
  // A file that cannot be opened, or is shorter than the header, counts as one image.
  if (!file.open(QIODevice::ReadOnly)) return 1;
  const QByteArray head = file.read(6);
  if (head.size() < 6) return 1;
  // Little-endian 16-bit value in bytes 4 and 5. For example, 03 00 gives 3, and 0 is raised to 1.
  return std::max(1, int(std::uint8_t(head[4])) | int(std::uint8_t(head[5])) << 8);
}

}  // namespace

int CountImages(const TImageIO& io) {
  switch (io.Params.FileType) {
    case ftTiff: return std::max(1, io.Params.TiffImageCount);
    case ftGif: return std::max(1, io.Params.GifImageCount);
    case ftIco: case ftCur: return IconCount(io.Params.FileName);
    default: return 1;
  }
}

TPageInfo PageInfoOf(TfrmChildView& document) {
  std::int32_t* index = IndexField(document.View()->IO().Params);
  // Formats without an index field report image 0 of 1, so Step never moves in them.
  return {index ? *index : 0, index ? document.ImageCount : 1};
}

void TPageCommands::Register(TCommandTable& table) {
  auto step = [this](int delta) {
    return [this, delta] {
      if (TfrmChildView* doc = form_.ActiveDocument()) Step(*doc, delta);
    };
  };
  table[TCommand::PreviousImage] = step(-1);
  table[TCommand::NextImage] = step(1);
}

void TPageCommands::Step(TfrmChildView& document, int delta) {
  const TPageInfo page = PageInfoOf(document);
  const int wanted = page.Index + delta;
  // Bounds are checked before MayClose, so the save question is not asked for a step that cannot
  // happen. For example, Index 2 with Count 3 and delta +1 gives 3, which returns.
  if (wanted < 0 || wanted >= page.Count || !document.MayClose()) return;
  TImageIO& io = document.View()->IO();
  // The file name is read before the index changes, so the same file is reloaded.
  const QString fileName = QFile::decodeName(io.Params.FileName.c_str());
  *IndexField(io.Params) = wanted;
  // No message pointer is passed, so a load that gives nothing is reported in an error box.
  form_.Files().Load(document, fileName);
  // Cleared after the load so the reloaded image counts as unedited.
  document.Modified = false;
  form_.UpdateCommandStates();
}

}  // namespace pictavo
