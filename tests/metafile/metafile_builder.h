#pragma once
// Builds Windows metafiles and enhanced metafiles record by record for the tests and the
// fuzz corpus: headers with their sizes filled in, records with their parameters as GDI
// stores them.
#include <cstdint>
#include <string>
#include <vector>

namespace pictavo::test {

using TBytesOut = std::vector<std::uint8_t>;

void PutU16(TBytesOut& out, std::uint32_t v);
void PutU32(TBytesOut& out, std::uint32_t v);

// A placeable WMF: records of 16-bit words, parameters in the order the file stores them
// (reversed against the call: y before x, bottom before top).
class TWmfBuilder {
 public:
  TWmfBuilder(std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom, std::uint16_t inch,
              std::uint16_t objects = 8);
  TWmfBuilder& Record(std::uint16_t function, const std::vector<std::int32_t>& words);
  TWmfBuilder& RawRecord(std::uint16_t function, const TBytesOut& params);
  // Common records, with arguments in call order.
  TWmfBuilder& Window(std::int16_t x, std::int16_t y, std::int16_t w, std::int16_t h);
  TWmfBuilder& SolidBrush(std::uint32_t colorRef);
  TWmfBuilder& Pen(std::uint16_t style, std::int16_t width, std::uint32_t colorRef);
  TWmfBuilder& Font(std::int16_t height, const std::string& face);
  TWmfBuilder& Select(std::uint16_t index);
  TWmfBuilder& Rectangle(std::int16_t l, std::int16_t t, std::int16_t r, std::int16_t b);
  TWmfBuilder& TextOut(std::int16_t x, std::int16_t y, const std::string& text);
  // The finished file, ending with META_EOF.
  TBytesOut Bytes() const;
  // Offsets of each record (after the headers), for mutation tests.
  const std::vector<std::size_t>& RecordOffsets() const { return offsets_; }

 private:
  TBytesOut placeable_, records_;
  std::vector<std::size_t> offsets_;
  std::uint16_t objects_;
  std::uint32_t maxRecord_ = 3;
};

// An EMF: a header record with frame (0.01 mm) and bounds, on a reference device of
// 1000 x 1000 pixels over 254 x 254 mm (100 dpi), then records of 32-bit fields.
class TEmfBuilder {
 public:
  TEmfBuilder(std::int32_t frameLeft, std::int32_t frameTop, std::int32_t frameRight, std::int32_t frameBottom,
              std::uint16_t handles = 8);
  TEmfBuilder& Record(std::uint32_t type, const std::vector<std::int32_t>& fields);
  TEmfBuilder& RawRecord(std::uint32_t type, const TBytesOut& params);
  TEmfBuilder& SolidBrush(std::uint32_t index, std::uint32_t colorRef);
  TEmfBuilder& Pen(std::uint32_t index, std::uint32_t style, std::int32_t width, std::uint32_t colorRef);
  TEmfBuilder& Font(std::uint32_t index, std::int32_t height, const std::u16string& face);
  TEmfBuilder& Select(std::uint32_t index);
  TEmfBuilder& Polygon16(const std::vector<std::int16_t>& xy);
  TEmfBuilder& ExtTextOutW(std::int32_t x, std::int32_t y, const std::u16string& text);
  // STRETCHDIBITS of a 24-bit bottom-up DIB given as rows top-down of B, G, R bytes.
  TEmfBuilder& StretchDib(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::int32_t dibW,
                          std::int32_t dibH, const TBytesOut& bgrTopDown);
  TEmfBuilder& Bounds(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b);
  TBytesOut Bytes() const;
  const std::vector<std::size_t>& RecordOffsets() const { return offsets_; }

 private:
  std::int32_t frame_[4], bounds_[4] = {0, 0, 0, 0};
  std::uint16_t handles_;
  TBytesOut records_;
  std::vector<std::size_t> offsets_;
  std::uint32_t count_ = 0;
};

}  // namespace pictavo::test
