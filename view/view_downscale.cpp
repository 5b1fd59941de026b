/*
 * Box-filters a rectangle of a TBitmap down to a smaller QImage. CellMap assigns each source
 * column and row to a target cell by its centre, AddRow adds one source row into per-cell channel
 * sums, and AverageDown walks the source rows in order, turning the sums into one target row
 * whenever that row's source rows run out. One-bit rows count as 0 or 255 on all three channels;
 * other rows are read as three bytes a pixel and written in the same order into a BGR888 image.
 */
#include "view/view_downscale.h"

#include <vector>

namespace pictavo {

namespace {

// For each source offset along one axis, the target cell it falls in.
std::vector<int> CellMap(int sourceLength, int targetLength) {
  std::vector<int> cells(static_cast<std::size_t>(sourceLength));
  for (int i = 0; i < sourceLength; ++i)
    cells[std::size_t(i)] = int((std::int64_t(2 * i + 1) * targetLength) / (2 * std::int64_t(sourceLength)));
  return cells;
}

// Adds one source row into the running sums of its target row (three channels a cell).
void AddRow(const TBitmap& image, int y, const QRect& source, const std::vector<int>& cellOfX, std::uint32_t* sums) {
  const std::uint8_t* row = image.RowStart(y);
  const int x0 = source.left();
  if (image.PixelFormat() == pxMono1) {
    for (int i = 0; i < source.width(); ++i) {
      const int x = x0 + i;
      // Bit 7 of each byte is the leftmost pixel.
      const std::uint32_t level = (row[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0;
      std::uint32_t* s = sums + 3 * cellOfX[std::size_t(i)];
      s[0] += level;
      s[1] += level;
      s[2] += level;
    }
    return;
  }
  const std::uint8_t* p = row + 3 * x0;
  for (int i = 0; i < source.width(); ++i, p += 3) {
    std::uint32_t* s = sums + 3 * cellOfX[std::size_t(i)];
    s[0] += p[0];
    s[1] += p[1];
    s[2] += p[2];
  }
}

}  // namespace

QImage AverageDown(const TBitmap& image, const QRect& source, QSize target) {
  if (source.isEmpty() || target.isEmpty()) return {};
  QImage out(target, QImage::Format_BGR888);
  const std::vector<int> cellOfX = CellMap(source.width(), target.width());
  const std::vector<int> cellOfY = CellMap(source.height(), target.height());
  std::vector<std::uint32_t> columnCount(std::size_t(target.width()), 0);
  // Source columns per target column, which with the row count gives each cell's divisor.
  for (int cell : cellOfX) ++columnCount[std::size_t(cell)];
  std::vector<std::uint32_t> sums(std::size_t(target.width()) * 3);
  int i = 0;
  for (int ty = 0; ty < target.height(); ++ty) {
    std::fill(sums.begin(), sums.end(), 0);
    std::uint32_t rows = 0;
    // `i` carries on across target rows; centre mapping never decreases, so each target row's
    // source rows are consecutive.
    for (; i < source.height() && cellOfY[std::size_t(i)] == ty; ++i, ++rows) AddRow(image, source.top() + i, source, cellOfX, sums.data());
    std::uint8_t* dst = out.scanLine(ty);
    for (int tx = 0; tx < target.width(); ++tx, dst += 3) {
      // A cell with no source pixels still divides by 1 and comes out black.
      const std::uint32_t n = std::max<std::uint32_t>(1, rows * columnCount[std::size_t(tx)]);
      const std::uint32_t* s = sums.data() + 3 * tx;
      // Adding n/2 rounds to nearest: sums 510 over 4 pixels give 128.
      dst[0] = std::uint8_t((s[0] + n / 2) / n);
      dst[1] = std::uint8_t((s[1] + n / 2) / n);
      dst[2] = std::uint8_t((s[2] + n / 2) / n);
    }
  }
  return out;
}

}  // namespace pictavo
