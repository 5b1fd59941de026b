/*
 * Encodes rows of packed pixels as CCITT fax data. EncodeRow first lists the row's colour changes.
 * It then writes them either as runs of alternating colour (1D) or as modes against the previous
 * row's changes (2D), and keeps the current changes as the next row's reference. Codes collect as
 * pending bits, and Drain moves every whole byte to the caller after each row. Finish, called once
 * after the last row, writes the end codes and pads to a byte.
 */
#include "formats/fax_encode.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

#include "formats/fax_bits.h"
#include "formats/fax_tables.h"

namespace pictavo {

// Each pixel that differs from its left neighbour is a change, and the row starts white. Pixels
// 0b00111000 with width 8 give changes 2 and 5, then the two width entries.
void FindColorChanges(const std::uint8_t* row, std::int32_t width, std::vector<std::int32_t>& changes) {
  changes.clear();
  const std::size_t bytes = (std::size_t(std::max(width, 0)) + 7) / 8;
  std::uint64_t before = 0;  // the pixel left of the word, white before the row
  for (std::size_t at = 0; at < bytes; at += 8) {
    // 64 pixels, first highest; a pixel differs from its left neighbour where the word and
    // the word moved one pixel on differ.
    const std::uint64_t word =
        at + 8 <= bytes ? LoadBigEndian64(row + at) : LoadBigEndianPartial(row + at, bytes - at);
    std::uint64_t differ = word ^ (word >> 1 | before << 63);
    before = word & 1;
    const std::int32_t first = std::int32_t(at * 8);
    // Drops the bits past the row in the last word. With width 70, the second word keeps only its
    // top 6 bits.
    if (width - first < 64) differ &= ~std::uint64_t(0) << (64 - (width - first));  // not past the row
    while (differ) {
      const int z = std::countl_zero(differ);
      changes.push_back(first + z);
      differ ^= std::uint64_t(1) << (63 - z);
    }
  }
  changes.push_back(width);
  changes.push_back(width);
}

TFaxEncoder::TFaxEncoder(TFaxEncoding encoding, std::int32_t width) : encoding_(encoding), width_(width) {
  // An all-white reference row is only its three sentinels.
  ref_ = {width, width, width};
}

// Emits the oldest 32 pending bits as four bytes, highest first.
void TFaxEncoder::PutWord() {
  accBits_ -= 32;
  const std::uint32_t v = std::uint32_t(acc_ >> accBits_);
  for (int shift = 24; shift >= 0; shift -= 8) bytes_.push_back(std::uint8_t(v >> shift));
}

void TFaxEncoder::PadToByte() {
  // Pads with zeros up to the next byte boundary, so 13 pending bits take 3 zeros.
  if (const int pad = -accBits_ & 7) Put(0, pad);
}

void TFaxEncoder::PutRun(std::int32_t run, int color) {
  const TFaxCode* makeup = color ? kFaxBlackMakeup : kFaxWhiteMakeup;
  const TFaxCode* term = color ? kFaxBlackTerminating : kFaxWhiteTerminating;
  const TFaxCode& longest = kFaxExtendedMakeup[12];
  while (run > longest.Run) {
    Put(longest.Bits, longest.Length);
    run -= longest.Run;
  }
  if (run >= 64) {
    // A run of 200 gives index 2, the 192 make-up code, then terminating code 8. Indices from 27
    // on come from the shared extended table.
    const int index = run / 64 - 1;
    const TFaxCode& c = index < 27 ? makeup[index] : kFaxExtendedMakeup[index - 27];
    Put(c.Bits, c.Length);
    run %= 64;
  }
  Put(term[run].Bits, term[run].Length);
}

void TFaxEncoder::PutRow1D() {
  std::int32_t a0 = 0;
  int color = 0;
  // Stops before the two width entries; the last run always reaches the width.
  for (std::size_t i = 0; i + 2 < cur_.size(); ++i) {
    PutRun(cur_[i] - a0, color);
    a0 = cur_[i];
    color ^= 1;
  }
  PutRun(width_ - a0, color);
}

void TFaxEncoder::PutRow2D() {
  const auto mode = [this](TFaxMode m) { Put(kFaxModeCodes[m].Bits, kFaxModeCodes[m].Length); };
  // Both lists end in changes equal to the width (three on the reference row), which stop
  // every walk below.
  const std::int32_t* cur = cur_.data();
  const std::int32_t* ref = ref_.data();
  std::int64_t a0 = -1;
  int color = 0;
  std::size_t ai = 0, bi = 0;
  while (a0 < width_) {
    while (cur[ai] <= a0) ++ai;
    const std::int32_t a1 = cur[ai];
    // b1: the first change on the reference row right of a0 whose colour is not a0's;
    // changes alternate in colour, so from the first of the right colour every second one is.
    while (bi > 0 && ref[bi - 1] > a0) --bi;
    // Gives bi the parity of a0's colour: with colour 1, bi 4 becomes 5.
    bi += (bi & 1) ^ std::size_t(color);
    while (ref[bi] <= a0) bi += 2;
    const std::int32_t b1 = ref[bi];
    const std::int32_t b2 = ref[bi + 1];
    if (b2 < a1) {
      mode(fmPass);
      a0 = b2;
    } else if (std::abs(a1 - b1) <= 3) {
      static constexpr TFaxMode kVertical[7] = {fmVL3, fmVL2, fmVL1, fmV0, fmVR1, fmVR2, fmVR3};
      // a1 two left of b1 picks index 1, fmVL2.
      mode(kVertical[a1 - b1 + 3]);
      a0 = a1;
      color ^= 1;
    } else {
      const std::int32_t a2 = cur[ai + 1];
      // At the row's start a0 is -1, but the first run counts from pixel 0.
      const std::int32_t start = std::int32_t(std::max<std::int64_t>(a0, 0));
      mode(fmHorizontal);
      PutRun(a1 - start, color);
      PutRun(a2 - a1, color ^ 1);
      a0 = a2;
    }
  }
}

void TFaxEncoder::Drain(std::vector<std::uint8_t>& out) {
  // Fewer than 8 leftover bits stay pending for the next row, so only modified Huffman rows start
  // on a byte.
  for (; accBits_ >= 8; accBits_ -= 8) bytes_.push_back(std::uint8_t(acc_ >> (accBits_ - 8)));
  out.insert(out.end(), bytes_.begin(), bytes_.end());
  bytes_.clear();
}

void TFaxEncoder::EncodeRow(const std::uint8_t* row, std::vector<std::uint8_t>& out) {
  FindColorChanges(row, width_, cur_);
  switch (encoding_) {
    case feModifiedHuffman:
      PutRow1D();
      PadToByte();
      break;
    case feGroup3OneD:
      Put(kFaxEol.Bits, kFaxEol.Length);
      PutRow1D();
      break;
    case feGroup3TwoD:
      Put(kFaxEol.Bits, kFaxEol.Length);
      // The tag bit is 1 for a row coded 1D; only the first row is.
      Put(firstRow_ ? 1 : 0, 1);
      if (firstRow_)
        PutRow1D();
      else
        PutRow2D();
      break;
    case feGroup4:
      PutRow2D();
      break;
  }
  firstRow_ = false;
  std::swap(cur_, ref_);
  // Gives the new reference the third sentinel that the 2D walk reads through ref[bi + 1].
  ref_.push_back(width_);
  Drain(out);
}

void TFaxEncoder::Finish(std::vector<std::uint8_t>& out) {
  if (encoding_ == feGroup3TwoD) Put(kFaxEol.Bits, kFaxEol.Length);
  if (encoding_ == feGroup4) {
    Put(kFaxEol.Bits, kFaxEol.Length);
    Put(kFaxEol.Bits, kFaxEol.Length);
  }
  PadToByte();
  Drain(out);
}

}  // namespace pictavo
