// The geometry, resampling and colour operations as CLI options. Every entry runs one
// operation of a processing component attached to the document's view, without undo.
#include <algorithm>
#include <memory>

#include "processing/colour_adjust.h"
#include "processing/geometry.h"
#include "processing/image_proc.h"
#include "processing/operation_args.h"
#include "processing/operation_table.h"
#include "processing/resample_stage.h"

namespace pictavo {

namespace {

// The error returned when an operation's size check rejects the result.
constexpr const char* kTooLarge = "the result would be larger than the 2^28-pixel limit";

// A component on the view for one operation; scripts have no use for the undo copy.
struct TScriptProc {
  TImageProc Proc;
  // Undo is off, so no copy of the image is kept. Progress goes to the context's callback, and the
  // component works on the context's view. Each operation builds one of these temporaries and
  // calls a single method on it.
  explicit TScriptProc(TOperationContext& ctx) {
    Proc.AutoUndo = false;
    Proc.OnProgress = ctx.Progress;
    Proc.SetAttachedView(&ctx.View);
  }
};

// A colour operation's row kernel, made from its argument; an error names what was wrong.
using TKernelFromArg = std::string (*)(const std::string& arg, TRowKernel& kernel);

// Runs the kernel over the whole image and announces the change.
template <TKernelFromArg Make>
std::string ApplyKernel(TOperationContext& ctx, const std::string& arg) {
  TRowKernel kernel;
  // A parse error returns before the image is touched. A valid argument may still give a null
  // kernel, which ApplyRowKernel skips, yet ImageChanged is called all the same.
  if (auto e = Make(arg, kernel); !e.empty()) return e;
  TBitmap& img = ctx.View.Image();
  ApplyRowKernel(img, TRect{0, 0, img.Width(), img.Height()}, {}, kernel);
  ctx.View.ImageChanged();
  return {};
}

std::unique_ptr<TRowSource> WithKernel(std::unique_ptr<TRowSource> rows, TRowKernel kernel) {
  // A null kernel means no change, so the source passes through without an extra stage.
  if (!kernel) return rows;
  return std::make_unique<TRowMapStage>(std::move(rows), std::move(kernel));
}

// The same kernel over streamed rows; none for an argument in error (the whole-raster
// way then reports it).
template <TKernelFromArg Make>
std::unique_ptr<TRowSource> StreamKernel(std::unique_ptr<TRowSource> rows, const std::string& arg, TOperationContext&) {
  TRowKernel kernel;
  if (!Make(arg, kernel).empty()) return nullptr;
  return WithKernel(std::move(rows), std::move(kernel));
}

// Argument-free kernels: the argument and the context are ignored.
template <TRowKernel (*Kernel)()>
std::unique_ptr<TRowSource> StreamFixed(std::unique_ptr<TRowSource> rows, const std::string&, TOperationContext&) {
  return WithKernel(std::move(rows), Kernel());
}

std::string Antialias(TOperationContext& ctx, const std::string&) {
  // Only sets a flag in the context, which later Rotate calls pass on; no pixels change.
  ctx.Antialias = true;
  return {};
}

std::unique_ptr<TRowSource> StreamAntialias(std::unique_ptr<TRowSource> rows, const std::string& arg,
                                            TOperationContext& ctx) {
  // When streaming, the flag is set the same way and the rows pass through unchanged.
  Antialias(ctx, arg);
  return rows;
}

std::string Rotate(TOperationContext& ctx, const std::string& arg) {
  double degrees = 0;
  if (auto e = ParseNumber(arg, degrees); !e.empty()) return e;
  const TBitmap& img = ctx.View.Image();
  // The size check here applies only to pxRgb24 images; other formats go to the component
  // unchecked.
  if (img.PixelFormat() == pxRgb24 && !RotationFits(img.Width(), img.Height(), degrees)) return kTooLarge;
  TScriptProc(ctx).Proc.Rotate(ctx.Antialias, degrees);
  return {};
}

std::string Flip(TOperationContext& ctx, const std::string& arg) {
  // Only the exact strings "h" and "v" are accepted; h is passed to Flip as 0 and v as 1.
  if (arg != "h" && arg != "v") return "expected h or v, got \"" + arg + "\"";
  TScriptProc(ctx).Proc.Flip(arg == "h" ? 0 : 1);
  return {};
}

std::string Resample(TOperationContext& ctx, const std::string& arg) {
  std::int32_t w = 0, h = 0;
  TResampleFilter filter = rfNone;
  if (auto e = ParseResample(arg, w, h, filter); !e.empty()) return e;
  const TBitmap& img = ctx.View.Image();
  // A false result means the target size is not allowed, and the error is returned before any
  // component is built.
  if (!ResampleTargetSize(img.Width(), img.Height(), w, h)) return kTooLarge;
  TScriptProc(ctx).Proc.Resample(w, h, filter);
  return {};
}

std::string ResizeCanvas(TOperationContext& ctx, const std::string& arg) {
  std::int32_t w = 0, h = 0;
  if (auto e = ParseSize(arg, false, w, h); !e.empty()) return e;
  if (!DimensionsAllowed(w, h)) return kTooLarge;
  TScriptProc(ctx).Proc.ResizeCanvas(w, h);
  return {};
}

std::string Crop(TOperationContext& ctx, const std::string& arg) {
  std::vector<std::int64_t> v;
  // Exactly four comma-separated integers, each in 0..kMaxImageDimension.
  if (auto e = ParseInts(arg, 4, ',', 0, kMaxImageDimension, v); !e.empty()) return e;
  const TBitmap& img = ctx.View.Image();
  const std::int32_t x0 = std::int32_t(v[0]), y0 = std::int32_t(v[1]);
  // The far edges are clipped to the image, so the rectangle may reach past it: 90,0,50,10 on a
  // 100-pixel-wide image keeps columns 90..99.
  const std::int32_t x1 = std::int32_t(std::min<std::int64_t>(v[0] + v[2], img.Width()));
  const std::int32_t y1 = std::int32_t(std::min<std::int64_t>(v[1] + v[3], img.Height()));
  // An origin at or past the image's edge, or a zero width or height, leaves no pixel after
  // clipping.
  if (x0 >= x1 || y0 >= y1) return "the rectangle " + arg + " holds no pixel of the image";
  TImageMask& sel = ctx.View.SelectionMask();
  // The rectangle is expressed as a selection mask of image size with its pixels set to 1, and the
  // component's selection crop does the work.
  sel.Allocate(img.Width(), img.Height(), 1);
  for (std::int32_t y = y0; y < y1; ++y)
    for (std::int32_t x = x0; x < x1; ++x) sel.SetPixel(x, y, 1);
  TScriptProc(ctx).Proc.CropToSelection();
  // Clearing the selection afterwards keeps the crop rectangle from acting as a selection for
  // later operations.
  ctx.View.SelectionMask().Clear();
  return {};
}

std::string Negative(TOperationContext& ctx, const std::string&) {
  TScriptProc(ctx).Proc.MakeNegative();
  return {};
}

std::string Grayscale(TOperationContext& ctx, const std::string&) {
  TScriptProc(ctx).Proc.ToGrayscale();
  return {};
}

// "C[:R,G,B]": the amount and, when given, the centre.
std::string ParseContrast(const std::string& arg, int& amount, bool& hasCentre, TBgrTriple& centre) {
  std::string text, centreText;
  // "30:128,128,128" gives amount 30 with a centre; "30" alone sets hasCentre false and leaves
  // centre untouched.
  SplitOnce(arg, ':', text, centreText, hasCentre);
  std::vector<std::int64_t> c;
  if (auto e = ParseInts(text, 1, ',', -100, 100, c); !e.empty()) return e;
  amount = int(c[0]);
  // Without a centre the result is an empty string, meaning success.
  return hasCentre ? ParseColour(centreText, centre) : std::string();
}

std::string Contrast(TOperationContext& ctx, const std::string& arg) {
  int amount = 0;
  bool hasCentre = false;
  TBgrTriple centre;
  if (auto e = ParseContrast(arg, amount, hasCentre, centre); !e.empty()) return e;
  // The default centre is averaged over the whole image before anything changes.
  if (!hasCentre) centre = AverageColor(ctx.View.Image());
  TBitmap& img = ctx.View.Image();
  AdjustContrast(img, TRect{0, 0, img.Width(), img.Height()}, {}, amount, centre);
  ctx.View.ImageChanged();
  return {};
}

// Only with its centre given: the default centre is the whole picture's average.
std::unique_ptr<TRowSource> StreamContrast(std::unique_ptr<TRowSource> rows, const std::string& arg,
                                           TOperationContext&) {
  int amount = 0;
  bool hasCentre = false;
  TBgrTriple centre;
  // Null for a parse error and also for a missing centre, so both cases fall back to the
  // whole-raster entry.
  if (!ParseContrast(arg, amount, hasCentre, centre).empty() || !hasCentre) return nullptr;
  return WithKernel(std::move(rows), ContrastKernel(amount, centre));
}

// R,G,B, H,S,V and H,S,L shifts: three signed amounts.
std::string ParseShift(const std::string& arg, std::vector<std::int64_t>& v) {
  // Amounts may lie far outside the pixel range because each kernel clamps its results, so large
  // values simply saturate.
  return ParseInts(arg, 3, ',', -100000, 100000, v);
}

std::string RgbFromArg(const std::string& arg, TRowKernel& kernel) {
  std::vector<std::int64_t> v;
  if (auto e = ParseShift(arg, v); !e.empty()) return e;
  // The argument is R,G,B in that order; AddToChannelsKernel reorders the values for the
  // blue-first tables.
  kernel = AddToChannelsKernel(int(v[0]), int(v[1]), int(v[2]));
  return {};
}

std::string HsvFromArg(const std::string& arg, TRowKernel& kernel) {
  std::vector<std::int64_t> v;
  if (auto e = ParseShift(arg, v); !e.empty()) return e;
  kernel = ShiftHSVKernel(int(v[0]), int(v[1]), int(v[2]));
  return {};
}

std::string HslFromArg(const std::string& arg, TRowKernel& kernel) {
  std::vector<std::int64_t> v;
  if (auto e = ParseShift(arg, v); !e.empty()) return e;
  kernel = ShiftHSLKernel(int(v[0]), int(v[1]), int(v[2]));
  return {};
}

std::string ThresholdFromArg(const std::string& arg, TRowKernel& kernel) {
  TBgrTriple low, high;
  if (auto e = ParseColourPair(arg, low, high); !e.empty()) return e;
  kernel = ThresholdKernel(low, high);
  return {};
}

std::string LevelsFromArg(const std::string& arg, TRowKernel& kernel) {
  TBgrTriple low, high;
  if (auto e = ParseColourPair(arg, low, high); !e.empty()) return e;
  kernel = StretchLevelsKernel(low, high);
  return {};
}

// Equalisation builds its tables from the whole image's histogram, so it has no streaming entry in
// the table.
std::string Equalize(TOperationContext& ctx, const std::string&) {
  TBitmap& img = ctx.View.Image();
  EqualizeHistogram(img, TRect{0, 0, img.Width(), img.Height()}, {});
  ctx.View.ImageChanged();
  return {};
}

std::string Colors(TOperationContext& ctx, const std::string& arg) {
  std::vector<std::int64_t> n;
  if (auto e = ParseInts(arg, 1, ',', 2, 256, n); !e.empty()) return e;
  // N is limited to 2..256 before the component is asked to reduce.
  TScriptProc(ctx).Proc.ReduceColors(int(n[0]));
  return {};
}

std::string CountColors(TOperationContext& ctx, const std::string&) {
  // The count is written as one line to the context's output stream.
  ctx.Out << TScriptProc(ctx).Proc.CountColors() << "\n";
  return {};
}

}  // namespace

const std::vector<TOperation>& CoreOperations() {
  // Built once on first call. Each entry holds the option, its argument placeholder (null for
  // none), help text, the whole-image function and, where given, a streaming function that maps
  // rows without the whole raster. Entries without a streaming function have only the whole-image
  // path.
  static const std::vector<TOperation> table = {
      {"--antialias", nullptr, "antialias the --rotate steps that follow", Antialias, StreamAntialias},
      {"--rotate", "DEG", "rotate counter-clockwise by DEG degrees (right angles exactly)", Rotate},
      {"--flip", "h|v", "mirror left to right (h) or top to bottom (v)", Flip},
      {"--resample", "WxH:FILTER",
       "scale to W x H (-1 for one side keeps the aspect); FILTER: none, triangle, hermite, bell, bspline, "
       "lanczos3, mitchell",
       Resample, StreamResample},
      {"--resize-canvas", "WxH", "change the canvas size, keeping the top-left corner", ResizeCanvas},
      {"--crop", "X,Y,W,H", "keep only the rectangle at X,Y of W x H pixels", Crop},
      {"--negative", nullptr, "invert every colour", Negative, StreamFixed<NegateKernel>},
      {"--grayscale", nullptr, "turn colours into gray levels", Grayscale, StreamFixed<GrayscaleKernel>},
      {"--contrast", "C[:R,G,B]", "contrast -100..100 around R,G,B (default: the average colour)",
       Contrast, StreamContrast},
      {"--rgb", "R,G,B", "add R, G and B to the channels",
       ApplyKernel<RgbFromArg>, StreamKernel<RgbFromArg>},
      {"--hsv", "H,S,V", "shift hue (degrees), saturation and value (0..99 scale)",
       ApplyKernel<HsvFromArg>, StreamKernel<HsvFromArg>},
      {"--hsl", "H,S,L", "shift hue (degrees), saturation and luminosity (percent)",
       ApplyKernel<HslFromArg>, StreamKernel<HslFromArg>},
      {"--threshold", "R,G,B:R,G,B", "channels at most the first become 0, above the second 255",
       ApplyKernel<ThresholdFromArg>, StreamKernel<ThresholdFromArg>},
      {"--levels", "R,G,B:R,G,B", "stretch the channels from the low levels to the high ones",
       ApplyKernel<LevelsFromArg>, StreamKernel<LevelsFromArg>},
      {"--equalize", nullptr, "equalise the histogram", Equalize},
      {"--colors", "N", "reduce to N colours (2: black and white by dither)", Colors},
      {"--count-colors", nullptr, "print the number of distinct colours", CountColors},
  };
  // Callers get a reference to the single static table.
  return table;
}

}  // namespace pictavo
