#pragma once
// Shared by the fuzz targets of readers that also hand out rows: every band of a source
// the reader opened is read to the end (each byte touched, so a band that points outside
// its data shows), and where the whole-raster reader decoded the same bytes without a
// failure, the rows must be its rows.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "formats/rgb_swap.h"
#include "imageio/codec_table.h"

namespace pictavo::fuzz {

// Pictures past this many pixels are opened but not read through, as in the whole reads.
constexpr std::int64_t kMaxRowPixels = std::int64_t(1) << 22;

// `open(stream, link)` opens the source; `band` rows are asked at a time (0: the source's
// own height); `whole` (may be null) is the whole reader's bitmap of the same bytes.
template <class TOpen>
void ReadRowsThrough(TOpen open, const std::uint8_t* data, std::size_t size, std::int32_t band, const TBitmap* whole) {
  TByteSpanStream stream(data, std::int64_t(size));
  TLocalProgress progress;
  const std::unique_ptr<TRowSource> rows = open(stream, progress.Link);
  if (!rows) return;
  const TRowLayout& l = rows->Layout();
  if (l.Width <= 0 || l.Height <= 0) std::abort();
  if (std::int64_t(l.Width) * l.Height > kMaxRowPixels) return;
  if (band <= 0) band = std::max(rows->PreferredRows(), 1);
  const bool compare = whole && whole->Width() == l.Width && whole->Height() == l.Height &&
                       whole->PixelFormat() == l.Format;
  std::vector<std::uint8_t> row(std::size_t(l.RowBytes()));
  for (std::int32_t y = 0; y < l.Height; y += band) {
    const std::int32_t count = std::min(band, l.Height - y);
    const TRowBand b = rows->Rows(y, count);
    if (b.Count != count) std::abort();
    for (std::int32_t i = 0; i < count; ++i) {
      std::copy_n(b.Row(i), row.size(), row.begin());
      if (l.RgbOrder) SwapRedBlue(row.data(), row.data(), std::size_t(l.Width));
      if (compare && !progress.Aborted && !std::equal(row.begin(), row.end(), whole->RowStart(y + i))) std::abort();
    }
  }
}

}  // namespace pictavo::fuzz
