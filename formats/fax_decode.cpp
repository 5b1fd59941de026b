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

// Two vertical codes at once, indexed by the next 12 bits: vertical codes are nearly all
// the codes of a page and most are 1 or 3 bits long, so one lookup usually serves two of
// them and the chain from one lookup to the next (load, length, shift) is paid half as
// often. First is 0 when the bits do not start with a vertical code, Both is 0 when no
// second vertical code ends within the 12 bits, else the two codes' length together.
constexpr int kPairBits = 12;
struct TVerticalPair {
  std::uint8_t First = 0;
  std::int8_t FirstOffset = 0;
  std::uint8_t Both = 0;
  std::int8_t SecondOffset = 0;
};

const std::array<TVerticalPair, 1 << kPairBits>& VerticalPairs() {
  static const std::array<TVerticalPair, 1 << kPairBits> table = [] {
    const auto& modes = ModeTable();
    std::array<TVerticalPair, 1 << kPairBits> t{};
    for (std::uint32_t i = 0; i < t.size(); ++i) {
      const TModeEntry& a = modes[i >> (kPairBits - 7)];
      if (!a.Vertical) continue;
      t[i] = {a.Length, a.Offset, 0, 0};
      const TModeEntry& b = modes[((i << a.Length) & (t.size() - 1)) >> (kPairBits - 7)];
      if (b.Vertical && a.Length + b.Length <= kPairBits)
        t[i] = {a.Length, a.Offset, std::uint8_t(a.Length + b.Length), b.Offset};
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

// The changes of the row being decoded go through a bare pointer that the decoding loops
// keep in a register. Damaged data can hold more changes than the row has pixels (a left
// vertical code may land on a0 again), so the loops make room before each code.
struct TChangeOut {
  std::int32_t* At;
  std::int32_t* Roomy;  // three more changes fit while At is not past this
  // The row's pixels, 64 a word, first pixel highest: each change flips its word from its
  // pixel on (one word past the row takes changes at its end). Marking as the changes
  // come keeps the stores among the decoding loop's work instead of a loop of their own.
  std::uint64_t* Words;
};

TChangeOut RoomFor(std::vector<std::int32_t>& store, std::size_t used, std::uint64_t* words) {
  if (store.size() < used + 3) store.resize(std::max<std::size_t>(2 * store.size(), 64));
  return {store.data() + used, store.data() + store.size() - 3, words};
}

[[gnu::noinline]] TChangeOut MoreRoom(std::vector<std::int32_t>& store, const TChangeOut& out) {
  return RoomFor(store, std::size_t(out.At - store.data()), out.Words);
}

inline void Put(TChangeOut& out, std::int32_t change) {
  *out.At++ = change;
  out.Words[change >> 6] ^= ~std::uint64_t(0) >> (change & 63);
}

// One row of runs; nullptr, or why the row failed.
const char* Decode1D(TFaxBitReader& in, std::vector<std::int32_t>& store, TChangeOut& out, std::int32_t width) {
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
        if (a0 == 0 && out.At == store.data() + 1 && !makeupPending) break;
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
        if (out.At > out.Roomy) out = MoreRoom(store, out);
        Put(out, CutToRow(a0, width));
        color ^= 1;
        break;
    }
  }
  return nullptr;
}

// One row coded against the reference row `ref`, which has -1 before its first change and
// three sentinels equal to the width after its last; nullptr, or why the row failed. The
// loop's state lives in locals so that it stays in registers: vertical codes, nearly all
// the codes of a page, take the short path at the top.
const char* Decode2D(TFaxBitReader& reader, const std::int32_t* ref, std::vector<std::int32_t>& store,
                     TChangeOut& changes, std::int32_t width) {
  const TModeEntry* modes = ModeTable().data();
  const TVerticalPair* pairs = VerticalPairs().data();
  const TRunTable* tables = RunTables().data();
  TChangeOut out = changes;
  // The reader whose address never escapes, so it stays in registers; the slower paths
  // hand it to their functions through `reader`.
  TFaxBitReader in = reader;
  std::int64_t a0 = -1;
  std::int64_t floor = 0;  // where the next change may lie: a0, but 0 before the first
  // b1 = ref[bi]: the first change on the reference row right of a0 whose colour is not
  // a0's. The reference row's changes alternate in colour starting with black at index
  // 0, so a0's colour is bi's parity and the candidates are every second change. The
  // row's changes never go backwards, so b1 only moves right except after a code left of
  // it (below); the sentinels end the walk.
  std::ptrdiff_t bi = 0;
  const char* error = nullptr;
  // A vertical code's change a1: false, with the error, when it lies outside the row.
  const auto takeVertical = [&](std::int64_t a1) {
    if (std::uint64_t(a1 - floor) > std::uint64_t(width - floor)) {
      error = "fax vertical mode outside the row";
      return false;
    }
    Put(out, std::int32_t(a1));
    a0 = floor = a1;
    // The colour changes: the candidates are the other parity. Every one left of b1 but
    // its neighbour lies at or left of the old a0, so a1 left of b1 can bring b1 back by
    // that one at most. A branch, not arithmetic: it is nearly never taken, and
    // predicting it lets the next b1 load start before a1 is known.
    ++bi;
    if (ref[bi - 2] > a1) [[unlikely]]
      bi -= 2;
    return true;
  };
  while (a0 < width) {
    if (out.At > out.Roomy) out = MoreRoom(store, out);
    while (ref[bi] <= a0) bi += 2;
    const std::uint32_t bits = in.Peek();
    // Past the end of the data the bits read as zero, which no vertical code is, so the
    // end is looked for on the other path only.
    if (const TVerticalPair p = pairs[bits >> (32 - kPairBits)]; p.First) {
      if (!takeVertical(ref[bi] + p.FirstOffset)) {
        in.Skip(p.First);
        break;
      }
      // The row may end at the first; the second then belongs to the next row.
      if (!p.Both || a0 >= width) {
        in.Skip(p.First);
        continue;
      }
      in.Skip(p.Both);
      while (ref[bi] <= a0) bi += 2;
      if (!takeVertical(ref[bi] + p.SecondOffset)) break;
      continue;
    }
    const TModeEntry& m = modes[bits >> (32 - 7)];
    if (in.AtEnd()) {
      error = "fax data ended inside a row";
      break;
    }
    if (m.Mode < 0) {
      if (const auto afterEol = AfterEol(in)) {
        in = *afterEol;
        break;  // the rest of the row keeps the current colour
      }
      in.Skip(1);
      continue;
    }
    in.Skip(m.Length);
    if (m.Mode == fmExtension) {
      error = "uncompressed fax mode is not supported";
      break;
    }
    if (m.Mode == fmPass) {
      a0 = floor = ref[bi + 1];  // b2: the colour runs on under the reference row's pair of changes
      continue;
    }
    // Horizontal mode: a run of a0's colour and one of the other.
    reader = in;
    const std::int64_t first = ReadRun(reader, tables[bi & 1]);
    const std::int64_t second = first < 0 ? -1 : ReadRun(reader, tables[(bi & 1) ^ 1]);
    in = reader;
    if (second < 0) {
      error = "fax horizontal mode without its two runs";
      break;
    }
    Put(out, CutToRow(floor + first, width));
    Put(out, CutToRow(floor + first + second, width));
    a0 = floor = floor + first + second;
  }
  changes = out;
  reader = in;
  return error;
}

}  // namespace

