/*
 * Encodes palette indices as GIF LZW data without keeping a string table. TPixelOrder yields the
 * pixels in stored row order, Run groups them into runs of one index, and TGifCodeEmitter sends
 * each run as single-pixel codes or as codes for runs of that index. Those run entries come from
 * the decoder's own table growth, so the emitter only tracks which entries exist. It follows the
 * decoder's code-width increases and sends clear codes at the points the decoder expects, so both
 * read the same widths. EmitGifCodes writes the minimum code size byte before any code.
 */
#include "formats/gifemit.h"

#include <vector>

#include "formats/gif_code_writer.h"
#include "formats/gif_rows.h"

namespace pictavo {

namespace {

// Visits the pixels in the order a decoder expects them.
class TPixelOrder {
 public:
  TPixelOrder(const std::uint8_t* indices, std::int32_t width, std::int32_t height, bool interlaced)
      : indices_(indices), width_(width), rows_(GifRowOrder(height, interlaced)) {}

  // False once every pixel was given.
  bool NextPixel(std::uint8_t& value) {
    if (x_ == width_) {
      x_ = 0;
      ++row_;
    }
    if (row_ >= rows_.size()) return false;
    // The 64-bit offset keeps row times width from overflowing 32 bits.
    value = indices_[std::int64_t(rows_[row_]) * width_ + x_];
    ++x_;
    return true;
  }

 private:
  const std::uint8_t* indices_;
  std::int32_t width_;
  std::vector<std::int32_t> rows_;
  std::size_t row_ = 0;
  std::int32_t x_ = 0;
};

// Floor of the square root by Newton's method. Example: x = 7 gives a start of 4, then (4+1)/2 =
// 2, then (2+3)/2 = 2 equals r, so the result is 2.
std::uint32_t IntegerSquareRoot(std::uint32_t x) {
  if (x < 2) return x;
  std::uint32_t r = 1;
  // Doubles r once per two bits of x, so the start is at or above the root and each Newton step
  // comes down from above.
  for (std::uint32_t v = x; v != 0; v >>= 2) r <<= 1;
  for (;;) {
    const std::uint32_t v = (r + x / r) / 2;
    // Near the answer the steps can swap between the floor and the next integer, so a rise of one
    // also ends the loop.
    if (v == r || v == r + 1) return r;
    r = v;
  }
}

// Codes that building runs from a clear needs for `count` copies when at most `k`
// codes fit between clears: each full triangle of k codes covers k(k+1)/2 pixels, and
// the rest needs the smallest m with m(m+1)/2 >= r.
std::uint64_t TriangleCodeCount(std::uint64_t count, std::uint64_t k) {
  // Example with k large: count = 7 gives r = 7, and m = 4 because 4·5/2 = 10 ≥ 7 while 3·4/2 = 6
  // falls short, which are the four codes 1, 2, 3, 1 sent after a clear.
  const std::uint64_t triangle = k * (k + 1) / 2;
  std::uint64_t cost = k * (count / triangle);
  const std::uint64_t r = count % triangle;
  if (r > 0) {
    // r is below k(k+1)/2, which fits in 32 bits for any k this file uses. The square root only
    // seeds m; the two loops settle it exactly.
    std::uint64_t m = IntegerSquareRoot(std::uint32_t(r));
    while (m > 0 && m * (m + 1) >= 2 * r) --m;
    while (m * (m + 1) < 2 * r) ++m;
    cost += m;
  }
  return cost;
}

class TGifCodeEmitter {
 public:
  // Code layout: clear is 2^minCodeSize, end follows it, and the first table entry (a run of 2)
  // comes after that. The first code after a clear adds no entry, so the width grows after clear−1
  // codes. Plain codes are cleared at clear−2, before that growth, except at the narrowest size,
  // where 9 codes keep them within 4 bits (growth at 3, then 11). Run building may go on for
  // 4093−clear codes, so the last entry added is number 4093.
  TGifCodeEmitter(TStream& out, int minCodeSize)
      : writer_(out),
        clearCode_(1u << minCodeSize),
        endCode_(clearCode_ + 1),
        runBaseCode_(clearCode_ + 2),
        initialCodeWidth_(std::uint32_t(minCodeSize) + 1),
        initialWidthBumpAt_(clearCode_ - 1),
        initialClearAt_(initialCodeWidth_ <= 3 ? 9 : clearCode_ - 2),
        maxRunCodes_(4093 - clearCode_) {}

  void Run(TPixelOrder& pixels) {
    ResetAfterClear();
    // Starts with a clear so the decoder's table begins in the state ResetAfterClear assumes.
    PutCode(clearCode_);
    std::uint8_t value = 0;
    for (;;) {
      const bool more = pixels.NextPixel(value);
      // The finished run is flushed before the new pixel replaces runPixel_.
      if (runLength_ > 0 && (!more || value != runPixel_)) FlushRun();
      if (!more) break;
      if (runLength_ > 0 && value == runPixel_) {
        ++runLength_;
      } else {
        runPixel_ = value;
        runLength_ = 1;
      }
    }
    PutCode(endCode_);
    writer_.Finish();
  }

 private:
  void PutCode(std::uint32_t code) { writer_.Put(code, codeWidth_); }

  void PutPlainCode(std::uint32_t code) {
    justCleared_ = false;
    PutCode(code);
    ++codesSinceClear_;
    // Matches the decoder widening when its next entry reaches 2^width. Example, minimum size 2:
    // width 3 until 3 codes, then width 4 until 3 + 8 = 11 codes.
    if (codesSinceClear_ >= widthBumpAt_) {
      widthBumpAt_ += 1u << codeWidth_;
      ++codeWidth_;
    }
    if (codesSinceClear_ >= clearAt_) ClearTable();
  }

