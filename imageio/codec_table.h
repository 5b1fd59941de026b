#pragma once
// The built-in codecs behind the I/O component, one slot per format code. The format
// units fill the slots at start-up (InstallFormatCodecs in formats/), which keeps this
// library free of any format's code. A slot left empty makes its loads and saves fail
// with a reason instead of pretending to work.
#include <cstdint>
#include <memory>
#include <string>

#include "imageio/bitmap.h"
#include "imageio/mask.h"
#include "imageio/params.h"
#include "imageio/progress.h"
#include "imageio/row_source.h"
#include "imageio/stream.h"

namespace pictavo {

struct TReadContext {
  // The alpha mask, for formats that carry transparency; null otherwise.
  TImageMask* Alpha = nullptr;
  // Bytes the reader may use from the current position (BMP file size, PCX data length);
  // 0 when the caller does not know.
  std::int64_t DataSize = 0;
  bool ParamsOnly = false;
  // A file load (rather than a stream load): JPEG takes the EXIF resolution then.
  bool FromFile = false;
  // Stream data is framed in the 12-byte block header (TIFF and JPEG frame their own).
  bool StreamHeaders = false;
};

struct TWriteContext {
  const TImageMask* Alpha = nullptr;
  bool StreamHeaders = false;
};

using TReadProc = void (*)(TStream&, TBitmap&, TImageParams&, TIOProgress&, const TReadContext&);
using TWriteProc = void (*)(TStream&, const TBitmap&, TImageParams&, TIOProgress&, const TWriteContext&);
using TTestProc = bool (*)(TStream&);

// Streaming a file through rows (row_source.h); a codec without these is always read and
// written whole. OpenRows reads the header into the parameters record exactly as Read
// would and returns the pixels as rows; it returns null, having failed nothing, when this
// file needs the whole-raster reader (a variant it does not stream, an orientation to
// apply, transparency to keep). The stream must outlive the source.
using TOpenRowsProc = std::unique_ptr<TRowSource> (*)(TStream&, TImageParams&, TIOProgress&, const TReadContext&);
// Whether WriteRows would write rows of this layout with these parameters byte for byte
// as Write writes the same raster; asked before anything is written.
using TCanWriteRowsProc = bool (*)(const TRowLayout&, const TImageParams&, const TWriteContext&);
using TWriteRowsProc = void (*)(TStream&, TRowSource&, TImageParams&, TIOProgress&, const TWriteContext&);

struct TFormatCodec {
  TReadProc Read = nullptr;
  TWriteProc Write = nullptr;
  // Content test used by format detection (icon, cursor, Targa, anymap, JPEG start).
  TTestProc Test = nullptr;
  TOpenRowsProc OpenRows = nullptr;
  TCanWriteRowsProc CanWriteRows = nullptr;
  TWriteRowsProc WriteRows = nullptr;
  // WriteRows asks for the last rows first (a bottom-up file): only a RandomAccess source
  // can feed it.
  bool WritesBottomUp = false;
};

void InstallFormatCodec(std::int32_t fileType, const TFormatCodec& codec);
const TFormatCodec& FormatCodec(std::int32_t fileType);

// Metafiles are drawn by the platform layer; the I/O component only sizes them.
struct TMetafileRenderer {
  // Reads the picture's natural size in pixels and whether it is an enhanced metafile.
  // Throws EStreamError when the file is not a metafile it can play.
  bool (*Measure)(const std::string& path, std::int32_t& width, std::int32_t& height, bool& enhanced) = nullptr;
  // Draws the picture at (0, 0) stretched to width x height onto the target.
  void (*Draw)(const std::string& path, TBitmap& target, std::int32_t width, std::int32_t height) = nullptr;
};
void SetMetafileRenderer(const TMetafileRenderer& renderer);
const TMetafileRenderer& MetafileRenderer();

}  // namespace pictavo
