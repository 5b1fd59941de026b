/*
 * Tests the ICO and CUR readers on files that test::BuildIcon assembles from IconSpec fields. The
 * cases cover palette, 1-bit and true-colour images with their AND masks and backgrounds,
 * directory versus header sizes, image selection, damaged entries, embedded PNG images handed to
 * the installed PNG codec, and the stream detectors. Reads go through test::ReadBytes into a
 * Loaded that holds the bitmap, alpha mask, parameters and abort state. The PNG tests swap the
 * codec table entry with PngCodecSwap, whose destructor puts the previous reader back. FakePngRead
 * records in seenPng and seenMask what the ICO reader passed it.
 */
#include <gtest/gtest.h>

#include "bmp_fixtures.h"
#include "formats/ico.h"
#include "formats/install.h"
#include "imageio/codec_table.h"
#include "imageio/detect.h"
#include "support/test_support.h"

// Cases name only the fields of the file they change; the rest keep their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace pictavo {
namespace {

using test::IconSpec;
using test::Loaded;
using Row = std::vector<std::uint8_t>;

constexpr TBgrTriple kWhite{255, 255, 255};
const std::vector<TBgrTriple> kFour = {{0, 0, 0}, {0, 0, 255}, {0, 255, 0}, {255, 0, 0}};

// A 2x2 4-bit image: bottom row indices 1 2, top row 3 0; the top-right pixel transparent.
IconSpec FourBitIcon() {
  // Rows are padded to four bytes and stored bottom row first. 0x12 packs indices 1 and 2, high
  // nibble first, and 0x30 packs 3 and 0. The AND byte 0x40 sets the second bit of the top row.
  return {.EntryWidth = 2, .EntryHeight = 2, .ColorCount = 4, .Width = 2, .Height = 2, .Bits = 4, .Palette = kFour,
          .Xor = {0x12, 0, 0, 0, 0x30, 0, 0, 0}, .And = {0, 0, 0, 0, 0x40, 0, 0, 0}};
}

TEST(IcoRead, PaletteImagesTakeTheBackgroundUnderTheAndMask) {
  Loaded l;
  // This background replaces the masked pixels of palette images.
  l.Params.IcoBackground = {7, 8, 9};
  test::ReadBytes(test::BuildIcon(1, {FourBitIcon()}), ftIco, l);
  ASSERT_FALSE(l.Aborted) << l.Reason;
  EXPECT_EQ(l.Params.BitsPerSample, 4);
  EXPECT_EQ(l.Params.SamplesPerPixel, 1);
  EXPECT_EQ(l.Params.ColorMapCount(), 4);
  EXPECT_EQ(l.Bitmap.GetPixel(0, 1), kFour[1]);
  EXPECT_EQ(l.Bitmap.GetPixel(1, 1), kFour[2]);
  EXPECT_EQ(l.Bitmap.GetPixel(0, 0), kFour[3]);
  EXPECT_EQ(l.Bitmap.GetPixel(1, 0), (TBgrTriple{7, 8, 9}));
  EXPECT_EQ(l.Alpha.GetPixel(1, 0), 0);
  EXPECT_EQ(l.Alpha.GetPixel(0, 0), 255);
  EXPECT_FALSE(l.Alpha.Full);
}

TEST(IcoRead, OneBitIconsInvertUnderTheMaskOnlyForWhite) {
  // XOR bits: bottom row 1 0, top row 0 0; AND marks the top-left pixel.
  const IconSpec mono{.EntryWidth = 2, .EntryHeight = 2, .Width = 2, .Height = 2, .Bits = 1,
                      .Palette = {{0, 0, 0}, kWhite}, .Xor = {0x80, 0, 0, 0, 0, 0, 0, 0}, .And = {0, 0, 0, 0, 0x80, 0, 0, 0}};
  for (bool white : {true, false}) {
    Loaded l;
    l.Params.IcoBackground = white ? kWhite : TBgrTriple{0, 0, 0};
    test::ReadBytes(test::BuildIcon(1, {mono}), ftIco, l);
    ASSERT_FALSE(l.Aborted) << l.Reason;
    ASSERT_EQ(l.Bitmap.PixelFormat(), pxMono1);
    EXPECT_EQ(l.Bitmap.GetPixel(0, 1).Red, 255);
    // Under the mask, a white background reads as set (255) and a black one as clear (0). The
    // alpha is 0 either way.
    EXPECT_EQ(l.Bitmap.GetPixel(0, 0).Red, white ? 255 : 0);
    EXPECT_EQ(l.Alpha.GetPixel(0, 0), 0);
  }
}

TEST(IcoRead, TrueColourIconsUseAlphaOrTheAndMask) {
  // 32 bits with alpha: the alpha goes to the mask, and only fully transparent pixels
  // take the background.
  const IconSpec alpha{.Width = 2, .Height = 1, .Bits = 32, .Xor = {10, 20, 30, 255, 40, 50, 60, 0}, .And = {0, 0, 0, 0}};
  const IconSpec halfAlpha{.Width = 1, .Height = 1, .Bits = 32, .Xor = {10, 20, 30, 128}};
  // 32 bits with no alpha at all, 24 and 16 bits: the AND mask decides.
  const IconSpec noAlpha{.Width = 2, .Height = 1, .Bits = 32, .Xor = {10, 20, 30, 0, 40, 50, 60, 0}, .And = {0x40, 0, 0, 0}};
  const IconSpec rgb24{.Width = 2, .Height = 1, .Bits = 24, .Xor = {10, 20, 30, 40, 50, 60, 0, 0}, .And = {0x40, 0, 0, 0}};
  // 0x7C1F in 5-5-5 gives red and blue 31 and green 0, each scaled by 8 to 248.
  const IconSpec rgb16{.Width = 2, .Height = 1, .Bits = 16, .Xor = {0x1F, 0x7C, 0xFF, 0x7F}, .And = {0x40, 0, 0, 0}};
  // The second pixel is transparent in every case and takes the default background, which these
  // expectations show is white.
  const struct {
    IconSpec Spec;
    TBgrTriple First;
    std::uint8_t FirstAlpha, SecondAlpha;
  } cases[] = {
      {alpha, {10, 20, 30}, 255, 0},
      {noAlpha, {10, 20, 30}, 255, 0},
      {rgb24, {10, 20, 30}, 255, 0},
      {rgb16, {248, 0, 248}, 255, 0},
  };
  for (const auto& c : cases) {
    Loaded l;
    test::ReadBytes(test::BuildIcon(1, {c.Spec}), ftIco, l);
    ASSERT_FALSE(l.Aborted) << c.Spec.Bits << ": " << l.Reason;
    EXPECT_EQ(l.Params.BitsPerSample, 8);
    EXPECT_EQ(l.Params.SamplesPerPixel, 3);
    EXPECT_EQ(l.Bitmap.GetPixel(0, 0), c.First) << c.Spec.Bits;
    EXPECT_EQ(l.Bitmap.GetPixel(1, 0), kWhite) << c.Spec.Bits;
    EXPECT_EQ(l.Alpha.GetPixel(0, 0), c.FirstAlpha);
    EXPECT_EQ(l.Alpha.GetPixel(1, 0), c.SecondAlpha);
  }
  // 5-6-5 bit fields: the masks follow the header.
  const IconSpec rgb565{.Width = 1, .Height = 1, .Bits = 16, .Compression = 3,
                        .Xor = {0x00, 0xF8, 0, 0, 0xE0, 0x07, 0, 0, 0x1F, 0, 0, 0, 0xE0, 0x07, 0, 0},
                        .And = {0, 0, 0, 0}};
  Loaded fields;
  test::ReadBytes(test::BuildIcon(1, {rgb565}), ftIco, fields);
  ASSERT_FALSE(fields.Aborted) << fields.Reason;
  EXPECT_EQ(fields.Bitmap.GetPixel(0, 0), (TBgrTriple{0, 252, 0}));
  Loaded half;
  test::ReadBytes(test::BuildIcon(1, {halfAlpha}), ftIco, half);
  ASSERT_FALSE(half.Aborted) << half.Reason;
  // Partial alpha keeps the pixel's own colour; only alpha 0 brings in the background.
  EXPECT_EQ(half.Bitmap.GetPixel(0, 0), (TBgrTriple{10, 20, 30}));
  EXPECT_EQ(half.Alpha.GetPixel(0, 0), 128);
}

TEST(IcoRead, HeaderSizeWinsOverADifferingDirectory) {
  // The directory says 32 by 32 and the bitmap header says 48 by 48. The data is sized for 48: 48
  // * 48 * 3 colour bytes and 48 AND rows of 8 bytes each (48 bits padded to 64).
  IconSpec big{.EntryWidth = 32, .EntryHeight = 32, .Width = 48, .Height = 48, .Bits = 24,
               .Xor = Row(48 * 48 * 3, 0), .And = Row(48 * 8, 0)};
  Loaded l;
  test::ReadBytes(test::BuildIcon(1, {big}), ftIco, l);
  ASSERT_FALSE(l.Aborted) << l.Reason;
  EXPECT_EQ(l.Params.Width, 48);
  EXPECT_EQ(l.Params.Height, 48);
  // Cursors trust the directory.
  big.Xor.resize(32 * 32 * 3);
  big.And.resize(32 * 4);
  Loaded cursor;
  test::ReadBytes(test::BuildIcon(2, {big}), ftCur, cursor);
  ASSERT_FALSE(cursor.Aborted) << cursor.Reason;
  EXPECT_EQ(cursor.Params.Width, 32);
}

TEST(IcoRead, ImageIndexSelectsAndOutOfRangeChangesNothing) {
  IconSpec second = FourBitIcon();
  // The second image's palette is all 9s, so any pixel shows which image was read.
  second.Palette = {{9, 9, 9}, {9, 9, 9}, {9, 9, 9}, {9, 9, 9}};
  const auto file = test::BuildIcon(1, {FourBitIcon(), second});
  Loaded l;
  l.Params.IcoImageIndex = 1;
  test::ReadBytes(file, ftIco, l);
  ASSERT_FALSE(l.Aborted) << l.Reason;
  EXPECT_EQ(l.Bitmap.GetPixel(0, 0), (TBgrTriple{9, 9, 9}));
  for (int index : {-1, 2}) {
    Loaded outside;
    outside.Params.IcoImageIndex = index;
    // A sentinel: an out-of-range index must return before the parameters are touched.
    outside.Params.Width = 77;
    test::ReadBytes(file, ftIco, outside);
    EXPECT_FALSE(outside.Aborted);
    EXPECT_EQ(outside.Params.Width, 77);
    EXPECT_TRUE(outside.Bitmap.Empty());
  }
}

TEST(IcoRead, BitsComeFromTheColourCountWhenMissing) {
  IconSpec counted = FourBitIcon();
  // With no bit count in the header, the depth comes from the directory's colour count: 16 colours
  // give 4 bits.
  counted.Bits = 0;
  counted.ColorCount = 16;
  counted.Palette.resize(16);
  Loaded l;
  test::ReadBytes(test::BuildIcon(1, {counted}), ftIco, l);
  ASSERT_FALSE(l.Aborted) << l.Reason;
  EXPECT_EQ(l.Params.BitsPerSample, 4);
  counted.ColorCount = 0;
  Loaded none;
  // Preset so the check below shows the parameters were reset to their defaults even though the
  // read aborts.
  none.Params.DpiX = 1;
  test::ReadBytes(test::BuildIcon(1, {counted}), ftIco, none);
  EXPECT_TRUE(none.Aborted);
  EXPECT_EQ(none.Params.DpiX, DefaultDpiX());
}

TEST(IcoRead, BitmapFilesNamedIconLoadAsBitmaps) {
  Loaded l;
  // BuildBmp bytes passed as ftIco load through the bitmap path and come out opaque.
  test::ReadBytes(test::BuildBmp({.Width = 1, .Height = 1, .Pixels = {1, 2, 3, 0}}), ftIco, l);
  ASSERT_FALSE(l.Aborted) << l.Reason;
  EXPECT_EQ(l.Bitmap.GetPixel(0, 0), (TBgrTriple{1, 2, 3}));
  EXPECT_EQ(l.Alpha.GetPixel(0, 0), 255);
}

TEST(CurRead, HotSpotBackgroundAndDeepImages) {
  IconSpec arrow = FourBitIcon();
  // In a cursor directory, the planes and bit-count fields hold the hot spot, here x = 5 and y =
  // 9.
  arrow.Planes = 5;
  arrow.EntryBits = 9;
  Loaded l;
  l.Params.CurBackground = {1, 1, 1};
  l.Params.IcoBackground = {2, 2, 2};
  test::ReadBytes(test::BuildIcon(2, {arrow}), ftCur, l);
  ASSERT_FALSE(l.Aborted) << l.Reason;
  EXPECT_EQ(l.Params.CurXHotSpot, 5);
  EXPECT_EQ(l.Params.CurYHotSpot, 9);
  // Cursors take CurBackground, not IcoBackground, under the mask.
  EXPECT_EQ(l.Bitmap.GetPixel(1, 0), (TBgrTriple{1, 1, 1}));
  // A 32-bit cursor has no colour table to read, however many bits its header gives.
  const IconSpec deep{.Width = 1, .Height = 1, .Bits = 32, .Xor = {5, 6, 7, 255}, .And = {0, 0, 0, 0}};
  Loaded d;
  test::ReadBytes(test::BuildIcon(2, {deep}), ftCur, d);
  ASSERT_FALSE(d.Aborted) << d.Reason;
  EXPECT_EQ(d.Params.ColorMapCount(), 0);
  EXPECT_EQ(d.Bitmap.GetPixel(0, 0), (TBgrTriple{5, 6, 7}));
}

TEST(IcoRead, DamagedImagesFailWithAReason) {
  IconSpec shortRows = FourBitIcon();
  // Two AND bytes where two rows of four are needed.
  shortRows.And.resize(2);
  IconSpec deepPalette = FourBitIcon();
  // A 3-bit palette depth, which the reader does not accept.
  deepPalette.Bits = 3;
  IconSpec huge = FourBitIcon();
  // With the directory size zeroed, the header's 2^20 by 2^20 = 2^40 pixels decide, which is past
  // the 2^28 limit.
  huge.EntryWidth = 0;
  huge.EntryHeight = 0;
  huge.Width = 1 << 20;
  huge.Height = 1 << 20;
  const struct {
    IconSpec Spec;
    const char* Reason;
  } cases[] = {
      {shortRows, "the file ends inside the icon's AND mask"},
      {deepPalette, "icon images of this depth are not supported"},
      {huge, "image larger than the 2^28-pixel limit"},
  };
  for (const auto& c : cases) {
    Loaded l;
    test::ReadBytes(test::BuildIcon(1, {c.Spec}), ftIco, l);
    EXPECT_TRUE(l.Aborted);
    EXPECT_EQ(l.Reason, c.Reason);
  }
  auto file = test::BuildIcon(1, {FourBitIcon()});
  // Bytes 18 to 21 are the first entry's image offset, and 5000 lies past the end of this small
  // file.
  test::SetU32Bytes(file, 18, 5000);
  Loaded offset;
  test::ReadBytes(file, ftIco, offset);
  EXPECT_EQ(offset.Reason, "the icon image offset is past the end of the file");
}

// Swaps in a PNG codec for one test and puts the previous one back.
class PngCodecSwap {
 public:
  // saved_ is read again after InstallFormatCodecs, so the destructor restores the installed PNG
  // codec rather than whatever was there before.
  explicit PngCodecSwap(TReadProc read) : saved_(FormatCodec(ftPng)) {
    InstallFormatCodecs();
    saved_ = FormatCodec(ftPng);
    // Only the read procedure is set; the other two slots are null.
    InstallFormatCodec(ftPng, {read, nullptr, nullptr});
  }
  ~PngCodecSwap() { InstallFormatCodec(ftPng, saved_); }
 private:
  TFormatCodec saved_;
};

const Row kPngEntry = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 1, 2, 3};
Row seenPng;
TImageMask* seenMask = nullptr;

