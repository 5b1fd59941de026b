#include "formats/tiff_dir.h"

#include <algorithm>
#include <unordered_set>

namespace pictavo {

namespace {
// A chain longer than this is taken as hostile rather than read on and on.
constexpr std::int32_t kMaxDirectories = 65536;
}  // namespace

int TiffTypeSize(std::uint16_t type) {
  switch (type) {
    case 1: case 2: case 6: case 7: return 1;
    case 3: case 8: return 2;
    case 4: case 9: case 11: return 4;
    case 5: case 10: case 12: return 8;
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

bool TTiffDirectory::Load(std::int64_t offset) {
  entries_.clear();
  if (offset < 0 || offset > stream_.Size()) return false;
  stream_.Seek(offset);
  std::uint8_t countBytes[2];
  if (!stream_.ReadExact(countBytes, 2)) return false;
  const std::uint16_t count = U16(countBytes);
  std::vector<std::uint8_t> raw(std::size_t(count) * 12);
  if (!stream_.ReadExact(raw.data(), std::int64_t(raw.size()))) return false;
  entries_.resize(count);
  for (std::uint16_t i = 0; i < count; ++i) {
    const std::uint8_t* p = raw.data() + std::size_t(i) * 12;
    TTiffEntry& e = entries_[i];
    e.Tag = U16(p);
    e.Type = U16(p + 2);
    e.Count = U32(p + 4);
    std::copy(p + 8, p + 12, e.Raw);
    e.Value = U32(p + 8);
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
  if (total <= 4) {
    // Values of four bytes or less sit in the entry itself.
    if (first + size > 4) return false;
    std::copy(e.Raw + first, e.Raw + first + size, out);
    return true;
  }
  const std::int64_t at = std::int64_t(e.Value) + first;
  if (at + size > stream_.Size()) return false;
  stream_.Seek(at);
  return stream_.ReadExact(out, size);
}

std::uint32_t TTiffDirectory::Single(std::uint16_t tag, std::uint32_t fallback) const {
  const TTiffEntry* e = Find(tag);
  if (!e) return fallback;
  switch (e->Type) {
    case ttByte: return e->Raw[0];
    case ttShort: return U16(e->Raw);
    default: return e->Value;
  }
}

double TTiffDirectory::Rational(std::uint16_t tag, std::uint32_t i) const {
  const TTiffEntry* e = Find(tag);
  if (!e || i >= e->Count) return 0;
  std::uint8_t b[8];
  const std::int64_t at = std::int64_t(e->Value) + 8 * std::int64_t(i);
  if (at + 8 > stream_.Size()) return 0;
  stream_.Seek(at);
  if (!stream_.ReadExact(b, 8)) return 0;
  const std::uint32_t num = U32(b);
  const std::uint32_t den = U32(b + 4);
  return double(num) / double(den == 0 ? 1 : den);
}

std::uint32_t TTiffDirectory::Element(std::uint16_t tag, std::uint32_t i) const {
  const TTiffEntry* e = Find(tag);
  if (!e || i >= e->Count || (e->Type != ttShort && e->Type != ttLong)) return 0;
  const int size = TiffTypeSize(e->Type);
  std::uint8_t b[4];
  if (!ValueBytes(*e, std::int64_t(i) * size, size, b)) return 0;
  return size == 2 ? U16(b) : U32(b);
}

bool TTiffDirectory::Array(std::uint16_t tag, std::vector<std::uint32_t>& out) const {
  out.clear();
  const TTiffEntry* e = Find(tag);
  if (!e) return true;
  if (e->Type != ttShort && e->Type != ttLong) return false;
  const int size = TiffTypeSize(e->Type);
  const std::int64_t total = std::int64_t(e->Count) * size;
  // Checked against the stream before allocating: a count cannot promise more than the file holds.
  if (total > 4 && std::int64_t(e->Value) + total > stream_.Size()) return false;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(total));
  if (!ValueBytes(*e, 0, total, bytes.data())) return false;
  out.resize(e->Count);
  for (std::uint32_t k = 0; k < e->Count; ++k)
    out[k] = size == 2 ? U16(bytes.data() + 2 * k) : U32(bytes.data() + 4 * k);
  return true;
}

bool TTiffDirectory::Bytes(std::uint16_t tag, std::vector<std::uint8_t>& out) const {
  out.clear();
  const TTiffEntry* e = Find(tag);
  if (!e) return true;
  if (e->Type != ttByte && e->Type != ttUndefined) return false;
  if (e->Count > 4 && std::int64_t(e->Value) + e->Count > stream_.Size()) return false;
  out.resize(e->Count);
  return ValueBytes(*e, 0, e->Count, out.data());
}

std::string TTiffDirectory::Text(std::uint16_t tag) const {
  const TTiffEntry* e = Find(tag);
  if (!e || e->Count == 0) return {};
  if (e->Count <= 4) return std::string(reinterpret_cast<const char*>(e->Raw), e->Count);
  const std::int64_t at = e->Value;
  const std::int64_t n = std::min<std::int64_t>(e->Count, std::max<std::int64_t>(0, stream_.Size() - at));
  if (n <= 0) return {};
  std::string text(std::size_t(n), '\0');
  stream_.Seek(at);
  if (!stream_.ReadExact(text.data(), n)) return {};
  return text;
}

std::string TTiffDirectory::FourChars(std::uint16_t tag) const {
  const TTiffEntry* e = Find(tag);
  if (!e || e->Count > 4) return {};
  return std::string(reinterpret_cast<const char*>(e->Raw), e->Count);
}

bool ReadTiffHeader(TStream& stream, TTiffHeader& header) {
  std::uint8_t b[8];
  if (!stream.ReadExact(b, 8)) return false;
  if (b[0] == 'I' && b[1] == 'I')
    header.BigEndian = false;
  else if (b[0] == 'M' && b[1] == 'M')
    header.BigEndian = true;
  else
    return false;
  header.FirstIfd = header.BigEndian
                        ? (std::uint32_t(b[4]) << 24) | (std::uint32_t(b[5]) << 16) | (std::uint32_t(b[6]) << 8) | b[7]
                        : std::uint32_t(b[4]) | (std::uint32_t(b[5]) << 8) | (std::uint32_t(b[6]) << 16) |
                              (std::uint32_t(b[7]) << 24);
  return true;
}

TTiffChain WalkTiffChain(TStream& stream, bool bigEndian, std::uint32_t first, std::int32_t wanted) {
  TTiffChain chain;
  TTiffDirectory reader(stream, bigEndian);
  std::unordered_set<std::uint32_t> seen;
  std::uint32_t offset = first;
  while (offset != 0) {
    if (!seen.insert(offset).second) break;
    if (chain.Count >= kMaxDirectories) {
      chain.Error = "more than 65536 image directories (a limit of this reader)";
      break;
    }
    std::uint8_t countBytes[2];
    if (std::int64_t(offset) + 2 > stream.Size()) {
      chain.Error = "image directory offset past the end of the file";
      break;
    }
    stream.Seek(offset);
    stream.ReadExact(countBytes, 2);
    const std::int64_t next = std::int64_t(offset) + 2 + 12 * std::int64_t(reader.U16(countBytes));
    std::uint8_t nextBytes[4];
    if (next + 4 > stream.Size()) {
      chain.Error = "image directory runs past the end of the file";
      break;
    }
    stream.Seek(next);
    stream.ReadExact(nextBytes, 4);
    if (chain.Count == wanted) chain.WantedOffset = offset;
    ++chain.Count;
    offset = reader.U32(nextBytes);
  }
  return chain;
}

}  // namespace pictavo
