/*
 * Parses TIFF and BigTIFF structure. ReadTiffHeader settles the byte order, the layout and the
 * first directory offset. WalkTiffChain then follows the next-directory links to count directories
 * and locate one by index, and TTiffDirectory::Load reads that directory's entries. The array and
 * value accessors fetch through ValueBytes, which copies from the entry's own value field when the
 * values fit and otherwise seeks the shared stream, so calls that leave the entry move the
 * stream's position. Sizes and offsets are checked against the stream's size before reading or
 * allocating.
 */
#include "formats/tiff_dir.h"

#include <algorithm>
#include <unordered_set>

namespace pictavo {

namespace {
// A chain longer than this is taken as hostile rather than read on and on.
constexpr std::int32_t kMaxDirectories = 65536;
}  // namespace

// Unknown types give 0, so their total size is 0 and ValueBytes treats their values as held in the
// entry.
int TiffTypeSize(std::uint16_t type) {
  switch (type) {
    case 1: case 2: case 6: case 7: return 1;
    case 3: case 8: return 2;
    case 4: case 9: case 11: return 4;
    case 5: case 10: case 12: case 16: case 17: case 18: return 8;
    default: return 0;
  }
}

std::uint16_t TTiffDirectory::U16(const std::uint8_t* p) const {
  return bigEndian_ ? std::uint16_t((p[0] << 8) | p[1]) : std::uint16_t(p[0] | (p[1] << 8));
}

std::uint32_t TTiffDirectory::U32(const std::uint8_t* p) const {
  if (bigEndian_)
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
         (std::uint32_t(p[3]) << 24);
}

std::uint64_t TTiffDirectory::U64(const std::uint8_t* p) const {
  const std::uint64_t first = U32(p), second = U32(p + 4);
  // Each half is decoded in file order, and in big-endian files the first word is the high one.
  return bigEndian_ ? first << 32 | second : second << 32 | first;
}

std::uint64_t TTiffDirectory::Field(const std::uint8_t* p, int bytes) const {
  // Any width other than 2 or 4 is read as 8 bytes, the BigTIFF field size.
  return bytes == 2 ? U16(p) : bytes == 4 ? U32(p) : U64(p);
}

bool TTiffDirectory::Load(std::int64_t offset) {
  entries_.clear();
  if (offset < 0 || offset > stream_.Size()) return false;
  stream_.Seek(offset);
  std::uint8_t countBytes[8];
  if (!stream_.ReadExact(countBytes, layout_.CountBytes())) return false;
  const std::uint64_t count = Field(countBytes, layout_.CountBytes());
  // Caps the allocation at 65535 entries, which at 20 bytes each for BigTIFF is about 1.3 MB.
  if (count > 65535) return false;
  const int entryBytes = layout_.EntryBytes(), fieldBytes = layout_.OffsetBytes();
  std::vector<std::uint8_t> raw(std::size_t(count) * std::size_t(entryBytes));
  if (!stream_.ReadExact(raw.data(), std::int64_t(raw.size()))) return false;
  entries_.resize(std::size_t(count));
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* p = raw.data() + i * std::size_t(entryBytes);
    TTiffEntry& e = entries_[i];
    e.Tag = U16(p);
    e.Type = U16(p + 2);
    // BigTIFF counts above 32 bits are clamped, so later size checks see a count that no file can
    // satisfy.
    e.Count = std::uint32_t(std::min<std::uint64_t>(Field(p + 4, fieldBytes), 0xFFFFFFFFu));
    // The value field is kept in file order, so Single, Text and FourChars can read short values
    // straight from it.
    std::copy(p + 4 + fieldBytes, p + 4 + 2 * fieldBytes, e.Raw);
    e.Offset = Field(e.Raw, fieldBytes);
    e.Value = std::uint32_t(std::min<std::uint64_t>(e.Offset, 0xFFFFFFFFu));
  }
  return true;
}

const TTiffEntry* TTiffDirectory::Find(std::uint16_t tag) const {
  for (const TTiffEntry& e : entries_)
    if (e.Tag == tag) return &e;
  return nullptr;
}

