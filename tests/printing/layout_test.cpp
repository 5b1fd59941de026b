// Placing an image on a page: sizes, positions, the typed numbers and the preview's scale.
#include <gtest/gtest.h>

#include <cmath>

#include "imageio/image_io.h"
#include "printing/gamma.h"
#include "printing/layout.h"
#include "printing/layout_input.h"
#include "printing/preview_geometry.h"

namespace pictavo {
namespace {

// Builds a layout with the same margin, in inches, on all four sides: on kLetter300 the default of
// 1 puts the image's corner at dot 300 on each axis.
TPrintLayout Layout(TPrintSizeMode mode, THorzPosition h, TVertPosition v, double margin = 1) {
  TPrintLayout layout;
  layout.Left = layout.Top = layout.Right = layout.Bottom = margin;
  layout.SizeMode = mode;
  layout.Horizontal = h;
  layout.Vertical = v;
  return layout;
}

// The name also becomes the gtest name through the lambda that ends the instantiation; expected is
// left, top, width and height in printer dots.
struct LayoutCase {
  const char* name;
  TPageDevice page;
  TImageExtent image;
  TPrintLayout layout;
  TDeviceRect expected;
};

class LayoutImageTest : public testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutImageTest, PlacesTheImage) {
  const LayoutCase& c = GetParam();
  EXPECT_EQ(LayoutImage(c.page, c.image, c.layout), c.expected);
}

// With 1-inch margins this page leaves 6.5 by 9 inches, or 1950 by 2700 dots. The 600 by 300
// pixels at 300 dpi below print as 2 by 1 inches, which is 600 by 300 dots.
const TPageDevice kLetter300{300, 300, 8.5, 11};
const TImageExtent kImage600x300{600, 300, 300, 300};

// Centring splits the spare room: (1950 - 600) / 2 = 675 and (2700 - 300) / 2 = 1200. A specified
// 2.5 by 0.5 inches is 750 by 150 dots, pushed right to 1950 - 750 = 1200. Five-inch margins, an
// empty image or an unknown size mode give the empty rectangle, while unknown positions still size
// the image but leave it at 0, 0.
INSTANTIATE_TEST_SUITE_P(
    Modes, LayoutImageTest,
    testing::Values(
        LayoutCase{"NormalTopLeft", kLetter300, kImage600x300, Layout(smNormal, hpLeft, vpTop), {300, 300, 600, 300}},
        // Usable area 6.5 x 9: the 2 x 1 inch image ends on the usable area's corner.
        LayoutCase{"NormalBottomRight", kLetter300, kImage600x300, Layout(smNormal, hpRight, vpBottom),
                   {300 + 1350, 300 + 2400, 600, 300}},
        LayoutCase{"NormalCentered", kLetter300, kImage600x300, Layout(smNormal, hpCenter, vpCenter),
                   {300 + 675, 300 + 1200, 600, 300}},
        // 1 x 1 inch usable on a 600 dpi page: 200 x 100 pixels fit as 1 x 0.5 inch.
        LayoutCase{"FitKeepsShape", {600, 600, 3, 3}, {200, 100, 72, 72}, Layout(smFitToPage, hpLeft, vpCenter),
                   {600, 600 + 150, 600, 300}},
        // Device dots keep the shape, not the image's own resolution.
        LayoutCase{"FitUsesDeviceShape", {300, 600, 3, 3}, {100, 100, 96, 10}, Layout(smFitToPage, hpLeft, vpTop),
                   {300, 600, 300, 300}},
        LayoutCase{"Stretch", kLetter300, kImage600x300, Layout(smStretchToPage, hpLeft, vpTop), {300, 300, 1950, 2700}},
        LayoutCase{"Specified", kLetter300, kImage600x300,
                   [] { auto l = Layout(smSpecifiedSize, hpRight, vpTop); l.Width = 2.5; l.Height = 0.5; return l; }(),
                   {300 + 1200, 300, 750, 150}},
        LayoutCase{"MarginsWiderThanPage", kLetter300, kImage600x300, Layout(smStretchToPage, hpLeft, vpTop, 5), {}},
        LayoutCase{"FitOnEmptyImage", kLetter300, {0, 0, 300, 300}, Layout(smFitToPage, hpCenter, vpCenter), {}},
        LayoutCase{"SizeModeOutOfRange", kLetter300, kImage600x300,
                   Layout(TPrintSizeMode(7), hpLeft, vpTop), {}},
        LayoutCase{"PositionOutOfRange", kLetter300, kImage600x300,
                   Layout(smNormal, THorzPosition(5), TVertPosition(9)), {0, 0, 600, 300}}),
    [](const auto& info) { return std::string(info.param.name); });

// Negative margins at the limit and a huge image at 1 dpi on a 2400 dpi page ask for sizes far
// past 32 bits, which must stop at 2^30.
TEST(LayoutImage, AbsurdSizesClipInsteadOfWrapping) {
  TPrintLayout layout = Layout(smNormal, hpRight, vpBottom, -kMaxLayoutValue);
  const TDeviceRect r = LayoutImage({2400, 2400, 8.5, 11}, {kMaxImageDimension, kMaxImageDimension, 1, 1}, layout);
  EXPECT_EQ(r.Width, 1 << 30);
  EXPECT_EQ(r.Height, 1 << 30);
}

// A view resolution of zero falls back to the defaults. With no view, the size comes from the
// target bitmap and the resolution from io.Params.
TEST(LayoutImage, ResolutionComesFromTheViewElseTheParametersElseTheDefault) {
  TImageIO io;
  THeadlessView view;
  view.Image().SetSize(40, 20);
  view.SetResolution(150, 75);
  io.SetAttachedView(&view);
  TImageExtent e = PrintedImageExtent(io);
  EXPECT_EQ(e.Width, 40);
  EXPECT_EQ(e.Height, 20);
  EXPECT_EQ(e.DpiX, 150);
  EXPECT_EQ(e.DpiY, 75);

  view.SetResolution(0, 0);
  e = PrintedImageExtent(io);
  EXPECT_EQ(e.DpiX, DefaultDpiX());
  EXPECT_EQ(e.DpiY, DefaultDpiY());

  io.SetAttachedView(nullptr);
  TBitmap bare(3, 2);
  io.SetTargetBitmap(&bare);
  io.Params.DpiX = 200;
  io.Params.DpiY = 100;
  e = PrintedImageExtent(io);
  EXPECT_EQ(e.Width, 3);
  EXPECT_EQ(e.DpiX, 200);
  EXPECT_EQ(e.DpiY, 100);
}

// Either separator is read, whatever the locale's is. The fallback 7 comes back for empty text,
// trailing letters, repeated separators, infinities, NaN and overflow such as 1e400, while finite
// values past the limit are clamped to plus or minus kMaxLayoutValue.
TEST(LayoutNumbers, ParsedWithEitherSeparator) {
  struct Case {
    const char* text;
    char locale;
    double expected;
  };
  const Case cases[] = {
      {"1,5", '.', 1.5},   {"1.5", '.', 1.5},    {"1,5", ',', 1.5},    {"1.5", ',', 1.5},
      {" 2 ", '.', 2},     {"-0.25", '.', -0.25}, {"1e2", '.', 100},   {"", '.', 7},
      {"abc", '.', 7},     {"1.2.3", '.', 7},    {"1,2,3", ',', 7},    {"inf", '.', 7},
      {"-inf", '.', 7},    {"nan", '.', 7},      {"1e400", '.', 7},   {"1,5cm", '.', 7},
      {"1e300", '.', kMaxLayoutValue}, {"-1e300", ',', -kMaxLayoutValue},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ParseLayoutNumber(c.text, 7, c.locale), c.expected) << '"' << c.text << "\" in locale '" << c.locale << "'";
}

// Centimetres are divided by 2.54, so 2.54 is 1 inch with either separator and 5.08 is 2.
// Unreadable margins fall back to 0 and unreadable gamma to 1; Position 5 is the right column of
// the middle row.
TEST(LayoutNumbers, ReadLayoutConvertsCentimetresAndFallsBack) {
  TLayoutInput input;
  input.Left = "2.54";
  input.Top = "2,54";
  input.Right = "x";
  input.Bottom = "inf";
  input.Width = "";
  input.Height = "5.08";
  input.Gamma = "nan";
  input.Position = 5;
  input.SizeMode = smSpecifiedSize;
  const TPrintLayout cm = ReadLayout(input, muCm, '.');
  EXPECT_DOUBLE_EQ(cm.Left, 1);
  EXPECT_DOUBLE_EQ(cm.Top, 1);
  EXPECT_EQ(cm.Right, 0);
  EXPECT_EQ(cm.Bottom, 0);
  EXPECT_DOUBLE_EQ(cm.Width, 1 / 2.54);  // the fallback is taken in the form's unit too
  EXPECT_DOUBLE_EQ(cm.Height, 2);
  EXPECT_EQ(cm.Gamma, 1);
  EXPECT_EQ(cm.Horizontal, hpRight);
  EXPECT_EQ(cm.Vertical, vpCenter);
  EXPECT_EQ(cm.SizeMode, smSpecifiedSize);

  const TPrintLayout inches = ReadLayout(input, muInches, '.');
  EXPECT_DOUBLE_EQ(inches.Left, 2.54);
  EXPECT_EQ(inches.Width, 1);

  // 2.54 cm margins place the image exactly as 1 inch margins do.
  TLayoutInput cmMargins;
  cmMargins.Left = cmMargins.Top = cmMargins.Right = cmMargins.Bottom = "2.54";
  cmMargins.Position = 8;
  cmMargins.SizeMode = smNormal;
  TLayoutInput inchMargins = cmMargins;
  inchMargins.Left = inchMargins.Top = inchMargins.Right = inchMargins.Bottom = "1";
  EXPECT_EQ(LayoutImage(kLetter300, kImage600x300, ReadLayout(cmMargins, muCm, '.')),
            LayoutImage(kLetter300, kImage600x300, ReadLayout(inchMargins, muInches, '.')));
}

// The nine buttons form a grid read row by row, with column i % 3 and row i / 3: button 4 is
// centre, centre and button 6 is left, bottom.
TEST(LayoutNumbers, PositionButtonsMapToBothAxes) {
  const THorzPosition columns[] = {hpLeft, hpCenter, hpRight};
  const TVertPosition rows[] = {vpTop, vpCenter, vpBottom};
  for (int i = 0; i < 9; ++i) {
    TLayoutInput input;
    input.Position = i;
    const TPrintLayout layout = ReadLayout(input, muInches, '.');
    EXPECT_EQ(layout.Horizontal, columns[i % 3]) << i;
    EXPECT_EQ(layout.Vertical, rows[i / 3]) << i;
  }
}

// The third argument is the fallback for unreadable text, so "what" steps from 1 to 1.1. The cases
// put kLengthStep at 0.01 and kGammaStep at 0.1, and 0.005 - 0.01 stops at 0.
TEST(LayoutNumbers, ArrowsStepAndStopAtZero) {
  EXPECT_DOUBLE_EQ(StepLayoutNumber("1", kLengthStep, 0, '.'), 1.01);
  EXPECT_DOUBLE_EQ(StepLayoutNumber("1,5", -kGammaStep, 1, '.'), 1.4);
  EXPECT_EQ(StepLayoutNumber("0.005", -kLengthStep, 0, '.'), 0);
  EXPECT_DOUBLE_EQ(StepLayoutNumber("what", kGammaStep, 1, '.'), 1.1);
}

// The expected values match 255 * (i / 255) ^ (1 / gamma), rounded: for gamma 2, 128 gives 180.7,
// so 181, and for 0.5 it gives 64.25, so 64. Zero, negative and NaN gamma give the identity table,
// as 1 does.
TEST(Gamma, BrightensMiddleTonesAndKeepsTheEnds) {
  const TGammaTable two = GammaTable(2);
  EXPECT_EQ(two[0], 0);
  EXPECT_EQ(two[128], 181);
  EXPECT_EQ(two[255], 255);
  for (int i = 1; i < 256; ++i) EXPECT_GE(two[std::size_t(i)], two[std::size_t(i - 1)]);
  for (double g : {1.0, 0.0, -2.0, std::nan("")}) {
    const TGammaTable same = GammaTable(g);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(same[std::size_t(i)], i) << "gamma " << g;
  }
  EXPECT_EQ(GammaTable(0.5)[128], 64);
}

// The arguments are the view size, the page in dots and the printer dpi. Even all 405 columns
// would give 405 / 10200, more than 500 / 13200, so the height sets the scale. The width 10200 * s
// = 386.36 and the dpi 1200 * s = 45.45 are truncated to 386 and 45.
TEST(Preview, ScalesThePageIntoTheView) {
  // Letter at 1200 dpi into a 405 x 505 view: the height limits the scale.
  const auto preview = PreviewGeometry(405, 505, 10200, 13200, 1200, 1200);
  ASSERT_TRUE(preview);
  const double s = 500.0 / 13200;
  EXPECT_EQ(preview->Width, std::int32_t(10200 * s));
  EXPECT_EQ(preview->Height, 500);
  EXPECT_EQ(preview->Page.DpiX, std::int32_t(1200 * s));
  EXPECT_DOUBLE_EQ(preview->Page.WidthInches, double(preview->Width) / preview->Page.DpiX);

  // The frame is in preview pixels: the 1-inch left, top and bottom margins are dpi pixels each,
  // and the 2-inch right margin is 2 * dpi.
  TPrintLayout layout = Layout(smStretchToPage, hpLeft, vpTop);
  layout.Right = 2;
  const TMarginFrame frame = MarginFrame(*preview, layout);
  const std::int32_t dpi = preview->Page.DpiX;
  EXPECT_EQ(frame, (TMarginFrame{dpi, dpi, preview->Width - 2 * dpi, preview->Height - dpi}));
  // The stretched image fills exactly the frame.
  const TDeviceRect image = LayoutImage(preview->Page, kImage600x300, layout);
  EXPECT_EQ(image.Left, frame.X1);
  EXPECT_EQ(image.Top, frame.Y1);
  EXPECT_NEAR(image.Left + image.Width, frame.X2, 1);
  EXPECT_NEAR(image.Top + image.Height, frame.Y2, 1);
}

// A 3 by 3 view or a negative height leaves no room, and a page of zero dots has nothing to scale.
TEST(Preview, TinyViewsHaveNoPreview) {
  EXPECT_FALSE(PreviewGeometry(3, 3, 10200, 13200, 1200, 1200));
  EXPECT_FALSE(PreviewGeometry(0, -20, 10200, 13200, 1200, 1200));
  // A few pixels more: the bitmap has pixels but the scaled resolution truncates to 0.
  EXPECT_FALSE(PreviewGeometry(12, 12, 10200, 13200, 1200, 1200));
  EXPECT_FALSE(PreviewGeometry(400, 400, 0, 0, 1200, 1200));
}

}  // namespace
}  // namespace pictavo
