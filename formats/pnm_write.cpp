#include "formats/pnm.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "formats/bilevel.h"
#include "formats/rgb_swap.h"
#include "imageio/raster_ops.h"

namespace pictavo {

namespace {

// Each comment line as its own "# " line; a line break inside a comment starts another
// comment line, so that no comment text can leak into the header's numbers.
std::string CommentText(const std::vector<std::string>& comments) {
  std::string text;
  for (const std::string& comment : comments) {
    std::size_t from = 0;
    for (;;) {
      const std::size_t end = comment.find_first_of("\r\n", from);
      text += "\n# " + comment.substr(from, end == std::string::npos ? std::string::npos : end - from) + "\n";
      if (end == std::string::npos) break;
      from = end + 1;
    }
  }
  return text;
}

class TRowWriter {
 public:
  TRowWriter(TStream& stream, TIOProgress& progress, std::int32_t height) : stream_(stream), progress_(progress) {
    progress_.Begin(height);
  }
  // A short write fails the save, but the remaining rows are still written.
  void Put(const void* data, std::int64_t count) {
    if (!stream_.WriteExact(data, count)) progress_.Fail("short write");
  }
  void RowDone() { progress_.Step(); }
 private:
  TStream& stream_;
  TIOProgress& progress_;
};

enum class TPnmKind { Bits, Gray, Colour };

std::int64_t OutRowBytes(TPnmKind kind, std::int32_t width) {
  if (kind == TPnmKind::Bits) return (std::int64_t(width) + 7) / 8;
  return kind == TPnmKind::Gray ? width : 3 * std::int64_t(width);
}

void ConvertRow(TPnmKind kind, const std::uint8_t* in, std::uint8_t* out, const TRowLayout& layout) {
  const std::size_t width = std::size_t(layout.Width);
  switch (kind) {
    case TPnmKind::Bits:
      InvertBytes(in, out, std::size_t(layout.RowBytes()));
      break;
    case TPnmKind::Gray:
      for (std::size_t x = 0; x < width; ++x, in += 3)
        out[x] = layout.RgbOrder ? GrayValue(in[0], in[1], in[2]) : GrayValue(in[2], in[1], in[0]);
      break;
    case TPnmKind::Colour:
      if (layout.RgbOrder)
        std::memcpy(out, in, 3 * width);
      else
        SwapRedBlue(in, out, width);
      break;
  }
}

// Bands of rows go out in one write each, large enough for the system to take them
// straight from our buffer, or from the source's own bytes where they are the file's.
void WriteRows(TRowWriter& out, TRowSource& rows, TPnmKind kind) {
  constexpr std::int64_t kBandBytes = 256 * 1024;
  const TRowLayout& layout = rows.Layout();
  const std::int64_t rowBytes = OutRowBytes(kind, layout.Width);
  const std::int32_t band = std::int32_t(std::clamp<std::int64_t>(kBandBytes / rowBytes, 1, layout.Height));
  std::vector<std::uint8_t> lines;
  for (std::int32_t y = 0; y < layout.Height; y += band) {
    const std::int32_t count = std::min(band, layout.Height - y);
    const TRowBand in = rows.Rows(y, count);
    if (kind == TPnmKind::Colour && layout.RgbOrder && in.Stride == rowBytes) {
      out.Put(in.First, rowBytes * count);
    } else {
      lines.resize(std::size_t(rowBytes * count));
      for (std::int32_t i = 0; i < count; ++i) ConvertRow(kind, in.Row(i), lines.data() + rowBytes * i, layout);
      out.Put(lines.data(), rowBytes * count);
    }
    for (std::int32_t i = 0; i < count; ++i) out.RowDone();
  }
}

void WriteAnymap(TStream& stream, TRowSource& rows, const TImageParams& params, TIOProgress& progress,
                 TPnmKind kind) {
  const TRowLayout& layout = rows.Layout();
  const bool bits = kind == TPnmKind::Bits;
  const char* magic = bits ? "P4 " : kind == TPnmKind::Gray ? "P5 " : "P6 ";
  const std::string header = magic + CommentText(params.PxmComments) + std::to_string(layout.Width) + " " +
                             std::to_string(layout.Height) + (bits ? "" : " 255") + "\n";
  TRowWriter out(stream, progress, layout.Height);
  out.Put(header.data(), std::int64_t(header.size()));
  WriteRows(out, rows, kind);
}

bool OneSample(const TImageParams& params) {
  return params.SamplesPerPixel == 1 && (params.BitsPerSample == 1 || params.BitsPerSample == 8);
}

bool IsGray(TBgrTriple c) { return c.Red == c.Green && c.Green == c.Blue; }

// A palette picture asked for as one sample a pixel: anymaps have no palette, so one of
// colours is kept as colour rather than turned into gray levels.
bool KeepsPaletteColours(const TBitmap& bitmap, const TImageParams& params) {
  if (bitmap.PixelFormat() != pxRgb24 || std::all_of(params.ColorMap.begin(), params.ColorMap.end(), IsGray))
    return false;
  for (std::int32_t y = 0; y < bitmap.Height(); ++y) {
    const std::uint8_t* px = bitmap.RowStart(y);
    for (std::int32_t x = 0; x < bitmap.Width(); ++x, px += 3)
      if (px[0] != px[1] || px[1] != px[2]) return true;
  }
  return false;
}

}  // namespace

void WritePnmStream(TStream& stream, const TBitmap& bitmap, TImageParams& params,
                    TIOProgress& progress, const TWriteContext&) {
  const bool colour = KeepsPaletteColours(bitmap, params);
  const bool bits =
      bitmap.PixelFormat() == pxMono1 || (params.BitsPerSample == 1 && params.SamplesPerPixel == 1 && !colour);
  const bool gray = !bits && params.BitsPerSample == 8 && params.SamplesPerPixel == 1 && !colour;
  TBitmap converted;
  TBgrTriple dark, light;
  TBitmapRows rows(bits ? BilevelVersion(bitmap, converted, dark, light) : bitmap);
  WriteAnymap(stream, rows, params, progress, bits ? TPnmKind::Bits : gray ? TPnmKind::Gray : TPnmKind::Colour);
}

namespace {

// The kind of anymap the parameters choose for rows of this layout; none where the choice
// looks at the whole picture (a palette of colours asked for as one sample, colour rows
// asked for as bits).
std::optional<TPnmKind> FixedKind(const TRowLayout& layout, const TImageParams& params) {
  if (layout.Format == pxMono1) return TPnmKind::Bits;
  if (!OneSample(params)) return TPnmKind::Colour;
  if (!std::all_of(params.ColorMap.begin(), params.ColorMap.end(), IsGray) || params.BitsPerSample == 1)
    return std::nullopt;
  return TPnmKind::Gray;
}

}  // namespace

bool CanWritePnmRows(const TRowLayout& layout, const TImageParams& params, const TWriteContext&) {
  return FixedKind(layout, params).has_value();
}

void WritePnmRows(TStream& stream, TRowSource& rows, TImageParams& params, TIOProgress& progress,
                  const TWriteContext&) {
  if (const std::optional<TPnmKind> kind = FixedKind(rows.Layout(), params))
    WriteAnymap(stream, rows, params, progress, *kind);
  else
    progress.Fail("anymap rows cannot be written without the whole picture");
}

}  // namespace pictavo
