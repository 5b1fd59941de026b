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
// The filter resampler on an 8-bit mask as one channel; `dest` keeps its size.
void ResampleMask(const TImageMask& source, TImageMask& dest, TResampleFilter filter);

// The size a Resample call asks for: a negative side follows the other one's aspect
// ratio; false when both are negative or the result, or the intermediate image of the
// new width at the old height, is not a valid raster size.
bool ResampleTargetSize(std::int32_t oldWidth, std::int32_t oldHeight, std::int32_t& width, std::int32_t& height);

}  // namespace pictavo
