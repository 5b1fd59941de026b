#pragma once
// The image file directories of a TIFF: the walk along the chain and the typed accessors
// for the entries of one directory.
#include <cstdint>
#include <string>
#include <vector>

#include "imageio/stream.h"

namespace pictavo {

enum TTiffFieldType : std::uint16_t {
  ttByte = 1, ttAscii = 2, ttShort = 3, ttLong = 4, ttRational = 5, ttUndefined = 7, ttSRational = 10,
  ttLong8 = 16, ttIfd8 = 18,
};

// The sizes that differ between classic TIFF and BigTIFF (version 43).
struct TTiffLayout {
  bool Big = false;
  int CountBytes() const { return Big ? 8 : 2; }
  int EntryBytes() const { return Big ? 20 : 12; }
  int OffsetBytes() const { return Big ? 8 : 4; }
};

struct TTiffEntry {
  std::uint16_t Tag = 0;
  std::uint16_t Type = 0;
  // Counts past 2^32 - 1 (BigTIFF) are kept at that value, which no file can hold.
  std::uint32_t Count = 0;
  // The value field in the file's byte order, as an offset, and as a 32-bit number
  // (clamped).
  std::uint8_t Raw[8] = {};
  std::uint64_t Offset = 0;
  std::uint32_t Value = 0;
};

class TTiffDirectory {
 public:
  TTiffDirectory(TStream& stream, bool bigEndian, TTiffLayout layout = {})
      : stream_(stream), bigEndian_(bigEndian), layout_(layout) {}

  // Loads the entries stored at `offset` (count, then 12 or 20 bytes each); false when
  // they run past the end of the stream or are more than a classic directory can hold.
  bool Load(std::int64_t offset);
  bool BigEndian() const { return bigEndian_; }
  // A directory without entries over the same stream (for a missing EXIF directory).
  TTiffDirectory EmptyLike() const { return TTiffDirectory(stream_, bigEndian_, layout_); }
  bool Has(std::uint16_t tag) const { return Find(tag) != nullptr; }
  const TTiffEntry* Find(std::uint16_t tag) const;

  // The value of a one-value tag by its type; `fallback` when missing.
  std::uint32_t Single(std::uint16_t tag, std::uint32_t fallback) const;
  // The i-th rational (a zero denominator counts as 1); 0 when missing.
  double Rational(std::uint16_t tag, std::uint32_t i = 0) const;
  // The i-th SHORT, LONG or LONG8 element (clamped to 32 bits); 0 for other types, i past
  // the count or unreadable data.
  std::uint32_t Element(std::uint16_t tag, std::uint32_t i) const;
  // Every element of a SHORT, LONG or LONG8 tag (none when missing); false for other types
  // or values past the stream's end.
  bool Array(std::uint16_t tag, std::vector<std::uint64_t>& out) const;
  // The raw bytes of a BYTE or UNDEFINED tag (none when missing); false when they lie past
  // the stream's end.
  bool Bytes(std::uint16_t tag, std::vector<std::uint8_t>& out) const;
  // The text bytes, a terminating zero included.
  std::string Text(std::uint16_t tag) const;
  // Up to four bytes of an UNDEFINED value held in the entry.
  std::string FourChars(std::uint16_t tag) const;

  std::uint16_t U16(const std::uint8_t* p) const;
  std::uint32_t U32(const std::uint8_t* p) const;
  std::uint64_t U64(const std::uint8_t* p) const;
  // A count or offset field of the layout's width.
  std::uint64_t Field(const std::uint8_t* p, int bytes) const;

 private:
  // Where the entry's values are: the value field when they fit in it, else the offset.
  bool ValueBytes(const TTiffEntry& e, std::int64_t first, std::int64_t size, std::uint8_t* out) const;

  bool IntegerType(std::uint16_t type) const;

  TStream& stream_;
  bool bigEndian_;
  TTiffLayout layout_;
  std::vector<TTiffEntry> entries_;
};

// Size in bytes of one value of a field type (0 for unknown types).
int TiffTypeSize(std::uint16_t type);

struct TTiffHeader {
  bool BigEndian = false;
  TTiffLayout Layout;
  std::uint64_t FirstIfd = 0;
};
// Reads the header at the stream's position (8 bytes, 16 for BigTIFF); false unless it
// begins "II" or "MM". `error` says why a BigTIFF header was refused.
bool ReadTiffHeader(TStream& stream, TTiffHeader& header, std::string* error = nullptr);

struct TTiffChain {
  // Directories up to the first damaged one.
  std::int32_t Count = 0;
  // Offset of the directory numbered `wanted`, or -1 when the chain is shorter.
  std::int64_t WantedOffset = -1;
  // Why the walk stopped early, empty when the chain ended normally.
  std::string Error;
};
// Walks the directory chain from `first`, skipping entries by seeking. A directory that
// points to itself or to any directory already seen ends the chain.
TTiffChain WalkTiffChain(TStream& stream, const TTiffHeader& header, std::int32_t wanted);

}  // namespace pictavo
