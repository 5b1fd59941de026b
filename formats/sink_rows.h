#pragma once
// The writer's side of a row source: the rows from the top, in bands the source makes
// cheaply, each in the form the writer's library takes. Rows already in that form are
// handed on where they lie; others are converted a small band at a time, so a writer
// never holds more than a few rows beside its source.
#include <cstdint>
#include <vector>

#include "imageio/row_source.h"

namespace pictavo {

enum TRowForm : std::uint8_t {
  // Three bytes a pixel in either order (RgbOrder tells which); 1-bit rows are expanded.
  rfAnyOrder24,
  rfBgr24,
  rfRgb24,
  // The source's 1-bit rows as they are; only for a pxMono1 source.
  rfMono1,
};

class TRowFeed {
 public:
  TRowFeed(TRowSource& source, TRowForm form);
  TRowFeed(const TRowFeed&) = delete;
  TRowFeed& operator=(const TRowFeed&) = delete;

  // The next band, Count 0 after the last row. Its bytes stay valid until the next call.
  TRowBand Next();
  // The order of the three-byte rows handed out.
  bool RgbOrder() const { return rgbOrder_; }
  // The bytes of one row handed out.
  std::int64_t RowBytes() const { return rowBytes_; }
  // The first row of the band Next returns next.
  std::int32_t Position() const { return next_; }

 private:
  bool NeedsConversion() const;
  void Convert(const std::uint8_t* from, std::uint8_t* to) const;

  TRowSource& source_;
  TRowForm form_;
  bool rgbOrder_ = false;
  std::int64_t rowBytes_ = 0;
  std::int32_t next_ = 0;
  std::vector<std::uint8_t> converted_;
};

// A 1-bit row as three bytes a pixel: a set bit white, a clear one black.
void ExpandMonoRow(const std::uint8_t* bits, std::uint8_t* out, std::int32_t width);

}  // namespace pictavo
