#include "formats/fax_encode.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

#include "formats/fax_tables.h"

namespace pictavo {

void FindColorChanges(const std::uint8_t* row, std::int32_t width, std::vector<std::int32_t>& changes) {
  changes.clear();
  std::int32_t x = 0;
  std::uint8_t color = 0;
  while (x < width) {
    const std::uint8_t b = std::uint8_t(row[x >> 3] << (x & 7));
    const int avail = 8 - (x & 7);
    // Count the pixels of the current colour left in this byte.
    const std::uint8_t probe = color ? std::uint8_t(~b) : b;
    int same = probe ? std::countl_zero(probe) : 8;
    same = std::min(same, avail);
    if (same < avail) {
      x += same;
      if (x >= width) break;
      changes.push_back(x);
      color ^= 1;
    } else {
      x += avail;
    }
  }
  changes.push_back(width);
  changes.push_back(width);
}

TFaxEncoder::TFaxEncoder(TFaxEncoding encoding, std::int32_t width) : encoding_(encoding), width_(width) {
  ref_ = {width, width};
}

void TFaxEncoder::Put(std::uint32_t bits, int length) {
  acc_ = (acc_ << length) | bits;
  accBits_ += length;
  while (accBits_ >= 8) {
    accBits_ -= 8;
    bytes_.push_back(std::uint8_t(acc_ >> accBits_));
  }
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
  for (std::size_t i = 0; i + 2 < cur_.size(); ++i) {
    PutRun(cur_[i] - a0, color);
    a0 = cur_[i];
    color ^= 1;
  }
  PutRun(width_ - a0, color);
}

void TFaxEncoder::PutRow2D() {
  auto mode = [this](TFaxMode m) { Put(kFaxModeCodes[m].Bits, kFaxModeCodes[m].Length); };
  std::int64_t a0 = -1;
  int color = 0;
  std::size_t ai = 0, bi = 0;
  while (a0 < width_) {
    while (cur_[ai] <= a0 && ai + 2 < cur_.size()) ++ai;
    const std::int32_t a1 = cur_[ai];
    while (bi > 0 && ref_[bi - 1] > a0) --bi;
    while (bi + 2 < ref_.size() && (ref_[bi] <= a0 || (bi & 1) != std::size_t(color))) ++bi;
    const std::int32_t b1 = ref_[bi];
    const std::int32_t b2 = ref_[bi + 1];
    if (b2 < a1) {
      mode(fmPass);
      a0 = b2;
    } else if (std::abs(a1 - b1) <= 3) {
      static constexpr TFaxMode kVertical[7] = {fmVL3, fmVL2, fmVL1, fmV0, fmVR1, fmVR2, fmVR3};
      mode(kVertical[a1 - b1 + 3]);
      a0 = a1;
      color ^= 1;
    } else {
      const std::int32_t a2 = cur_[std::min(ai + 1, cur_.size() - 1)];
      const std::int32_t start = std::int32_t(std::max<std::int64_t>(a0, 0));
      mode(fmHorizontal);
      PutRun(a1 - start, color);
      PutRun(a2 - a1, color ^ 1);
      a0 = a2;
    }
  }
}

void TFaxEncoder::Drain(std::vector<std::uint8_t>& out) {
  out.insert(out.end(), bytes_.begin(), bytes_.end());
  bytes_.clear();
}

void TFaxEncoder::EncodeRow(const std::uint8_t* row, std::vector<std::uint8_t>& out) {
  FindColorChanges(row, width_, cur_);
  switch (encoding_) {
    case feModifiedHuffman:
      PutRow1D();
      if (accBits_ > 0) Put(0, 8 - accBits_);
      break;
    case feGroup3OneD:
      Put(kFaxEol.Bits, kFaxEol.Length);
      PutRow1D();
      break;
    case feGroup3TwoD:
      Put(kFaxEol.Bits, kFaxEol.Length);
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
  Drain(out);
}

void TFaxEncoder::Finish(std::vector<std::uint8_t>& out) {
  if (encoding_ == feGroup3TwoD) Put(kFaxEol.Bits, kFaxEol.Length);
  if (encoding_ == feGroup4) {
    Put(kFaxEol.Bits, kFaxEol.Length);
    Put(kFaxEol.Bits, kFaxEol.Length);
  }
  if (accBits_ > 0) Put(0, 8 - accBits_);
  Drain(out);
}

}  // namespace pictavo
