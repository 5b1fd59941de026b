/*
 * Tests the CLI operation table, where options looked up by name run against a headless view
 * through TOperationContext. Each option returns an empty string on success or an error message.
 * TScript keeps one view and one output stream, so each Run acts on the result of the one before,
 * in the order the CLI applies options. Results are compared with direct calls to the geometry and
 * raster functions, and failing options must leave the image untouched.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "imageio/raster_ops.h"
#include "processing/geometry.h"
#include "processing/operation_table.h"
#include "support/test_support.h"

namespace pictavo {
namespace {

using test::PatternBitmap;

// Runs options as the CLI does, in order, on a view holding `image`.
struct TScript {
  // The view owns the image that every option edits.
  THeadlessView view;
  std::ostringstream out;
  // Declared after view and out because members are initialised in declaration order, and the
  // context is built from both.
  TOperationContext ctx{view, out};
  explicit TScript(const TBitmap& image) { view.Image() = image; }
  std::string Run(const std::string& option, const std::string& arg = {}) {
    const TOperation* op = FindOperation(option);
    // An unknown option comes back as a message instead of dereferencing a null operation.
    if (!op) return "no such option " + option;
    return op->Apply(ctx, arg);
  }
};

TEST(Operations, RunInOrderWithTheirArguments) {
  const TBitmap src = PatternBitmap(30, 20);
  TScript s(src);
  // Rotating by 90 and then flipping horizontally must equal the same two steps applied directly
  // to a copy, in that order.
  EXPECT_EQ(s.Run("--rotate", "90"), "");
  EXPECT_EQ(s.Run("--flip", "h"), "");
  TBitmap expected = src;
  RotateQuarterTurns(expected, 1);
  FlipHorizontal(expected);
  EXPECT_EQ(s.view.Image(), expected);

  // The crop argument is x,y,width,height: 2,3,5,4 gives a 5x4 image whose top-left pixel was at
  // (2,3), and the selection mask ends empty.
  EXPECT_EQ(s.Run("--crop", "2,3,5,4"), "");
  EXPECT_EQ(s.view.Image().Width(), 5);
  EXPECT_EQ(s.view.Image().Height(), 4);
  EXPECT_EQ(s.view.Image().GetPixel(0, 0), expected.GetPixel(2, 3));
  EXPECT_TRUE(s.view.SelectionMask().IsEmpty());

  // A width of -1 follows the aspect ratio: the 5x4 crop resampled to height 8 becomes 10 wide.
  EXPECT_EQ(s.Run("--resample", "-1x8:lanczos3"), "");
  EXPECT_EQ(s.view.Image().Width(), 10);
  EXPECT_EQ(s.Run("--resize-canvas", "12x9"), "");
  EXPECT_EQ(s.view.Image().Width(), 12);
  // --count-colors writes its result to the context's stream and not to the returned string.
  EXPECT_EQ(s.Run("--count-colors"), "");
  EXPECT_FALSE(s.out.str().empty());
}

// --antialias takes no argument and affects the rotation that follows it in the same script. The
// expected images are rotated onto a white background.
TEST(Operations, AntialiasAppliesToLaterRotations) {
  const TBitmap src = PatternBitmap(21, 13);
  TScript plain(src), smooth(src);
  plain.Run("--rotate", "30");
  smooth.Run("--antialias");
  smooth.Run("--rotate", "30");
  TBitmap expectedPlain, expectedSmooth;
  ASSERT_TRUE(RotateBitmap(src, expectedPlain, 30, false, clWhite));
  ASSERT_TRUE(RotateBitmap(src, expectedSmooth, 30, true, clWhite));
  EXPECT_EQ(plain.view.Image(), expectedPlain);
  EXPECT_EQ(smooth.view.Image(), expectedSmooth);
}

TEST(Operations, ColourOptions) {
  TScript s(PatternBitmap(8, 8));
  // Every option runs on the same script, so each acts on the previous result, and the final
  // grayscale must leave all three channels equal.
  for (auto [opt, arg] : {std::pair{"--negative", ""}, std::pair{"--contrast", "40"}, std::pair{"--contrast", "-20:10,20,30"},
                          std::pair{"--rgb", "10,-5,0"}, std::pair{"--hsv", "30,0,0"}, std::pair{"--hsl", "0,10,-10"},
                          std::pair{"--threshold", "10,10,10:200,200,200"}, std::pair{"--levels", "5,5,5:250,250,250"},
                          std::pair{"--equalize", ""}, std::pair{"--colors", "4"}, std::pair{"--grayscale", ""}})
    EXPECT_EQ(s.Run(opt, arg), "") << opt << " " << arg;
  const TBgrTriple p = s.view.Image().GetPixel(3, 3);
  EXPECT_TRUE(p.Red == p.Green && p.Green == p.Blue);
}

// Each case names text that the error must contain, and the image must stay byte for byte as it
// was.
TEST(Operations, BadArgumentsAreReportedAndChangeNothing) {
  const TBitmap src = PatternBitmap(6, 5);
  struct Case {
    const char* option;
    const char* arg;
    const char* mentions;
  };
  for (const Case c : {Case{"--rotate", "abc", "number"}, Case{"--rotate", "inf", "number"},
                       Case{"--flip", "x", "h or v"}, Case{"--resample", "10x10", "FILTER"},
                       Case{"--resample", "10x10:sinc", "unknown filter"}, Case{"--resample", "-1x-1:bell", "no pixels"},
                       Case{"--resample", "0x5:bell", "no pixels"}, Case{"--resize-canvas", "5", "2 values"},
                       Case{"--crop", "50,50,3,3", "no pixel"}, Case{"--crop", "1,2,3", "4 values"},
                       Case{"--contrast", "101", "outside"}, Case{"--contrast", "5:1,2", "3 values"},
                       Case{"--rgb", "1,2,3,4", "unexpected"}, Case{"--threshold", "1,2,3", "R,G,B:R,G,B"},
                       Case{"--levels", "1,2,3:4,5,256", "outside"}, Case{"--colors", "1", "outside"},
                       Case{"--rotate", "45", nullptr}}) {
    // The case with no mentions rotates a 45000x1 image by 45 degrees. Its rotated bounds come to
    // about 31820x31820, far past 2^28 pixels, so the error must name that limit.
    TScript s(c.option == std::string("--rotate") && !c.mentions ? TBitmap(45000, 1) : src);
    const TBitmap before = s.view.Image();
    const std::string err = s.Run(c.option, c.arg);
    EXPECT_NE(err.find(c.mentions ? c.mentions : "2^28-pixel limit"), std::string::npos)
        << c.option << " " << c.arg << ": " << err;
    EXPECT_EQ(s.view.Image(), before) << c.option << " " << c.arg;
  }
}

}  // namespace
}  // namespace pictavo
