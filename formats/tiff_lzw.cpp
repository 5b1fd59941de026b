/*
 * Implements the TIFF variant of LZW behind the process-wide hooks, keeping all state in an object
 * reached through `*state` between calls. The decoder stores, for each code, its prefix code, last
 * byte, first byte and length. It reads codes most significant bit first from a bit position that
 * survives across rows, and appends the decoded strings to a pending buffer that is handed out one
 * row at a time. The encoder finds (string, byte) pairs in a hash table and packs codes into
 * bytes. It emits Clear before the table fills. A null input or row frees the state.
 */
#include "formats/tiff_lzw.h"

#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "formats/install.h"
#include "imageio/params.h"

namespace pictavo {

namespace {

// Codes 0 to 255 are literals. Codes start 9 bits wide and grow to 12, which gives 4096 table
// entries.
constexpr int kClear = 256;
constexpr int kEndOfInfo = 257;
constexpr int kFirstCode = 258;
constexpr int kMinBits = 9;
constexpr int kMaxBits = 12;
constexpr int kTableSize = 1 << kMaxBits;

struct TLzwDecoder {
  std::uint64_t bitPos = 0;
  int nbits = kMinBits;
  int freeEnt = kFirstCode;
  int oldCode = -1;
  std::array<std::uint16_t, kTableSize> prefix{};
  std::array<std::uint8_t, kTableSize> suffix{};
  std::array<std::uint8_t, kTableSize> first{};
  std::array<std::uint16_t, kTableSize> length{};
  std::vector<std::uint8_t> pending;
  std::size_t pendingStart = 0;

  TLzwDecoder() {
    for (int i = 0; i < 256; ++i) {
      suffix[i] = first[i] = std::uint8_t(i);
      length[i] = 1;
    }
  }

  // Reads the 3 bytes from bitPos/8, drops the bitPos%8 bits already used, and keeps the top nbits
  // of the 24. For example, with bitPos 12 and nbits 9, the value is shifted left 4 and then right
  // 15. Since 7 + 12 is at most 24, three bytes always cover one code. The result is -1 when the
  // code would run past `size`.
  int ReadCode(const std::uint8_t* in, std::int64_t size) {
    if (bitPos + std::uint64_t(nbits) > std::uint64_t(size) * 8) return -1;
    const std::size_t at = std::size_t(bitPos >> 3);
    std::uint32_t v = 0;
    // Bytes past the end are read as 0. This is only padding, because the bound check above keeps
    // the code's own bits inside the data.
    for (std::size_t i = 0; i < 3; ++i) v = (v << 8) | (at + i < std::size_t(size) ? in[at + i] : 0u);
    v = (v << (bitPos & 7)) & 0xFFFFFF;
    bitPos += std::uint64_t(nbits);
    return int(v >> (24 - nbits));
  }

  void Emit(int code) {
    const std::size_t n = length[code];
    pending.resize(pending.size() + n);
    std::uint8_t* p = pending.data() + pending.size();
    // Walks the prefix chain from the code back to its literal and writes the bytes from the
    // string's end backwards. Because length[code] sized the space first, the string lands in
    // order.
    for (int c = code;; c = prefix[c]) {
      *--p = suffix[c];
      if (c < 256) break;
    }
  }

  // Decodes one code; false at the end of the data or on a damaged code.
  bool Step(const std::uint8_t* in, std::int64_t size) {
    const int code = ReadCode(in, size);
    if (code < 0 || code == kEndOfInfo) return false;
    if (code == kClear) {
      freeEnt = kFirstCode;
      nbits = kMinBits;
      oldCode = -1;
      return true;
    }
    // The first code after a Clear, or at the start, has no previous string and must be a literal.
    if (oldCode < 0) {
      if (code >= 256) return false;
      Emit(code);
      oldCode = code;
      return true;
    }
    // A code may be freeEnt itself (a string defined by the code being read) but no higher. Once
    // the table is full, freeEnt names no entry.
    if (code > freeEnt || (code == freeEnt && freeEnt >= kTableSize)) return false;
    if (freeEnt < kTableSize) {
      // The new entry is the previous string plus the first byte of the current one
      // (which, for a code not yet in the table, is the previous string's first byte).
      const std::uint8_t firstByte = code == freeEnt ? first[oldCode] : first[code];
      prefix[freeEnt] = std::uint16_t(oldCode);
      suffix[freeEnt] = firstByte;
      first[freeEnt] = first[oldCode];
      length[freeEnt] = std::uint16_t(length[oldCode] + 1);
      ++freeEnt;
      // The width grows one code early. At 9 bits, the width becomes 10 as soon as freeEnt reaches
      // 511.
      if (freeEnt > (1 << nbits) - 2 && nbits < kMaxBits) ++nbits;
    }
    Emit(code);
    oldCode = code;
    return true;
  }
};

struct TLzwEncoder {
  int nbits = kMinBits;
  int freeEnt = kFirstCode;
  // The code of the string being extended, or -1 before the first byte.
  int ent = -1;
  std::uint32_t acc = 0;
  int accBits = 0;
  // Open-addressed table from (prefix code, byte) to code.
  static constexpr std::size_t kHashSize = 1 << 14;
  // A key of 0 marks an empty slot. Keys are stored plus 1, so the pair (code 0, byte 0) is not
  // mistaken for empty.
  std::vector<std::uint32_t> keys = std::vector<std::uint32_t>(kHashSize, 0);
  std::vector<std::uint16_t> codes = std::vector<std::uint16_t>(kHashSize, 0);
  std::vector<std::uint8_t> out;

