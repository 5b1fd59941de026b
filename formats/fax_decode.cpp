#include "formats/fax_decode.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "formats/fax_tables.h"

namespace pictavo {

namespace {

constexpr int kLookupBits = 13;

enum TRunKind : std::uint8_t { rkInvalid, rkTerminating, rkMakeup, rkEol };
struct TRunEntry {
  std::uint16_t Run = 0;
  std::uint8_t Length = 0;
  TRunKind Kind = rkInvalid;
};
struct TModeEntry {
  std::uint8_t Length = 0;
  std::int8_t Mode = -1;
};

using TRunTable = std::array<TRunEntry, 1 << kLookupBits>;

void Enter(TRunTable& t, const TFaxCode& c, TRunKind kind) {
  const int shift = kLookupBits - c.Length;
  for (std::uint32_t i = std::uint32_t(c.Bits) << shift; i < std::uint32_t(c.Bits + 1) << shift; ++i)
    t[i] = {c.Run, c.Length, kind};
}

// Lookup tables indexed by the next 13 bits, one per colour (0 white, 1 black).
const std::array<TRunTable, 2>& RunTables() {
  static const std::array<TRunTable, 2> tables = [] {
    std::array<TRunTable, 2> t{};
    const TFaxCode* term[2] = {kFaxWhiteTerminating, kFaxBlackTerminating};
    const TFaxCode* makeup[2] = {kFaxWhiteMakeup, kFaxBlackMakeup};
    for (int c = 0; c < 2; ++c) {
      for (int i = 0; i < 64; ++i) Enter(t[c], term[c][i], rkTerminating);
      for (int i = 0; i < 27; ++i) Enter(t[c], makeup[c][i], rkMakeup);
      for (const TFaxCode& code : kFaxExtendedMakeup) Enter(t[c], code, rkMakeup);
      Enter(t[c], kFaxEol, rkEol);
    }
    return t;
  }();
  return tables;
}

const std::array<TModeEntry, 128>& ModeTable() {
  static const std::array<TModeEntry, 128> table = [] {
    std::array<TModeEntry, 128> t{};
    for (int m = 0; m < 10; ++m) {
      const TFaxCode& c = kFaxModeCodes[m];
      const int shift = 7 - c.Length;
      for (std::uint32_t i = std::uint32_t(c.Bits) << shift; i < std::uint32_t(c.Bits + 1) << shift; ++i)
        t[i] = {c.Length, std::int8_t(m)};
    }
    return t;
  }();
  return table;
}

std::uint8_t ReverseBits(std::uint8_t b) {
  b = std::uint8_t((b & 0xF0) >> 4 | (b & 0x0F) << 4);
  b = std::uint8_t((b & 0xCC) >> 2 | (b & 0x33) << 2);
  return std::uint8_t((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

// Sets pixels x to end - 1 of a row black (0).
void ClearBits(std::uint8_t* row, std::int32_t x, std::int32_t end) {
  if (x >= end) return;
  const std::int32_t first = x >> 3, last = (end - 1) >> 3;
  const std::uint8_t lead = std::uint8_t(0xFF >> (x & 7));
  const std::uint8_t trail = std::uint8_t(0xFF << (7 - ((end - 1) & 7)));
  if (first == last) {
    row[first] &= std::uint8_t(~(lead & trail));
    return;
  }
  row[first] &= std::uint8_t(~lead);
  std::memset(row + first + 1, 0, std::size_t(last - first - 1));
  row[last] &= std::uint8_t(~trail);
}

}  // namespace

TFaxDecoder::TFaxDecoder(const TFaxOptions& options, const std::uint8_t* data, std::size_t size)
    : opt_(options), data_(data), size_(size), bitCount_(std::uint64_t(size) * 8) {
  if (opt_.LsbFirst) {
    reversed_.resize(size);
    std::transform(data, data + size, reversed_.begin(), ReverseBits);
    data_ = reversed_.data();
  }
  ref_ = {opt_.Width, opt_.Width};
  cur_.reserve(64);
}

std::uint32_t TFaxDecoder::Peek24() const {
  const std::size_t at = std::size_t(pos_ >> 3);
  std::uint32_t v = 0;
  if (at + 4 <= size_) {
    v = std::uint32_t(data_[at]) << 24 | std::uint32_t(data_[at + 1]) << 16 | std::uint32_t(data_[at + 2]) << 8 | data_[at + 3];
  } else {
    // Past the end the data read as zero bits, which match no code but fill bits.
    for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | (at + i < size_ ? data_[at + i] : 0u);
  }
  return (v << (pos_ & 7)) >> 8;
}

bool TFaxDecoder::Fail(const char* reason) {
  error_ = reason;
  return false;
}

bool TFaxDecoder::TakeEol() {
  const std::uint64_t start = pos_;
  // Fill bits: any number of zero bits may come before an end-of-line code.
  while (!AtEnd() && (Peek24() >> 12) == 0) ++pos_;
  if (!AtEnd() && (Peek24() >> 12) == kFaxEol.Bits) {
    pos_ += 12;
    return true;
  }
  pos_ = start;
  return false;
}

void TFaxDecoder::PushChange(std::int64_t position) {
  cur_.push_back(std::int32_t(std::min<std::int64_t>(position, opt_.Width)));
}

std::int64_t TFaxDecoder::ReadRun(int color) {
  const TRunTable& table = RunTables()[color];
  std::int64_t run = 0;
  while (!AtEnd()) {
    const TRunEntry& e = table[Peek24() >> (24 - kLookupBits)];
    if (e.Kind == rkInvalid) {
      ++pos_;
      continue;
    }
    if (e.Kind == rkEol) return -1;
    pos_ += e.Length;
    run += e.Run;
    if (e.Kind == rkTerminating) return run;
  }
  return -1;
}

bool TFaxDecoder::Decode1D() {
  const TRunTable* tables = RunTables().data();
  std::int64_t a0 = 0;
  int color = 0;
  bool makeupPending = false;
  while (a0 < opt_.Width || makeupPending) {
    if (AtEnd()) return Fail("fax data ended inside a row");
    const TRunEntry& e = tables[color][Peek24() >> (24 - kLookupBits)];
    switch (e.Kind) {
      case rkInvalid:
        ++pos_;
        break;
      case rkEol:
        pos_ += e.Length;
        if (a0 == 0 && cur_.empty() && !makeupPending) break;
        return true;  // the rest of the row keeps the current colour
      case rkMakeup:
        pos_ += e.Length;
        a0 += e.Run;
        makeupPending = true;
        break;
      case rkTerminating:
        pos_ += e.Length;
        a0 += e.Run;
        makeupPending = false;
        PushChange(a0);
        color ^= 1;
        break;
    }
  }
  return true;
}

bool TFaxDecoder::Decode2D() {
  const auto& modes = ModeTable();
  const std::int32_t width = opt_.Width;
  std::int64_t a0 = -1;
  int color = 0;
  std::size_t bi = 0;
  while (a0 < width) {
    if (AtEnd()) return Fail("fax data ended inside a row");
    // b1: the first change on the reference row right of a0 whose colour is not a0's.
    while (bi > 0 && ref_[bi - 1] > a0) --bi;
    while (bi + 2 < ref_.size() && (ref_[bi] <= a0 || (bi & 1) != std::size_t(color))) ++bi;
    const std::int64_t b1 = ref_[bi];
    const std::int64_t b2 = ref_[std::min(bi + 1, ref_.size() - 1)];
    const TModeEntry& m = modes[Peek24() >> 17];
    if (m.Mode < 0) {
      if (TakeEol()) return true;  // the rest of the row keeps the current colour
      ++pos_;
      continue;
    }
    pos_ += m.Length;
    const std::int64_t start = std::max<std::int64_t>(a0, 0);
    switch (m.Mode) {
      case fmPass:
        a0 = b2;  // the colour runs on under the reference row's pair of changes
        break;
      case fmHorizontal: {
        const std::int64_t r1 = ReadRun(color);
        const std::int64_t r2 = r1 < 0 ? -1 : ReadRun(color ^ 1);
        if (r2 < 0) return Fail("fax horizontal mode without its two runs");
        PushChange(start + r1);
        PushChange(start + r1 + r2);
        a0 = start + r1 + r2;
        break;
      }
      case fmExtension:
        return Fail("uncompressed fax mode is not supported");
      default: {
        static constexpr int kOffset[] = {0, 0, 0, 1, 2, 3, -1, -2, -3};
        const std::int64_t a1 = b1 + kOffset[m.Mode];
        if (a1 < start || a1 > width)
          return Fail("fax vertical mode outside the row");
        PushChange(a1);
        a0 = a1;
        color ^= 1;
        break;
      }
    }
  }
  return true;
}

void TFaxDecoder::WriteRow(std::uint8_t* row) const {
  const std::size_t bytes = (std::size_t(opt_.Width) + 7) / 8;
  std::memset(row, 0xFF, bytes);
  // Black runs lie between an even-numbered change and the one after it; a last change
  // without a partner starts a black run to the row's end.
  for (std::size_t i = 0; i < cur_.size(); i += 2)
    ClearBits(row, cur_[i], i + 1 < cur_.size() ? std::min(cur_[i + 1], opt_.Width) : opt_.Width);
}

bool TFaxDecoder::DecodeRow(std::uint8_t* row) {
  cur_.clear();
  bool ok;
  if (opt_.Scheme == fsModifiedHuffman) {
    pos_ = (pos_ + 7) & ~std::uint64_t(7);
    ok = Decode1D();
  } else {
    const bool eol = TakeEol();
    bool twoD = opt_.Scheme == fsGroup4 || opt_.TwoDimensional;
    if (eol && twoD && !AtEnd()) {
      // The tag bit after an end-of-line code tells how the row is coded.
      twoD = (Peek24() & 0x800000) == 0;
      ++pos_;
    }
    ok = twoD ? Decode2D() : Decode1D();
  }
  if (!ok) return false;
  WriteRow(row);
  ref_.assign(cur_.begin(), cur_.end());
  ref_.push_back(opt_.Width);
  ref_.push_back(opt_.Width);
  return true;
}

}  // namespace pictavo
