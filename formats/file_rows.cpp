/*
 * Serves bands of picture rows from a file. Each band seeks to its first stored row, then takes
 * the bytes in place when the stream can give them, or else reads them into a reused buffer.
 */
#include "formats/file_rows.h"

#include <algorithm>

namespace pictavo {

TRowBand TFileRows::Rows(std::int32_t y, std::int32_t count) {
  // In a bottom-up file the band starts at a lower stored row. Example: height 10, y 2, count 3
  // gives stored rows 5 to 7, and row 7 holds picture row 2.
  const std::int32_t first = bottomUp_ ? height_ - y - count : y;
  const std::int64_t bytes = rowBytes_ * count;
  stream_.Seek(start_ + rowBytes_ * first);
  const std::uint8_t* block = stream_.ReadInPlace(bytes);
  if (!block) {
    buffer_.resize(std::size_t(bytes));
    const std::int64_t got = std::max<std::int64_t>(0, stream_.Read(buffer_.data(), bytes));
    if (got < bytes) {
      progress_.Fail(truncated_);
      std::fill(buffer_.begin() + got, buffer_.end(), std::uint8_t(0));
    }
    block = buffer_.data();
  }
  if (!bottomUp_) return {block, rowBytes_, count};
  // Starts at the band's last stored row, which holds picture row y, and walks upward with a
  // negative stride.
  return {block + rowBytes_ * (count - 1), -rowBytes_, count};
}

}  // namespace pictavo
