/*
 * Writes little-endian WMF and EMF byte streams. Each builder appends record bodies to records_ as
 * calls arrive, padding the parameters to the format's alignment and noting each record's final
 * file offset. Bytes then puts the header first, computing its size and count fields from
 * records_, and appends the end-of-file record. The named helpers only lay out one record's fields
 * and pass them to Record or RawRecord, so all record sizing happens in RawRecord.
 */
#include "metafile/metafile_builder.h"

#include <algorithm>

namespace pictavo::test {

namespace {
// Byte sizes of the placeable header, the standard WMF header and the EMF header record; record
// offsets are counted past them.
constexpr std::size_t kPlaceableSize = 22, kWmfHeaderSize = 18, kEmfHeaderSize = 88;

void Pad(TBytesOut& out, std::size_t multiple) {
  while (out.size() % multiple) out.push_back(0);
}
}  // namespace

// Low byte first. Bits above 16 are dropped, so -1 is written as 0xFFFF.
void PutU16(TBytesOut& out, std::uint32_t v) {
  out.push_back(std::uint8_t(v));
  out.push_back(std::uint8_t(v >> 8));
}
void PutU32(TBytesOut& out, std::uint32_t v) {
  PutU16(out, v);
  PutU16(out, v >> 16);
}

TWmfBuilder::TWmfBuilder(std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom,
                         std::uint16_t inch, std::uint16_t objects)
    : objects_(objects) {
  // The placeable header holds the key, a zero handle, the box as four signed words, units per
  // inch, a zero dword and the checksum.
  PutU32(placeable_, 0x9AC6CDD7);
  PutU16(placeable_, 0);
  for (std::int16_t v : {left, top, right, bottom}) PutU16(placeable_, std::uint16_t(v));
  PutU16(placeable_, inch);
  PutU32(placeable_, 0);
  std::uint16_t checksum = 0;
  // The checksum XORs the ten 16-bit words written so far (20 bytes), so it has to be computed
  // after every other field.
  for (std::size_t i = 0; i < 20; i += 2) checksum ^= std::uint16_t(placeable_[i] | placeable_[i + 1] << 8);
  PutU16(placeable_, checksum);
}

TWmfBuilder& TWmfBuilder::RawRecord(std::uint16_t function, const TBytesOut& params) {
  // The offset includes the 40 header bytes, so it is the record's position in the finished file.
  offsets_.push_back(kPlaceableSize + kWmfHeaderSize + records_.size());
  TBytesOut padded = params;
  Pad(padded, 2);
  // The size in 16-bit words includes the 3-word record header (a dword size and a word function).
  // For example, Select's one-word parameter gives 4 words, which is 8 bytes.
  const std::uint32_t words = std::uint32_t(3 + padded.size() / 2);
  PutU32(records_, words);
  PutU16(records_, function);
  records_.insert(records_.end(), padded.begin(), padded.end());
  // maxRecord_ starts at 3, the size of the closing META_EOF record, and keeps the largest record
  // size for the header.
  maxRecord_ = std::max(maxRecord_, words);
  return *this;
}

TWmfBuilder& TWmfBuilder::Record(std::uint16_t function, const std::vector<std::int32_t>& words) {
  TBytesOut params;
  for (std::int32_t w : words) PutU16(params, std::uint32_t(w));
  return RawRecord(function, params);
}

TWmfBuilder& TWmfBuilder::Window(std::int16_t x, std::int16_t y, std::int16_t w, std::int16_t h) {
  return Record(0x020B, {y, x}).Record(0x020C, {h, w});
}

TWmfBuilder& TWmfBuilder::SolidBrush(std::uint32_t colorRef) {
  return Record(0x02FC, {0, std::int32_t(colorRef & 0xFFFF), std::int32_t(colorRef >> 16), 0});
}

TWmfBuilder& TWmfBuilder::Pen(std::uint16_t style, std::int16_t width, std::uint32_t colorRef) {
  return Record(0x02FA, {style, width, 0, std::int32_t(colorRef & 0xFFFF), std::int32_t(colorRef >> 16)});
}

TWmfBuilder& TWmfBuilder::Font(std::int16_t height, const std::string& face) {
  TBytesOut p;
  // Height, width, escapement and orientation come first, then weight 400; the 8 zero bytes cover
  // the byte-sized fields that follow.
  for (std::int32_t v : {std::int32_t(height), 0, 0, 0, 400}) PutU16(p, std::uint32_t(v));
  for (int i = 0; i < 8; ++i) p.push_back(0);  // italic ... pitch and family
  TBytesOut name(32, 0);
  // At most 31 characters are copied into the 32-byte name, so it keeps a terminating zero.
  std::copy_n(face.begin(), std::min<std::size_t>(face.size(), 31), name.begin());
  p.insert(p.end(), name.begin(), name.end());
  return RawRecord(0x02FB, p);
}

TWmfBuilder& TWmfBuilder::Select(std::uint16_t index) { return Record(0x012D, {index}); }

TWmfBuilder& TWmfBuilder::Rectangle(std::int16_t l, std::int16_t t, std::int16_t r, std::int16_t b) {
  return Record(0x041B, {b, r, t, l});
}

TWmfBuilder& TWmfBuilder::TextOut(std::int16_t x, std::int16_t y, const std::string& text) {
  TBytesOut p;
  PutU16(p, std::uint32_t(text.size()));
  p.insert(p.end(), text.begin(), text.end());
  Pad(p, 2);
  PutU16(p, std::uint16_t(y));
  PutU16(p, std::uint16_t(x));
  return RawRecord(0x0521, p);
}

TBytesOut TWmfBuilder::Bytes() const {
  TBytesOut out = placeable_;
  // The file size in words leaves out the placeable header: 9 header words, the records, and 3
  // words for META_EOF. With no records this gives 12 words.
  const std::size_t words = (kWmfHeaderSize + records_.size()) / 2 + 3;
  PutU16(out, 1);
  PutU16(out, kWmfHeaderSize / 2);
  PutU16(out, 0x0300);
  PutU32(out, std::uint32_t(words));
  PutU16(out, objects_);
  PutU32(out, maxRecord_);
  PutU16(out, 0);
  out.insert(out.end(), records_.begin(), records_.end());
  PutU32(out, 3);
  PutU16(out, 0);
  return out;
}

TEmfBuilder::TEmfBuilder(std::int32_t frameLeft, std::int32_t frameTop, std::int32_t frameRight,
                         std::int32_t frameBottom, std::uint16_t handles)
    : frame_{frameLeft, frameTop, frameRight, frameBottom}, handles_(handles) {}

TEmfBuilder& TEmfBuilder::RawRecord(std::uint32_t type, const TBytesOut& params) {
  offsets_.push_back(kEmfHeaderSize + records_.size());
  TBytesOut padded = params;
  Pad(padded, 4);
  PutU32(records_, type);
  // EMF sizes are in bytes and include the 8-byte type and size header. Because the parameters are
  // padded to 4, every size this builder writes is a multiple of four.
  PutU32(records_, std::uint32_t(8 + padded.size()));
  records_.insert(records_.end(), padded.begin(), padded.end());
  // count_ leaves out the header and EOF records, which Bytes adds by writing count_ + 2.
  ++count_;
  return *this;
}

TEmfBuilder& TEmfBuilder::Record(std::uint32_t type, const std::vector<std::int32_t>& fields) {
  TBytesOut params;
  for (std::int32_t f : fields) PutU32(params, std::uint32_t(f));
  return RawRecord(type, params);
}

TEmfBuilder& TEmfBuilder::SolidBrush(std::uint32_t index, std::uint32_t colorRef) {
  return Record(39, {std::int32_t(index), 0, std::int32_t(colorRef), 0});
}

TEmfBuilder& TEmfBuilder::Pen(std::uint32_t index, std::uint32_t style, std::int32_t width, std::uint32_t colorRef) {
  return Record(38, {std::int32_t(index), std::int32_t(style), width, 0, std::int32_t(colorRef)});
}

TEmfBuilder& TEmfBuilder::Font(std::uint32_t index, std::int32_t height, const std::u16string& face) {
  TBytesOut p;
  for (std::int32_t v : {std::int32_t(index), height, 0, 0, 0, 400}) PutU32(p, std::uint32_t(v));
  for (int i = 0; i < 8; ++i) p.push_back(0);
  // The face name fills 32 UTF-16 units, padded with zeros; longer names are cut at 32 units.
  for (std::size_t i = 0; i < 32; ++i) PutU16(p, i < face.size() ? face[i] : 0);
  return RawRecord(82, p);
}

TEmfBuilder& TEmfBuilder::Select(std::uint32_t index) { return Record(37, {std::int32_t(index)}); }

TEmfBuilder& TEmfBuilder::Polygon16(const std::vector<std::int16_t>& xy) {
  TBytesOut p;
  for (int i = 0; i < 4; ++i) PutU32(p, 0);  // bounds
  PutU32(p, std::uint32_t(xy.size() / 2));
  for (std::int16_t v : xy) PutU16(p, std::uint16_t(v));
  return RawRecord(86, p);
}

TEmfBuilder& TEmfBuilder::ExtTextOutW(std::int32_t x, std::int32_t y, const std::u16string& text) {
  // 76 = 8 for the record header, 16 for the bounds, 4 for the mode, 8 for the scales, and 40 for
  // the EMRTEXT fields before the string, so the text follows directly after them.
  constexpr std::uint32_t kTextAt = 8 + 68;  // record header, fixed fields, EMRTEXT
  TBytesOut p;
  for (int i = 0; i < 4; ++i) PutU32(p, 0);  // bounds
  PutU32(p, 1);                             // GM_COMPATIBLE
  PutU32(p, 0);
  PutU32(p, 0);                             // scales
  PutU32(p, std::uint32_t(x));
  PutU32(p, std::uint32_t(y));
  PutU32(p, std::uint32_t(text.size()));
  PutU32(p, kTextAt);
  PutU32(p, 0x100);                         // ETO_NO_RECT
  for (int i = 0; i < 4; ++i) PutU32(p, 0);
  PutU32(p, 0);                             // no spacing
  for (char16_t c : text) PutU16(p, c);
  return RawRecord(84, p);
}

TEmfBuilder& TEmfBuilder::StretchDib(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                                     std::int32_t dibW, std::int32_t dibH, const TBytesOut& bgrTopDown) {
  // 80 bytes of fixed fields come before the 40-byte BITMAPINFOHEADER, so the bits start at 120.
  constexpr std::uint32_t kInfoAt = 80, kInfoSize = 40, kBitsAt = kInfoAt + kInfoSize;
  // Each DIB row is padded to a multiple of 4 bytes: a 2-pixel row is 6 bytes and is stored as 8.
  const std::size_t rowBytes = (std::size_t(dibW) * 3 + 3) / 4 * 4;
  TBytesOut bits;
  // Rows are copied from last to first, giving the bottom-up order that the header's height dibH
  // declares. Padding after each row keeps the next row aligned.
  for (std::int32_t row = dibH - 1; row >= 0; --row) {
    const auto* src = bgrTopDown.data() + std::size_t(row) * std::size_t(dibW) * 3;
    bits.insert(bits.end(), src, src + std::size_t(dibW) * 3);
    Pad(bits, 4);
  }
  TBytesOut p;
  for (int i = 0; i < 4; ++i) PutU32(p, 0);
  for (std::int32_t v : {x, y, 0, 0, dibW, dibH}) PutU32(p, std::uint32_t(v));
  // Offsets and sizes of the header and the bits, usage 0, and 0xCC0020, which is GDI's SRCCOPY.
  for (std::uint32_t v : {kInfoAt, kInfoSize, kBitsAt, std::uint32_t(rowBytes * std::size_t(dibH)), 0u, 0xCC0020u})
    PutU32(p, v);
  PutU32(p, std::uint32_t(w));
  PutU32(p, std::uint32_t(h));
  // BITMAPINFOHEADER: size 40, width, height, one plane and 24 bits, followed by six zero fields.
  for (std::int32_t v : {40, dibW, dibH}) PutU32(p, std::uint32_t(v));
  PutU16(p, 1);
  PutU16(p, 24);
  for (int i = 0; i < 6; ++i) PutU32(p, 0);
  p.insert(p.end(), bits.begin(), bits.end());
  return RawRecord(81, p);
}

TEmfBuilder& TEmfBuilder::Bounds(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) {
  bounds_[0] = l, bounds_[1] = t, bounds_[2] = r, bounds_[3] = b;
  return *this;
}

TBytesOut TEmfBuilder::Bytes() const {
  TBytesOut out;
  PutU32(out, 1);
  PutU32(out, kEmfHeaderSize);
  for (std::int32_t v : bounds_) PutU32(out, std::uint32_t(v));
  for (std::int32_t v : frame_) PutU32(out, std::uint32_t(v));
  PutU32(out, 0x464D4520);
  PutU32(out, 0x10000);
  PutU32(out, std::uint32_t(kEmfHeaderSize + records_.size() + 20));
  PutU32(out, count_ + 2);
  PutU16(out, handles_);
  PutU16(out, 0);
  for (int i = 0; i < 3; ++i) PutU32(out, 0);  // description, palette
  for (std::int32_t v : {1000, 1000, 254, 254}) PutU32(out, std::uint32_t(v));
  out.insert(out.end(), records_.begin(), records_.end());
  // EMR_EOF: type 14, size 20, no palette entries, a palette offset of 16, and the record size
  // repeated at the end.
  for (std::uint32_t v : {14u, 20u, 0u, 16u, 20u}) PutU32(out, v);  // EOF
  return out;
}

}  // namespace pictavo::test
