#pragma once
// The desktop clipboard as the processing component's clipboard. We offer a picture as a
// BMP file (the packed DIB behind a 14-byte file header) and as PNG for programs that
// prefer it; pasting takes a BMP first, else any picture another program offers.
#include "processing/clipboard.h"

class QMimeData;

namespace pictavo {

class TSystemClipboard : public TClipboard {
 public:
  bool Open() override { return true; }
  void Close() override {}
  void Empty() override;
  std::optional<TDibBytes> GetDib() const override;
  void SetDib(TDibBytes dib) override;
};

// The one clipboard of the process.
TSystemClipboard& SystemClipboard();

// The conversions, apart so they can be checked without a clipboard.
QMimeData* DibToMimeData(const TDibBytes& dib);
std::optional<TDibBytes> MimeDataToDib(const QMimeData& data);

}  // namespace pictavo
