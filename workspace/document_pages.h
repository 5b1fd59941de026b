#pragma once
// Multi-image files (TIFF pages, GIF frames, the images of an icon or cursor): which image
// a document shows, how many its file holds, and Page Up / Page Down between them.
#include "workspace/command_table.h"

namespace pictavo {

class TImageIO;
class TMainForm;
class TfrmChildView;

struct TPageInfo {
  int Index = 0;  // counted from 0
  int Count = 1;
};

// How many images the file just loaded holds; 1 for single-image formats.
int CountImages(const TImageIO& io);
TPageInfo PageInfoOf(TfrmChildView& document);

class TPageCommands {
 public:
  explicit TPageCommands(TMainForm& form) : form_(form) {}
  void Register(TCommandTable& table);
  // Shows the image `delta` places on, after the close question when the document was
  // edited; nothing past the first or last image.
  void Step(TfrmChildView& document, int delta);

 private:
  TMainForm& form_;
};

}  // namespace pictavo
