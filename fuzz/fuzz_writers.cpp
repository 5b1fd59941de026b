// The writers under attack: arbitrary bytes are decoded in whatever format they hold, and
// a picture that decodes is saved in every format with parameters drawn from the input
// (depths, compressions, qualities, resolutions, texts, palettes). A writer may refuse
// what it cannot write, with a reason; whatever it does write must read back.
//
// Input: the picture's bytes, then a trailer of parameter assignments; the last byte says
// how long the trailer is.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "formats/install.h"
#include "imageio/codec_table.h"
#include "imageio/detect.h"
#include "imageio/param_fields.h"

namespace pictavo {
namespace {

constexpr std::int64_t kMaxPixels = 4096;
constexpr std::int32_t kWritableFormats[] = {ftBmp, ftPcx, ftTga, ftPxm, ftTiff, ftPng, ftJpeg, ftGif};

class TByteTaker {
 public:
  TByteTaker(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Empty() const { return pos_ >= size_; }
  std::uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  std::uint32_t Word() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | Byte();
    return v;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// A value as the CLI would type it: small and large numbers, booleans, texts, palettes.
std::string ValueText(TByteTaker& in) {
  switch (in.Byte() % 6) {
    case 0: return std::to_string(in.Byte() % 20);
    case 1: return std::to_string(std::int32_t(in.Word()));
    case 2: return in.Byte() & 1 ? "true" : "false";
    case 3: {
      std::string text(in.Byte() % 40, 'a');
      for (char& c : text) c = char(in.Byte());
      return text;
    }
    case 4: {
      std::string colours;
      for (int n = in.Byte() % 300; n > 0; --n) colours += (colours.empty() ? "" : ",") + std::to_string(in.Byte());
      return colours;
    }
    default: return std::to_string(double(std::int32_t(in.Word())) * 1e3);
  }
}

void DrawParams(TByteTaker& in, TImageParams& params) {
  const auto& fields = ParamFields();
  while (!in.Empty()) {
    const TParamField& field = fields[in.Byte() % fields.size()];
    field.FromText(params, ValueText(in));
  }
}

bool Decode(const std::uint8_t* data, std::size_t size, TBitmap& bitmap, TImageParams& params, TImageMask& alpha) {
  TByteSpanStream stream(data, std::int64_t(size));
  const std::int32_t type = DetectStreamFormat(stream);
  const TFormatCodec& codec = FormatCodec(type);
  if (!codec.Read) return false;
  TReadContext context;
  context.DataSize = std::int64_t(size);
  context.Alpha = &alpha;
  TLocalProgress progress;
  codec.Read(stream, bitmap, params, progress.Link, context);
  if (progress.Aborted || bitmap.Empty() || std::int64_t(bitmap.Width()) * bitmap.Height() > kMaxPixels) return false;
  // As after a load in the program: formats without transparency leave an opaque mask.
  if (alpha.Width() != bitmap.Width() || alpha.Height() != bitmap.Height())
    alpha.ResetOpaque(bitmap.Width(), bitmap.Height());
  return true;
}

void WriteAndReadBack(std::int32_t type, const TBitmap& bitmap, TImageParams& params, const TImageMask& alpha) {
  const TFormatCodec& codec = FormatCodec(type);
  if (!codec.Write) return;
  TMemoryStream written;
  TLocalProgress writing;
  TWriteContext writeContext;
  writeContext.Alpha = &alpha;
  try {
    codec.Write(written, bitmap, params, writing.Link, writeContext);
  } catch (const std::exception&) {
    return;  // the PNG and JPEG writers raise their library's refusal to the caller
  }
  if (writing.Aborted || !codec.Read) return;
  written.Seek(0);
  TBitmap again;
  TImageParams readParams;
  TLocalProgress reading;
  TReadContext readContext;
  readContext.DataSize = written.Size();
  codec.Read(written, again, readParams, reading.Link, readContext);
  if (reading.Aborted) {
    std::fprintf(stderr, "format %d wrote a file it cannot read back: %s\n", type, reading.Reason.c_str());
    std::abort();
  }
}

}  // namespace
}  // namespace pictavo

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pictavo;
  static const bool installed = (InstallFormatCodecs(), InstallLzwHooks(), true);
  (void)installed;
  if (size < 2) return 0;
  const std::size_t trailer = std::min<std::size_t>(data[size - 1], size - 1);
  const std::size_t pictureSize = size - 1 - trailer;
  TBitmap bitmap;
  TImageParams decoded;
  TImageMask alpha;
  if (!Decode(data, pictureSize, bitmap, decoded, alpha)) return 0;
  for (std::int32_t type : kWritableFormats) {
    TImageParams params;
    params.Assign(decoded);
    TByteTaker in(data + pictureSize, trailer);
    DrawParams(in, params);
    WriteAndReadBack(type, bitmap, params, alpha);
  }
  return 0;
}