TFaxDecoder::TFaxDecoder(const TFaxOptions& options, const std::uint8_t* data, std::size_t size)
    : opt_(options), in_(InReadingOrder(options, data, size, reversed_), size) {
  ref_ = {-1, opt_.Width, opt_.Width, opt_.Width};
  cur_.resize(std::size_t(std::max(opt_.Width, 0)) + 8);
  cur_[0] = -1;
  // One word past the row takes the changes at the row's end when it ends on a word.
  words_.resize((std::size_t(std::max(opt_.Width, 0)) + 63) / 64 + 1);
}

void TFaxDecoder::WriteRow(std::uint8_t* row) {
  const std::int32_t width = opt_.Width;
  const std::uint64_t* words = words_.data();
  const std::size_t wordCount = words_.size() - 1;
  // Every change flipped the colour from its pixel to the end of its word; the colour
  // reaching a word is the parity of the flips before it. Each word's own flips end in
  // its last bit, so the carry takes one XOR a word rather than waiting for the word
  // before to be finished. The row starts white.
  std::uint64_t black = 0;  // all ones while the colour reaching the word is black
  const auto pixels = [&](std::size_t k) {
    const std::uint64_t x = ~(words[k] ^ black);
    black ^= 0 - (words[k] & 1);
    return x;
  };
  if (wordCount == 0) return;
  const std::size_t bytes = (std::size_t(width) + 7) / 8;
  const std::size_t last = wordCount - 1;
  for (std::size_t k = 0; k < last; ++k) StoreBigEndian64(row + 8 * k, pixels(k));
  const std::uint64_t tail = pixels(last) | (width & 63 ? ~std::uint64_t(0) >> (width & 63) : 0);  // padding is white
  for (std::size_t b = 8 * last; b < bytes; ++b) row[b] = std::uint8_t(tail >> (56 - 8 * (b - 8 * last)));
}

bool TFaxDecoder::DecodeRow(std::uint8_t* row) {
  // A copy the compiler can keep in registers while the row decodes.
  TFaxBitReader in = in_;
  std::fill(words_.begin(), words_.end(), 0);
  TChangeOut out = RoomFor(cur_, 1, words_.data());
  const char* error;
  if (opt_.Scheme == fsModifiedHuffman) {
    in.Seek((in.Position() + 7) & ~std::uint64_t(7));
    error = Decode1D(in, cur_, out, opt_.Width);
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
    error = twoD ? Decode2D(in, ref_.data() + 1, cur_, out, opt_.Width) : Decode1D(in, cur_, out, opt_.Width);
  }
  in_ = in;
  if (error) {
    error_ = error;
    return false;
  }
  // The row's changes become the next row's reference, with its sentinels.
  if (out.At > out.Roomy) out = MoreRoom(cur_, out);
  std::fill(out.At, out.At + 3, opt_.Width);
  WriteRow(row);
  std::swap(ref_, cur_);
  return true;
}

}  // namespace pictavo
