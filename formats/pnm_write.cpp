#include "formats/pnm.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/bilevel.h"
#include "formats/rgb_swap.h"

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

void WriteBits(TRowWriter& out, const TBitmap& mono) {
  std::vector<std::uint8_t> line(std::size_t((std::int64_t(mono.Width()) + 7) / 8));
  for (std::int32_t y = 0; y < mono.Height(); ++y) {
    const std::uint8_t* row = mono.RowStart(y);
    for (std::size_t i = 0; i < line.size(); ++i) line[i] = std::uint8_t(~row[i]);
    out.Put(line.data(), std::int64_t(line.size()));
    out.RowDone();
  }
}

void WriteGray(TRowWriter& out, const TBitmap& bitmap) {
  std::vector<std::uint8_t> line(std::size_t(bitmap.Width()));
  for (std::int32_t y = 0; y < bitmap.Height(); ++y) {
    const std::uint8_t* px = bitmap.RowStart(y);
    for (std::size_t x = 0; x < line.size(); ++x, px += 3) line[x] = GrayValue(px[2], px[1], px[0]);
    out.Put(line.data(), std::int64_t(line.size()));
    out.RowDone();
  }
}

// A band of rows goes out in one write, large enough for the system to take it straight
// from our buffer.
void WriteColour(TRowWriter& out, const TBitmap& bitmap) {
  constexpr std::size_t kBandBytes = 256 * 1024;
  const std::size_t rowBytes = std::size_t(bitmap.Width()) * 3;
  const std::size_t fitting = std::max<std::size_t>(1, kBandBytes / std::max<std::size_t>(rowBytes, 1));
  const std::int32_t band = std::int32_t(std::min(fitting, std::size_t(std::max(bitmap.Height(), 1))));
  std::vector<std::uint8_t> lines(rowBytes * std::size_t(band));
  for (std::int32_t y = 0; y < bitmap.Height(); y += band) {
    const std::int32_t rows = std::min(band, bitmap.Height() - y);
    for (std::int32_t i = 0; i < rows; ++i)
      SwapRedBlue(bitmap.RowStart(y + i), lines.data() + std::size_t(i) * rowBytes, std::size_t(bitmap.Width()));
    out.Put(lines.data(), std::int64_t(rowBytes) * rows);
    for (std::int32_t i = 0; i < rows; ++i) out.RowDone();
  }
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
  const char* magic = bits ? "P4 " : gray ? "P5 " : "P6 ";
  const std::string header = magic + CommentText(params.PxmComments) + std::to_string(bitmap.Width()) + " " +
                             std::to_string(bitmap.Height()) + (bits ? "" : " 255") + "\n";
  TRowWriter out(stream, progress, bitmap.Height());
  out.Put(header.data(), std::int64_t(header.size()));
  if (bits) {
    TBitmap converted;
    TBgrTriple dark, light;
    WriteBits(out, BilevelVersion(bitmap, converted, dark, light));
  } else if (gray) {
    WriteGray(out, bitmap);
  } else {
    WriteColour(out, bitmap);
  }
}

}  // namespace pictavo
