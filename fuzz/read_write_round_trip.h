#pragma once
// Shared body of the fuzz targets for formats we both read and write: the reader over
// arbitrary bytes must stay inside the data and refuse what it cannot read, and a small
// picture it accepted must survive the writer and the reader again.
#include <cstdint>
#include <cstdlib>

#include "imageio/codec_table.h"

namespace pictavo::fuzz {

template <TReadProc Read, TWriteProc Write>
int ReadWriteRoundTrip(const std::uint8_t* data, std::size_t size) {
  TReadContext context;
  context.DataSize = std::int64_t(size);
  {
    TByteSpanStream stream(data, std::int64_t(size));
    TBitmap bitmap;
    TImageParams params;
    TLocalProgress progress;
    context.ParamsOnly = true;
    Read(stream, bitmap, params, progress.Link, context);
  }
  TByteSpanStream stream(data, std::int64_t(size));
  TBitmap bitmap;
  TImageParams params;
  TLocalProgress progress;
  context.ParamsOnly = false;
  Read(stream, bitmap, params, progress.Link, context);
  if (progress.Aborted || bitmap.Empty() || std::int64_t(bitmap.Width()) * bitmap.Height() > 4096) return 0;

  TMemoryStream written;
  TLocalProgress writeProgress;
  Write(written, bitmap, params, writeProgress.Link, {});
  if (writeProgress.Aborted) std::abort();
  written.Seek(0);
  TBitmap again;
  TImageParams readAgain;
  TLocalProgress againProgress;
  context.DataSize = written.Size();
  Read(written, again, readAgain, againProgress.Link, context);
  if (againProgress.Aborted || again.Width() != bitmap.Width() || again.Height() != bitmap.Height()) std::abort();
  return 0;
}

}  // namespace pictavo::fuzz
