// The decoder's rows from image data decoded in one piece, in the exact form the
// library's transforms (expand, gray to RGB, B,G,R order) give them.
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "formats/png_decoder.h"
#include "formats/png_image_data.h"
#include "formats/rgb_swap.h"

namespace pictavo {

namespace {

std::atomic<bool> directDecoding{true};
std::atomic<std::int64_t> directDecodes{0};

// Above this the whole inflated data would be a burden beside the picture; such images
// stream through the library's row reader in small memory.
constexpr std::int64_t kMaxDirectBytes = std::int64_t(256) << 20;

void SwapRedBlueOfFour(const std::uint8_t* from, std::uint8_t* to, std::int64_t pixels) {
  for (std::int64_t i = 0; i < pixels; ++i) {
    std::uint32_t v;
    std::memcpy(&v, from + 4 * i, 4);
    v = (v & 0xFF00FF00u) | (v >> 16 & 0xFFu) | (v & 0xFFu) << 16;
    std::memcpy(to + 4 * i, &v, 4);
  }
}

}  // namespace

void SetPngDirectDecoding(bool enabled) { directDecoding = enabled; }

std::int64_t PngDirectDecodes() { return directDecodes; }

// Transparency chunks and smaller depths need more of the library's transforms than are
// worth repeating here.
bool TPngDecoder::DirectLayout() const {
  return directDecoding && bitDepth_ == 8 && !Interlaced() && !png_get_valid(png_, info_, PNG_INFO_tRNS);
}

void TPngDecoder::StartRows() {
  started_ = true;
  if (!DirectLayout()) return;
  if (colorType_ == PNG_COLOR_TYPE_PALETTE) {
    png_colorp palette = nullptr;
    int count = 0;
    if (!png_get_PLTE(png_, info_, &palette, &count)) return;
    for (int i = 0; i < count && i < 256; ++i) {
      const png_color& c = palette[i];
      const png_byte bytes[3] = {rgbOrder_ ? c.red : c.blue, c.green, rgbOrder_ ? c.blue : c.red};
      std::memcpy(paletteBytes_ + 3 * i, bytes, 3);
    }
  }
  const int channels = params_.SamplesPerPixel;
  const TPngImageShape shape{std::int64_t(width_) * channels, std::int32_t(height_), channels};
  const std::int64_t at = stream_.Position();
  direct_ = ReadPngImageData(stream_, shape, kMaxDirectBytes);
  if (!direct_.empty())
    ++directDecodes;
  else
    stream_.Seek(at);
  directStride_ = shape.RowBytes + 1;
}

void TPngDecoder::ExpandDirectRow(const std::uint8_t* from, std::uint8_t* to) const {
  const std::int64_t w = width_;
  switch (colorType_) {
    case PNG_COLOR_TYPE_RGB:
      if (rgbOrder_)
        std::memcpy(to, from, std::size_t(w) * 3);
      else
        SwapRedBlue(from, to, std::size_t(w));
      break;
    case PNG_COLOR_TYPE_RGB_ALPHA: SwapRedBlueOfFour(from, to, w); break;
    case PNG_COLOR_TYPE_GRAY:
      for (std::int64_t x = 0; x < w; ++x) to[3 * x] = to[3 * x + 1] = to[3 * x + 2] = from[x];
      break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      for (std::int64_t x = 0; x < w; ++x) {
        to[4 * x] = to[4 * x + 1] = to[4 * x + 2] = from[2 * x];
        to[4 * x + 3] = from[2 * x + 1];
      }
      break;
    default:
      for (std::int64_t x = 0; x < w; ++x) std::memcpy(to + 3 * x, paletteBytes_ + 3 * from[x], 3);
      break;
  }
}

// Rows already handed out go back to the system in whole huge pages, so that a whole load
// does not keep the decoded data beside the picture they fill.
void TPngDecoder::ReleaseRowsBefore(std::int32_t y) {
  constexpr std::uintptr_t kStep = std::uintptr_t(1) << 21;
  const auto start = reinterpret_cast<std::uintptr_t>(direct_.data());
  const std::uintptr_t from = std::max(releasedTo_, (start + kStep - 1) & ~(kStep - 1));
  const std::uintptr_t to = (start + std::uintptr_t(y) * std::uintptr_t(directStride_)) & ~(kStep - 1);
  if (to <= from) return;
  ::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
  releasedTo_ = to;
}

void TPngDecoder::ReadRow(std::uint8_t* row) {
  if (!started_) StartRows();
  if (direct_.empty()) return png_read_row(png_, row, nullptr);
  ReleaseRowsBefore(nextRow_);
  ExpandDirectRow(direct_.data() + 1 + nextRow_++ * directStride_, row);
}

// The band handed out before stays too, though its caller may no longer rely on it.
const std::uint8_t* TPngDecoder::RowsInPlace(std::int32_t count) {
  if (!started_) StartRows();
  if (direct_.empty() || colorType_ != PNG_COLOR_TYPE_RGB || !rgbOrder_) return nullptr;
  ReleaseRowsBefore(previousBand_);
  previousBand_ = nextRow_;
  const std::uint8_t* first = direct_.data() + 1 + nextRow_ * directStride_;
  nextRow_ += count;
  return first;
}

}  // namespace pictavo