bool TTiffDirectory::ValueBytes(const TTiffEntry& e, std::int64_t first, std::int64_t size,
                                std::uint8_t* out) const {
  const std::int64_t total = std::int64_t(e.Count) * TiffTypeSize(e.Type);
  const int inEntry = layout_.OffsetBytes();
  // A classic SHORT with count 2 fills exactly 4 bytes and stays inline; with count 3 it needs 6
  // bytes and is read from the offset.
  if (total <= inEntry) {
    // Values that fit in the value field sit in the entry itself.
    if (first + size > inEntry) return false;
    std::copy(e.Raw + first, e.Raw + first + size, out);
    return true;
  }
  // The offset is compared as unsigned first, so a huge value cannot turn negative when cast to
  // int64.
  if (e.Offset > std::uint64_t(stream_.Size())) return false;
  const std::int64_t at = std::int64_t(e.Offset) + first;
  if (at + size > stream_.Size()) return false;
  stream_.Seek(at);
  return stream_.ReadExact(out, size);
}

std::uint32_t TTiffDirectory::Single(std::uint16_t tag, std::uint32_t fallback) const {
  const TTiffEntry* e = Find(tag);
  if (!e) return fallback;
  switch (TiffTypeSize(e->Type)) {
    // Reads from the start of the value field, where a short value sits in either byte order, so a
    // SHORT takes the first 2 bytes. Eight-byte types fall back to the clamped value.
    case 1: return e->Raw[0];
    case 2: return U16(e->Raw);
    case 4: return U32(e->Raw);
    default: return e->Value;
  }
}

double TTiffDirectory::Rational(std::uint16_t tag, std::uint32_t i) const {
  const TTiffEntry* e = Find(tag);
  if (!e || i >= e->Count) return 0;
  std::uint8_t b[8];
  if (!ValueBytes(*e, 8 * std::int64_t(i), 8, b)) return 0;
  if (e->Type == ttSRational) {
    const auto num = std::int32_t(U32(b));
    const auto den = std::int32_t(U32(b + 4));
    // A zero denominator divides by 1, so 5/0 reads as 5.
    return double(num) / double(den == 0 ? 1 : den);
  }
  const std::uint32_t num = U32(b);
  const std::uint32_t den = U32(b + 4);
  return double(num) / double(den == 0 ? 1 : den);
}

bool TTiffDirectory::IntegerType(std::uint16_t type) const {
  return type == ttShort || type == ttLong || type == ttLong8 || type == ttIfd8;
}

std::uint32_t TTiffDirectory::Element(std::uint16_t tag, std::uint32_t i) const {
  const TTiffEntry* e = Find(tag);
  // Rationals, bytes and text give 0 here rather than a misread number.
  if (!e || i >= e->Count || !IntegerType(e->Type)) return 0;
  const int size = TiffTypeSize(e->Type);
  std::uint8_t b[8];
  if (!ValueBytes(*e, std::int64_t(i) * size, size, b)) return 0;
  return std::uint32_t(std::min<std::uint64_t>(Field(b, size), 0xFFFFFFFFu));
}

bool TTiffDirectory::Array(std::uint16_t tag, std::vector<std::uint64_t>& out) const {
  out.clear();
  const TTiffEntry* e = Find(tag);
  if (!e) return true;
  if (!IntegerType(e->Type)) return false;
  const int size = TiffTypeSize(e->Type);
  const std::int64_t total = std::int64_t(e->Count) * size;
  // Checked against the stream before allocating: a count cannot promise more than the file holds.
  if (total > layout_.OffsetBytes() && (e->Offset > std::uint64_t(stream_.Size()) ||
                                        std::int64_t(e->Offset) + total > stream_.Size()))
    return false;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(total));
  // When the values are inline, total is at most the field width and ValueBytes copies them from
  // Raw.
  if (!ValueBytes(*e, 0, total, bytes.data())) return false;
  out.resize(e->Count);
  for (std::uint32_t k = 0; k < e->Count; ++k) out[k] = Field(bytes.data() + std::size_t(k) * size, size);
  return true;
}

bool TTiffDirectory::Bytes(std::uint16_t tag, std::vector<std::uint8_t>& out) const {
  out.clear();
  const TTiffEntry* e = Find(tag);
  if (!e) return true;
  if (e->Type != ttByte && e->Type != ttUndefined) return false;
  if (e->Count > std::uint32_t(layout_.OffsetBytes()) &&
      (e->Offset > std::uint64_t(stream_.Size()) || std::int64_t(e->Offset) + e->Count > stream_.Size()))
    return false;
  out.resize(e->Count);
  return ValueBytes(*e, 0, e->Count, out.data());
}

