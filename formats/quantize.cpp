#include "formats/quantize.h"

#include <algorithm>
#include <variant>

#include "formats/quantize_boxes.h"
#include "formats/quantize_exact.h"
#include "formats/quantize_neural.h"
#include "imageio/parallel.h"

namespace pictavo {

namespace {

// Below this many colours the box split gives better palettes; from here on the network.
constexpr int kNeuralFromColours = 128;
constexpr int kMaxColours = 256;

using TMethod = std::variant<TExactQuantizer, TBoxQuantizer, TNeuralQuantizer>;

// One dispatch a row, not a pixel. Neighbouring pixels often share a colour, and then
// share its index without a lookup.
template <typename Index>
void MapRowWith(const TMethod& method, const std::uint8_t* bgr,
                std::int32_t width, Index* indices) {
  std::visit(
      [&](const auto& m) {
        if (width <= 0) return;
        TBgrTriple last{bgr[0], bgr[1], bgr[2]};
        Index lastIndex = Index(m.ColorIndex(last));
        for (std::int32_t x = 0; x < width; ++x, bgr += 3) {
          const TBgrTriple c{bgr[0], bgr[1], bgr[2]};
          if (!(c == last)) {
            last = c;
            lastIndex = Index(m.ColorIndex(c));
          }
          indices[x] = lastIndex;
        }
      },
      method);
}

}  // namespace

struct TColorQuantizer::Impl {
  TMethod Method;
};

TColorQuantizer::TColorQuantizer(const TBitmap& bitmap, TBgrTriple* palette, int colours) {
  // Both methods read 24-bit pixels; a 1-bit picture is widened on a copy.
  TBitmap expanded;
  const TBitmap* source = &bitmap;
  if (bitmap.PixelFormat() != pxRgb24) {
    ExpandToRgb24(bitmap, expanded);
    source = &expanded;
  }
  // Palettes past 256 entries serve no format, and the network's set-up grows with the square.
  colours = std::clamp(colours, 1, kMaxColours);
  // A picture whose colours all fit keeps them exactly.
  if (auto exact = TExactQuantizer::Of(*source, colours)) {
    exact->WritePalette(palette);
    impl_.reset(new Impl{std::move(*exact)});
  } else if (colours < kNeuralFromColours) {
    impl_.reset(new Impl{TBoxQuantizer(*source, colours)});
    std::get<TBoxQuantizer>(impl_->Method).WritePalette(palette);
  } else {
    impl_.reset(new Impl{TNeuralQuantizer(*source, colours)});
    std::get<TNeuralQuantizer>(impl_->Method).WritePalette(palette);
  }
}

TColorQuantizer::~TColorQuantizer() = default;

int TColorQuantizer::ColorIndex(TBgrTriple colour) const {
  return std::visit([&](const auto& m) { return m.ColorIndex(colour); }, impl_->Method);
}

void TColorQuantizer::MapRow(const std::uint8_t* bgr, std::int32_t width, std::uint8_t* indices) const {
  MapRowWith(impl_->Method, bgr, width, indices);
}

void TColorQuantizer::MapRow(const std::uint8_t* bgr, std::int32_t width, int* indices) const {
  MapRowWith(impl_->Method, bgr, width, indices);
}

void TColorQuantizer::MapRows(const TBitmap& bitmap, std::int32_t first, std::int32_t count,
                              std::uint8_t* indices, std::int64_t stride) const {
  ParallelRange(
      0, count,
      [&](std::int64_t from, std::int64_t to) {
        for (std::int64_t k = from; k < to; ++k)
          MapRow(bitmap.RowStart(first + std::int32_t(k)), bitmap.Width(), indices + k * stride);
      },
      MinRowsPerThread(bitmap.Width()));
}

}  // namespace pictavo