// The stream holds just the entry's PNG bytes, and all of them are copied. The context's alpha
// target is recorded so the test can check that the ICO reader passed its own mask.
void FakePngRead(TStream& stream, TBitmap& bitmap, TImageParams&, TIOProgress&, const TReadContext& ctx) {
  seenPng.assign(std::size_t(stream.Size()), 0);
  stream.Read(seenPng.data(), stream.Size());
  seenMask = ctx.Alpha;
  bitmap.SetSize(3, 3);
}

TEST(IcoRead, PngImagesGoThroughThePngReader) {
  // Planes 4 in a cursor entry becomes the x hot spot, which must survive the PNG path.
  const auto file = test::BuildIcon(2, {IconSpec{.Planes = 4, .Png = kPngEntry}});
  {
    // A null reader leaves the PNG entry unreadable, and the read must abort with a reason.
    PngCodecSwap none(nullptr);
    Loaded l;
    test::ReadBytes(file, ftCur, l);
    EXPECT_TRUE(l.Aborted);
    EXPECT_EQ(l.Reason, "this icon image is stored as PNG, and no PNG reader is available");
  }
  PngCodecSwap fake(FakePngRead);
  Loaded l;
  test::ReadBytes(file, ftCur, l);
  EXPECT_FALSE(l.Aborted) << l.Reason;
  // The PNG reader receives exactly the entry's bytes, starting at the PNG signature.
  EXPECT_EQ(seenPng, kPngEntry);
  EXPECT_EQ(seenMask, &l.Alpha);
  EXPECT_EQ(l.Params.CurXHotSpot, 4);
  EXPECT_EQ(l.Bitmap.Width(), 3);
}

