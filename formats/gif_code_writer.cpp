/*
 * Packs codes into GIF sub-blocks in a memory buffer and writes the buffer to the stream once it
 * holds about 1 MiB, and again at Finish.
 */
#include "formats/gif_code_writer.h"

namespace pictavo {

namespace {

constexpr std::size_t kFlushAt = std::size_t(1) << 20;

}  // namespace

// Blocks close at most 255 bytes after the flush check, so this reserve keeps the buffer from
// reallocating between flushes.
TGifCodeWriter::TGifCodeWriter(TStream& out) : out_(out) { buffer_.reserve(kFlushAt + 512); }

void TGifCodeWriter::Finish() {
  // The leftover bits go out as one byte whose high bits are zero.
  if (bitCount_ > 0) PutByte(std::uint8_t(accumulator_));
  bitCount_ = 0;
  accumulator_ = 0;
  CloseBlock();
  buffer_.push_back(0);
  Flush();
}

void TGifCodeWriter::CloseBlock() {
  if (blockLength_ == 0) return;
  // PutByte left a zero placeholder here when it opened the block.
  buffer_[blockStart_] = std::uint8_t(blockLength_);
  blockLength_ = 0;
  if (buffer_.size() >= kFlushAt) Flush();
}

void TGifCodeWriter::Flush() {
  out_.Write(buffer_.data(), std::int64_t(buffer_.size()));
  buffer_.clear();
}

}  // namespace pictavo
