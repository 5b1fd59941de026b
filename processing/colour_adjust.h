#pragma once
// Pixel-value workers over a rectangle of a bitmap (Right and Bottom exclusive, limited
// to the image). They change pxRgb24 bitmaps only, except Negate, which also inverts
// pxMono1 bits; progress is reported after every row.
#include <cstdint>

#include "imageio/bitmap.h"
#include "imageio/row_pipeline.h"
#include "processing/region.h"
#include "processing/worker_progress.h"

namespace pictavo {

// The row kernels behind the workers below, so that rows streamed without the whole
// raster (imageio/row_pipeline.h) get exactly the worker's bytes. 1-bit rows pass
// unchanged except through NegateKernel. Null where the worker leaves the image as it is.
TRowKernel GrayscaleKernel();
TRowKernel NegateKernel();
TRowKernel ContrastKernel(int contrast, TBgrTriple center);
TRowKernel AddToChannelsKernel(int red, int green, int blue);
TRowKernel ShiftHSVKernel(int hue, int saturation, int value);
TRowKernel ShiftHSLKernel(int hue, int saturation, int luminosity);
TRowKernel ThresholdKernel(TBgrTriple low, TBgrTriple high);
TRowKernel StretchLevelsKernel(TBgrTriple low, TBgrTriple high);
// Runs a kernel over the rectangle of a pxRgb24 bitmap in place (nothing for a null one).
void ApplyRowKernel(TBitmap& bmp, const TRect& region, const TWorkerProgress& progress, const TRowKernel& kernel);

// R = G = B = gray(R, G, B).
void Grayscale(TBitmap& bmp, const TRect& region, const TWorkerProgress& progress = {});
// Every channel v becomes 255 - v; 1-bit pixels are inverted.
void Negate(TBitmap& bmp, const TRect& region, const TWorkerProgress& progress = {});

// Contrast in -100..100 around `center` (-100 flattens to it, 100 multiplies by 11).
void AdjustContrast(TBitmap& bmp, const TRect& region, const TWorkerProgress& progress, int contrast,
                    TBgrTriple center);
void AddToChannels(TBitmap& bmp, const TRect& region, const TWorkerProgress& progress, int red, int green, int blue);
// Shifts hue (degrees), saturation and value (0..99 scale), each limited, not wrapped.
void ShiftHSV(TBitmap& bmp, const TRect& region, const TWorkerProgress& progress, int hue, int saturation,
              int value);
// Shifts hue (degrees), saturation and luminosity (percent), each limited to 0..1.
void ShiftHSL(TBitmap& bmp, const TRect& region, const TWorkerProgress& progress, int hue, int saturation,
              int luminosity);
// Per channel: at most `low` becomes 0, then above `high` becomes 255.
void ApplyThreshold(TBitmap& bmp, const TRect& region, const TWorkerProgress& progress, TBgrTriple low,
                    TBgrTriple high);
// Stretches each channel so that `low` maps to 0, then so that `high` maps to 255.
void StretchLevels(TBitmap& bmp, const TRect& region, const TWorkerProgress& progress, TBgrTriple low,
                   TBgrTriple high);
// Histogram equalisation by the image's gray levels, smoothing pixels whose level spans
// several output levels with their 3 x 3 neighbourhood.
void EqualizeHistogram(TBitmap& bmp, const TRect& region, const TWorkerProgress& progress = {});

}  // namespace pictavo
