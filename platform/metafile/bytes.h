#pragma once
// A bounds-checked little-endian view of a record's bytes. Every read is checked against
// the view in 64-bit arithmetic; a read past the end throws EBadRecord, which ends
// playback and keeps what was drawn.
#include <bit>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace pictavo::metafile {

class EBadRecord : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TBytes {
 public:
  TBytes() = default;
  TBytes(const std::uint8_t* data, std::uint64_t size) : data_(data), size_(size) {}

  std::uint64_t Size() const { return size_; }
  const std::uint8_t* Data() const { return data_; }
  bool Has(std::uint64_t offset, std::uint64_t count) const { return offset <= size_ && count <= size_ - offset; }
  void Need(std::uint64_t offset, std::uint64_t count) const {
    if (!Has(offset, count)) throw EBadRecord("a record's data runs past its end");
  }
  // `count` items of `itemSize` bytes from `offset`, checked without overflow.
  TBytes Sub(std::uint64_t offset, std::uint64_t count, std::uint64_t itemSize = 1) const {
    if (itemSize != 0 && count > size_ / itemSize) throw EBadRecord("a count is larger than its record");
    Need(offset, count * itemSize);
    return TBytes(data_ + offset, count * itemSize);
  }

  std::uint8_t U8(std::uint64_t offset) const {
    Need(offset, 1);
    return data_[offset];
  }
  std::uint16_t U16(std::uint64_t offset) const {
    Need(offset, 2);
    return std::uint16_t(data_[offset] | data_[offset + 1] << 8);
  }
  std::int16_t I16(std::uint64_t offset) const { return std::int16_t(U16(offset)); }
  std::uint32_t U32(std::uint64_t offset) const {
    Need(offset, 4);
    return std::uint32_t(data_[offset]) | std::uint32_t(data_[offset + 1]) << 8 |
           std::uint32_t(data_[offset + 2]) << 16 | std::uint32_t(data_[offset + 3]) << 24;
  }
  std::int32_t I32(std::uint64_t offset) const { return std::int32_t(U32(offset)); }
  float F32(std::uint64_t offset) const { return std::bit_cast<float>(U32(offset)); }

 private:
  const std::uint8_t* data_ = nullptr;
  std::uint64_t size_ = 0;
};

}  // namespace pictavo::metafile
