/*
 * Decodes GIF LZW image data. TSubBlockReader joins the data sub-blocks into one byte sequence.
 * TLzwDecoder reads codes from it least significant bit first, rebuilds the string table and
 * writes pixel indices. DecodeGifImage checks the code size, decodes into the caller's buffer, or
 * into a temporary one that DeinterlaceRows reorders, and then skips to the data's terminator. All
 * damage is reported by throwing EGifDataError.
 */
#include "formats/gif_decoder.h"

#include <array>
#include <cstring>
#include <vector>

#include "formats/gif.h"

namespace pictavo {

namespace {

constexpr std::uint32_t kMaxCodes = 4096;

// The image data's sub-blocks as one byte sequence.
class TSubBlockReader {
 public:
  explicit TSubBlockReader(TStream& stream) : stream_(stream) {}

  // False at the terminating empty block; a stream that ends first is damaged data.
  bool NextByte(std::uint8_t& b) {
    // The data's length bytes are read one by one as the bytes are needed.
    if (pos_ == length_ && !NextBlock()) return false;
    b = block_[pos_++];
    return true;
  }

  // Leaves the stream after the terminator, past any data the decoder did not need.
  void SkipRest() {
    while (NextBlock()) {
    }
  }

 private:
  bool NextBlock() {
    if (ended_) return false;
    std::uint8_t length = 0;
    // A missing length byte means the stream ended without the empty terminating block.
    if (!stream_.ReadByte(length)) throw EGifDataError("GIF image data cut short");
    if (length == 0) {
      // The end is remembered, so later calls return false without reading past the terminator.
      ended_ = true;
      return false;
    }
    if (!stream_.ReadExact(block_.data(), length)) throw EGifDataError("GIF image data cut short");
    length_ = length;
    pos_ = 0;
    return true;
  }

  TStream& stream_;
  std::array<std::uint8_t, 255> block_{};
  std::uint32_t length_ = 0, pos_ = 0;
  bool ended_ = false;
};

class TLzwDecoder {
 public:
  TLzwDecoder(TSubBlockReader& in, int minCodeSize)
      : in_(in), clearCode_(1u << minCodeSize), endCode_(clearCode_ + 1), minCodeSize_(minCodeSize) {
    // Codes below the clear code are the single-pixel roots. They never change, so Reset leaves
    // them alone.
    for (std::uint32_t c = 0; c < clearCode_; ++c) {
      suffix_[c] = std::uint8_t(c);
      first_[c] = std::uint8_t(c);
      length_[c] = 1;
    }
    Reset();
  }

  // Decodes `total` indices into out; data past them is ignored.
  void Decode(std::uint8_t* out, std::int64_t total) {
    std::int64_t pos = 0;
    // A value of -1 means no code came yet since the start or the last clear code, so the next
    // code must be a root and adds no entry.
    std::int32_t previous = -1;
    while (pos < total) {
      std::uint32_t code = 0;
      if (!ReadCode(code)) throw EGifDataError("GIF image data ends before the last pixel");
      if (code == clearCode_) {
        Reset();
        previous = -1;
        continue;
      }
      // An end code before `total` pixels means the image is incomplete.
      if (code == endCode_) throw EGifDataError("GIF image data ends before the last pixel");
      if (previous < 0) {
        if (code >= clearCode_) throw EGifDataError("invalid LZW code in GIF image data");
        out[pos++] = std::uint8_t(code);
        previous = std::int32_t(code);
        continue;
      }
      // A code equal to nextCode_ is the string not yet in the table. It is allowed only while the
      // table has room to add it.
      if (code > nextCode_ || (code == nextCode_ && nextCode_ == kMaxCodes))
        throw EGifDataError("invalid LZW code in GIF image data");
      // For that code the new string is the previous one plus its own first pixel. Example:
      // previous 'ab' followed by code nextCode_ gives 'aba'.
      const std::uint8_t firstPixel = code == nextCode_ ? first_[previous] : first_[code];
      // The entry is added before Emit, so the case code == nextCode_ finds its string in place.
      AddEntry(std::uint32_t(previous), firstPixel);
      // Emit returns at most the room left, so pos never passes total.
      pos += Emit(code, out + pos, total - pos);
      previous = std::int32_t(code);
    }
  }

 private:
  void Reset() {
    // Entries above the end code become free again. Only the code width and next free code need to
    // go back to their starting values.
    codeWidth_ = std::uint32_t(minCodeSize_) + 1;
    nextCode_ = endCode_ + 1;
  }

