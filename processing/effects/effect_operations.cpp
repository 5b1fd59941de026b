/*
 * Turns the effects into command-line operations. Each Apply function parses its argument first
 * and returns any parse error before the image is touched. It then runs the effect through
 * WithComponent, which widens the view's image to 24-bit and drives the processing component on
 * the view, so the view's selection applies. EffectOperations publishes the table of option names,
 * argument syntax, help text and handlers. Only --convolve also lists a streaming stage.
 */
#include <iostream>
#include <utility>

#include "imageio/stream.h"
#include "processing/effects/convolve_stage.h"
#include "processing/effects/effect_arguments.h"
#include "processing/effects/filter_file.h"
#include "processing/effects/fourier_image.h"
#include "processing/image_proc.h"
#include "processing/operation_table.h"

namespace pictavo {

namespace {

// Runs an effect through a processing component on the view, so a selection limits it as
// it does in the program. The effects work on 24-bit pixels: a 1-bit image asked for one
// is widened first, as a save would do anyway. Scripts have no use for an undo copy.
template <typename TEffect>
std::string WithComponent(TOperationContext& ctx, TEffect effect) {
  TBitmap& bmp = ctx.View.Image();
  // The conversion is done on the view's image in place, so it stays 24-bit after the effect.
  if (bmp.PixelFormat() != pxRgb24) bmp.SetPixelFormat(pxRgb24);
  TImageProc proc;
  proc.AutoUndo = false;
  proc.OnProgress = ctx.Progress;
  // Attaching the view makes the component work on the view's image and honour its selection.
  proc.SetAttachedView(&ctx.View);
  effect(proc);
  // Always empty: once the argument has parsed, this path reports no errors.
  return "";
}

std::string ApplyConvolve(TOperationContext& ctx, const std::string& arg) {
  TConvolutionFilter filter;
  if (auto e = ParseConvolution(arg, filter); !e.empty()) return e;
  return WithComponent(ctx, [&](TImageProc& proc) { proc.ApplyConvolution(filter); });
}

std::string ApplyFilterFile(TOperationContext& ctx, const std::string& arg) {
  TConvolutionFilter filter;
  TFilterFileStatus status;
  try {
    // An unopenable file throws EStreamError, and its message becomes the operation's error. A
    // wrong header or a short file does not throw and is still applied.
    status = LoadFilterFile(arg, filter);
  } catch (const EStreamError& e) {
    return e.what();
  }
  // Stored files are applied as they read, but a script should hear that this one is odd.
  if (status != ffOk) std::cerr << "pictavo-cli: " << arg << ": " << FilterFileProblem(status) << "\n";
  return WithComponent(ctx, [&](TImageProc& proc) { proc.ApplyConvolution(filter); });
}

std::string ApplyBumpMap(TOperationContext& ctx, const std::string& arg) {
  TBumpMapParams params;
  // Parsing against the image comes before the widening, but "auto" uses only width and height,
  // which the conversion does not change.
  if (auto e = ParseBumpMap(arg, ctx.View.Image(), params); !e.empty()) return e;
  return WithComponent(ctx, [&](TImageProc& proc) { proc.ApplyBumpMap(params); });
}

std::string ApplyLens(TOperationContext& ctx, const std::string& arg) {
  TLensParams params;
  if (auto e = ParseLens(arg, ctx.View.Image(), params); !e.empty()) return e;
  return WithComponent(ctx, [&](TImageProc& proc) { proc.ApplyLens(params); });
}

std::string ApplyWave(TOperationContext& ctx, const std::string& arg) {
  TWaveParams params;
  if (auto e = ParseWave(arg, params); !e.empty()) return e;
  return WithComponent(ctx, [&](TImageProc& proc) { proc.ApplyWave(params); });
}

std::string ApplyMorph(TOperationContext& ctx, const std::string& arg) {
  std::int32_t kind = 0, size = 0;
  if (auto e = ParseMorph(arg, kind, size); !e.empty()) return e;
  return WithComponent(ctx, [&](TImageProc& proc) { proc.ApplyMorphFilter(size, kind); });
}

std::string ApplyFftFilter(TOperationContext& ctx, const std::string& arg) {
  TFftFilterArgs args;
  if (auto e = ParseFftFilter(arg, args); !e.empty()) return e;
  TFourierImage ft;
  // The spectrum is built from the image before WithComponent widens it, since BuildSpectrum
  // converts a copy itself. A rejected size returns here and leaves the image untouched.
  if (!ft.BuildSpectrum(ctx.View.Image(), args.Gray ? fmGray : fmColor))
    return "the image is too large for the Fourier filter (its longer side may be at most " +
           std::to_string(kMaxFourierSize) + ")";
  // The rectangle is in the coordinates of the centred spectrum square, not of the image.
  if (args.Clear) ft.ClearRect(args.Left, args.Top, args.Right, args.Bottom);
  return WithComponent(ctx, [&](TImageProc& proc) { proc.FrequencyToImage(std::move(ft)); });
}

}  // namespace

const std::vector<TOperation>& EffectOperations() {
  // Built once on the first call and shared by every later call.
  static const std::vector<TOperation> table = {
      {"--convolve", "FILTER", "3x3 convolution: a preset (blur, edges, \"high pass 1\" ...) or c0,...,c8/divisor",
       ApplyConvolve, StreamConvolve},
      {"--filter-file", "F.flt", "3x3 convolution with the filter stored in a .flt file", ApplyFilterFile},
      {"--bump-map", "X,Y,W,H[:R,G,B[:PERCENT]]",
       "lit relief: light at X,Y over WxH (auto: centred), white, PERCENT of the image kept (0)", ApplyBumpMap},
      {"--lens", "X,Y,W,H[:INDEX]", "lens of WxH centred at X,Y (auto: centred), refraction INDEX (1.7)", ApplyLens},
      {"--wave", "AMP,LEN[,PHASE][,reflective]", "concentric waves: amplitude, length in pixels, phase in degrees",
       ApplyWave},
      {"--morph", "max|min|open|close:SIZE", "gray maximum, minimum, opening or closing over a (2*SIZE+1) square",
       ApplyMorph},
      {"--fft-filter", "[gray|color][:L,T,R,B]",
       "Fourier filter: zero that rectangle of the centred spectrum, transform back", ApplyFftFilter},
  };
  return table;
}

}  // namespace pictavo
