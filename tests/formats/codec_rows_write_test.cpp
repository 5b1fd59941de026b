// The writers of the formats that also write from row sources: the bytes a save writes
// are pinned, so that writing from rows instead of a raster changes none of them.
#include <gtest/gtest.h>

#include "codec_rows_support.h"
#include "formats/install.h"
#include "support/test_support.h"

namespace pictavo::test {
namespace {

// Which of the two fixed rasters a case saves.
enum TPicture { kPhoto, kPage };

// One save to pin: the codec slot, the picture, the parameter setter, whether headers are
// streamed, and the digest the bytes must hash to.
struct TWriterCase {
  const char* Name;
  std::int32_t FileType;
  TPicture Picture;
  std::function<void(TImageParams&)> Set;
  // Passed as TWriteContext::StreamHeaders to both the raster save and the row write.
  bool StreamHeaders;
  // When the digest differs, SavesTheBytesPinned prints the actual value in hex.
  std::uint64_t Expected;
  // Whether the writer takes these rows from a row source.
  bool FromRows;
};

// Both tests build the picture anew for each case, so the raster save and the row write see equal
// pixels.
TBitmap Picture(TPicture p) { return p == kPhoto ? PatternBitmap(37, 23, 5) : PageBitmap(45, 17); }

// Only a comment marker with a five-byte payload is added; the IPTC record is flagged changed,
// with no item added.
void AddMarkers(TImageParams& p) {
  const std::uint8_t comment[] = {'h', 'e', 'l', 'l', 'o'};
  p.JpegMarkers.AddMarker(0xFE, comment, sizeof comment);
  p.IptcInfo.UserChanged = true;
}

// Built once, on first use. The interlaced PNG, the palette PNG and the photo written as a G4 page
// are the three cases the row writer must decline.
const std::vector<TWriterCase>& WriterCases() {
  static const std::vector<TWriterCase> cases = {
      {"jpeg default", ftJpeg, kPhoto, [](TImageParams&) {}, false, 0x1b9f00c34fa7113eull, true},
      {"jpeg q90 progressive", ftJpeg, kPhoto, [](TImageParams& p) { p.JpegQuality = 90; p.JpegProgressive = true; }, false, 0x8b632d8fa342d7cdull, true},
      {"jpeg gray", ftJpeg, kPhoto, [](TImageParams& p) { p.JpegColorSpace = jcGrayScale; }, false, 0x5d95ea966f69a418ull, true},
      {"jpeg cmyk", ftJpeg, kPhoto, [](TImageParams& p) { p.JpegColorSpace = jcCmyk; }, false, 0x79e0596e476d3ba7ull, true},
      {"jpeg ycck", ftJpeg, kPhoto, [](TImageParams& p) { p.JpegColorSpace = jcYCbCrK; }, false, 0xaeb66377161c7a72ull, true},
      {"jpeg optimal float", ftJpeg, kPhoto, [](TImageParams& p) { p.JpegOptimalHuffman = true; p.JpegDctMethod = 2; p.JpegSmoothing = 30; }, false, 0x7ce3fc0934611351ull, true},
      {"jpeg markers", ftJpeg, kPhoto, AddMarkers, false, 0xb2f9f8c1d3182e8ull, true},
      {"jpeg block header", ftJpeg, kPhoto, [](TImageParams&) {}, true, 0x1f85512e98130543ull, true},
      {"jpeg page", ftJpeg, kPage, [](TImageParams&) {}, false, 0xc3330a8c5aff8536ull, true},
      {"png rgb", ftPng, kPhoto, [](TImageParams& p) { p.BitsPerSample = 8; p.SamplesPerPixel = 3; }, false, 0x735d0d30a7ac409aull, true},
      {"png rgb paeth level 9", ftPng, kPhoto, [](TImageParams& p) { p.BitsPerSample = 8; p.SamplesPerPixel = 3; p.PngFilter = 2; p.PngCompression = 9; }, false, 0xc0a202ac0c763b14ull, true},
      {"png rgb every filter", ftPng, kPhoto, [](TImageParams& p) { p.BitsPerSample = 8; p.SamplesPerPixel = 3; p.PngFilter = 5; }, false, 0x418d7326e2c5af5cull, true},
      {"png interlaced", ftPng, kPhoto, [](TImageParams& p) { p.BitsPerSample = 8; p.SamplesPerPixel = 3; p.PngInterlaced = true; }, false, 0x220868109fc49480ull, false},
      {"png palette", ftPng, kPhoto, [](TImageParams& p) { p.BitsPerSample = 4; p.SamplesPerPixel = 1; }, false, 0xcdb76c11a7be338aull, false},
      {"png page 1 bit", ftPng, kPage, [](TImageParams& p) { p.BitsPerSample = 1; p.SamplesPerPixel = 1; }, false, 0xc247d9ce750d6a70ull, true},
      {"png page as rgb", ftPng, kPage, [](TImageParams& p) { p.BitsPerSample = 8; p.SamplesPerPixel = 3; }, false, 0x6fdf48bb0b47566cull, true},
      {"tiff rgb", ftTiff, kPhoto, [](TImageParams& p) { p.BitsPerSample = 8; p.SamplesPerPixel = 3; }, false, 0x7d7eb6bf7658e944ull, true},
      {"tiff rgb lzw", ftTiff, kPhoto, [](TImageParams& p) { p.BitsPerSample = 8; p.SamplesPerPixel = 3; p.TiffCompression = tcLzw; }, false, 0x90199805b28acb61ull, true},
      {"tiff rgb deflate", ftTiff, kPhoto, [](TImageParams& p) { p.BitsPerSample = 8; p.SamplesPerPixel = 3; p.TiffCompression = tcDeflate; }, false, 0x27adab1646ccd381ull, true},
      {"tiff rgb packbits", ftTiff, kPhoto, [](TImageParams& p) { p.BitsPerSample = 8; p.SamplesPerPixel = 3; p.TiffCompression = tcPackBits; }, false, 0x83b818014da128c8ull, true},
      {"tiff cmyk", ftTiff, kPhoto, [](TImageParams& p) { p.BitsPerSample = 8; p.SamplesPerPixel = 4; p.TiffPhotometric = tpCmyk; }, false, 0x7aa6d4bc2f9f2ee8ull, true},
      {"tiff cielab", ftTiff, kPhoto, [](TImageParams& p) { p.BitsPerSample = 8; p.SamplesPerPixel = 3; p.TiffPhotometric = tpCieLab; p.TiffDocumentName = "doc"; }, false, 0x724dae142054aacdull, true},
      {"tiff block header", ftTiff, kPhoto, [](TImageParams& p) { p.BitsPerSample = 8; p.SamplesPerPixel = 3; }, true, 0xbe1dd043f7c230c3ull, true},
      {"tiff page", ftTiff, kPage, [](TImageParams& p) { p.BitsPerSample = 1; p.SamplesPerPixel = 1; }, false, 0x4ace655eebdc74ceull, true},
      {"tiff page g3 2d", ftTiff, kPage, [](TImageParams& p) { p.BitsPerSample = 1; p.SamplesPerPixel = 1; p.TiffCompression = tcG3Fax2d; }, false, 0xb6bc403400f5ea9ull, true},
      {"tiff page g4", ftTiff, kPage, [](TImageParams& p) { p.BitsPerSample = 1; p.SamplesPerPixel = 1; p.TiffCompression = tcG4Fax; p.TiffPageNumber = 2; p.TiffPageCount = 3; }, false, 0xc39664f7e2daeb8ull, true},
      {"tiff page modified huffman", ftTiff, kPage, [](TImageParams& p) { p.BitsPerSample = 1; p.SamplesPerPixel = 1; p.TiffCompression = tcCcitt1d; }, false, 0xb1dc19eea0e6ec5aull, true},
      {"tiff page as rgb", ftTiff, kPage, [](TImageParams& p) { p.BitsPerSample = 8; p.SamplesPerPixel = 3; }, false, 0xcbe3afb885816f1full, true},
      {"tiff photo as page", ftTiff, kPhoto, [](TImageParams& p) { p.BitsPerSample = 1; p.SamplesPerPixel = 1; p.TiffCompression = tcG4Fax; }, false, 0xda1717fbbe4973ecull, false},
  };
  return cases;
}

class CodecRowsWrite : public ::testing::Test {
 protected:
  // Both installers run once before the suite's first test.
  static void SetUpTestSuite() {
    InstallFormatCodecs();
    InstallLzwHooks();
  }
};

// One raster save per case: it must not abort and must hash to the pinned digest, which the row
// writes are checked against too.
TEST_F(CodecRowsWrite, SavesTheBytesPinned) {
  for (const TWriterCase& c : WriterCases()) {
    TImageParams params;
    c.Set(params);
    const TSaved saved = SaveThrough(c.FileType, Picture(c.Picture), params, c.StreamHeaders);
    EXPECT_FALSE(saved.Aborted) << c.Name << ": " << saved.Reason;
    EXPECT_EQ(Digest(saved.Bytes), c.Expected) << c.Name << std::hex << " 0x" << Digest(saved.Bytes);
  }
}

// A raster handed out the way a streaming reader hands out rows: top-down only, in bands
// of its own height, copied into a buffer of its own (in R,G,B order when asked) so that a
// writer cannot lean on the raster's layout.
class TBandedRows final : public TRowSource {
 public:
  // RgbOrder is set only for pxRgb24 rasters, so a page ignores rgbOrder and is handed out as it
  // lies.
  TBandedRows(const TBitmap& bitmap, bool rgbOrder, std::int32_t preferred)
      : TRowSource({bitmap.Width(), bitmap.Height(), bitmap.PixelFormat(), rgbOrder && bitmap.PixelFormat() == pxRgb24}),
        bitmap_(bitmap), preferred_(preferred) {}
  // The writer must ask for rows top-down with no gap or repeat: each call has to start where the
  // last one ended.
  TRowBand Rows(std::int32_t y, std::int32_t count) override {
    EXPECT_EQ(y, next_) << "rows asked out of order";
    next_ = y + count;
    // Five bytes past each row's data are filled like the rest with 0xA5. A writer that reads past
    // RowBytes, or assumes a packed stride, gets different bytes.
    const std::int64_t stride = layout_.RowBytes() + 5;
    band_.assign(std::size_t(stride * count), 0xA5);
    for (std::int32_t i = 0; i < count; ++i) {
      std::uint8_t* row = band_.data() + stride * i;
      std::copy_n(bitmap_.RowStart(y + i), layout_.RowBytes(), row);
      // Swaps the first and third byte of every pixel, turning the raster's B,G,R into R,G,B.
      if (layout_.RgbOrder)
        for (std::int32_t x = 0; x < layout_.Width; ++x) std::swap(row[3 * x], row[3 * x + 2]);
    }
    // The band points into band_, which the next call overwrites.
    return {band_.data(), stride, count};
  }
  std::int32_t PreferredRows() const override { return preferred_; }

