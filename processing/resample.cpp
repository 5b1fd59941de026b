/*
 * Resamples rasters in two separable passes, or stretches them by nearest neighbour. kFilters
 * pairs each filter with its kernel and support radius, and BuildContributors turns these into
 * weighted source indices. FilterRows drives TResampleEngine band by band over row pointers.
 * ResampleFiltered supplies those pointers from an RGB bitmap, and ResampleMask from an 8-bit mask
 * treated as one channel. The stretch path picks one source pixel per destination pixel through
 * StretchSource.
 */
#include "processing/resample.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "processing/resample_engine.h"

namespace pictavo {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Each kernel is zero from the support radius listed in kFilters outward, and BuildContributors
// uses that radius as its window.
double Triangle(double x) {
  const double t = std::abs(x);
  return t < 1 ? 1 - t : 0;
}
double Hermite(double x) {
  const double t = std::abs(x);
  return t < 1 ? (2 * t - 3) * t * t + 1 : 0;
}
double Bell(double x) {
  const double t = std::abs(x);
  if (t < 0.5) return 0.75 - t * t;
  if (t < 1.5) return 0.5 * (t - 1.5) * (t - 1.5);
  return 0;
}
double BSpline(double x) {
  const double t = std::abs(x);
  if (t < 1) return 0.5 * t * t * t - t * t + 2.0 / 3.0;
  if (t < 2) return (2 - t) * (2 - t) * (2 - t) / 6;
  return 0;
}
// sin(0) / 0 would be NaN; the limit is 1.
double Sinc(double x) {
  if (x == 0) return 1;
  return std::sin(kPi * x) / (kPi * x);
}
double Lanczos3(double x) {
  const double t = std::abs(x);
  return t < 3 ? Sinc(t) * Sinc(t / 3) : 0;
}
// The pieces meet at t = 1 with the value 1/18 and reach 0 at t = 2; the centre value is 8/9.
double Mitchell(double x) {
  const double t = std::abs(x);
  if (t < 1) return (7 * t * t * t - 12 * t * t + 16.0 / 3.0) / 6;
  if (t < 2) return (-(7.0 / 3.0) * t * t * t + 12 * t * t - 20 * t + 32.0 / 3.0) / 6;
  return 0;
}

// The table is indexed by TResampleFilter, so its rows follow the enum. The None entry's null
// kernel is what FilterRows and BuildContributors test in order to do nothing.
constexpr std::array<TFilterEntry, kResampleFilterCount> kFilters = {{
    {"none", nullptr, 0},
    {"triangle", Triangle, 1.0},
    {"hermite", Hermite, 1.0},
    {"bell", Bell, 1.5},
    {"bspline", BSpline, 2.0},
    {"lanczos3", Lanczos3, 3.0},
    {"mitchell", Mitchell, 2.0},
}};

void FilterRows(int channels, const std::vector<const std::uint8_t*>& src, std::int32_t w, std::int32_t h,
                const std::vector<std::uint8_t*>& dst, std::int32_t W, std::int32_t H, TResampleFilter filter,
                const TWorkerProgress& progress) {
  // Without any source pixels the destination keeps what it holds.
  if (w == 0 || h == 0 || W == 0 || H == 0 || FilterEntry(filter).Kernel == nullptr) return;
  if (!DimensionsAllowed(W, h)) return;  // the intermediate image would pass the limit
  if (w == 1 && h == 1) {
    // One pixel has one sound answer; the unnormalised weights would shift its colour.
    for (std::int32_t y = 0; y < H; ++y)
      for (std::int32_t x = 0; x < W; ++x)
        std::memcpy(dst[std::size_t(y)] + std::size_t(channels) * std::size_t(x), src[0], std::size_t(channels));
    return;
  }
  // pull hands the engine pointers into src starting at the first row it asks for, and the result
  // of NextBand advances y to the next unwritten destination row.
  TResampleEngine engine(channels, w, h, W, H, filter);
  const auto pull = [&](std::int32_t first, std::int32_t) { return src.data() + first; };
  // Dividing by H + 0.5 keeps the report under 100: with H = 100, the last row gives 10000 /
  // 100.5, truncated to 99.
  const auto done = [&](std::int32_t y) { progress.Report(int(double(y + 1) * 100 / (double(H) + 0.5))); };
  for (std::int32_t y = 0; y < H;) y += engine.NextBand(dst.data() + y, pull, done);
}

template <typename Image>
std::vector<const std::uint8_t*> ConstRows(const Image& img, std::int32_t height) {
  std::vector<const std::uint8_t*> rows(static_cast<std::size_t>(height));
  for (std::int32_t y = 0; y < height; ++y) rows[std::size_t(y)] = img.RowStart(y);
  return rows;
}

}  // namespace

// The modulo maps any value back into the table; 8 gives the triangle entry.
const TFilterEntry& FilterEntry(TResampleFilter filter) { return kFilters[std::size_t(filter) % kFilters.size()]; }

