// Damaged metafiles: every prefix of the test files and mutations of their records must
// end in an error or a partial picture, never a crash, a hang or a huge allocation.
#include <gtest/gtest.h>

#include <memory>

#include "imageio/stream.h"
#include "metafile/fixtures.h"
#include "platform/metafile/metafile.h"
#include "platform/metafile/qt/qt_canvas.h"

namespace pictavo {
namespace {

using test::TBytesOut;

// Sizes and plays as a load would, at the natural size capped to keep the test quick.
void Exercise(const TBytesOut& bytes) {
  const metafile::TBytes file(bytes.data(), bytes.size());
  std::int32_t w = 64, h = 64;
  try {
    const metafile::TMetafileSize size = metafile::MeasureMetafile(file, 96, 96);
    w = std::int32_t(std::min<std::int64_t>(size.Width, 200));
    h = std::int32_t(std::min<std::int64_t>(size.Height, 200));
  } catch (const EStreamError&) {
  }
  TBitmap image(w, h);
  std::unique_ptr<metafile::TCanvas> canvas(
      metafile::CreateQtCanvas({image.Bits(), image.Width(), image.Height(), image.RowBytes()}));
  metafile::PlayMetafile(file, *canvas, w, h);
}

struct TFixture {
  const char* Name;
  TBytesOut Bytes;
  std::vector<std::size_t> Records;
  bool Enhanced;
};

std::vector<TFixture> Fixtures() {
  std::vector<TFixture> fixtures{{"wmf", {}, {}, false}, {"emf", {}, {}, true}};
  fixtures[0].Bytes = test::ManyRecordsWmf(&fixtures[0].Records);
  fixtures[1].Bytes = test::ManyRecordsEmf(&fixtures[1].Records);
  return fixtures;
}

void Put32(TBytesOut& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
}

TEST(MetafileRobustness, EveryPrefixPlaysOrFails) {
  for (const TFixture& f : Fixtures()) {
    SCOPED_TRACE(f.Name);
    for (std::size_t n = 0; n <= f.Bytes.size(); ++n) Exercise(TBytesOut(f.Bytes.begin(), f.Bytes.begin() + n));
  }
}

TEST(MetafileRobustness, MutatedRecordsPlayOrFail) {
  for (const TFixture& f : Fixtures()) {
    SCOPED_TRACE(f.Name);
    const std::size_t sizeAt = f.Enhanced ? 4 : 0;
    for (std::size_t r : f.Records) {
      const std::uint32_t sizes[] = {0, 1, 3, 0x7FFFFFFF, 0xFFFFFFFF};
      for (std::uint32_t s : sizes) {
        TBytesOut b = f.Bytes;
        Put32(b, r + sizeAt, s);
        Exercise(b);
      }
      // Every parameter word as a huge count, a negative coordinate, a handle of 0xFFFF.
      const std::size_t paramsAt = r + (f.Enhanced ? 8 : 6);
      const std::size_t end = r + (f.Enhanced ? 8 + (f.Bytes[r + 4] | f.Bytes[r + 5] << 8) : 2 * f.Bytes[r]);
      for (std::size_t at = paramsAt; at + 2 <= std::min(end, f.Bytes.size()); at += 2)
        for (std::uint16_t v : {0xFFFF, 0x8000, 0x7FFF}) {
          TBytesOut b = f.Bytes;
          b[at] = std::uint8_t(v);
          b[at + 1] = std::uint8_t(v >> 8);
          Exercise(b);
        }
    }
  }
}

TEST(MetafileRobustness, AMillionSavedStatesAreCapped) {
  test::TWmfBuilder wmf(0, 0, 100, 100, 96);
  wmf.Window(0, 0, 100, 100);
  for (int i = 0; i < 1000000; ++i) wmf.Record(0x001E, {});
  wmf.SolidBrush(test::kRed).Select(0).Rectangle(10, 10, 50, 50).Record(0x0127, {-1000000});
  const TBytesOut bytes = wmf.Bytes();
  TBitmap image(99, 99);
  image.Fill(RgbColor(255, 255, 255));
  std::unique_ptr<metafile::TCanvas> canvas(
      metafile::CreateQtCanvas({image.Bits(), image.Width(), image.Height(), image.RowBytes()}));
  EXPECT_EQ(metafile::PlayMetafile({bytes.data(), bytes.size()}, *canvas, 100, 100), "");
  EXPECT_EQ(image.GetPixel(30, 30).ToColor(), RgbColor(255, 0, 0));
}

}  // namespace
}  // namespace pictavo