  void ClearTable() {
    PutCode(clearCode_);
    ResetAfterClear();
  }

  void ResetAfterClear() {
    codeWidth_ = initialCodeWidth_;
    widthBumpAt_ = initialWidthBumpAt_;
    clearAt_ = initialClearAt_;
    codesSinceClear_ = 0;
    tableMaxRun_ = 0;
    justCleared_ = true;
  }

  // Run building raises the clear limit; once the run is sent, plain codes go back to the narrow
  // limit, with a clear at once if it is already passed.
  void RestoreClearLimit() {
    clearAt_ = initialClearAt_;
    if (codesSinceClear_ >= clearAt_) ClearTable();
  }

  // One pixel is a plain code; right after a clear the run is built; a table with no usable run
  // for this pixel means a clear or plain repeats; otherwise the existing run entries are used.
  void FlushRun() {
    if (runLength_ == 1)
      PutPlainCode(runPixel_);
    else if (justCleared_)
      FlushRunFromClear(runLength_);
    else if (tableMaxRun_ < 2 || tablePixel_ != runPixel_)
      FlushRunClearOrRepeat(runLength_);
    else
      FlushRunWithTable(runLength_);
    runLength_ = 0;
  }

  // Right after a clear every code adds a table entry one pixel longer than the last,
  // so sending runs of 1, 2, 3, ... copies builds the table the run needs.
  void FlushRunFromClear(std::uint64_t count) {
    // Only the table cap may clear during the build, since each clear would lose the run entries.
    clearAt_ = maxRunCodes_;
    // Code n after a clear adds an entry for a run of n copies of this pixel, which is code
    // runBaseCode_ + n − 2.
    tablePixel_ = runPixel_;
    std::uint64_t n = 1;
    while (count > 0) {
      if (n == 1) {
        tableMaxRun_ = 1;
        PutPlainCode(runPixel_);
        count -= 1;
      } else if (n <= count) {
        tableMaxRun_ = n;
        PutPlainCode(runBaseCode_ + std::uint32_t(n) - 2);
        count -= n;
      } else if (count == 1) {
        ++tableMaxRun_;
        PutPlainCode(runPixel_);
        count = 0;
      } else {
        ++tableMaxRun_;
        PutPlainCode(runBaseCode_ + std::uint32_t(count) - 2);
        count = 0;
      }
      // A clear forced by the table cap resets the count, so the build starts over from a single
      // pixel.
      n = codesSinceClear_ == 0 ? 1 : n + 1;
    }
    RestoreClearLimit();
  }

  void FlushRunClearOrRepeat(std::uint64_t count) {
    // Counts codes, not bits: a clear and a fresh build are used only when they take strictly
    // fewer codes than one plain code per pixel.
    if (1 + TriangleCodeCount(count, maxRunCodes_) < count) {
      ClearTable();
      FlushRunFromClear(count);
      return;
    }
    for (std::uint64_t i = 0; i < count; ++i) PutPlainCode(runPixel_);
  }

  void FlushRunWithTable(std::uint64_t count) {
    std::uint64_t repeats = count / tableMaxRun_;
    std::uint64_t leftover = count % tableMaxRun_;
    std::uint64_t extra = leftover > 0 ? 1 : 0;
    // If the repeats would pass the table cap, only the codes left before the cap use the longest
    // entry, and the rest is priced as a clear followed by a build from scratch.
    if (codesSinceClear_ + repeats + extra > maxRunCodes_) {
      repeats = maxRunCodes_ - codesSinceClear_;
      leftover = count - repeats * tableMaxRun_;
      extra = 1 + TriangleCodeCount(leftover, maxRunCodes_);
    }
    if (1 + TriangleCodeCount(count, maxRunCodes_) < repeats + extra) {
      ClearTable();
      FlushRunFromClear(count);
      return;
    }
    // Keeps plain-code clears from interrupting the repeats; the cap may still clear, which is why
    // the leftover checks justCleared_.
    clearAt_ = maxRunCodes_;
    const std::uint32_t longest = runBaseCode_ + std::uint32_t(tableMaxRun_) - 2;
    for (std::uint64_t i = 0; i < repeats; ++i) PutPlainCode(longest);
    if (leftover > 0) {
      if (justCleared_)
        FlushRunFromClear(leftover);
      else if (leftover == 1)
        PutPlainCode(runPixel_);
      else
        PutPlainCode(runBaseCode_ + std::uint32_t(leftover) - 2);
    }
    RestoreClearLimit();
  }

  TGifCodeWriter writer_;
  const std::uint32_t clearCode_, endCode_, runBaseCode_;
  const std::uint32_t initialCodeWidth_, initialWidthBumpAt_, initialClearAt_, maxRunCodes_;

  std::uint32_t codeWidth_ = 0;
  std::uint64_t codesSinceClear_ = 0;
  std::uint64_t widthBumpAt_ = 0;
  std::uint64_t clearAt_ = 0;
  bool justCleared_ = true;
  std::uint8_t runPixel_ = 0;
  std::uint64_t runLength_ = 0;
  std::uint8_t tablePixel_ = 0;
  std::uint64_t tableMaxRun_ = 0;
};

}  // namespace

void EmitGifCodes(TStream& stream, std::int32_t height, std::int32_t width, bool interlaced,
                  const std::uint8_t* indices, int bits) {
  // GIF needs a minimum code size of at least 2, so 1-bit images use 2.
  const int minCodeSize = bits == 1 ? 2 : bits;
  stream.WriteByte(std::uint8_t(minCodeSize));
  TPixelOrder pixels(indices, width, height, interlaced);
  TGifCodeEmitter(stream, minCodeSize).Run(pixels);
}

}  // namespace pictavo
