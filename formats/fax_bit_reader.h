#pragma once
// The bits of fax data in reading order, first bit highest, with the next bits kept in a
// register so that a code costs a shift rather than a load. Past the end of the data the
// bits read as zero, which match no code but fill bits.
#include <cstdint>

#include "formats/fax_bits.h"

namespace pictavo {

class TFaxBitReader {
 public:
  TFaxBitReader(const std::uint8_t* data, std::size_t size)
      : data_(data), size_(size), bitCount_(std::int64_t(size) * 8), endValid_(-bitCount_) {}

  std::uint64_t Position() const { return std::uint64_t(next_ - valid_); }
  bool AtEnd() const { return valid_ <= endValid_; }
  std::uint64_t BitCount() const { return std::uint64_t(bitCount_); }

  // The 32 bits from the current position.
  std::uint32_t Peek() {
    if (valid_ < 32) Load(Position());
    return std::uint32_t(window_ >> 32);
  }
  // Steps over `n` bits, at most the 32 a Peek shows.
  void Skip(int n) {
    window_ <<= n;
    valid_ -= n;
  }
  void Seek(std::uint64_t position) { Load(position); }

 private:
  void Load(std::uint64_t position) {
    const std::size_t at = std::size_t(position >> 3);
    std::uint64_t word = 0;
    if (at + 8 <= size_)
      word = LoadBigEndian64(data_ + at);
    else if (at < size_)
      word = LoadBigEndianPartial(data_ + at, size_ - at);
    window_ = word << (position & 7);
    valid_ = 64 - int(position & 7);
    next_ = std::int64_t(at) * 8 + 64;
    endValid_ = next_ - bitCount_;
  }

  const std::uint8_t* data_;
  std::size_t size_;
  std::int64_t bitCount_;
  // The window holds the `valid_` bits before bit `next_`; the position is at or past
  // the end when no more than `endValid_` bits remain in it.
  std::int64_t next_ = 0;
  std::int64_t endValid_;
  std::uint64_t window_ = 0;
  std::int64_t valid_ = 0;
};

}  // namespace pictavo
