#pragma once
// The image file directories of a TIFF: the walk along the chain and the typed accessors
// for the entries of one directory.
#include <cstdint>
#include <string>
#include <vector>

#include "imageio/stream.h"

namespace pictavo {

enum TTiffFieldType : std::uint16_t {
  ttByte = 1, ttAscii = 2, ttShort = 3, ttLong = 4, ttRational = 5, ttUndefined = 7,
};

struct TTiffEntry {
  std::uint16_t Tag = 0;
  std::uint16_t Type = 0;
  std::uint32_t Count = 0;
  // The value field in the file's byte order, and as a 32-bit number.
  std::uint8_t Raw[4] = {};
  std::uint32_t Value = 0;
};

class TTiffDirectory {
 public:
  TTiffDirectory(TStream& stream, bool bigEndian) : stream_(stream), bigEndian_(bigEndian) {}

  // Loads the entries stored at `offset` (count, then 12 bytes each); false when they run
  // past the end of the stream.
  bool Load(std::int64_t offset);
  bool BigEndian() const { return bigEndian_; }
  // A directory without entries over the same stream (for a missing EXIF directory).
  TTiffDirectory EmptyLike() const { return TTiffDirectory(stream_, bigEndian_); }
  bool Has(std::uint16_t tag) const { return Find(tag) != nullptr; }
  const TTiffEntry* Find(std::uint16_t tag) const;

  // The value of a one-value tag by its type; `fallback` when missing.
  std::uint32_t Single(std::uint16_t tag, std::uint32_t fallback) const;
  // The i-th rational (a zero denominator counts as 1); 0 when missing.
  double Rational(std::uint16_t tag, std::uint32_t i = 0) const;
  // The i-th SHORT or LONG element; 0 for other types, i past the count or unreadable data.
  std::uint32_t Element(std::uint16_t tag, std::uint32_t i) const;
  // Every element of a SHORT or LONG tag (none when missing); false for other types or
  // values past the stream's end.
  bool Array(std::uint16_t tag, std::vector<std::uint32_t>& out) const;
  // The raw bytes of a BYTE or UNDEFINED tag (none when missing); false when they lie past
  // the stream's end.
  bool Bytes(std::uint16_t tag, std::vector<std::uint8_t>& out) const;
  // The text bytes, a terminating zero included.
  std::string Text(std::uint16_t tag) const;
  // Up to four bytes of an UNDEFINED value held in the entry.
  std::string FourChars(std::uint16_t tag) const;

  std::uint16_t U16(const std::uint8_t* p) const;
  std::uint32_t U32(const std::uint8_t* p) const;

 private:
  // Where the entry's values are: the value field when they fit in it, else the offset.
  bool ValueBytes(const TTiffEntry& e, std::int64_t first, std::int64_t size, std::uint8_t* out) const;

  TStream& stream_;
  bool bigEndian_;
  std::vector<TTiffEntry> entries_;
};

// Size in bytes of one value of a field type (0 for unknown types).
int TiffTypeSize(std::uint16_t type);

struct TTiffHeader {
  bool BigEndian = false;
  std::uint32_t FirstIfd = 0;
};
// Reads the 8-byte header at the stream's position; false unless it begins "II" or "MM".
bool ReadTiffHeader(TStream& stream, TTiffHeader& header);

struct TTiffChain {
  std::int32_t Count = 0;
  // Offset of the directory numbered `wanted`, or -1 when the chain is shorter.
  std::int64_t WantedOffset = -1;
  // Why the walk stopped early, empty when the chain ended normally.
  std::string Error;
};
// Walks the directory chain from `first`, skipping entries by seeking. A directory that
// points to itself or to any directory already seen ends the chain.
TTiffChain WalkTiffChain(TStream& stream, bool bigEndian, std::uint32_t first, std::int32_t wanted);

}  // namespace pictavo
