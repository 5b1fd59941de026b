// The anymap and bitmap row sources over arbitrary bytes, checked against the
// whole-raster reader and writers: a file they stream must fail exactly when the reader
// fails, and every writer that takes the rows must write the bytes it writes from the
// raster.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "formats/install.h"
#include "imageio/codec_table.h"

namespace {

using namespace pictavo;

// What a writer makes of the read parameters, and whether it failed.
template <class Write>
std::vector<std::uint8_t> Written(const TImageParams& read, bool& failed, Write write) {
  TImageParams params;
  params.Assign(read);
  TMemoryStream out;
  TLocalProgress progress;
  write(out, params, progress.Link);
  failed = progress.Aborted;
  return out.Data();
}

void Check(std::int32_t type, const std::uint8_t* data, std::size_t size) {
  const TFormatCodec& codec = FormatCodec(type);
  TReadContext context;
  context.DataSize = std::int64_t(size);
  TByteSpanStream streamed(data, std::int64_t(size));
  TImageParams rowParams;
  TLocalProgress rowProgress;
  std::unique_ptr<TRowSource> rows = codec.OpenRows(streamed, rowParams, rowProgress.Link, context);
  if (!rows) return;
  const TRowLayout layout = rows->Layout();
  if (std::int64_t(layout.Width) * layout.Height > 4096) return;

  TByteSpanStream whole(data, std::int64_t(size));
  TImageParams params;
  TLocalProgress progress;
  TBitmap bitmap;
  codec.Read(whole, bitmap, params, progress.Link, context);
  for (std::int32_t out : {ftPxm, ftBmp}) {
    if (!FormatCodec(out).CanWriteRows(layout, rowParams, {})) continue;
    const TFormatCodec& writer = FormatCodec(out);
    bool rowsFailed = false, wholeFailed = false;
    const std::vector<std::uint8_t> fromRows = Written(
        rowParams, rowsFailed, [&](TStream& s, TImageParams& p, TIOProgress& l) { writer.WriteRows(s, *rows, p, l, {}); });
    if ((rowsFailed || rowProgress.Aborted) != progress.Aborted) std::abort();
    if (progress.Aborted) continue;
    const std::vector<std::uint8_t> fromRaster = Written(
        params, wholeFailed, [&](TStream& s, TImageParams& p, TIOProgress& l) { writer.Write(s, bitmap, p, l, {}); });
    if (fromRows != fromRaster || wholeFailed) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool installed = (InstallFormatCodecs(), true);
  (void)installed;
  Check(ftPxm, data, size);
  Check(ftBmp, data, size);
  return 0;
}
