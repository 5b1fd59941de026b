#include "processing/resample.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace pictavo {

namespace {

constexpr double kPi = 3.14159265358979323846;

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
double Sinc(double x) {
  if (x == 0) return 1;
  return std::sin(kPi * x) / (kPi * x);
}
double Lanczos3(double x) {
  const double t = std::abs(x);
  return t < 3 ? Sinc(t) * Sinc(t / 3) : 0;
}
double Mitchell(double x) {
  const double t = std::abs(x);
  if (t < 1) return (7 * t * t * t - 12 * t * t + 16.0 / 3.0) / 6;
  if (t < 2) return (-(7.0 / 3.0) * t * t * t + 12 * t * t - 20 * t + 32.0 / 3.0) / 6;
  return 0;
}

constexpr std::array<TFilterEntry, kResampleFilterCount> kFilters = {{
    {"none", nullptr, 0},
    {"triangle", Triangle, 1.0},
    {"hermite", Hermite, 1.0},
    {"bell", Bell, 1.5},
    {"bspline", BSpline, 2.0},
    {"lanczos3", Lanczos3, 3.0},
    {"mitchell", Mitchell, 2.0},
}};

inline std::uint8_t RoundChannel(double sum) {
  if (sum > 255) return 255;
  if (sum < 0) return 0;
  return std::uint8_t(std::nearbyint(sum));  // halves to even
}

// Four rows at once: the horizontal pass keeps one lane per row so that each tap is a
// few vector multiply-adds instead of a gather per channel.
typedef double TLanes __attribute__((vector_size(4 * sizeof(double))));
constexpr int kLanes = 4;

// Pass 1: rows of `src` (w x h, C channels) into `mid` (W x h), four rows at a time.
template <int C>
[[gnu::always_inline]] inline void HorizontalPass(const std::uint8_t* const* rows, std::int32_t w, std::int32_t h, std::uint8_t* mid, std::int32_t W,
                    const std::vector<TContributorList>& contributors, const TWorkerProgress& progress, double total) {
  std::vector<double> lanes(std::size_t(w) * C * kLanes);
  for (std::int32_t r0 = 0; r0 < h; r0 += kLanes) {
    const int n = std::min(kLanes, h - r0);
    for (int lane = 0; lane < kLanes; ++lane) {
      const std::uint8_t* s = rows[r0 + std::min(lane, n - 1)];
      for (std::int32_t x = 0; x < w; ++x)
        for (int c = 0; c < C; ++c) lanes[(std::size_t(x) * C + c) * kLanes + lane] = s[C * x + c];
    }
    for (std::int32_t i = 0; i < W; ++i) {
      TLanes acc[C] = {};
      for (const TContributor& t : contributors[std::size_t(i)].Items) {
        const double* p = lanes.data() + std::size_t(t.Index) * C * kLanes;
        const TLanes weight = {t.Weight, t.Weight, t.Weight, t.Weight};
        for (int c = 0; c < C; ++c) {
          TLanes v;
          std::memcpy(&v, p + c * kLanes, sizeof v);
          acc[c] += weight * v;
        }
      }
      for (int lane = 0; lane < n; ++lane)
        for (int c = 0; c < C; ++c) mid[(std::size_t(r0 + lane) * W + i) * C + c] = RoundChannel(acc[c][lane]);
    }
    for (int lane = 0; lane < n; ++lane) progress.Report(int(double(r0 + lane + 1) * 100 / total));
  }
}

// Pass 2: each destination row is the weighted sum of whole intermediate rows.
template <int C>
[[gnu::always_inline]] inline void VerticalPass(const std::uint8_t* mid, std::int32_t W, std::int32_t h, std::uint8_t* const* rows, std::int32_t H,
                  const std::vector<TContributorList>& contributors, const TWorkerProgress& progress, double total) {
  const std::size_t n = std::size_t(W) * C;
  std::vector<double> acc(n);
  for (std::int32_t i = 0; i < H; ++i) {
    std::fill(acc.begin(), acc.end(), 0.0);
    for (const TContributor& t : contributors[std::size_t(i)].Items) {
      const std::uint8_t* s = mid + std::size_t(t.Index) * n;
      for (std::size_t k = 0; k < n; ++k) acc[k] += t.Weight * s[k];
    }
    std::uint8_t* d = rows[i];
    for (std::size_t k = 0; k < n; ++k) d[k] = RoundChannel(acc[k]);
    progress.Report(int((double(h) + double(i + 1) * W / H) * 100 / total));
  }
}

// The passes are compiled twice, for the baseline processor and for one with 256-bit
// vectors, and the loader picks the one the machine runs; results are the same.
#if defined(__x86_64__) && defined(__GNUC__)
#define PICTAVO_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define PICTAVO_VECTOR_CLONES
#endif

PICTAVO_VECTOR_CLONES void HorizontalPassRgb(const std::uint8_t* const* rows, std::int32_t w, std::int32_t h,
                                             std::uint8_t* mid, std::int32_t W,
                                             const std::vector<TContributorList>& contributors,
                                             const TWorkerProgress& progress, double total) {
  HorizontalPass<3>(rows, w, h, mid, W, contributors, progress, total);
}

PICTAVO_VECTOR_CLONES void VerticalPassRgb(const std::uint8_t* mid, std::int32_t W, std::int32_t h,
                                           std::uint8_t* const* rows, std::int32_t H,
                                           const std::vector<TContributorList>& contributors,
                                           const TWorkerProgress& progress, double total) {
  VerticalPass<3>(mid, W, h, rows, H, contributors, progress, total);
}

template <int C>
void FilterRows(const std::vector<const std::uint8_t*>& src, std::int32_t w, std::int32_t h,
                const std::vector<std::uint8_t*>& dst, std::int32_t W, std::int32_t H, TResampleFilter filter,
                const TWorkerProgress& progress) {
  // Without any source pixels the destination keeps what it holds.
  if (w == 0 || h == 0 || W == 0 || H == 0 || FilterEntry(filter).Kernel == nullptr) return;
  if (!DimensionsAllowed(W, h)) return;  // the intermediate image would pass the limit
  if (w == 1 && h == 1) {
    // One pixel has one sound answer; the unnormalised weights would shift its colour.
    for (std::int32_t y = 0; y < H; ++y)
      for (std::int32_t x = 0; x < W; ++x) std::memcpy(dst[std::size_t(y)] + C * std::size_t(x), src[0], C);
    return;
  }
  const double total = double(h) + double(W) + 0.5;
  std::vector<std::uint8_t> mid(std::size_t(W) * C * std::size_t(h));
  const auto across = BuildContributors(w, W, filter), down = BuildContributors(h, H, filter);
  if constexpr (C == 3) {
    HorizontalPassRgb(src.data(), w, h, mid.data(), W, across, progress, total);
    VerticalPassRgb(mid.data(), W, h, dst.data(), H, down, progress, total);
  } else {
    HorizontalPass<C>(src.data(), w, h, mid.data(), W, across, progress, total);
    VerticalPass<C>(mid.data(), W, h, dst.data(), H, down, progress, total);
  }
}

template <typename Image>
std::vector<const std::uint8_t*> ConstRows(const Image& img, std::int32_t height) {
  std::vector<const std::uint8_t*> rows(static_cast<std::size_t>(height));
  for (std::int32_t y = 0; y < height; ++y) rows[std::size_t(y)] = img.RowStart(y);
  return rows;
}

}  // namespace

