#include "formats/fax_decode.h"

#include <algorithm>
#include <array>
#include <bit>
#include <optional>

#include "formats/fax_bit_reader.h"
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
  bool Vertical = false;
  std::int8_t Offset = 0;  // a1 - b1 of a vertical mode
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

constexpr std::int8_t kVerticalOffset[10] = {0, 0, 0, 1, 2, 3, -1, -2, -3, 0};

const std::array<TModeEntry, 128>& ModeTable() {
  static const std::array<TModeEntry, 128> table = [] {
    std::array<TModeEntry, 128> t{};
    for (int m = 0; m < 10; ++m) {
      const TFaxCode& c = kFaxModeCodes[m];
      const int shift = 7 - c.Length;
      for (std::uint32_t i = std::uint32_t(c.Bits) << shift; i < std::uint32_t(c.Bits + 1) << shift; ++i)
        t[i] = {c.Length, std::int8_t(m), m >= fmV0 && m <= fmVL3, kVerticalOffset[m]};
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

const std::uint8_t* InReadingOrder(const TFaxOptions& options, const std::uint8_t* data, std::size_t size,
                                   std::vector<std::uint8_t>& reversed) {
  if (!options.LsbFirst) return data;
  reversed.resize(size);
  std::transform(data, data + size, reversed.begin(), ReverseBits);
  return reversed.data();
}

constexpr int kEolShift = 32 - kFaxEol.Length;

// The reader past an end-of-line code and the zero fill bits before it, when one follows.
// Readers go in and out by value so that the decoding loops can keep theirs in registers.
std::optional<TFaxBitReader> AfterEol(TFaxBitReader in) {
  // Whole stretches of zeros go at once, up to where the next 12 bits are no longer all zero.
  while (!in.AtEnd()) {
    const std::uint32_t bits = in.Peek();
    if ((bits >> kEolShift) != 0) break;
    const int zeros = bits == 0 ? 32 : std::countl_zero(bits);
    in.Seek(std::min<std::uint64_t>(in.Position() + std::uint64_t(zeros - (kFaxEol.Length - 1)), in.BitCount()));
  }
  if (in.AtEnd() || (in.Peek() >> kEolShift) != kFaxEol.Bits) return std::nullopt;
  in.Skip(kFaxEol.Length);
  return in;
}

// A change at or past the row's end is kept at its end.
std::int32_t CutToRow(std::int64_t position, std::int32_t width) {
  return std::int32_t(std::min<std::int64_t>(position, width));
}

// Reads one run (make-up codes and a terminating code); -1 when none can be read.
std::int64_t ReadRun(TFaxBitReader& in, const TRunTable& table) {
  std::int64_t run = 0;
  while (!in.AtEnd()) {
    const TRunEntry& e = table[in.Peek() >> (32 - kLookupBits)];
    if (e.Kind == rkInvalid) {
      in.Skip(1);
      continue;
    }
    if (e.Kind == rkEol) return -1;
    in.Skip(e.Length);
    run += e.Run;
    if (e.Kind == rkTerminating) return run;
  }
  return -1;
}

// One row of runs; nullptr, or why the row failed.
const char* Decode1D(TFaxBitReader& in, std::vector<std::int32_t>& cur, std::int32_t width) {
  const TRunTable* tables = RunTables().data();
  std::int64_t a0 = 0;
  int color = 0;
  bool makeupPending = false;
  while (a0 < width || makeupPending) {
    if (in.AtEnd()) return "fax data ended inside a row";
    const TRunEntry& e = tables[color][in.Peek() >> (32 - kLookupBits)];
    switch (e.Kind) {
      case rkInvalid:
        in.Skip(1);
        break;
      case rkEol:
        in.Skip(e.Length);
        if (a0 == 0 && cur.empty() && !makeupPending) break;
        return nullptr;  // the rest of the row keeps the current colour
      case rkMakeup:
        in.Skip(e.Length);
        a0 += e.Run;
        makeupPending = true;
        break;
      case rkTerminating:
        in.Skip(e.Length);
        a0 += e.Run;
        makeupPending = false;
        cur.push_back(CutToRow(a0, width));
        color ^= 1;
        break;
    }
  }
  return nullptr;
}

// One row coded against the reference row `ref`, which ends in three sentinels equal to
// the width; nullptr, or why the row failed.
const char* Decode2D(TFaxBitReader& in, const std::int32_t* ref, std::vector<std::int32_t>& cur, std::int32_t width) {
  const auto& modes = ModeTable();
  const TRunTable* tables = RunTables().data();
  std::int64_t a0 = -1;
  int color = 0;
  std::size_t bi = 0;
  while (a0 < width) {
    if (in.AtEnd()) return "fax data ended inside a row";
    // b1: the first change on the reference row right of a0 whose colour is not a0's.
    // Changes alternate in colour, so from the first of the right colour every second one
    // is; the sentinels end the walk.
    while (bi > 0 && ref[bi - 1] > a0) --bi;
    bi += (bi & 1) ^ std::size_t(color);
    while (ref[bi] <= a0) bi += 2;
    const std::int64_t b1 = ref[bi];
    const std::int64_t b2 = ref[bi + 1];
    const TModeEntry& m = modes[in.Peek() >> (32 - 7)];
    const std::int64_t start = std::max<std::int64_t>(a0, 0);
    // Most codes of a page are vertical modes; they share one path so that which of
    // them comes next costs no branch.
    if (m.Vertical) {
      in.Skip(m.Length);
      const std::int64_t a1 = b1 + m.Offset;
      if (a1 < start || a1 > width) return "fax vertical mode outside the row";
      cur.push_back(std::int32_t(a1));
      a0 = a1;
      color ^= 1;
      continue;
    }
    if (m.Mode < 0) {
      if (const auto afterEol = AfterEol(in)) {
        in = *afterEol;
        return nullptr;  // the rest of the row keeps the current colour
      }
      in.Skip(1);
      continue;
    }
    in.Skip(m.Length);
    if (m.Mode == fmExtension) return "uncompressed fax mode is not supported";
    if (m.Mode == fmPass) {
      a0 = b2;  // the colour runs on under the reference row's pair of changes
      continue;
    }
    // Horizontal mode: a run of a0's colour and one of the other.
    std::int64_t end = start;
    for (int i = 0; i < 2; ++i) {
      const std::int64_t run = ReadRun(in, tables[color ^ i]);
      if (run < 0) return "fax horizontal mode without its two runs";
      end += run;
      cur.push_back(CutToRow(end, width));
    }
    a0 = end;
  }
  return nullptr;
}

}  // namespace

TFaxDecoder::TFaxDecoder(const TFaxOptions& options, const std::uint8_t* data, std::size_t size)
    : opt_(options), in_(InReadingOrder(options, data, size, reversed_), size) {
  ref_ = {opt_.Width, opt_.Width, opt_.Width};
  cur_.reserve(64);
  words_.resize((std::size_t(std::max(opt_.Width, 0)) + 63) / 64);
}

void TFaxDecoder::WriteRow(std::uint8_t* row) {
  const std::int32_t width = opt_.Width;
  std::uint64_t* words = words_.data();
  const std::size_t count = words_.size();
  // Every change flips the colour from its pixel to the end of the row: mark the changes,
  // then each pixel's colour is the parity of the marks up to it, a prefix XOR within
  // each word carried on from word to word (a row's changes never go backwards). The row
  // starts white. Marking first and sweeping after keeps both loops free of branches
  // that depend on the picture.
  std::fill(words, words + count, 0);
  for (const std::int32_t c : cur_)
    if (c < width) words[c >> 6] ^= std::uint64_t(1) << (63 - (c & 63));
  std::uint64_t black = 0;  // all ones while the colour reaching the next word is black
  for (std::size_t k = 0; k < count; ++k) {
    std::uint64_t x = words[k];
    x ^= x >> 1;
    x ^= x >> 2;
    x ^= x >> 4;
    x ^= x >> 8;
    x ^= x >> 16;
    x ^= x >> 32;
    x ^= black;
    black = 0 - (x & 1);
    words[k] = ~x;
  }
  if (width & 63) words[count - 1] |= ~std::uint64_t(0) >> (width & 63);  // padding is white
  const std::size_t bytes = (std::size_t(width) + 7) / 8;
  std::size_t k = 0;
  for (; 8 * k + 8 <= bytes; ++k) StoreBigEndian64(row + 8 * k, words[k]);
  for (std::size_t b = 8 * k; b < bytes; ++b) row[b] = std::uint8_t(words[k] >> (56 - 8 * (b - 8 * k)));
}

bool TFaxDecoder::DecodeRow(std::uint8_t* row) {
  cur_.clear();
  // A copy the compiler can keep in registers while the row decodes.
  TFaxBitReader in = in_;
  const char* error;
  if (opt_.Scheme == fsModifiedHuffman) {
    in.Seek((in.Position() + 7) & ~std::uint64_t(7));
    error = Decode1D(in, cur_, opt_.Width);
  } else {
    const auto afterEol = AfterEol(in);
    if (afterEol) in = *afterEol;
    const bool eol = afterEol.has_value();
    bool twoD = opt_.Scheme == fsGroup4 || opt_.TwoDimensional;
    if (eol && twoD && !in.AtEnd()) {
      // The tag bit after an end-of-line code tells how the row is coded.
      twoD = (in.Peek() >> 31) == 0;
      in.Skip(1);
    }
    error = twoD ? Decode2D(in, ref_.data(), cur_, opt_.Width) : Decode1D(in, cur_, opt_.Width);
  }
  in_ = in;
  if (error) {
    error_ = error;
    return false;
  }
  WriteRow(row);
  std::swap(ref_, cur_);
  ref_.insert(ref_.end(), 3, opt_.Width);
  return true;
}

}  // namespace pictavo
