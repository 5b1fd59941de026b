#include "processing/effects/fourier_transform.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "imageio/parallel.h"

namespace pictavo {

namespace {

// Columns transformed together: one cache line of floats from each row.
constexpr std::int32_t kColumnBlock = 16;
// Consecutive butterflies of a row stage done as one fixed-length run, which the compiler
// turns into vector code.
constexpr std::int32_t kRun = 8;

// Decimation-in-frequency butterflies on `lanes` independent pairs: the upper value
// takes u + v, the lower (u - v) * (c + i s). Twiddle(l) gives lane l's cos and sin.
template <std::int32_t lanes, typename TTwiddle>
inline void Butterflies(float* __restrict ur, float* __restrict ui, float* __restrict vr,
                        float* __restrict vi, TTwiddle twiddle) {
  for (std::int32_t l = 0; l < lanes; ++l) {
    const auto [cr, ci] = twiddle(l);
    const float dr = ur[l] - vr[l], di = ui[l] - vi[l];
    ur[l] += vr[l];
    ui[l] += vi[l];
    vr[l] = dr * cr - di * ci;
    vi[l] = dr * ci + di * cr;
  }
}

struct TTwiddle {
  float Cos, Sin;
};

// Puts values into natural order: element i swaps with element bitreverse(i), `stride`
// floats at a time.
void Unscramble(float* re, float* im, const std::vector<std::int32_t>& rev, std::int32_t stride) {
  const std::int32_t n = std::int32_t(rev.size());
  for (std::int32_t i = 0; i < n; ++i) {
    const std::int32_t j = rev[i];
    if (j <= i) continue;
    std::swap_ranges(re + std::size_t(i) * stride, re + std::size_t(i + 1) * stride, re + std::size_t(j) * stride);
    std::swap_ranges(im + std::size_t(i) * stride, im + std::size_t(i + 1) * stride, im + std::size_t(j) * stride);
  }
}

}  // namespace

void TFourierTables::Build(std::int32_t n) {
  n_ = n;
  log2n_ = 0;
  while ((std::int32_t(1) << log2n_) < n) ++log2n_;
  scale_ = 1 / std::sqrt(double(n));
  sines_.resize(std::size_t(n));
  for (std::int32_t i = 0; i < n; ++i) sines_[i] = std::sin(2 * std::numbers::pi * i / n);
  bitReversed_.resize(std::size_t(n));
  for (std::int32_t i = 0; i < n; ++i) {
    std::int32_t r = 0;
    for (std::int32_t b = 0; b < log2n_; ++b) r |= ((i >> b) & 1) << (log2n_ - 1 - b);
    bitReversed_[i] = r;
  }
  // Twiddles of stage `half` are the sine table at stride N / (2 * half). The cosine is
  // the sine a quarter turn on, except for N = 2, whose table has no quarter turn.
  stageCos_.assign(std::size_t(std::max(n, 1)), 0.0f);
  stageSin_.assign(std::size_t(std::max(n, 1)), 0.0f);
  for (std::int32_t half = 1; half < n; half *= 2) {
    const std::int32_t stride = n / (2 * half);
    for (std::int32_t k = 0; k < half; ++k) {
      const std::int32_t i = k * stride;
      stageSin_[half + k] = float(sines_[i]);
      stageCos_[half + k] = float(n >= 4 ? sines_[(i + n / 4) % n] : std::cos(2 * std::numbers::pi * i / n));
    }
  }
}

void TFourierTables::Transform(float* re, float* im, float direction) const {
  for (std::int32_t half = n_ / 2; half >= 1; half /= 2) {
    const float* c = StageCos(half);
    const float* s = StageSin(half);
    for (std::int32_t p = 0; p < n_; p += 2 * half) {
      std::int32_t k = 0;
      for (; k + kRun <= half; k += kRun)
        Butterflies<kRun>(re + p + k, im + p + k, re + p + k + half, im + p + k + half,
                          [&](std::int32_t l) { return TTwiddle{c[k + l], direction * s[k + l]}; });
      for (; k < half; ++k)
        Butterflies<1>(re + p + k, im + p + k, re + p + k + half, im + p + k + half,
                       [&](std::int32_t) { return TTwiddle{c[k], direction * s[k]}; });
    }
  }
  Unscramble(re, im, bitReversed_, 1);
  const float scale = float(scale_);
  for (std::int32_t i = 0; i < n_; ++i) {
    re[i] *= scale;
    im[i] *= scale;
  }
}

void TFourierTables::Transform2D(TSpectrum& spectrum, float direction,
                                 const std::function<void(std::int32_t)>& columnDone) const {
  ParallelRange(0, n_, [&](std::int64_t first, std::int64_t last) {
    for (std::int64_t y = first; y < last; ++y) {
      float* row = spectrum.data() + std::size_t(y) * 2 * n_;
      Transform(row, row + n_, direction);
    }
  }, MinRowsPerThread(n_));
  TransformColumns(spectrum, direction, columnDone);
}

// Columns are gathered a block at a time into a contiguous buffer whose "elements" are
// rows of the block, so every butterfly works on a whole row of the block at once.
void TFourierTables::TransformColumns(TSpectrum& spectrum, float direction,
                                      const std::function<void(std::int32_t)>& columnDone) const {
  const std::int32_t block = std::min(kColumnBlock, n_);
  // Blocks of columns go to the threads, each with its own gathering buffers.
  ParallelRows(
      0, (n_ + block - 1) / block,
      [&](std::int64_t firstBlock, std::int64_t lastBlock, auto done) {
        std::vector<float> blockRe(std::size_t(n_) * kColumnBlock), blockIm(std::size_t(n_) * kColumnBlock);
        for (std::int64_t b = firstBlock; b < lastBlock; ++b) {
          TransformColumnBlock(spectrum, direction, std::int32_t(b) * block, block, blockRe.data(), blockIm.data());
          done(b);
        }
      },
      [&](std::int64_t b) {
        if (columnDone)
          for (std::int32_t l = 0; l < block; ++l) columnDone(std::int32_t(b) * block + l);
      },
      MinRowsPerThread(std::int64_t(block) * n_));
}

void TFourierTables::TransformColumnBlock(TSpectrum& spectrum, float direction, std::int32_t j0, std::int32_t block,
                                          float* blockRe, float* blockIm) const {
  const float scale = float(scale_);
  for (std::int32_t y = 0; y < n_; ++y) {
    const float* row = spectrum.data() + std::size_t(y) * 2 * n_;
    std::copy_n(row + j0, block, &blockRe[std::size_t(y) * block]);
    std::copy_n(row + n_ + j0, block, &blockIm[std::size_t(y) * block]);
  }
  for (std::int32_t half = n_ / 2; half >= 1; half /= 2) {
    const float* c = StageCos(half);
    const float* s = StageSin(half);
    for (std::int32_t p = 0; p < n_; p += 2 * half)
      for (std::int32_t k = 0; k < half; ++k) {
        const TTwiddle w{c[k], direction * s[k]};
        const auto same = [w](std::int32_t) { return w; };
        float* ur = &blockRe[std::size_t(p + k) * block];
        float* ui = &blockIm[std::size_t(p + k) * block];
        float* vr = &blockRe[std::size_t(p + k + half) * block];
        float* vi = &blockIm[std::size_t(p + k + half) * block];
        if (block == kColumnBlock) Butterflies<kColumnBlock>(ur, ui, vr, vi, same);
        else
          for (std::int32_t l = 0; l < block; ++l) Butterflies<1>(ur + l, ui + l, vr + l, vi + l, same);
      }
  }
  Unscramble(blockRe, blockIm, bitReversed_, block);
  for (std::int32_t y = 0; y < n_; ++y) {
    float* row = spectrum.data() + std::size_t(y) * 2 * n_;
    const float* br = &blockRe[std::size_t(y) * block];
    const float* bi = &blockIm[std::size_t(y) * block];
    for (std::int32_t l = 0; l < block; ++l) {
      row[j0 + l] = br[l] * scale;
      row[n_ + j0 + l] = bi[l] * scale;
    }
  }
}

}  // namespace pictavo