std::vector<TContributorList> BuildContributors(std::int32_t sourceSize, std::int32_t destSize,
                                                TResampleFilter filter) {
  std::vector<TContributorList> lists(std::size_t(std::max(destSize, 0)));
  const TFilterEntry& f = FilterEntry(filter);
  if (!f.Kernel || sourceSize <= 0) return lists;
  // Shrinking widens the window by 1 / scale and stretches the kernel to match: 100 to 50 gives a
  // scale of 0.5, a triangle window of 2 and weights of Triangle(d * 0.5) * 0.5.
  const double scale = double(destSize) / double(sourceSize);
  const bool shrink = scale < 1;
  const double width = shrink ? f.Support / scale : f.Support;
  for (std::int32_t i = 0; i < destSize; ++i) {
    // There is no half-pixel offset: at scale 0.5 with a window of 2, i = 3 centres on 6 and reads
    // source positions 4 to 8.
    const double center = double(i) / scale;
    const std::int64_t first = std::int64_t(std::floor(center - width));
    const std::int64_t last = std::int64_t(std::ceil(center + width));
    std::vector<TContributor>& items = lists[std::size_t(i)].Items;
    items.reserve(std::size_t(last - first + 1));
    for (std::int64_t j = first; j <= last; ++j) {
      const double weight = shrink ? f.Kernel((center - double(j)) * scale) * scale : f.Kernel(center - double(j));
      if (weight == 0) continue;
      // Indices mirror at each edge: -1 becomes 1, and with sourceSize 10, 10 becomes 9 and 11
      // becomes 8. The clamp catches windows wider than the source.
      std::int64_t index = j < 0 ? -j : (j >= sourceSize ? 2 * std::int64_t(sourceSize) - 1 - j : j);
      index = std::clamp<std::int64_t>(index, 0, sourceSize - 1);  // mirrored past the far edge
      items.push_back({std::int32_t(index), weight});
    }
  }
  return lists;
}

void ResampleFiltered(const TBitmap& source, TBitmap& dest, TResampleFilter filter, const TWorkerProgress& progress) {
  if (source.PixelFormat() != pxRgb24 || dest.PixelFormat() != pxRgb24) return;
  std::vector<std::uint8_t*> rows(std::size_t(dest.Height()));
  for (std::int32_t y = 0; y < dest.Height(); ++y) rows[std::size_t(y)] = dest.RowStart(y);
  FilterRows(3, ConstRows(source, source.Height()), source.Width(), source.Height(), rows, dest.Width(),
                dest.Height(), filter, progress);
}

namespace {

struct TMaskRows {
  const TImageMask& Mask;
  const std::uint8_t* RowStart(std::int32_t y) const { return Mask.Row(y); }
};

}  // namespace

void ResampleMask(const TImageMask& source, TImageMask& dest, TResampleFilter filter) {
  if (source.BitsPerPixel() != 8 || dest.BitsPerPixel() != 8) return;
  std::vector<std::uint8_t*> rows(std::size_t(dest.Height()));
  for (std::int32_t y = 0; y < dest.Height(); ++y) rows[std::size_t(y)] = dest.Row(y);
  FilterRows(1, ConstRows(TMaskRows{source}, source.Height()), source.Width(), source.Height(), rows,
                dest.Width(), dest.Height(), filter, {});
}

std::vector<std::int32_t> StretchColumns(std::int32_t w, std::int32_t W) {
  // Each destination pixel takes the source pixel under its centre.
  std::vector<std::int32_t> column(static_cast<std::size_t>(std::max(W, 0)));
  // Three columns to two pick 0 and 2; two columns to four pick 0, 0, 1 and 1.
  for (std::int32_t x = 0; x < W; ++x) column[std::size_t(x)] = StretchSource(x, w, W);
  return column;
}

void StretchRow(const std::uint8_t* source, std::uint8_t* dest, TPixelFormat format,
                const std::vector<std::int32_t>& columns) {
  const std::size_t W = columns.size();
  if (format == pxRgb24) {
    for (std::size_t x = 0; x < W; ++x) std::memcpy(dest + 3 * x, source + 3 * std::size_t(columns[x]), 3);
    return;
  }
  // The row is cleared first, pad bits included, so only the set bits need writing.
  std::memset(dest, 0, (W + 7) / 8);
  for (std::size_t x = 0; x < W; ++x) {
    const std::int32_t sx = columns[x];
    if (source[sx >> 3] & (0x80 >> (sx & 7))) dest[x >> 3] |= std::uint8_t(0x80 >> (x & 7));
  }
}

void StretchPlain(const TBitmap& source, TBitmap& dest) {
  const std::int32_t w = source.Width(), h = source.Height(), W = dest.Width(), H = dest.Height();
  // The result is built apart and moved in last, so dest may be source itself. An empty source
  // leaves the new bitmap as SetSize made it, and dest keeps its Modified flag.
  TBitmap out(0, 0, source.PixelFormat());
  out.SetSize(W, H);
  if (w > 0 && h > 0) {
    const std::vector<std::int32_t> columns = StretchColumns(w, W);
    for (std::int32_t y = 0; y < H; ++y)
      StretchRow(source.RowStart(StretchSource(y, h, H)), out.RowStart(y), source.PixelFormat(), columns);
  }
  out.Modified = dest.Modified;
  dest = std::move(out);
}

bool ResampleTargetSize(std::int32_t oldWidth, std::int32_t oldHeight, std::int32_t& width, std::int32_t& height) {
  if (width < 0 && height < 0) return false;
  if (oldWidth <= 0 || oldHeight <= 0) return DimensionsAllowed(width, height);
  std::int64_t w = width, h = height;
  // This uses 64-bit arithmetic that truncates: asking 640x480 for -1x240 gives a width of 240 *
  // 640 / 480 = 320.
  if (w < 0) w = h * oldWidth / oldHeight;
  if (h < 0) h = w * oldHeight / oldWidth;
  // The first pass holds the new width at the old height.
  if (!DimensionsAllowed(w, h) || !DimensionsAllowed(w, oldHeight)) return false;
  width = std::int32_t(w);
  height = std::int32_t(h);
  return true;
}

}  // namespace pictavo