TEST(IcoDetect, DirectoryRules) {
  const auto icon = test::BuildIcon(1, {FourBitIcon()});
  // Returns a copy of the icon with one byte changed.
  auto with = [&](std::size_t at, std::uint8_t value) {
    auto copy = icon;
    copy[at] = value;
    return copy;
  };
  const struct {
    Row Bytes;
    bool Ico, Cur;
  } cases[] = {
      {icon, true, false},
      {test::BuildIcon(2, {FourBitIcon()}), false, true},
      {Row(icon.begin(), icon.begin() + 22), false, false},
      {with(0, 1), false, false},
      {with(2, 3), false, false},
      {with(4, 0), false, false},
      {with(6 + 3, 1), false, false},
      {with(6 + 8, 0), false, false},
      {with(6 + 12, 21), false, false},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // Behind a few bytes of something else: offsets count from where the file starts.
    Row shifted = {0xEE, 0xEE, 0xEE};
    shifted.insert(shifted.end(), cases[i].Bytes.begin(), cases[i].Bytes.end());
    TByteSpanStream stream(shifted.data(), std::int64_t(shifted.size()));
    stream.Seek(3);
    EXPECT_EQ(IsIcoStream(stream), cases[i].Ico) << i;
    EXPECT_EQ(IsCurStream(stream), cases[i].Cur) << i;
    // Both detectors must leave the position where they found it.
    EXPECT_EQ(stream.Position(), 3);
  }
  // Detection by content needs the codec table filled.
  InstallFormatCodecs();
  TByteSpanStream iconStream(icon.data(), std::int64_t(icon.size()));
  EXPECT_EQ(DetectStreamFormat(iconStream), ftIco);
}

}  // namespace
}  // namespace pictavo
