/*
 * Converts an IPTC list to and from an APP13 payload. Saving writes a 26-byte Photoshop header
 * with one 8BIM resource 0x0404, appends the records, then patches the resource size. Loading
 * finds that resource, or takes the whole payload when the header is missing, and parses tagged
 * records until the bytes stop matching the record layout.
 */
#include "formats/iptc.h"

#include <cstring>
#include <utility>

namespace pictavo {

namespace {

constexpr std::uint8_t kTag = 0x1C;
constexpr char kPhotoshopSignature[] = "Photoshop 3.0";  // 14 bytes with its zero
// 14 signature bytes, "8BIM", a two-byte resource id, a two-byte empty padded name and a four-byte
// size: 14 + 4 + 2 + 2 + 4 = 26.
constexpr std::size_t kHeaderSize = 26;
constexpr std::size_t kShortLengthLimit = 0x7FFF;
constexpr std::uint16_t kIptcResource = 0x0404;

void PutU32BE(std::uint8_t* p, std::uint32_t v) {
  p[0] = std::uint8_t(v >> 24);
  p[1] = std::uint8_t(v >> 16);
  p[2] = std::uint8_t(v >> 8);
  p[3] = std::uint8_t(v);
}

std::uint32_t GetU32BE(const std::uint8_t* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

void AppendItem(TBytes& out, const TIptcList::Item& item) {
  const std::size_t length = item.Data.size();
  out.push_back(kTag);
  out.push_back(std::uint8_t(item.Record));
  out.push_back(std::uint8_t(item.Dataset));
  // Lengths up to 0x7FFF take two big-endian bytes; longer ones take the extended form. For
  // example, a 40000-byte item is written as 80 04 followed by 00 00 9C 40.
  if (length <= kShortLengthLimit) {
    out.push_back(std::uint8_t(length >> 8));
    out.push_back(std::uint8_t(length));
  } else {
    out.push_back(0x80);  // four length bytes follow
    out.push_back(0x04);
    out.resize(out.size() + 4);
    PutU32BE(out.data() + out.size() - 4, std::uint32_t(length));
  }
  out.insert(out.end(), item.Data.begin(), item.Data.end());
}

// The span of the IPTC resource inside a Photoshop block, found by walking its 8BIM
// resources (a count or another resource may hold the byte 0x1C before the records).
// Without the Photoshop header the whole payload is taken as records.
std::pair<std::size_t, std::size_t> IptcSpan(const std::uint8_t* data, std::size_t length) {
  if (length < sizeof kPhotoshopSignature || std::memcmp(data, kPhotoshopSignature, sizeof kPhotoshopSignature) != 0)
    return {0, length};
  std::size_t i = sizeof kPhotoshopSignature;
  while (i + 12 <= length && std::memcmp(data + i, "8BIM", 4) == 0) {
    const std::uint16_t id = std::uint16_t(data[i + 4] << 8 | data[i + 5]);
    // The name is a Pascal string, a length byte plus its characters, padded to an even size. An
    // empty name takes 2 bytes; a 3-character name takes 4.
    std::size_t nameSize = 1 + std::size_t(data[i + 6]);
    nameSize += nameSize & 1;
    const std::size_t sizeAt = i + 6 + nameSize;
    if (sizeAt + 4 > length) break;
    const std::size_t start = sizeAt + 4;
    const std::size_t size = GetU32BE(data + sizeAt);
    // A size that runs past the block makes the IPTC resource take the rest of the data, while any
    // other resource ends the search with an empty span.
    if (size > length - start) return id == kIptcResource ? std::pair{start, length} : std::pair{length, length};
    if (id == kIptcResource) return {start, start + size};
    // Resource data are padded to an even size before the next resource starts.
    i = start + size + (size & 1);
  }
  return {length, length};
}

}  // namespace

TBytes SaveIptcToBuffer(const TIptcList& list) {
  TBytes out(kHeaderSize, 0);
  std::memcpy(out.data(), kPhotoshopSignature, sizeof kPhotoshopSignature);
  // The four size bytes at offset 22 stay zero until every record has been appended.
  std::memcpy(out.data() + 14, "8BIM\x04\x04\x00\x00", 8);
  for (int i = 0; i < list.Count(); ++i) {
    const TIptcList::Item& item = list[i];
    if (item.Record == 2 && item.Dataset == 0) continue;  // the record version is the writer's
    AppendItem(out, item);
  }
  PutU32BE(out.data() + 22, std::uint32_t(out.size() - kHeaderSize));
  if (out.size() % 2) out.push_back(0);
  return out;
}

void LoadIptcFromBuffer(TIptcList& list, const std::uint8_t* data, std::size_t length) {
  std::vector<TIptcList::Item> items;
  const auto [begin, end] = IptcSpan(data, length);
  std::size_t i = begin;
  while (i < end && data[i] != kTag) ++i;
  while (i + 5 <= end && data[i] == kTag) {
    std::size_t a = i + 5;
    std::uint64_t size = std::uint64_t(data[i + 3]) << 8 | data[i + 4];
    // A set high bit in the length marks the extended form, which is read as a four-byte
    // big-endian count at i+5.
    if (data[i + 3] & 0x80) {
      a = i + 9;
      if (a > end) break;
      size = GetU32BE(data + i + 5);
    }
    // A record that runs past the span ends the parse; the records read before it are kept.
    if (size > end - a) break;
    items.push_back({data[i + 1], data[i + 2], TBytes(data + a, data + a + size)});
    i = a + std::size_t(size);
  }
  list.SetDecoded(std::move(items));
}

}  // namespace pictavo
