#pragma once
// The discrete Fourier transform of square single-precision spectra whose side is a power
// of two: X[k] = (1 / sqrt(N)) * sum over n of x[n] * e^(d * 2 pi i * n * k / N), d = -1
// forward and +1 inverse, results in natural order.
#include <cstdint>
#include <functional>
#include <vector>

namespace pictavo {

// Direction of a transform: the sign of the exponent.
constexpr float kForward = -1.0f;
constexpr float kInverse = 1.0f;

// N rows, each N real parts followed by N imaginary parts.
using TSpectrum = std::vector<float>;

class TFourierTables {
 public:
  // Tables for transforms of N values; N must be a power of two.
  void Build(std::int32_t n);
  std::int32_t Size() const { return n_; }

  // Transforms N complex values in place (split real and imaginary arrays).
  void Transform(float* re, float* im, float direction) const;
  // Transforms every row then every column of an N x N spectrum. After each column j,
  // columnDone(j) is called when given.
  void Transform2D(TSpectrum& spectrum, float direction,
                   const std::function<void(std::int32_t)>& columnDone) const;

 private:
  // Twiddles of one butterfly stage of span `half`, for the direction's sign of sine.
  const float* StageCos(std::int32_t half) const { return stageCos_.data() + half; }
  const float* StageSin(std::int32_t half) const { return stageSin_.data() + half; }
  void TransformColumns(TSpectrum& spectrum, float direction,
                        const std::function<void(std::int32_t)>& columnDone) const;
  // Columns j0..j0 + block - 1 through the caller's gathering buffers (N x block each).
  void TransformColumnBlock(TSpectrum& spectrum, float direction, std::int32_t j0, std::int32_t block,
                            float* blockRe, float* blockIm) const;

  std::int32_t n_ = 0;
  std::int32_t log2n_ = 0;
  double scale_ = 1;
  // sin(2 pi i / N) for i = 0..N-1.
  std::vector<double> sines_;
  std::vector<std::int32_t> bitReversed_;
  // For the stage of span `half` (a power of two below N), entries half..2*half-1 hold
  // cos and sin of 2 pi k / (2 * half), k = 0..half-1: every stage reads its own
  // contiguous run instead of striding through the sine table.
  std::vector<float> stageCos_, stageSin_;
};

}  // namespace pictavo
