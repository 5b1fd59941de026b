#pragma once
// The parameters of the effects dialog's pages, their initial values and the effect each
// page applies, kept apart from the widgets so they can be tested headless. A preview is
// the source as the Source view displays it (zoomed and scrolled), so positions and
// lengths given in source pixels are carried into it by TPreviewMapping.
#include <cstdint>

#include "imageio/bitmap.h"
#include "processing/effects/convolve.h"
#include "processing/effects/distortions.h"
#include "processing/effects_dialog.h"
#include "processing/worker_progress.h"

namespace pictavo {

struct TChannelLimits {
  TBgrTriple Low{0, 0, 0};
  TBgrTriple High{255, 255, 255};
};

struct TEffectParams {
  std::int32_t Contrast = 0, Brightness = 0;
  TBgrTriple Center{128, 128, 128};
  std::int32_t HsvHue = 0, HsvSaturation = 0, HsvValue = 0;
  // The HSV shifts are new minus base whenever either colour is chosen.
  TColor HsvBase = clWhite, HsvNew = clWhite;
  std::int32_t HslHue = 0, HslSaturation = 0, HslLuminosity = 0;
  std::int32_t Red = 0, Green = 0, Blue = 0;
  TConvolutionFilter Filter{{0, 0, 0, 0, 1, 0, 0, 0, 0}, 0};
  TChannelLimits Threshold, Levels;
  bool Equalize = false;
  // The channels the Equalization page's rulers set and its histogram shows: bits red 1,
  // green 2, blue 4, gray (all three) 8.
  std::uint8_t EqualizationChannels = 8;
  TBumpMapParams BumpMap;
  // The lens's refraction index is taken from the refraction edit: value / 10 + 1.
  TLensParams Lens;
  std::int32_t RefractionEdit = 7;
  TWaveParams Wave;
  std::int32_t MorphKind = 0, MorphSize = 1;
  // Hundredths of a degree, positive counter-clockwise.
  std::int32_t RotateAngle = 0;
  bool FlipHorizontal = false, FlipVertical = false;
  bool FftGray = true;
  // Areas a rotation uncovers.
  TColor Background = clWhite;
};

// Sets one page's parameters to the values the page starts with; some follow the source
// (the contrast centre is its average colour; lights and lenses sit at its centre).
void ResetPageParams(TEffectsPage page, TEffectParams& params, const TBitmap& source);

// Sets the HSV shifts to the new colour's hue, saturation and value minus the base's.
void ShiftsFromColors(TEffectParams& params);

// Source pixels to preview pixels: scaled by the Source view's zoom, then shifted by its
// scroll offset (in displayed pixels). The identity maps the Source itself.
struct TPreviewMapping {
  double Zoom = 1;
  std::int32_t ScrollX = 0, ScrollY = 0;

  std::int32_t ToPreviewX(std::int32_t x) const;
  std::int32_t ToPreviewY(std::int32_t y) const;
  std::int32_t ToPreviewLength(std::int32_t length) const;
  // The inverse for picks: the first source pixel that maps to or beyond a preview
  // pixel, so that mapping a pick back lands on the pixel picked (within one zoom step).
  std::int32_t FromPreviewX(std::int32_t x) const;
  std::int32_t FromPreviewY(std::int32_t y) const;
};

// `out` becomes the part of `source` that a view zoomed by `mapping.Zoom` and scrolled to
// its offset shows in a viewport of width x height displayed pixels, one pixel of `out`
// per displayed pixel, unfiltered.
void RenderDisplayed(const TBitmap& source, const TPreviewMapping& mapping, std::int32_t width,
                     std::int32_t height, TBitmap& out);

// Applies one page's effect to the whole target (every page but the Fourier filter, which
// needs its spectrum: see effects_fourier.h). The rotation may change the target's size.
void ApplyEffectPage(TEffectsPage page, const TEffectParams& params, TBitmap& target,
                     const TPreviewMapping& mapping, const TWorkerProgress& progress = {});

}  // namespace pictavo