 private:
  // Held by reference, so the raster must outlive the source, as `picture` does in the test loop.
  const TBitmap& bitmap_;
  std::int32_t preferred_;
  std::int32_t next_ = 0;
  std::vector<std::uint8_t> band_;
};

// Every case runs with both channel orders and at preferred heights 1, 3 and 1000; 1000 exceeds
// the height of either picture.
TEST_F(CodecRowsWrite, WritesTheSameBytesFromRows) {
  for (const TWriterCase& c : WriterCases())
    for (const bool rgbOrder : {false, true})
      for (const std::int32_t preferred : {1, 3, 1000}) {
        SCOPED_TRACE(std::string(c.Name) + (rgbOrder ? ", R,G,B rows" : ", B,G,R rows") + " in bands of " +
                     std::to_string(preferred));
        const TFormatCodec& codec = FormatCodec(c.FileType);
        const TBitmap picture = Picture(c.Picture);
        TBandedRows rows(picture, rgbOrder, preferred);
        TImageParams params;
        c.Set(params);
        TWriteContext ctx;
        ctx.StreamHeaders = c.StreamHeaders;
        // Each codec slot used here must offer both row-writing hooks.
        ASSERT_TRUE(codec.CanWriteRows && codec.WriteRows);
        // CanWriteRows must match FromRows exactly; a declined case ends after this check.
        ASSERT_EQ(codec.CanWriteRows(rows.Layout(), params, ctx), c.FromRows);
        if (!c.FromRows) continue;
        TMemoryStream out;
        TLocalProgress progress;
        codec.WriteRows(out, rows, params, progress.Link, ctx);
        EXPECT_FALSE(progress.Aborted) << progress.Reason;
        // Writing from rows must give the raster save's pinned digest, whatever the channel order
        // and band height.
        EXPECT_EQ(Digest(out.Data()), c.Expected);
      }
}

}  // namespace
}  // namespace pictavo::test
