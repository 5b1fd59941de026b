/*
 * Converts bitmaps to packed DIB blocks and back, and drives TImageProc's clipboard and selection
 * operations. A block is a header of 40 or more bytes, an optional colour table or masks, then
 * rows padded to four bytes, stored bottom-up unless the height is negative. DibToBitmap returns
 * the bit depth it read, or 0, in which case the target bitmap is left as it was and a reason can
 * be reported. The operation tests attach TImageProc to a TMemoryClipboard and to either a bare
 * bitmap or a THeadlessView with an elliptical selection. They then check the image, the undo
 * state and that the clipboard was closed again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "processing/dib.h"
#include "processing/image_proc.h"
#include "selection_support.h"
#include "support/test_support.h"

namespace pictavo {
namespace {

using test::PatternBitmap;

// The top byte is widened first so the shift by 24 cannot reach int's sign bit.
std::uint32_t U32(const TDibBytes& d, std::size_t at) {
  return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | std::uint32_t(d[at + 3]) << 24;
}

// A packed DIB built field by field, as other programs put them on the clipboard.
struct TDibBuilder {
  // The defaults describe a 1 by 1, 24-bit, uncompressed image; Bytes writes these fields at the
  // BITMAPINFOHEADER offsets.
  std::uint32_t Size = 40;
  std::int32_t Width = 1, Height = 1;
  std::uint16_t Planes = 1, BitCount = 24;
  std::uint32_t Compression = 0, ClrUsed = 0;
  std::vector<std::uint8_t> Extra;   // masks or colour table, after the header
  std::vector<std::uint8_t> Pixels;  // rows as stored

  // The header takes max(Size, 40) zeroed bytes, so every field fits even when Size claims 12.
  // Extra follows at that length, so a 124-byte header holds zeros where its masks would go.
  TDibBytes Bytes() const {
    TDibBytes d(std::max<std::uint32_t>(Size, 40), 0);
    auto put = [&](std::size_t at, std::uint32_t v, int n) {
      for (int i = 0; i < n; ++i) d[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
    };
    put(0, Size, 4);
    put(4, std::uint32_t(Width), 4);
    put(8, std::uint32_t(Height), 4);
    put(12, Planes, 2);
    put(14, BitCount, 2);
    put(16, Compression, 4);
    put(32, ClrUsed, 4);
    d.insert(d.end(), Extra.begin(), Extra.end());
    d.insert(d.end(), Pixels.begin(), Pixels.end());
    return d;
  }
};

// Appends red, green and blue masks as little-endian words, as read after a 40-byte header with
// compression 3.
void PutMasks(std::vector<std::uint8_t>& out, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  for (std::uint32_t m : {r, g, b})
    for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(m >> (8 * i)));
}

// A 30-byte row is padded to 32, so the bottom row starts at byte 40 and the top one at 104. The
// mono block puts a black and a white table entry before its 4-byte rows.
TEST(ClipboardDib, BlockSizesHeaderAndRowOrder) {
  const TBitmap rgb = PatternBitmap(10, 3);
  const TDibBytes d = BitmapToClipboardDib(rgb, 0, 0, 0, 0);
  ASSERT_EQ(d.size(), 44u + 32 * 3);
  EXPECT_EQ(U32(d, 0), 40u);
  EXPECT_EQ(U32(d, 4), 10u);
  EXPECT_EQ(U32(d, 8), 3u);
  EXPECT_EQ(d[12] | d[13] << 8, 1);
  EXPECT_EQ(d[14] | d[15] << 8, 24);
  EXPECT_EQ(std::memcmp(d.data() + 40, rgb.RowStart(2), 30), 0);  // bottom row first
  EXPECT_EQ(std::memcmp(d.data() + 40 + 64, rgb.RowStart(0), 30), 0);

  TBitmap mono = rgb;
  mono.SetPixelFormat(pxMono1);
  const TDibBytes m = BitmapToClipboardDib(mono, 0, 0, 0, 0);
  ASSERT_EQ(m.size(), 52u + 4 * 3);
  EXPECT_EQ(U32(m, 40), 0u);
  EXPECT_EQ(U32(m, 44), 0xFFFFFFFFu);
  EXPECT_EQ(m[48], mono.RowStart(2)[0]);

  // A rectangle, and one reaching past the image, which is cut to it.
  const TDibBytes part = BitmapToClipboardDib(rgb, 2, 1, 3, 7);
  EXPECT_EQ(U32(part, 4), 5u);
  EXPECT_EQ(U32(part, 8), 2u);
  EXPECT_EQ(std::memcmp(part.data() + 40, rgb.RowStart(2) + 6, 15), 0);
  const TDibBytes past = BitmapToClipboardDib(rgb, -3, -1, 99, 99);
  EXPECT_EQ(past, d);
}

// Widths 1, 10 and 33 give different row padding; a 33-pixel mono row is 5 bytes padded to 8.
TEST(ClipboardDib, RoundTripKeepsEveryPixel) {
  for (TPixelFormat fmt : {pxRgb24, pxMono1})
    for (auto [w, h] : {std::pair{1, 1}, std::pair{10, 3}, std::pair{33, 7}}) {
      TBitmap src = PatternBitmap(w, h, 4);
      src.SetPixelFormat(fmt);
      TBitmap back;
      EXPECT_EQ(DibToBitmap(BitmapToClipboardDib(src, 0, 0, 0, 0), back), fmt == pxMono1 ? 1 : 24);
      EXPECT_EQ(back, src) << w << "x" << h;
    }
}

// Table entries are blue, green, red, reserved, and pixels are read high nibble first: 0x01, 0x20,
// 0x1F give indices 0, 1, 2, 0, 1.
TEST(ClipboardDib, ConvertsPalettedAndMaskedDepths) {
  // 4 bits, 5 pixels a row: the last byte's low nibble is padding.
  TDibBuilder four;
  four.BitCount = 4;
  four.Width = 5;
  four.ClrUsed = 3;
  four.Extra = {1, 2, 3, 0, 10, 20, 30, 0, 100, 110, 120, 0};
  four.Pixels = {0x01, 0x20, 0x1F, 0};
  TBitmap out;
  ASSERT_EQ(DibToBitmap(four.Bytes(), out), 4);
  ASSERT_EQ(out.Width(), 5);
  const TBgrTriple c0{1, 2, 3}, c1{10, 20, 30}, c2{100, 110, 120};
  EXPECT_EQ(out.GetPixel(0, 0), c0);
  EXPECT_EQ(out.GetPixel(1, 0), c1);
  EXPECT_EQ(out.GetPixel(2, 0), c2);
  EXPECT_EQ(out.GetPixel(3, 0), c0);
  EXPECT_EQ(out.GetPixel(4, 0), c1);

  // 8 bits with a short table: indices past it read black instead of past the data.
  TDibBuilder eight;
  eight.BitCount = 8;
  eight.Width = 2;
  eight.ClrUsed = 1;
  eight.Extra = {5, 6, 7, 0};
  eight.Pixels = {0, 200, 0, 0};
  ASSERT_EQ(DibToBitmap(eight.Bytes(), out), 8);
  EXPECT_EQ(out.GetPixel(0, 0), (TBgrTriple{5, 6, 7}));
  EXPECT_EQ(out.GetPixel(1, 0), (TBgrTriple{0, 0, 0}));

  // 16 bits, bit fields 5-6-5: white becomes (248, 252, 248).
  TDibBuilder sixteen;
  sixteen.BitCount = 16;
  sixteen.Compression = 3;
  PutMasks(sixteen.Extra, 0xF800, 0x07E0, 0x001F);
  sixteen.Pixels = {0xFF, 0xFF, 0, 0};
  ASSERT_EQ(DibToBitmap(sixteen.Bytes(), out), 16);
  EXPECT_EQ(out.GetPixel(0, 0), (TBgrTriple{248, 252, 248}));

  // 16 bits uncompressed: 5-5-5, pure red.
  TDibBuilder rgb555;
  rgb555.BitCount = 16;
  rgb555.Pixels = {0x00, 0x7C, 0, 0};
  ASSERT_EQ(DibToBitmap(rgb555.Bytes(), out), 16);
  EXPECT_EQ(out.GetPixel(0, 0), (TBgrTriple{0, 0, 248}));

  // 32 bits, top-down, in a 124-byte header that holds its masks.
  TDibBuilder big;
  big.Size = 124;
  big.BitCount = 32;
  big.Width = 2;
  big.Height = -2;
  big.Compression = 3;
  big.Pixels = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 0};
  TDibBytes bytes = big.Bytes();
  const std::uint32_t masks[3] = {0xFF0000, 0xFF00, 0xFF};
  std::memcpy(bytes.data() + 40, masks, 12);
  ASSERT_EQ(DibToBitmap(bytes, out), 32);
  EXPECT_EQ(out.GetPixel(0, 0), (TBgrTriple{1, 2, 3}));  // first stored row is the top
  EXPECT_EQ(out.GetPixel(1, 1), (TBgrTriple{10, 11, 12}));
}

// Each case must return 0, keep the 3 by 3 bitmap and give a reason. The good block is 2 by 2 at
// 24 bits: 6-byte rows padded to 8, 56 bytes in all.
TEST(ClipboardDib, RefusesWhatItCannotTrustAndKeepsTheBitmap) {
  TDibBuilder good;
  good.Width = 2;
  good.Height = 2;
  good.Pixels.assign(16, 0x40);
  auto with = [&](auto change) {
    TDibBuilder b = good;
    change(b);
    return b.Bytes();
  };
  struct Case {
    const char* what;
    TDibBytes bytes;
  };
  TDibBytes truncated = good.Bytes();
  truncated.pop_back();
  TDibBytes longHeader = good.Bytes();
  longHeader[1] = 0x10;  // 4136 bytes of header in a 56-byte block
  const Case cases[] = {
      {"header under 40", with([](TDibBuilder& b) { b.Size = 12; })},
      {"header past the data", longHeader},
      {"zero width", with([](TDibBuilder& b) { b.Width = 0; })},
      {"negative width", with([](TDibBuilder& b) { b.Width = -2; })},
      {"zero height", with([](TDibBuilder& b) { b.Height = 0; })},
      {"two planes", with([](TDibBuilder& b) { b.Planes = 2; })},
      {"run-length", with([](TDibBuilder& b) { b.Compression = 1; })},
      {"bit fields at 24 bits", with([](TDibBuilder& b) { b.Compression = 3; })},
      {"zero mask", with([](TDibBuilder& b) {
         // A zero green mask leaves that channel with no bits.
         b.BitCount = 16;
         b.Compression = 3;
         PutMasks(b.Extra, 0xF800, 0, 0x1F);
       })},
      {"odd bit count", with([](TDibBuilder& b) { b.BitCount = 7; })},
      {"rows missing", truncated},
      {"huge", with([](TDibBuilder& b) { b.Width = 0x7FFFFFFF; b.Height = 0x7FFFFFFF; })},
      {"most negative height", with([](TDibBuilder& b) { b.Height = std::int32_t(0x80000000u); })},
      {"colour table past the data", with([](TDibBuilder& b) { b.BitCount = 8; b.ClrUsed = 0xFFFFFFFFu; })},
      {"short", TDibBytes(20, 0)},
  };
  for (const Case& c : cases) {
    TBitmap img = PatternBitmap(3, 3);
    std::string reason;
    EXPECT_EQ(DibToBitmap(c.bytes, img, &reason), 0) << c.what;
    EXPECT_EQ(img, PatternBitmap(3, 3)) << c.what;
    EXPECT_FALSE(reason.empty()) << c.what;
  }
  // 2^31 - 1 squared is far past the pixel limit, which has its own message.
  TBitmap img;
  std::string reason;
  DibToBitmap(with([](TDibBuilder& b) { b.Width = 0x7FFFFFFF; b.Height = 0x7FFFFFFF; }), img, &reason);
  EXPECT_EQ(reason, "image larger than the 2^28-pixel limit");
}

// Paste must restore the copied image and record undo, and neither operation may leave the
// clipboard open.
TEST(ClipboardOps, CopyThenPasteRestoresTheImage) {
  TMemoryClipboard clipboard;
  TBitmap img = PatternBitmap(9, 5);
  const TBitmap original = img;
  TImageProc proc;
  proc.Clipboard = &clipboard;
  proc.SetTargetBitmap(&img);
  proc.CopyImageToClipboard();
  EXPECT_FALSE(clipboard.IsOpen());
  img = PatternBitmap(2, 2, 7);
  proc.PasteImageFromClipboard();
  EXPECT_EQ(img, original);
  EXPECT_TRUE(proc.CanUndo());
  EXPECT_FALSE(clipboard.IsOpen());
}

// An empty clipboard, a 30-byte block and a clipboard locked by another program must all leave the
// image, undo and Modified alone. The locked copy must also not replace the stored 6 by 6 block.
TEST(ClipboardOps, NothingHappensWithoutUsableClipboardData) {
  TMemoryClipboard clipboard;
  TBitmap img = PatternBitmap(4, 4);
  TImageProc proc;
  proc.Clipboard = &clipboard;
  proc.SetTargetBitmap(&img);
  proc.PasteImageFromClipboard();  // empty clipboard
  clipboard.SetDib(TDibBytes(30, 1));
  proc.PasteImageFromClipboard();  // unreadable picture
  clipboard.SetDib(BitmapToClipboardDib(PatternBitmap(6, 6), 0, 0, 0, 0));
  clipboard.Locked = true;  // held by another program
  proc.PasteImageFromClipboard();
  proc.CopyImageToClipboard();
  EXPECT_EQ(img, PatternBitmap(4, 4));
  EXPECT_FALSE(proc.CanUndo());
  EXPECT_FALSE(img.Modified);
  clipboard.Locked = false;
  EXPECT_EQ(clipboard.GetDib(), BitmapToClipboardDib(PatternBitmap(6, 6), 0, 0, 0, 0));
}

// A 16 by 12 image of one colour with an ellipse in the 9 by 7 box from (2, 1), that is columns 2
// to 10 and rows 1 to 7; TImageProc acts on the view's image and selection.
struct EllipseScene {
  TMemoryClipboard clipboard;
  THeadlessView view;
  TImageProc proc;
  EllipseScene(TColor fill) {
    view.Image() = TBitmap(16, 12);
    view.Image().Fill(fill);
    test::SelectEllipse(view, 2, 1, 9, 7);
    proc.Clipboard = &clipboard;
    proc.SetAttachedView(&view);
  }
};

// The 3 by 2 picture is stretched over the whole box, corners outside the ellipse included, and
// nothing outside the box changes.
TEST(ClipboardOps, PasteIntoSelectionFillsTheWholeBox) {
  EllipseScene scene(clBlack);
  TBitmap red(3, 2);
  red.Fill(RgbColor(255, 0, 0));
  scene.clipboard.SetDib(BitmapToClipboardDib(red, 0, 0, 0, 0));
  scene.proc.PasteIntoSelection();
  const TBitmap& img = scene.view.Image();
  ASSERT_EQ(img.Width(), 16);
  for (std::int32_t y = 0; y < 12; ++y)
    for (std::int32_t x = 0; x < 16; ++x) {
      const bool inBox = x >= 2 && x < 11 && y >= 1 && y < 8;
      ASSERT_EQ(img.GetPixel(x, y).ToColor(), inBox ? RgbColor(255, 0, 0) : clBlack) << x << "," << y;
    }
  EXPECT_TRUE(scene.proc.CanUndo());
}

// The copy has the box's size: pixels inside the ellipse keep their colour and the rest are white.
TEST(ClipboardOps, CopySelectionGivesTheShapeOnWhite) {
  EllipseScene scene(clBlack);
  scene.proc.CopySelectionToClipboard();
  TBitmap copied;
  ASSERT_EQ(DibToBitmap(*scene.clipboard.GetDib(), copied), 24);
  ASSERT_EQ(copied.Width(), 9);
  ASSERT_EQ(copied.Height(), 7);
  for (std::int32_t y = 0; y < 7; ++y)
    for (std::int32_t x = 0; x < 9; ++x)
      EXPECT_EQ(copied.GetPixel(x, y).ToColor(), test::InEllipse(x + 2, y + 1, 2, 1, 9, 7) ? clBlack : clWhite);
}

// Erasing paints the background exactly inside the ellipse. With the mask cleared nothing is
// painted, yet an undo step and one view change are still recorded.
TEST(ClipboardOps, EraseSelectionPaintsExactlyTheSelectedPixels) {
  EllipseScene scene(clBlack);
  scene.view.SetBackground(clWhite);
  scene.proc.EraseSelection();
  for (std::int32_t y = 0; y < 12; ++y)
    for (std::int32_t x = 0; x < 16; ++x)
      EXPECT_EQ(scene.view.Image().GetPixel(x, y).ToColor(), test::InEllipse(x, y, 2, 1, 9, 7) ? clWhite : clBlack);

  EllipseScene none(clBlack);
  none.view.SelectionMask().Clear();
  none.proc.EraseSelection();
  EXPECT_EQ(none.view.Image().GetPixel(5, 4).ToColor(), clBlack);
  EXPECT_TRUE(none.proc.CanUndo());
  EXPECT_EQ(none.view.ChangeCount, 1);
}

// The copy must then give the whole new 4 by 3 image, as it would without a selection.
TEST(ClipboardOps, PasteReplacingTheImageLeavesNoStaleSelection) {
  EllipseScene scene(clBlack);
  scene.clipboard.SetDib(BitmapToClipboardDib(PatternBitmap(4, 3), 0, 0, 0, 0));
  scene.proc.PasteIntoSelection();
  scene.proc.AutoUndo = false;
  scene.view.Image() = PatternBitmap(4, 3);  // as a paste without a selection would leave it
  scene.proc.CopySelectionToClipboard();     // the old 16 x 12 mask must not be used
  TBitmap copied;
  ASSERT_NE(DibToBitmap(*scene.clipboard.GetDib(), copied), 0);
  EXPECT_EQ(copied, PatternBitmap(4, 3));
}

}  // namespace
}  // namespace pictavo
