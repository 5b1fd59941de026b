// Whole fax pages: random black-and-white pages coded by libtiff's tiffcp and by our
// own writer, in every fax scheme, decode to the page they were made from, as libtiff
// decodes them too.
#include <gtest/gtest.h>

#include <random>

#include "formats/install.h"
#include "tiff_test_support.h"

namespace pictavo::test {
namespace {

// Runs of alternating colour whose lengths come from `longest`: 1-3 pixels gives a page
// of noise with nearly every code a vertical one, a few hundred gives blocks where the
// coders reach for horizontal and pass modes and make-up codes.
TBitmap RandomPage(std::int32_t width, std::int32_t height, int longest, std::uint32_t seed) {
  TBitmap page(width, height, pxMono1);
  std::mt19937 random(seed);
  for (std::int32_t y = 0; y < height; ++y) {
    std::uint8_t* row = page.RowStart(y);
    bool white = random() % 2 != 0;
    for (std::int32_t x = 0; x < width;) {
      const std::int32_t run = 1 + std::int32_t(random() % std::uint32_t(longest));
      for (const std::int32_t end = std::min(width, x + run); x < end; ++x) {
        const std::uint8_t bit = std::uint8_t(0x80 >> (x % 8));
        row[x / 8] = std::uint8_t(white ? row[x / 8] | bit : row[x / 8] & ~bit);
      }
      white = !white;
    }
    // Rows repeated from the one above are all vertical codes of offset 0.
    if (y % 7 == 3) std::copy(page.RowStart(y - 1), page.RowStart(y - 1) + page.RowBytes(), row);
    if (width % 8) row[width / 8] |= std::uint8_t(0xFF >> (width % 8));  // decoders leave padding white
  }
  return page;
}

// The bytes of every row up to the last pixel, padding bits included.
std::int32_t DifferingRows(const TBitmap& a, const TBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height() || a.PixelFormat() != pxMono1) return -1;
  const std::size_t bytes = (std::size_t(a.Width()) + 7) / 8;
  std::int32_t n = 0;
  for (std::int32_t y = 0; y < a.Height(); ++y) n += !std::equal(a.RowStart(y), a.RowStart(y) + bytes, b.RowStart(y));
  return n;
}

class FaxPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallTiffLzwHooks();
    PICTAVO_REQUIRE_TOOL("tiffcp");
  }
  void Write(const TBitmap& page, TTiffCompression compression, const std::string& path) {
    TImageParams params;
    params.BitsPerSample = params.SamplesPerPixel = 1;
    params.TiffCompression = compression;
    TLocalProgress progress;
    TFileStream file(path, TFileStream::fmCreate);
    WriteTiffStream(file, page, params, progress.Link);
    ASSERT_FALSE(progress.Aborted) << progress.Reason;
  }
  // Our decode of `path` and libtiff's (through tiffcp -c none) both give `page`; with
  // `padding`, ours also leaves the bits after the last pixel white, as the decoder does
  // when the file is stored white-is-zero (tiffcp keeps the source's black-is-zero,
  // which the reader then turns round, padding and all).
  void ExpectDecodesTo(const std::string& path, const TBitmap& page, bool padding) {
    TTiffRead ours;
    ReadTiff(path, ours);
    ASSERT_FALSE(ours.Progress.Aborted) << ours.Progress.Reason;
    EXPECT_EQ(DifferingPixels(ours.Bitmap, page), 0) << "ours";
    if (padding) {
      EXPECT_EQ(DifferingRows(ours.Bitmap, page), 0) << "ours, with the padding";
    }
    const std::string plain = dir_.File("plain.tif");
    ASSERT_EQ(test::Run("tiffcp -c none " + ShellQuote(path) + " " + ShellQuote(plain)), 0);
    TTiffRead theirs;
    ReadTiff(plain, theirs);
    EXPECT_EQ(DifferingPixels(theirs.Bitmap, page), 0) << "libtiff";
  }
  TempDir dir_;
};

struct TPageKind {
  std::int32_t Width, Height;
  int Longest;
};
// Widths of one pixel, one short of a 64-pixel word, a fax line and one past an A4 page
// at 300 dpi.
constexpr TPageKind kPages[] = {{1, 9, 2}, {127, 40, 3}, {1728, 60, 3}, {1728, 30, 400}, {2481, 50, 60}};

TEST_F(FaxPagesTest, PagesCodedByTiffcpDecodeToThePage) {
  const char* options[] = {"-c g3", "-c g3:2d", "-c g3:2d:fill", "-c g4", "-c g4 -f lsb2msb", "-c g4 -r 7"};
  std::uint32_t seed = 1;
  for (const TPageKind& k : kPages) {
    const TBitmap page = RandomPage(k.Width, k.Height, k.Longest, seed++);
    const std::string plain = dir_.File("page.tif");
    Write(page, tcUncompressed, plain);
    for (const char* o : options) {
      SCOPED_TRACE(::testing::Message() << k.Width << "x" << k.Height << " runs to " << k.Longest << ", " << o);
      const std::string coded = dir_.File("coded.tif");
      ASSERT_EQ(test::Run("tiffcp " + std::string(o) + " " + ShellQuote(plain) + " " + ShellQuote(coded)), 0);
      ExpectDecodesTo(coded, page, false);
    }
  }
}

TEST_F(FaxPagesTest, PagesCodedByOurWriterDecodeToThePage) {
  std::uint32_t seed = 100;
  for (const TPageKind& k : kPages) {
    const TBitmap page = RandomPage(k.Width, k.Height, k.Longest, seed++);
    for (TTiffCompression c : {tcCcitt1d, tcG3Fax1d, tcG3Fax2d, tcG4Fax}) {
      SCOPED_TRACE(::testing::Message() << k.Width << "x" << k.Height << " runs to " << k.Longest << ", scheme "
                                        << int(c));
      const std::string coded = dir_.File("ours.tif");
      Write(page, c, coded);
      ExpectDecodesTo(coded, page, true);
    }
  }
}

}  // namespace
}  // namespace pictavo::test
