/*
 * Decodes the JPEG data a TIFF file can hold. DecodeTiffJpegChunk gives one libjpeg decompressor
 * the file's shared tables first, then the strip or tile itself, and leaves the colour setup, the
 * checks and the scanline loop to DecodeRows. Any EJpegError thrown while decoding is caught and
 * turned into the `error` text. ReadTiffOldJpeg copies the whole interchange stream into memory
 * and decodes it with the ordinary JPEG reader.
 */
#include "formats/tiff_jpeg.h"

#include <algorithm>

#include "formats/jpeg.h"
#include "formats/jpeg_glue.h"

namespace pictavo {

namespace {

bool DecodeRows(TJpegDecompressor& d, const TTiffJpegChunk& chunk, std::vector<std::uint8_t>& rows, std::string& error) {
  jpeg_decompress_struct& info = d.Info;
  // Three samples always come out as RGB. RGB-stored data also set the source colour space, so
  // libjpeg applies no YCbCr conversion to them.
  if (chunk.Samples == 3) {
    if (chunk.RgbData) info.jpeg_color_space = JCS_RGB;
    info.out_color_space = JCS_RGB;
  } else {
    info.out_color_space = JCS_GRAYSCALE;
  }
  StartDecompressWithinLimits(info);
  // Only the width and the component count must match here. A height that differs is handled by
  // `wanted` and the check after the loop.
  if (std::int64_t(info.output_width) != chunk.Width || std::uint32_t(info.output_components) != chunk.Samples) {
    error = "JPEG data do not match the image's size or samples";
    return false;
  }
  const std::size_t rowBytes = std::size_t(chunk.Width) * chunk.Samples;
  // A strip of 16 rows whose JPEG holds 20 rows reads 16, and the rest are ignored. If the JPEG
  // holds only 12, then 12 are read and the check below fails.
  const std::int64_t wanted = std::min<std::int64_t>(chunk.Rows, info.output_height);
  rows.assign(std::size_t(wanted) * rowBytes, 0);
  // Each jpeg_read_scanlines call advances output_scanline, so the row pointer follows the
  // scanline count.
  while (std::int64_t(info.output_scanline) < wanted) {
    JSAMPROW row = rows.data() + std::size_t(info.output_scanline) * rowBytes;
    jpeg_read_scanlines(&info, &row, 1);
  }
  if (d.Errors.DataRanOut) {
    error = "JPEG data end early";
    return false;
  }
  if (wanted < chunk.Rows) {
    error = "JPEG data hold fewer rows than the strip or tile";
    return false;
  }
  return true;
}

}  // namespace

bool DecodeTiffJpegChunk(const TTiffJpegChunk& chunk, const std::uint8_t* data, std::size_t size,
                         std::vector<std::uint8_t>& rows, std::string& error) {
  // Rows is taken as at least 1, so a zero-row chunk is still checked on its width.
  if (!DimensionsAllowed(chunk.Width, std::max<std::int64_t>(chunk.Rows, 1))) {
    error = "image larger than the 2^28-pixel limit";
    return false;
  }
  TLocalProgress local;
  try {
    TJpegDecompressor d(local.Link);
    // The tables-only stream is read with FALSE because it holds no image. The tables it defines
    // stay in d.Info for the strip's abbreviated stream that follows.
    if (chunk.Tables && !chunk.Tables->empty()) {
      TByteSpanStream tables(chunk.Tables->data(), std::int64_t(chunk.Tables->size()));
      TJpegSource source(tables, local.Link);
      source.Attach(&d.Info);
      jpeg_read_header(&d.Info, FALSE);
    }
    TByteSpanStream strip(data, std::int64_t(size));
    TJpegSource source(strip, local.Link);
    source.Attach(&d.Info);
    jpeg_read_header(&d.Info, TRUE);
    return DecodeRows(d, chunk, rows, error);
  } catch (const EJpegError&) {
    // The progress link's own reason is preferred when it recorded one.
    error = local.Reason.empty() ? "damaged JPEG data" : local.Reason;
    return false;
  }
}

void ReadTiffOldJpeg(TStream& stream, const TTiffInfo& info, TBitmap& bitmap, TIOProgress& progress) {
  if (info.JpegProc != 0 || info.JpegInterchange == 0)
    return progress.Fail("old-style JPEG without an interchange stream is not supported");
  if (info.JpegInterchange >= stream.Size()) return progress.Fail("JPEG stream offset past the end of the file");
  // A length of 0 means the rest of the file. Otherwise the length is clamped: with a file of 1000
  // bytes, offset 900 and length 300, 100 bytes are read.
  const std::int64_t length = info.JpegInterchangeLength == 0
                                  ? stream.Size() - info.JpegInterchange
                                  : std::min<std::int64_t>(info.JpegInterchangeLength, stream.Size() - info.JpegInterchange);
  std::vector<std::uint8_t> bytes(std::size_t(length), 0);
  stream.Seek(info.JpegInterchange);
  if (!stream.ReadExact(bytes.data(), length)) return progress.Fail("JPEG stream could not be read");
  TMemoryStream jpeg(std::move(bytes));
  // The embedded JPEG fills a throwaway params record, so the caller's record is left alone.
  TImageParams temporary;
  ReadJpegStream(jpeg, bitmap, temporary, false, progress);
}

}  // namespace pictavo
