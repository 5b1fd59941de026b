/*
 * Keeps the effects dialog's page logic apart from its widgets. ResetPageParams and
 * ShiftsFromColors set parameters, RenderDisplayed draws the zoomed and scrolled source as the
 * preview, and ApplyEffectPage runs one page's effect on a bitmap. Positions and lengths stay in
 * source pixels inside TEffectParams. They are carried through TPreviewMapping only when an effect
 * is applied, so the same parameters drive the preview and, with the identity mapping, the source
 * itself.
 */
#include "processing/effects_pages.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "imageio/raster_ops.h"
#include "processing/colour_adjust.h"
#include "processing/colour_spaces.h"
#include "processing/colour_stats.h"
#include "processing/effects/effect_common.h"
#include "processing/effects/morph.h"
#include "processing/geometry.h"

namespace pictavo {

namespace {

// Puts the point at the source's centre, with both extents half the shorter side. For 640 x 480
// that is (320, 240) with 240 x 240.
void CentreOn(const TBitmap& source, std::int32_t& x, std::int32_t& y, std::int32_t& w, std::int32_t& h) {
  x = source.Width() / 2;
  y = source.Height() / 2;
  w = h = std::min(source.Width(), source.Height()) / 2;
}

// Mapped positions and lengths are limited before converting, so no zoom overflows them.
std::int32_t TruncMapped(double v) { return TruncClamped(v, -(1 << 30), 1 << 30); }

void RotatePage(const TEffectParams& p, TBitmap& target, const TWorkerProgress& progress) {
  if (p.FlipHorizontal) FlipHorizontal(target);
  if (p.FlipVertical) FlipVertical(target);
  // The flips run first and apply even when the angle is zero.
  if (p.RotateAngle == 0) return;
  TBitmap out;
  // RotateAngle is in hundredths, so 4500 turns 45 degrees. When RotateBitmap refuses, the target
  // keeps its flipped pixels and its size.
  if (RotateBitmap(target, out, p.RotateAngle / 100.0, true, p.Background, progress)) target = std::move(out);
}

void EqualizationPage(const TEffectParams& p, TBitmap& target, const TRect& all, const TWorkerProgress& progress) {
  // Threshold, then stretch, then optional equalization. Each step works on the previous step's
  // result.
  ApplyThreshold(target, all, progress, p.Threshold.Low, p.Threshold.High);
  StretchLevels(target, all, progress, p.Levels.Low, p.Levels.High);
  if (p.Equalize) EqualizeHistogram(target, all, progress);
}

}  // namespace

void ResetPageParams(TEffectsPage page, TEffectParams& p, const TBitmap& source) {
  // A default-constructed record supplies the start values that do not depend on the source.
  const TEffectParams initial;
  switch (page) {
    case epContrast:
      p.Contrast = p.Brightness = 0;
      p.Center = AverageColor(source);
      break;
    case epHsv:
      p.HsvHue = p.HsvSaturation = p.HsvValue = 0;
      p.HsvBase = p.HsvNew = initial.HsvBase;
      break;
    case epHsl: p.HslHue = p.HslSaturation = p.HslLuminosity = 0; break;
    case epRgb: p.Red = p.Green = p.Blue = 0; break;
    case epUserFilter: p.Filter = initial.Filter; break;
    case epEqualization:
      // Both limits go back to 0..255 on every channel.
      p.Threshold = p.Levels = TChannelLimits{};
      p.Equalize = false;
      p.EqualizationChannels = initial.EqualizationChannels;
      break;
    case epBumpMap:
      p.BumpMap = TBumpMapParams{};
      CentreOn(source, p.BumpMap.LightX, p.BumpMap.LightY, p.BumpMap.LightWidth, p.BumpMap.LightHeight);
      break;
    case epLens:
      p.Lens = TLensParams{};
      p.RefractionEdit = initial.RefractionEdit;
      CentreOn(source, p.Lens.CenterX, p.Lens.CenterY, p.Lens.LensWidth, p.Lens.LensHeight);
      break;
    case epWave: p.Wave = TWaveParams{}; break;
    case epMorph: p.MorphKind = initial.MorphKind; p.MorphSize = initial.MorphSize; break;
    case epRotate:
      p.RotateAngle = 0;
      p.FlipHorizontal = p.FlipVertical = false;
      break;
    // Only the gray switch is reset here. The spectrum and the clear rectangle are not part of
    // TEffectParams.
    case epFft: p.FftGray = true; break;
  }
}

void ShiftsFromColors(TEffectParams& p) {
  const auto hsv = [](TColor c) { return RgbToHsv(ColorRed(c), ColorGreen(c), ColorBlue(c)); };
  const THsv base = hsv(p.HsvBase), target = hsv(p.HsvNew);
  // The differences are taken as they are, with no wrapping. Equal colours give zero shifts.
  p.HsvHue = target.H - base.H;
  p.HsvSaturation = target.S - base.S;
  p.HsvValue = target.V - base.V;
}

// Zoom 2 with ScrollX 50 maps source x 100 to preview x 150.
std::int32_t TPreviewMapping::ToPreviewX(std::int32_t x) const { return TruncMapped(x * Zoom - ScrollX); }
std::int32_t TPreviewMapping::ToPreviewY(std::int32_t y) const { return TruncMapped(y * Zoom - ScrollY); }
std::int32_t TPreviewMapping::ToPreviewLength(std::int32_t length) const { return TruncMapped(length * Zoom); }
namespace {
// The smallest source coordinate whose mapped position is at least `shown`; the small
// allowance keeps exact quotients from rounding up past themselves.
std::int32_t FirstAtOrBeyond(std::int32_t shown, std::int32_t scroll, double zoom) {
  // With zoom 2 and scroll 50, shown 150 gives exactly 100, and the allowance stops it rounding
  // up. Shown 151 gives 100.5 and then 101, which maps to 152.
  return TruncMapped(std::ceil((double(shown) + scroll) / zoom - 1e-9));
}
// The source coordinate under a displayed pixel.
std::int32_t Under(std::int32_t shown, std::int32_t scroll, double zoom) {
  // Flooring picks the source pixel that covers the displayed one. At zoom 0.5, displayed pixel 3
  // shows source pixel 6.
  return TruncMapped(std::floor((double(shown) + scroll) / zoom));
}
}  // namespace

std::int32_t TPreviewMapping::FromPreviewX(std::int32_t x) const { return FirstAtOrBeyond(x, ScrollX, Zoom); }
std::int32_t TPreviewMapping::FromPreviewY(std::int32_t y) const { return FirstAtOrBeyond(y, ScrollY, Zoom); }

void RenderDisplayed(const TBitmap& source, const TPreviewMapping& m, std::int32_t width, std::int32_t height,
                     TBitmap& out) {
  // The visible extent is the zoomed size minus the scroll, never negative. A 100-pixel width at
  // zoom 1.5 scrolled by 40 shows 110.
  const std::int32_t shownW = std::max(0, TruncMapped(std::floor(source.Width() * m.Zoom)) - m.ScrollX);
  const std::int32_t shownH = std::max(0, TruncMapped(std::floor(source.Height() * m.Zoom)) - m.ScrollY);
  // Emptied first, so every early return leaves `out` empty.
  out.SetSize(0, 0);
  // Rejects zero, negative and NaN zooms before any division by Zoom.
  if (!IsRgb24(source) || !(m.Zoom > 0)) return;
  if (!out.SetSize(std::min(width, shownW), std::min(height, shownH))) return;
  // Each output column's source byte offset is computed once and reused on every row. It is
  // clamped to the last pixel so rounding at the edge stays inside the row.
  std::vector<std::int32_t> columns(std::size_t(out.Width()));
  for (std::int32_t u = 0; u < out.Width(); ++u)
    columns[std::size_t(u)] = 3 * std::clamp(Under(u, m.ScrollX, m.Zoom), 0, source.Width() - 1);
  for (std::int32_t v = 0; v < out.Height(); ++v) {
    // Each output row copies from one source row, clamped like the columns.
    const std::uint8_t* src = source.RowStart(std::clamp(Under(v, m.ScrollY, m.Zoom), 0, source.Height() - 1));
    std::uint8_t* dst = out.RowStart(v);
    for (std::int32_t c : columns) {
      dst[0] = src[c];
      dst[1] = src[c + 1];
      dst[2] = src[c + 2];
      dst += 3;
    }
  }
}

void ApplyEffectPage(TEffectsPage page, const TEffectParams& p, TBitmap& target, const TPreviewMapping& m,
                     const TWorkerProgress& progress) {
  if (!IsRgb24(target)) return;
  const TRect all = WholeImage(target);
  switch (page) {
    case epContrast:
      AdjustContrast(target, all, progress, p.Contrast, p.Center);
      AddToChannels(target, all, progress, p.Brightness, p.Brightness, p.Brightness);
      break;
    case epHsv: ShiftHSV(target, all, progress, p.HsvHue, p.HsvSaturation, p.HsvValue); break;
    case epHsl: ShiftHSL(target, all, progress, p.HslHue, p.HslSaturation, p.HslLuminosity); break;
    case epRgb: AddToChannels(target, all, progress, p.Red, p.Green, p.Blue); break;
    case epUserFilter: Convolve3x3(target, p.Filter, all, progress); break;
    case epEqualization: EqualizationPage(p, target, all, progress); break;
    case epBumpMap: {
      TBumpMapParams b = p.BumpMap;
      // The target is the preview, so the light's position is zoomed and shifted, while its
      // extents are only zoomed.
      b.LightX = m.ToPreviewX(b.LightX);
      b.LightY = m.ToPreviewY(b.LightY);
      b.LightWidth = m.ToPreviewLength(b.LightWidth);
      b.LightHeight = m.ToPreviewLength(b.LightHeight);
      BumpMap(target, b, all, progress);
      break;
    }
    case epLens: {
      TLensParams l = p.Lens;
      l.CenterX = m.ToPreviewX(l.CenterX);
      l.CenterY = m.ToPreviewY(l.CenterY);
      l.LensWidth = m.ToPreviewLength(l.LensWidth);
      l.LensHeight = m.ToPreviewLength(l.LensHeight);
      // The edit's default 7 gives a refraction index of 1.7.
      l.Refraction = p.RefractionEdit / 10.0 + 1;
      Lens(target, l, progress);
      break;
    }
    case epWave: {
      TWaveParams w = p.Wave;
      // Amplitude and wavelength are lengths, so they are zoomed but not shifted.
      w.Amplitude = m.ToPreviewLength(w.Amplitude);
      w.WaveLength = m.ToPreviewLength(w.WaveLength);
      Wave(target, w, progress);
      break;
    }
    case epMorph: MorphFilter(target, p.MorphSize, p.MorphKind, all, progress); break;
    case epRotate: RotatePage(p, target, progress); break;
    // The Fourier page needs its spectrum, so nothing is done here.
    case epFft: break;
  }
}

}  // namespace pictavo
