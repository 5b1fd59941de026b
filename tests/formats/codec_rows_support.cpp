/*
 * Reads one file twice through the same codec slot: first whole into a raster, then through the
 * codec's row source in bands, keeping what each read produced for a test to compare. Both reads
 * share one read context, marked as a file load and carrying the caller's mask as its alpha
 * target. Each read gets its own stream, progress link and parameters record, and `prepare` is
 * applied to each record. Rows are copied out of every band without stride padding and brought to
 * B,G,R order.
 */
#include "codec_rows_support.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "formats/rgb_swap.h"

namespace pictavo::test {

void ReadBothWays(TBothReads& r, std::int32_t fileType, const std::vector<std::uint8_t>& bytes, std::int32_t band,
                        const std::function<void(TImageParams&)>& prepare, TImageMask* mask) {
  TReadContext ctx;
  ctx.FromFile = true;
  ctx.Alpha = mask;
  {
    if (prepare) prepare(r.WholeParams);
    TByteSpanStream in(bytes.data(), std::int64_t(bytes.size()));
    TLocalProgress progress;
    FormatCodec(fileType).Read(in, r.Whole, r.WholeParams, progress.Link, ctx);
    r.WholeReason = progress.Reason;
  }
  if (prepare) prepare(r.RowParams);
  TByteSpanStream in(bytes.data(), std::int64_t(bytes.size()));
  TLocalProgress progress;
  std::unique_ptr<TRowSource> source = FormatCodec(fileType).OpenRows(in, r.RowParams, progress.Link, ctx);
  r.Streamed = source != nullptr;
  if (source) {
    r.Layout = source->Layout();
    const std::int64_t rowBytes = r.Layout.RowBytes();
    // A band of 0 or less asks the source for its own height; the last band is cut to the rows
    // left, so 23 rows in bands of 7 come as 7, 7, 7 and 2.
    if (band <= 0) band = source->PreferredRows();
    for (std::int32_t y = 0; y < r.Layout.Height; y += band) {
      const std::int32_t count = std::min(band, r.Layout.Height - y);
      const TRowBand rows = source->Rows(y, count);
      // A band whose first row points into the caller's bytes was handed out without a copy.
      if (rows.First >= bytes.data() && rows.First < bytes.data() + bytes.size()) ++r.BandsInPlace;
      EXPECT_EQ(rows.Count, count);
      // The stride may exceed the row's data; only RowBytes of each row are kept.
      EXPECT_GE(rows.Stride, rowBytes);
      for (std::int32_t i = 0; i < count; ++i) {
        std::vector<std::uint8_t> row(rows.Row(i), rows.Row(i) + rowBytes);
        if (r.Layout.RgbOrder) SwapRedBlue(row.data(), row.data(), std::size_t(r.Layout.Width));
        r.Rows.push_back(std::move(row));
      }
    }
  }
  // The abort state comes from the row read's link, so a failure while opening counts as well as
  // one during the bands.
  r.RowsAborted = progress.Aborted;
  r.RowsReason = progress.Reason;
}

}  // namespace pictavo::test
