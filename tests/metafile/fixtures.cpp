/*
 * Assembles the shared metafile fixtures from builder call chains, each returning the finished
 * file bytes. The many-record variants also copy out the builder's record offsets, which are
 * positions in the final file, for mutation and fuzz use.
 */
#include "metafile/fixtures.h"

namespace pictavo::test {

TBytesOut RedRectangleWmf(std::int16_t boxSize) {
  // The brush and then the pen take object slots 0 and 1, which the two Selects pick up. The
  // rectangle stays at 10..50 whatever boxSize is, so with boxSize 1 it lies outside the picture.
  return TWmfBuilder(0, 0, boxSize, boxSize, 96)
      .Window(0, 0, boxSize, boxSize)
      .SolidBrush(kRed)
      .Pen(0, 0, kRed)
      .Select(0)
      .Select(1)
      .Rectangle(10, 10, 50, 50)
      .Bytes();
}

TBytesOut TextWmf() {
  return TWmfBuilder(0, 0, 100, 100, 96)
      .Window(0, 0, 100, 100)
      .Font(-20, "Arial")
      .Select(0)
      .Record(0x0102, {1})  // transparent background
      .TextOut(10, 60, "Hello")
      .Bytes();
}

TBytesOut PolygonEmf() {
  // EMF objects carry explicit handle indices (brush 1, font 2). Coordinates are reference pixels:
  // the 2540-unit frame is one inch, which is 100 pixels on the builder's reference device.
  return TEmfBuilder(0, 0, 2540, 2540)
      .SolidBrush(1, kBlue)
      .Select(1)
      .Select(0x80000008)  // NULL_PEN
      .Polygon16({20, 20, 80, 20, 80, 80, 20, 80})
      .Font(2, -12, u"DejaVu Sans")
      .Select(2)
      .ExtTextOutW(2, 84, u"Emf")
      .Bytes();
}

TBytesOut BitmapEmf() {
  // Two top-down rows of B, G, R bytes: red and green, then blue and white.
  const TBytesOut pixels = {0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255};
  return TEmfBuilder(0, 0, 2540, 2540).StretchDib(0, 0, 100, 100, 2, 2, pixels).Bytes();
}

TBytesOut ManyRecordsWmf(std::vector<std::size_t>* records) {
  TWmfBuilder wmf(0, 0, 100, 100, 96);
  wmf.Window(0, 0, 100, 100).SolidBrush(kRed).Pen(0, 3, kBlue).Select(0).Select(1);
  wmf.Font(-20, "Arial").Select(2).Rectangle(10, 10, 50, 50).TextOut(10, 60, "Hello");
  wmf.Record(0x0324, {3, 0, 0, 90, 0, 90, 90}).Record(0x0817, {0, 100, 50, 0, 90, 90, 10, 10});
  wmf.Record(0x001E, {}).Record(0x0416, {50, 50, 0, 0}).Record(0x0418, {90, 90, 0, 0}).Record(0x0127, {-1});
  if (records) *records = wmf.RecordOffsets();
  return wmf.Bytes();
}

TBytesOut ManyRecordsEmf(std::vector<std::size_t>* records) {
  TEmfBuilder emf(0, 0, 2540, 2540);
  emf.SolidBrush(1, kBlue).Select(1).Pen(2, 1, 2, kRed).Select(2).Font(3, -12, u"Sans").Select(3);
  emf.Record(59, {}).Polygon16({20, 20, 80, 20, 80, 80}).Record(60, {}).Record(63, {});
  emf.ExtTextOutW(2, 84, u"Emf").StretchDib(0, 0, 50, 50, 2, 2, {0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255});
  emf.Record(33, {}).Record(30, {0, 0, 50, 50}).Record(45, {0, 0, 90, 90, 90, 45, 45, 0}).Record(34, {-1});
  if (records) *records = emf.RecordOffsets();
  return emf.Bytes();
}

}  // namespace pictavo::test
