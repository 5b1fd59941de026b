// The reader over arbitrary bytes: it must stay inside the data, refuse what it cannot
// read, and leave a picture the writer can store and read again.
#include <cstdint>
#include <cstdlib>

#include "formats/tga.h"

using namespace pictavo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TReadContext context;
  context.DataSize = std::int64_t(size);
  {
    TByteSpanStream stream(data, std::int64_t(size));
    TBitmap bitmap;
    TImageParams params;
    TLocalProgress progress;
    context.ParamsOnly = true;
    ReadTgaStream(stream, bitmap, params, progress.Link, context);
  }
  TByteSpanStream stream(data, std::int64_t(size));
  TBitmap bitmap;
  TImageParams params;
  TLocalProgress progress;
  context.ParamsOnly = false;
  ReadTgaStream(stream, bitmap, params, progress.Link, context);
  if (progress.Aborted || bitmap.Empty() || std::int64_t(bitmap.Width()) * bitmap.Height() > 4096) return 0;

  TMemoryStream written;
  TLocalProgress writeProgress;
  WriteTgaStream(written, bitmap, params, writeProgress.Link, {});
  if (writeProgress.Aborted) std::abort();
  written.Seek(0);
  TBitmap again;
  TImageParams readAgain;
  TLocalProgress againProgress;
  context.DataSize = written.Size();
  ReadTgaStream(written, again, readAgain, againProgress.Link, context);
  if (againProgress.Aborted || again.Width() != bitmap.Width() || again.Height() != bitmap.Height()) std::abort();
  return 0;
}