const TFilterEntry& FilterEntry(TResampleFilter filter) { return kFilters[std::size_t(filter) % kFilters.size()]; }

std::vector<TContributorList> BuildContributors(std::int32_t sourceSize, std::int32_t destSize,
                                                TResampleFilter filter) {
  std::vector<TContributorList> lists(std::size_t(std::max(destSize, 0)));
  const TFilterEntry& f = FilterEntry(filter);
  if (!f.Kernel || sourceSize <= 0) return lists;
  const double scale = double(destSize) / double(sourceSize);
  const bool shrink = scale < 1;
  const double width = shrink ? f.Support / scale : f.Support;
  for (std::int32_t i = 0; i < destSize; ++i) {
    const double center = double(i) / scale;
    const std::int64_t first = std::int64_t(std::floor(center - width));
    const std::int64_t last = std::int64_t(std::ceil(center + width));
    std::vector<TContributor>& items = lists[std::size_t(i)].Items;
    items.reserve(std::size_t(last - first + 1));
    for (std::int64_t j = first; j <= last; ++j) {
      const double weight = shrink ? f.Kernel((center - double(j)) * scale) * scale : f.Kernel(center - double(j));
      if (weight == 0) continue;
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
  FilterRows<3>(ConstRows(source, source.Height()), source.Width(), source.Height(), rows, dest.Width(),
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
  FilterRows<1>(ConstRows(TMaskRows{source}, source.Height()), source.Width(), source.Height(), rows,
                dest.Width(), dest.Height(), filter, {});
}

void StretchPlain(const TBitmap& source, TBitmap& dest) {
  const std::int32_t w = source.Width(), h = source.Height(), W = dest.Width(), H = dest.Height();
  TBitmap out(0, 0, source.PixelFormat());
  out.SetSize(W, H);
  if (w > 0 && h > 0) {
    // Each destination pixel takes the source pixel under its centre.
    std::vector<std::int32_t> column(static_cast<std::size_t>(W));
    for (std::int32_t x = 0; x < W; ++x) column[std::size_t(x)] = std::int32_t((2 * std::int64_t(x) + 1) * w / (2 * std::int64_t(W)));
    for (std::int32_t y = 0; y < H; ++y) {
      const std::uint8_t* s = source.RowStart(std::int32_t((2 * std::int64_t(y) + 1) * h / (2 * std::int64_t(H))));
      std::uint8_t* d = out.RowStart(y);
      if (source.PixelFormat() == pxRgb24) {
        for (std::int32_t x = 0; x < W; ++x) std::memcpy(d + 3 * std::size_t(x), s + 3 * std::size_t(column[std::size_t(x)]), 3);
      } else {
        for (std::int32_t x = 0; x < W; ++x) {
          const std::int32_t sx = column[std::size_t(x)];
          if (s[sx >> 3] & (0x80 >> (sx & 7))) d[x >> 3] |= std::uint8_t(0x80 >> (x & 7));
        }
      }
    }
  }
  out.Modified = dest.Modified;
  dest = std::move(out);
}

bool ResampleTargetSize(std::int32_t oldWidth, std::int32_t oldHeight, std::int32_t& width, std::int32_t& height) {
  if (width < 0 && height < 0) return false;
  if (oldWidth <= 0 || oldHeight <= 0) return DimensionsAllowed(width, height);
  std::int64_t w = width, h = height;
  if (w < 0) w = h * oldWidth / oldHeight;
  if (h < 0) h = w * oldHeight / oldWidth;
  // The first pass holds the new width at the old height.
  if (!DimensionsAllowed(w, h) || !DimensionsAllowed(w, oldHeight)) return false;
  width = std::int32_t(w);
  height = std::int32_t(h);
  return true;
}

}  // namespace pictavo
