/*
 * Checks the table of parameter pages: which pages a page-bit mask and file type make visible,
 * that every control and choice stores into TImageParams and reads back, the sample and bit counts
 * the colour items set, refusal of bad values, the hook that runs the dialog, and the encoded
 * preview of a sample image. Helpers find a type's page with Page and a control on it by label
 * with ControlLabelled; values travel as text through StoreControl, which returns an empty string
 * on success, and ControlValue, which returns the text of the current value.
 */
#include <gtest/gtest.h>

#include <string>

#include "formats/install.h"
#include "imageio/language_table.h"
#include "imageio/param_fields.h"
#include "imageio/params_dialog_hook.h"
#include "imageio/params_pages.h"
#include "imageio/params_preview.h"

namespace pictavo {
namespace {

// Joins the captions of the visible pages with single spaces, giving an empty string when no page
// is visible, so a whole case compares as one string.
std::string Captions(std::uint16_t pages, std::int32_t fileType) {
  std::string out;
  for (const TParamsPage* page : VisibleParamsPages(pages, fileType)) out += std::string(out.empty() ? "" : " ") + page->Caption;
  return out;
}

// Precondition: the type has a page, since the list returned for its own bit is taken from the
// front unchecked.
const TParamsPage& Page(TFileType type) { return *VisibleParamsPages(ParamsPageBit(type), ftNone).front(); }

// Linear search of that page's controls; a label the page lacks throws, which fails the calling
// test.
const TParamsControl& ControlLabelled(TFileType type, int label) {
  for (const TParamsControl& c : Page(type).Controls)
    if (c.Label == label) return c;
  throw std::runtime_error("no such control");
}

TEST(ParamsPages, PageBitsChooseThePages) {
  // From the cases: bit 1 shows every page in table order, bits 4, 8 and 256 pick the JPEG, TIFF
  // and TGA pages, and bit 2 adds the page of the given file type, so a type without a page, or a
  // mask of 0, shows nothing.
  const struct {
    std::uint16_t Pages;
    std::int32_t FileType;
    const char* Shown;
  } cases[] = {
      {1, ftNone, "JPEG TIFF GIF BMP PCX PNG TGA"},
      {4, ftNone, "JPEG"},
      {8 | 256, ftNone, "TIFF TGA"},
      {2, ftBmp, "BMP"},
      {2 | 4, ftPng, "JPEG PNG"},
      {2, ftPxm, ""},  // a format without a page shows nothing
      {0, ftJpeg, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Captions(c.Pages, c.FileType), c.Shown) << c.Pages;
}

// A misspelt field or value in the table would only show when a user picks that item.
TEST(ParamsPages, EveryControlAndChoiceStoresWithoutError) {
  for (const TParamsPage& page : ParamsPages()) {
    for (const TParamsControl& control : page.Controls) {
      EXPECT_FALSE(UiText(ulEnglish, control.Label).empty()) << page.Caption;
      // A fresh record per control keeps one control's stored value from leaking into the next
      // control's check.
      TImageParams params;
      if (control.Kind == pkChoice) {
        for (std::size_t i = 0; i < control.Choices.size(); ++i) {
          EXPECT_EQ(StoreControl(control, std::to_string(i), params), "") << page.Caption << " " << control.Choices[i].Text;
          // Items with the same settings ("16M" and "16M (32bit)") read back as the first.
          std::size_t first = 0;
          while (control.Choices[first].Sets != control.Choices[i].Sets) ++first;
          // The search above always stops, at i at the latest, because every item's Sets equal
          // themselves.
          EXPECT_EQ(ControlValue(control, params), std::to_string(first)) << page.Caption << " " << control.Choices[i].Text;
        }
      } else {
        // A non-choice control must name a field the registry knows; storing back its own current
        // text checks that this text parses again.
        ASSERT_NE(FindParamField(control.Field), nullptr) << control.Field;
        EXPECT_EQ(StoreControl(control, ControlValue(control, params), params), "") << control.Field;
      }
    }
  }
}

TEST(ParamsPages, ColourChoicesSetSamplesAndBits) {
  const struct {
    TFileType Type;
    const char* Item;
    int Samples, Bits;
  } cases[] = {
      {ftBmp, "65536", 3, 5}, {ftBmp, "16M (32bit)", 3, 8}, {ftBmp, "B/W", 1, 1},
      {ftTiff, "65536", 1, 16}, {ftPcx, "16", 1, 4}, {ftPng, "256", 1, 8},
  };
  // Each case picks a colour item by its text and checks what it stores: BMP "65536" is 3 samples
  // of 5 bits, while TIFF "65536" is 1 sample of 16 bits.
  for (const auto& c : cases) {
    const TParamsControl& colors = ControlLabelled(c.Type, utParamsColors);
    TImageParams params;
    // An item text that matches nothing stores nothing, and the record's defaults are then what
    // gets compared.
    for (std::size_t i = 0; i < colors.Choices.size(); ++i) {
      if (std::string(colors.Choices[i].Text) == c.Item) {
        ASSERT_EQ(StoreControl(colors, std::to_string(i), params), "");
      }
    }
    EXPECT_EQ(params.SamplesPerPixel, c.Samples) << c.Item;
    EXPECT_EQ(params.BitsPerSample, c.Bits) << c.Item;
  }
}

TEST(ParamsPages, GifColoursAreOneToEightBits) {
  const TParamsControl& colors = ControlLabelled(ftGif, utParamsColors);
  // Item i stores i + 1 bits, so item 0 (B/W) is 1 bit and item 7 (256) is 8 bits.
  ASSERT_EQ(colors.Choices.size(), 8u);
  TImageParams params;
  for (int i = 0; i < 8; ++i) {
    ASSERT_EQ(StoreControl(colors, std::to_string(i), params), "");
    EXPECT_EQ(params.BitsPerSample, i + 1);
  }
  EXPECT_STREQ(colors.Choices[0].Text, "B/W");
  EXPECT_STREQ(colors.Choices[7].Text, "256");
}

TEST(ParamsPages, ValuesReadAsTheRecordHoldsThem) {
  TImageParams params;
  // Quotes, a newline and a backslash make any escaping or unescaping in ControlValue show as a
  // mismatch.
  params.TgaName = "say \"cheese\"\n\\";
  params.PngBackground = {0x30, 0x20, 0x10};
  params.SamplesPerPixel = 3;
  params.BitsPerSample = 5;
  const TParamsControl& name = ControlLabelled(ftTga, utParamsName);
  EXPECT_EQ(ControlValue(name, params), params.TgaName);
  // The record holds blue, green, red in that order while the text is #RRGGBB, so {0x30, 0x20,
  // 0x10} reads as #102030.
  EXPECT_EQ(ControlValue(ControlLabelled(ftPng, utParamsBackground), params), "#102030");
  // BMP item 3 is the first whose settings are 3 samples of 5 bits, the "65536" item.
  EXPECT_EQ(ControlValue(ControlLabelled(ftBmp, utParamsColors), params), "3");
  // No PNG colour item is 3/5: the first item stands.
  EXPECT_EQ(ControlValue(ControlLabelled(ftPng, utParamsColors), params), "0");
  // A fresh record's compression reads as item 0, whose English text is UNCOMPRESSED.
  EXPECT_EQ(ControlValue(ControlLabelled(ftBmp, utParamsCompression), params), "0");
  EXPECT_EQ(ChoiceText(ControlLabelled(ftBmp, utParamsCompression).Choices[0], ulEnglish), "UNCOMPRESSED");
}

TEST(ParamsPages, BadValuesAreRefusedAndChangeNothing) {
  TImageParams params;
  params.JpegQuality = 77;
  // A value that does not parse returns an error text and leaves the field at 77.
  EXPECT_NE(StoreControl(ControlLabelled(ftJpeg, utParamsQuality), "high", params), "");
  EXPECT_EQ(params.JpegQuality, 77);
  const TParamsControl& colors = ControlLabelled(ftBmp, utParamsColors);
  // Out-of-range, negative, empty and partly numeric texts are each refused, and BitsPerSample
  // keeps the 8 a fresh record holds.
  for (const char* bad : {"6", "-1", "", "1x"}) EXPECT_NE(StoreControl(colors, bad, params), "") << bad;
  EXPECT_EQ(params.BitsPerSample, 8);
}

bool gRunnerCalled = false;
std::uint16_t gRunnerPages = 0;
// Stands in for a user who sets JPEG quality 90 and accepts, and records that it ran and with
// which page bits.
bool AcceptingRunner(TImageIO& io, std::uint16_t pages) {
  gRunnerCalled = true;
  gRunnerPages = pages;
  io.Params.JpegQuality = 90;
  return true;
}

TEST(ParamsDialogHook, ShowsOnlyWithABitmapAndARunner) {
  TImageIO io;
  SetParamsDialogRunner(AcceptingRunner);
  gRunnerCalled = false;
  // A runner is set but there is no target bitmap, so the dialog is not shown and the runner never
  // runs.
  EXPECT_FALSE(io.ShowParamsDialog(4));
  EXPECT_FALSE(gRunnerCalled);

  TBitmap bitmap(2, 2);
  io.SetTargetBitmap(&bitmap);
  EXPECT_TRUE(io.ShowParamsDialog(4));
  EXPECT_EQ(gRunnerPages, 4);
  EXPECT_EQ(io.Params.JpegQuality, 90);
  EXPECT_FALSE(bitmap.Modified);  // settings are not an edit of the image

  // With the runner cleared the dialog is refused even with a bitmap; clearing also leaves no
  // runner behind for later tests.
  SetParamsDialogRunner(nullptr);
  EXPECT_FALSE(io.ShowParamsDialog(4));
}

// Channels rise with x, y and x + y; at the sizes used here (at most 48 x 32) the products fit in
// a byte without wrapping.
TBitmap Gradient(int w, int h) {
  TBitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, {std::uint8_t(x * 4), std::uint8_t(y * 4), std::uint8_t((x + y) * 2)});
  return b;
}

class ParamsPreview : public ::testing::Test {
 protected:
  // Installs the codecs and LZW hooks once, before any preview in the suite is encoded.
  static void SetUpTestSuite() {
    InstallFormatCodecs();
    InstallLzwHooks();
  }
};

TEST_F(ParamsPreview, JpegQualityShowsInSizeAndPixels) {
  const TBitmap sample = Gradient(48, 32);
  TImageParams params;
  params.JpegQuality = 10;
  // The same image at quality 10 and 95: the lower quality must encode to fewer bytes, and the
  // decoded preview keeps the 48 x 32 size.
  const TParamsPreview low = EncodeParamsPreview(sample, params, ftJpeg);
  params.JpegQuality = 95;
  const TParamsPreview high = EncodeParamsPreview(sample, params, ftJpeg);
  ASSERT_EQ(low.Error, "");
  ASSERT_EQ(high.Error, "");
  EXPECT_LT(low.Bytes, high.Bytes);
  EXPECT_EQ(high.Decoded.Width(), 48);
  EXPECT_EQ(high.Decoded.Height(), 32);
}

TEST_F(ParamsPreview, PaletteFormatsReadBackThroughTheirReaders) {
  const TBitmap sample = Gradient(16, 8);
  TImageParams params;
  params.SamplesPerPixel = 1;
  params.BitsPerSample = 1;
  // One sample of 1 bit is the B/W setting; each format must encode it and decode it back at width
  // 16.
  for (TFileType type : {ftBmp, ftPcx, ftPng, ftTiff}) {
    const TParamsPreview preview = EncodeParamsPreview(sample, params, type);
    ASSERT_EQ(preview.Error, "") << type;
    EXPECT_EQ(preview.Decoded.Width(), 16) << type;
    EXPECT_GT(preview.Bytes, 0) << type;
  }
  params.BitsPerSample = 2;  // four GIF colours
  const TParamsPreview gif = EncodeParamsPreview(sample, params, ftGif);
  ASSERT_EQ(gif.Error, "");
  EXPECT_EQ(gif.Decoded.Height(), 8);
}

TEST_F(ParamsPreview, FormatsWithoutAStreamWriterSayWhy) {
  // An ICO preview yields an error text and a byte count of 0.
  const TParamsPreview preview = EncodeParamsPreview(Gradient(4, 4), TImageParams(), ftIco);
  EXPECT_NE(preview.Error, "");
  EXPECT_EQ(preview.Bytes, 0);
}

}  // namespace
}  // namespace pictavo
