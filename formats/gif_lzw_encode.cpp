#include "formats/gif_lzw_encode.h"

#include <array>
#include <memory>

#include "formats/gif_code_writer.h"
#include "formats/gif_rows.h"

namespace pictavo {

namespace {

constexpr std::uint32_t kMaxCodes = 4096;

// The string table: (prefix code, next index) -> code, open addressing over twice the
// table's size so that probes stay short. A key is prefix << 8 | index, below 2^20.
class TStringTable {
 public:
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

  void Clear() { keys_.fill(kNone); }

  // The code of `key`, or kNone with `slot` where it would go.
  std::uint32_t Find(std::uint32_t key, std::uint32_t& slot) const {
    slot = (key * 2654435761u) >> (32 - kSlotBits);
    while (keys_[slot] != kNone) {
      if (keys_[slot] == key) return codes_[slot];
      slot = (slot + 1) & (kSlots - 1);
    }
    return kNone;
  }

  void Insert(std::uint32_t slot, std::uint32_t key, std::uint32_t code) {
    keys_[slot] = key;
    codes_[slot] = std::uint16_t(code);
  }

 private:
  static constexpr int kSlotBits = 13;
  static constexpr std::uint32_t kSlots = 1u << kSlotBits;
  std::array<std::uint32_t, kSlots> keys_{};
  std::array<std::uint16_t, kSlots> codes_{};
};

class TLzwEncoder {
 public:
  TLzwEncoder(TStream& out, int minCodeSize)
      : writer_(out),
        clearCode_(1u << minCodeSize),
        endCode_(clearCode_ + 1),
        firstCode_(clearCode_ + 2),
        initialWidth_(std::uint32_t(minCodeSize) + 1) {
    Reset();
    writer_.Put(clearCode_, width_);
  }

  void Encode(const std::uint8_t* pixels, std::int32_t count) {
    std::int32_t i = 0;
    if (!started_ && count > 0) {
      prefix_ = pixels[i++];
      started_ = true;
    }
    for (; i < count; ++i) {
      const std::uint32_t key = (prefix_ << 8) | pixels[i];
      std::uint32_t slot = 0;
      const std::uint32_t code = table_.Find(key, slot);
      if (code != TStringTable::kNone) {
        prefix_ = code;
        continue;
      }
      writer_.Put(prefix_, width_);
      Grow(slot, key);
      prefix_ = pixels[i];
    }
  }

  void Finish() {
    if (started_) writer_.Put(prefix_, width_);
    writer_.Put(endCode_, width_);
    writer_.Finish();
  }

 private:
  void Reset() {
    table_.Clear();
    nextCode_ = firstCode_;
    width_ = initialWidth_;
  }

  // Adds the string just ended by a code to the table; a full table is cleared instead.
  // The width grows once the decoder, which adds its entries one code later, can meet a
  // code that needs the extra bit.
  void Grow(std::uint32_t slot, std::uint32_t key) {
    if (nextCode_ == kMaxCodes) {
      writer_.Put(clearCode_, width_);
      Reset();
      return;
    }
    table_.Insert(slot, key, nextCode_++);
    if (nextCode_ > (1u << width_) && width_ < 12) ++width_;
  }

  TGifCodeWriter writer_;
  TStringTable table_;
  const std::uint32_t clearCode_, endCode_, firstCode_, initialWidth_;
  std::uint32_t nextCode_ = 0;
  std::uint32_t width_ = 0;
  std::uint32_t prefix_ = 0;
  bool started_ = false;
};

}  // namespace

void EncodeGifLzw(TStream& stream, std::int32_t height, std::int32_t width, bool interlaced,
                  const std::uint8_t* indices, int bits) {
  const int minCodeSize = bits <= 2 ? 2 : bits;
  stream.WriteByte(std::uint8_t(minCodeSize));
  // About 60 KB of table state: too much for the stack of a worker thread.
  auto encoder = std::make_unique<TLzwEncoder>(stream, minCodeSize);
  for (const std::int32_t y : GifRowOrder(height, interlaced))
    encoder->Encode(indices + std::int64_t(y) * width, width);
  encoder->Finish();
}

}  // namespace pictavo
