/*
 * Holds the process-wide defaults (screen resolution, LZW hooks) and the reset and copy rules of
 * the parameters record. Reset rebuilds every field from its default but keeps size, resolution
 * and the JPEG warning counters. It then takes size and resolution from the owner when there is
 * one, and installs the current hooks and today's date.
 */
#include "imageio/params.h"

#include <chrono>
#include <cmath>
#include <ctime>

#include "imageio/image_io.h"

namespace pictavo {

namespace {
std::int32_t gDpiX = 96;
std::int32_t gDpiY = 96;
}  // namespace

TLzwHooks& ProcessLzwHooks() {
  static TLzwHooks hooks;
  return hooks;
}

void SetDefaultResolution(std::int32_t dpiX, std::int32_t dpiY) {
  // Zero or negative falls back to 96, so SetDefaultResolution(0, 120) gives 96 by 120.
  gDpiX = dpiX > 0 ? dpiX : 96;
  gDpiY = dpiY > 0 ? dpiY : 96;
}
std::int32_t DefaultDpiX() { return gDpiX; }
std::int32_t DefaultDpiY() { return gDpiY; }

double TodayAsDateTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // Days from 1899-12-30 to the local calendar date, counted through a UTC timegm so
  // that daylight saving cannot shift the result by an hour.
  std::tm midnight{};
  midnight.tm_year = local.tm_year;
  midnight.tm_mon = local.tm_mon;
  midnight.tm_mday = local.tm_mday;
  // Example: a local date of 1970-01-02 gives timegm 86400, which is day 1, so 25570 in all.
  const std::time_t days = timegm(&midnight) / 86400;
  return double(days) + 25569.0;  // 1970-01-01 is day 25569
}

TImageParams::TImageParams(TImageIO* owner) : OwnerIO(owner) { Reset(); }

void TImageParams::Reset() {
  const TImageParamsFields kept = *this;
  static_cast<TImageParamsFields&>(*this) = TImageParamsFields{};
  Width = kept.Width;
  Height = kept.Height;
  DpiX = kept.DpiX;
  DpiY = kept.DpiY;
  JpegWarningCount = kept.JpegWarningCount;
  JpegWarningCode = kept.JpegWarningCode;
  if (OwnerIO) {
    if (const TBitmap* bmp = OwnerIO->TargetBitmap()) {
      Width = bmp->Width();
      Height = bmp->Height();
    }
    OwnerIO->ViewResolution(DpiX, DpiY);
  }
  // The hooks are copied at each Reset, so a record reset before start-up fills them keeps null
  // pointers until its next Reset.
  const TLzwHooks& hooks = ProcessLzwHooks();
  GifLzwDecompressor = hooks.GifDecoder;
  GifLzwCompressor = hooks.GifEncoder;
  TiffLzwDecompress = hooks.TiffDecoder;
  TiffLzwCompress = hooks.TiffEncoder;
  TgaDate = TodayAsDateTime();
  IptcInfo.ClearIptc();
}

void TImageParams::Assign(const TImageParams& source) {
  if (&source == this) return;
  const std::int32_t warnings = JpegWarningCount;
  const std::int32_t warningCode = JpegWarningCode;
  // Only the base part is assigned, so OwnerIO stays as it was; IPTC is then marked as changed by
  // the user.
  static_cast<TImageParamsFields&>(*this) = source;
  JpegWarningCount = warnings;
  JpegWarningCode = warningCode;
  IptcInfo.UserChanged = true;
}

}  // namespace pictavo
