#pragma once
// The code stream of GIF image data: variable-width codes packed LSB-first into
// sub-blocks of up to 255 bytes, kept in memory and written out in large pieces.
#include <cstdint>
#include <vector>

#include "imageio/stream.h"

namespace pictavo {

class TGifCodeWriter {
 public:
  explicit TGifCodeWriter(TStream& out);

  void Put(std::uint32_t code, std::uint32_t width) {
    accumulator_ |= std::uint64_t(code) << bitCount_;
    bitCount_ += width;
    while (bitCount_ >= 8) {
      PutByte(std::uint8_t(accumulator_));
      accumulator_ >>= 8;
      bitCount_ -= 8;
    }
  }

  // Pads the last byte, closes the last sub-block and adds the terminator.
  void Finish();

 private:
  void PutByte(std::uint8_t b) {
    if (blockLength_ == 0) {
      blockStart_ = buffer_.size();
      buffer_.push_back(0);
    }
    buffer_.push_back(b);
    if (++blockLength_ == 255) CloseBlock();
  }
  void CloseBlock();
  void Flush();

  TStream& out_;
  std::vector<std::uint8_t> buffer_;
  std::size_t blockStart_ = 0;
  std::uint32_t blockLength_ = 0;
  std::uint64_t accumulator_ = 0;
  std::uint32_t bitCount_ = 0;
};

}  // namespace pictavo
