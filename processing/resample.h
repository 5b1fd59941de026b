#pragma once
// Two-pass separable resampling with seven filters, and the plain nearest-neighbour
// stretch used for the filter None and for 1-bit images.
#include <cstdint>
#include <vector>

#include "imageio/bitmap.h"
#include "imageio/mask.h"
#include "processing/worker_progress.h"

namespace pictavo {

// In the order of the size dialog's filter list.
enum TResampleFilter : std::uint8_t { rfNone, rfTriangle, rfHermite, rfBell, rfBSpline, rfLanczos3, rfMitchell };
constexpr int kResampleFilterCount = 7;

struct TFilterEntry {
  const char* Name;  // lower case, as the CLI spells it
  double (*Kernel)(double x);  // nullptr for rfNone
  double Support;
};
const TFilterEntry& FilterEntry(TResampleFilter filter);

// One destination column (or row): the source indices it reads, already mirrored and
// clamped into range, and their weights (not normalised).
struct TContributor {
  std::int32_t Index;
  double Weight;
};
struct TContributorList {
  std::vector<TContributor> Items;
};
// The contributors of every destination position when `sourceSize` positions become
// `destSize`.
std::vector<TContributorList> BuildContributors(std::int32_t sourceSize, std::int32_t destSize,
                                                TResampleFilter filter);

// Filters a pxRgb24 source into `dest`, which already has its final size and format;
// does nothing when the intermediate image (dest's width, source's height) is too large.
void ResampleFiltered(const TBitmap& source, TBitmap& dest, TResampleFilter filter,
                      const TWorkerProgress& progress = {});
// Nearest-neighbour stretch of the whole source onto the whole of `dest`, which takes the
// source's pixel format and keeps its size.
void StretchPlain(const TBitmap& source, TBitmap& dest);
// Its pieces, a row at a time: the source position under the centre of destination
// position i when n positions become N, the source column of each destination column,
// and one row of pxRgb24 or pxMono1 pixels.
inline std::int32_t StretchSource(std::int32_t i, std::int32_t n, std::int32_t N) {
  return std::int32_t((2 * std::int64_t(i) + 1) * n / (2 * std::int64_t(N)));
}
std::vector<std::int32_t> StretchColumns(std::int32_t w, std::int32_t W);
void StretchRow(const std::uint8_t* source, std::uint8_t* dest, TPixelFormat format,
                const std::vector<std::int32_t>& columns);
// The filter resampler on an 8-bit mask as one channel; `dest` keeps its size.
void ResampleMask(const TImageMask& source, TImageMask& dest, TResampleFilter filter);

// The size a Resample call asks for: a negative side follows the other one's aspect
// ratio; false when both are negative or the result, or the intermediate image of the
// new width at the old height, is not a valid raster size.
bool ResampleTargetSize(std::int32_t oldWidth, std::int32_t oldHeight, std::int32_t& width, std::int32_t& height);

}  // namespace pictavo