  bool ReadCode(std::uint32_t& code) {
    while (bitCount_ < codeWidth_) {
      std::uint8_t b = 0;
      if (!in_.NextByte(b)) return false;
      bits_ |= std::uint32_t(b) << bitCount_;
      bitCount_ += 8;
    }
    // Codes are taken from the low bits first. A width of at most 12 plus a 7-bit remainder fits
    // in 32 bits.
    code = bits_ & ((1u << codeWidth_) - 1);
    bits_ >>= codeWidth_;
    bitCount_ -= codeWidth_;
    return true;
  }

  // A full table stays as it is until the next clear code.
  void AddEntry(std::uint32_t prefix, std::uint8_t pixel) {
    if (nextCode_ >= kMaxCodes) return;
    prefix_[nextCode_] = std::uint16_t(prefix);
    suffix_[nextCode_] = pixel;
    // A new string starts with its prefix's first pixel, and its length is the prefix's length
    // plus one.
    first_[nextCode_] = first_[prefix];
    length_[nextCode_] = std::uint16_t(length_[prefix] + 1);
    ++nextCode_;
    // The width grows when the next code would not fit. Example: with minCodeSize 2, width 3 turns
    // into 4 once nextCode_ reaches 8. It stops at 12.
    if (nextCode_ >= (1u << codeWidth_) && codeWidth_ < 12) ++codeWidth_;
  }

  // Writes the code's string backwards from its last pixel; pixels past `room` are dropped.
  std::int64_t Emit(std::uint32_t code, std::uint8_t* out, std::int64_t room) {
    // Strings are at most 4096 pixels long, so lengths fit in 16 bits.
    const std::int64_t length = length_[code];
    for (std::int64_t i = length - 1; i >= 0; --i) {
      // The whole prefix chain is still walked, so the pixels kept stay the string's first `room`
      // ones.
      if (i < room) out[i] = suffix_[code];
      code = prefix_[code];
    }
    return length < room ? length : room;
  }

  TSubBlockReader& in_;
  const std::uint32_t clearCode_, endCode_;
  const int minCodeSize_;
  std::uint32_t codeWidth_ = 0, nextCode_ = 0;
  std::uint32_t bits_ = 0, bitCount_ = 0;
  std::array<std::uint16_t, kMaxCodes> prefix_{};
  std::array<std::uint8_t, kMaxCodes> suffix_{};
  std::array<std::uint8_t, kMaxCodes> first_{};
  std::array<std::uint16_t, kMaxCodes> length_{};
};

// Moves rows received in the four-pass order into display order.
void DeinterlaceRows(const std::uint8_t* received, std::uint8_t* display, std::int32_t width,
                     std::int32_t height) {
  // The four passes take every 8th row from 0, every 8th from 4, every 4th from 2, then every 2nd
  // from 1.
  static constexpr std::int32_t kStart[4] = {0, 4, 2, 1};
  static constexpr std::int32_t kStep[4] = {8, 8, 4, 2};
  std::int64_t next = 0;
  // `next` counts received rows across all passes, and each display row is copied exactly once.
  for (int pass = 0; pass < 4; ++pass)
    for (std::int32_t y = kStart[pass]; y < height; y += kStep[pass], ++next)
      std::memcpy(display + std::int64_t(y) * width, received + next * width, std::size_t(width));
}

}  // namespace

void DecodeGifImage(TStream& stream, std::int32_t height, std::int32_t width, std::uint8_t* indices,
                    bool interlaced) {
  std::uint8_t minCodeSize = 0;
  if (!stream.ReadByte(minCodeSize)) throw EGifDataError("GIF image data cut short");
  // Sizes outside 1 to 8 could not form the root codes of 8-bit indices.
  if (minCodeSize < 1 || minCodeSize > 8) throw EGifDataError("GIF image data has an invalid LZW code size");
  TSubBlockReader blocks(stream);
  TLzwDecoder decoder(blocks, minCodeSize);
  const std::int64_t total = std::int64_t(width) * height;
  if (interlaced) {
    // Interlaced rows arrive in pass order, so they are decoded into a temporary buffer and then
    // moved into place.
    std::vector<std::uint8_t> received(static_cast<std::size_t>(total));
    decoder.Decode(received.data(), total);
    DeinterlaceRows(received.data(), indices, width, height);
  } else {
    decoder.Decode(indices, total);
  }
  // The data may go on past the last pixel. Skipping it leaves the stream after the terminator,
  // ready for the next block.
  blocks.SkipRest();
}

}  // namespace pictavo