std::string TTiffDirectory::Text(std::uint16_t tag) const {
  const TTiffEntry* e = Find(tag);
  if (!e || e->Count == 0) return {};
  if (e->Count <= std::uint32_t(layout_.OffsetBytes())) return std::string(reinterpret_cast<const char*>(e->Raw), e->Count);
  if (e->Offset > std::uint64_t(stream_.Size())) return {};
  const std::int64_t at = std::int64_t(e->Offset);
  // Text past the stream's end is cut off, so a count of 100 starting 40 bytes before the end
  // yields 40 bytes.
  const std::int64_t n = std::min<std::int64_t>(e->Count, std::max<std::int64_t>(0, stream_.Size() - at));
  if (n <= 0) return {};
  std::string text(std::size_t(n), '\0');
  stream_.Seek(at);
  if (!stream_.ReadExact(text.data(), n)) return {};
  return text;
}

std::string TTiffDirectory::FourChars(std::uint16_t tag) const {
  const TTiffEntry* e = Find(tag);
  // Counts above 4 give empty text, since only the first four bytes of the value field are read.
  if (!e || e->Count > 4) return {};
  return std::string(reinterpret_cast<const char*>(e->Raw), e->Count);
}

bool ReadTiffHeader(TStream& stream, TTiffHeader& header, std::string* error) {
  std::uint8_t b[16];
  if (!stream.ReadExact(b, 8)) return false;
  if (b[0] == 'I' && b[1] == 'I')
    header.BigEndian = false;
  else if (b[0] == 'M' && b[1] == 'M')
    header.BigEndian = true;
  else
    return false;
  const TTiffDirectory reader(stream, header.BigEndian);
  // Version 43 selects BigTIFF; any other version is read as classic TIFF.
  header.Layout.Big = reader.U16(b + 2) == 43;
  if (!header.Layout.Big) {
    header.FirstIfd = reader.U32(b + 4);
    return true;
  }
  // BigTIFF: offset size 8, a reserved 0, then the 8-byte offset of the first directory.
  if (reader.U16(b + 4) != 8 || reader.U16(b + 6) != 0 || !stream.ReadExact(b + 8, 8)) {
    if (error) *error = "BigTIFF header with an offset size other than 8";
    return false;
  }
  // Decoded with the same byte order as the rest of the header.
  header.FirstIfd = reader.U64(b + 8);
  return true;
}

TTiffChain WalkTiffChain(TStream& stream, const TTiffHeader& header, std::int32_t wanted) {
  TTiffChain chain;
  const TTiffDirectory reader(stream, header.BigEndian, header.Layout);
  const int countBytes = header.Layout.CountBytes(), offsetBytes = header.Layout.OffsetBytes();
  std::unordered_set<std::uint64_t> seen;
  std::uint64_t offset = header.FirstIfd;
  while (offset != 0) {
    // A repeated offset ends the walk without an error, so a looping chain counts each directory
    // once.
    if (!seen.insert(offset).second) break;
    if (chain.Count >= kMaxDirectories) {
      chain.Error = "more than 65536 image directories (a limit of this reader)";
      break;
    }
    std::uint8_t field[8];
    if (offset > std::uint64_t(stream.Size()) || std::int64_t(offset) + countBytes > stream.Size()) {
      chain.Error = "image directory offset past the end of the file";
      break;
    }
    stream.Seek(std::int64_t(offset));
    stream.ReadExact(field, countBytes);
    const std::uint64_t entries = reader.Field(field, countBytes);
    if (entries > 65535) {
      chain.Error = "image directory with more than 65535 entries";
      break;
    }
    // The next-directory link follows the entries. Classic TIFF with 10 entries at offset 8 has it
    // at 8 + 2 + 120 = 130.
    const std::int64_t next = std::int64_t(offset) + countBytes + header.Layout.EntryBytes() * std::int64_t(entries);
    if (next + offsetBytes > stream.Size()) {
      chain.Error = "image directory runs past the end of the file";
      break;
    }
    stream.Seek(next);
    stream.ReadExact(field, offsetBytes);
    // Recorded before the increment, so wanted 0 names the first directory.
    if (chain.Count == wanted) chain.WantedOffset = std::int64_t(offset);
    ++chain.Count;
    offset = reader.Field(field, offsetBytes);
  }
  return chain;
}

}  // namespace pictavo