  // Only the low accBits bits of acc are pending. After the loop, at most 7 remain, so adding a
  // 12-bit code never needs more than 19 bits.
  void Put(int code) {
    acc = (acc << nbits) | std::uint32_t(code);
    accBits += nbits;
    while (accBits >= 8) {
      accBits -= 8;
      out.push_back(std::uint8_t(acc >> accBits));
    }
  }
  // A multiplicative hash: the top 14 bits of the wrapped 32-bit product index the 2^14 slots.
  static std::size_t Slot(std::uint32_t key) { return (key * 2654435761u) >> 18; }
  // Only the keys are reset, because an empty key already makes the slot's code unused.
  void ClearTable() {
    std::fill(keys.begin(), keys.end(), 0);
    freeEnt = kFirstCode;
  }
  // Counts one more table entry, growing the code width or starting a new table in step
  // with what a decoder does when it reads the code just written.
  void CountEntry() {
    ++freeEnt;
    // The encoder's count runs one code ahead of the decoder's, which adds its entry on the
    // following code. That is why the width threshold here is 2^nbits - 1 against the decoder's
    // 2^nbits - 2. At 4094 the table restarts, and Clear is written at the current width.
    if (freeEnt == kTableSize - 2) {
      Put(kClear);
      ClearTable();
      nbits = kMinBits;
    } else if (freeEnt > (1 << nbits) - 1) {
      ++nbits;
    }
  }
  void Add(const std::uint8_t* row, std::int64_t n) {
    for (std::int64_t i = 0; i < n; ++i) {
      const std::uint8_t c = row[i];
      if (ent < 0) {
        ent = c;
        continue;
      }
      const std::uint32_t key = (std::uint32_t(ent) << 8 | c) + 1;
      std::size_t s = Slot(key);
      while (keys[s] != 0 && keys[s] != key) s = (s + 1) & (kHashSize - 1);
      if (keys[s] == key) {
        ent = codes[s];
        continue;
      }
      // The string plus `c` is new: ent's code is written, the pair gets the next code, and
      // matching restarts from `c`.
      Put(ent);
      keys[s] = key;
      codes[s] = std::uint16_t(freeEnt);
      ent = c;
      CountEntry();
    }
  }
  void End() {
    // The last string is flushed and counted, so End of Information goes out at the width the
    // decoder expects.
    if (ent >= 0) {
      Put(ent);
      ent = -1;
      CountEntry();
    }
    Put(kEndOfInfo);
    // The leftover bits are moved to the top of a final byte, and the low bits are padded with
    // zeros.
    if (accBits > 0) out.push_back(std::uint8_t(acc << (8 - accBits)));
    accBits = 0;
  }
};

}  // namespace

const std::uint8_t* TiffLzwDecodeRow(const std::uint8_t* input, std::int64_t inputLength, std::int64_t rowLength,
                                     void** state) {
  auto* d = static_cast<TLzwDecoder*>(*state);
  if (!input) {
    delete d;
    *state = nullptr;
    return nullptr;
  }
  if (!d) *state = d = new TLzwDecoder;
  // The row handed out by the previous call is dropped only now, so its pointer stays valid until
  // the next call. Bytes decoded past that row are kept for this one.
  if (d->pendingStart > 0) {
    d->pending.erase(d->pending.begin(), d->pending.begin() + std::ptrdiff_t(d->pendingStart));
    d->pendingStart = 0;
  }
  while (std::int64_t(d->pending.size()) < rowLength)
    if (!d->Step(input, inputLength)) return nullptr;
  d->pendingStart = std::size_t(rowLength);
  return d->pending.data();
}

bool TiffLzwEncodeRow(const std::uint8_t* row, std::int64_t length, TStream& out, void** state) {
  auto* e = static_cast<TLzwEncoder*>(*state);
  if (!e) {
    *state = e = new TLzwEncoder;
    // Each encoded strip begins with a Clear code.
    e->Put(kClear);
  }
  if (row)
    e->Add(row, length);
  else
    e->End();
  // Only whole bytes are written each call. A partial byte stays in acc until more codes or End.
  const bool written = out.WriteExact(e->out.data(), std::int64_t(e->out.size()));
  e->out.clear();
  if (!row) {
    delete e;
    *state = nullptr;
  }
  return written;
}

void InstallTiffLzwHooks() {
  TLzwHooks& hooks = ProcessLzwHooks();
  hooks.TiffDecoder = TiffLzwDecodeRow;
  hooks.TiffEncoder = TiffLzwEncodeRow;
}

}  // namespace pictavo
