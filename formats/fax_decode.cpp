#include "formats/fax_decode.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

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

const std::uint8_t* InReadingOrder(const TFaxOptions& options, const std::uint8_t* data, std::size_t size,
                                   std::vector<std::uint8_t>& reversed) {
  if (!options.LsbFirst) return data;
  reversed.resize(size);
  std::transform(data, data + size, reversed.begin(), ReverseBits);
  return reversed.data();
}

constexpr int kEolShift = 32 - kFaxEol.Length;

// Skips zero bits while an end-of-line code may follow; true when one was consumed.
bool TakeEol(TFaxBitReader& in) {
  const std::uint64_t start = in.Position();
  // Fill bits: any number of zero bits may come before an end-of-line code. Whole
  // stretches of zeros go at once, up to where the next 12 bits are no longer all zero.
  while (!in.AtEnd()) {
    const std::uint32_t bits = in.Peek();
    if ((bits >> kEolShift) != 0) break;
    const int zeros = bits == 0 ? 32 : std::countl_zero(bits);
    in.Seek(std::min<std::uint64_t>(in.Position() + std::uint64_t(zeros - (kFaxEol.Length - 1)), in.BitCount()));
  }
  if (!in.AtEnd() && (in.Peek() >> kEolShift) == kFaxEol.Bits) {
    in.Skip(kFaxEol.Length);
    return true;
  }
  in.Seek(start);
  return false;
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
    if ((bi & 1) != std::size_t(color)) ++bi;
    while (ref[bi] <= a0) bi += 2;
    const std::int64_t b1 = ref[bi];
    const std::int64_t b2 = ref[bi + 1];
    const TModeEntry& m = modes[in.Peek() >> (32 - 7)];
    if (m.Mode < 0) {
      if (TakeEol(in)) return nullptr;  // the rest of the row keeps the current colour
      in.Skip(1);
      continue;
    }
    in.Skip(m.Length);
    const std::int64_t start = std::max<std::int64_t>(a0, 0);
    switch (m.Mode) {
      case fmPass:
        a0 = b2;  // the colour runs on under the reference row's pair of changes
        break;
      case fmHorizontal: {
        const std::int64_t r1 = ReadRun(in, tables[color]);
        const std::int64_t r2 = r1 < 0 ? -1 : ReadRun(in, tables[color ^ 1]);
        if (r2 < 0) return "fax horizontal mode without its two runs";
        cur.push_back(CutToRow(start + r1, width));
        cur.push_back(CutToRow(start + r1 + r2, width));
        a0 = start + r1 + r2;
        break;
      }
      case fmExtension:
        return "uncompressed fax mode is not supported";
      default: {
        static constexpr int kOffset[] = {0, 0, 0, 1, 2, 3, -1, -2, -3};
        const std::int64_t a1 = b1 + kOffset[m.Mode];
        if (a1 < start || a1 > width) return "fax vertical mode outside the row";
        cur.push_back(CutToRow(a1, width));
        a0 = a1;
        color ^= 1;
        break;
      }
    }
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
  // Every change flips the colour from its pixel to the end of the row: each pixel's
  // colour is the parity of the changes up to it, a prefix XOR over the marks of a word
  // carried on from word to word. The row starts white.
  std::uint64_t black = 0;  // all ones while the colour reaching the next word is black
  std::size_t k = 0;
  const auto finishWord = [&](std::uint64_t marks) {
    marks ^= marks >> 1;
    marks ^= marks >> 2;
    marks ^= marks >> 4;
    marks ^= marks >> 8;
    marks ^= marks >> 16;
    marks ^= marks >> 32;
    marks ^= black;
    black = 0 - (marks & 1);
    words[k++] = ~marks;
  };
  std::uint64_t marks = 0;
  for (const std::int32_t c : cur_) {
    if (c >= width) continue;
    for (const std::size_t w = std::size_t(c) >> 6; k < w; marks = 0) finishWord(marks);
    marks ^= std::uint64_t(1) << (63 - (c & 63));
  }
  for (; k < count; marks = 0) finishWord(marks);
  if (width & 63) words[count - 1] |= ~std::uint64_t(0) >> (width & 63);  // padding is white
  const std::size_t bytes = (std::size_t(width) + 7) / 8;
  std::size_t i = 0;
  for (; 8 * i + 8 <= bytes; ++i) StoreBigEndian64(row + 8 * i, words[i]);
  for (std::size_t b = 8 * i; b < bytes; ++b) row[b] = std::uint8_t(words[i] >> (56 - 8 * (b - 8 * i)));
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
    const bool eol = TakeEol(in);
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
