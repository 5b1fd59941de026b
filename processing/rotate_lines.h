#pragma once
// The line builder behind the three-shear rotation. Line y of the result needs, for each
// column j, line y - Off[j] of the first (horizontal) shear: Off falls or rises by at most
// one a column, so those lines lie along a diagonal through the source. Reading them pixel
// by pixel touches thousands of source rows a line and stalls on the cache and the TLB.
// Instead the columns are cut into narrow strips: a strip needs only a few consecutive
// first-shear lines at a time, which a small ring keeps, each computed once from one
// contiguous run of a source row. A line of the second (vertical) shear is then copied
// together run by run from the ring and blended with the line before it, and the third
// shear moves it into the output row. All blends run on whole runs of bytes with vector
// kernels that compute exactly ShearBlend.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "imageio/bitmap.h"
#include "processing/geometry.h"

namespace pictavo {

// Halves to even, as every offset and weight of the shears is rounded.
inline std::int64_t RoundEven(double v) { return std::int64_t(std::nearbyint(v)); }

struct TShearPixel {
  std::uint8_t B, G, R;
};

struct TShearPlan {
  // The source as the shears see it, turned by whole quarter turns without a copy: pixel k
  // of line i lies at Base + Origin + i * LineStep + k * PixelStep.
  const std::uint8_t* Base = nullptr;
  std::int64_t Origin = 0, LineStep = 0, PixelStep = 3;
  std::int64_t W = 0, H = 0;  // the turned source
  const std::uint8_t* SourceLine(std::int64_t i) const { return Base + (Origin + i * LineStep); }
  std::int64_t E1 = 0, F = 0, M = 0, K = 0;
  double C = 0;
  bool Positive = true, Antialias = true;
  TShearPixel Bg{};
  std::array<std::uint8_t, 48> BgPattern{};  // sixteen background pixels

  std::vector<std::int64_t> Shift;  // per source line: where the first shear puts it
  std::vector<int> Weight;          // and its blend weight

  // Columns [First, Last) share one Off; runs are in column order, one for every Off
  // between OffMin and OffMax.
  struct TRun {
    std::int64_t First, Last, Off;
  };
  std::vector<TRun> Runs;
  std::int64_t OffMin = 0, OffMax = 0;
  const TRun& RunWithOff(std::int64_t off) const {
    return Runs[std::size_t(Positive ? OffMax - off : off - OffMin)];
  }
  // The second shear's weight for each byte of a line (its column's weight, three times).
  std::vector<std::int16_t> ByteWeight;

  // Strip s covers columns [StripFirst(s), StripFirst(s + 1)) and needs first-shear lines
  // y - Off for Off in [StripOffLow[s], StripOffLow[s] + RingRows).
  std::vector<std::int64_t> StripOffLow;
  std::int64_t StripColumns = 0;
  std::int64_t StripFirst(std::size_t s) const { return std::min<std::int64_t>(std::int64_t(s) * StripColumns, E1); }
  std::int64_t RingRows = 1;  // a power of two

  std::int64_t LineBytes = 0;  // 3 * E1 and room for vector reads and writes past the end
};

// Tables for rotating `source`, turned by quarterTurns counter-clockwise, by `degrees`
// (within -45..45) with sizes z (those of the turned source).
TShearPlan MakeShearPlan(const TBitmap& source, int quarterTurns, const TShearSizes& z, double degrees,
                         bool antialias, TColor background);

// One thread's buffers: the ring of first-shear lines, three lines, and for a turned
// source the pieces of its current line.
struct TShearScratch {
  explicit TShearScratch(const TShearPlan& plan);
  std::vector<std::uint8_t> Ring, Prev, Cur, Line, Turned;
};

// Prepares `scratch` for building rows from y0 on, then builds row y (rows in order).
void StartShearRows(const TShearPlan& plan, TShearScratch& scratch, std::int64_t y0);
void BuildShearRow(const TShearPlan& plan, TShearScratch& scratch, std::int64_t y, std::uint8_t* out);

// The widest vector kernels the processor runs are used unless capped (tests run each).
enum TVectorLevel { vlBaseline, vlAvx2, vlAvx512 };
void CapShearVectorLevel(TVectorLevel level);
TVectorLevel ShearVectorLevel();

}  // namespace pictavo
