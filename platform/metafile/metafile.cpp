/*
 * Reads a metafile file into memory, measures its natural size from the header and plays its
 * records onto a canvas made by a factory. InstallMetafilePlayer must run first: it stores the
 * factory and registers MeasureMetafileFile and DrawMetafileFile as the I/O component's renderer,
 * and without a factory drawing does nothing. Measuring reports failure by throwing EStreamError,
 * while playback returns the error text and keeps what was already drawn.
 */
#include "platform/metafile/metafile.h"

#include <memory>
#include <vector>

#include "imageio/codec_table.h"
#include "imageio/params.h"
#include "imageio/stream.h"
#include "platform/metafile/header.h"
#include "platform/metafile/player.h"
#include "platform/metafile/wmf_records.h"

namespace pictavo::metafile {

namespace {
// Larger files are not pictures anyone drew; refusing them bounds the one allocation.
constexpr std::int64_t kMaxFileSize = std::int64_t(1) << 28;

TCanvasFactory& Factory() {
  static TCanvasFactory factory = nullptr;
  return factory;
}

// Throws EStreamError for a file above kMaxFileSize or one that ends early; an empty file returns
// an empty vector without a read.
std::vector<std::uint8_t> ReadWholeFile(const std::string& path) {
  TFileStream file(path, TFileStream::fmOpenRead);
  const std::int64_t size = file.Size();
  if (size > kMaxFileSize) throw EStreamError(path + ": invalid metafile: larger than 256 MiB");
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  if (size && !file.ReadExact(bytes.data(), size)) throw EStreamError("the metafile could not be read to its end");
  return bytes;
}

}  // namespace

// Width and Height are 64-bit, so an oversized natural size is rejected below before callers
// narrow it to int32.
TMetafileSize MeasureMetafile(TBytes file, std::int32_t dpiX, std::int32_t dpiY) {
  const TMetafileHeader header = ReadMetafileHeader(file);
  TMetafileSize size{header.Enhanced};
  NaturalSize(header, dpiX, dpiY, size.Width, size.Height);
  // A reversed or empty box would reach the loader as a picture without pixels.
  if (size.Width < 1 || size.Height < 1 || size.Width > INT32_MAX || size.Height > INT32_MAX)
    throw EStreamError("invalid metafile: its box is empty, reversed or too large");
  return size;
}

std::string PlayMetafile(TBytes file, TCanvas& canvas, std::int32_t width, std::int32_t height) {
  try {
    const TMetafileHeader header = ReadMetafileHeader(file);
    TPlayer player(canvas, ReferenceToTarget(header, width, height), header.DevicePerMmX, header.DevicePerMmY);
    if (header.Enhanced) {
      PlayEmfRecords(file, header, player);
    } else {
      // Placeable WMF: the header box is the window and the whole target is the viewport,
      // stretched anisotropically. For example, a box from (100,50) to (1100,550) played at
      // 200x100 scales both axes by 0.2.
      TDcState& dc = player.Dc();
      dc.MapMode = mmAnisotropic;
      dc.WindowOrg = {double(header.Left), double(header.Top)};
      dc.WindowExt = {double(header.Right - header.Left), double(header.Bottom - header.Top)};
      dc.ViewportExt = {double(width), double(height)};
      PlayWmfRecords(file, header, player);
    }
  } catch (const EBadRecord& e) {
    return e.what();
  } catch (const EStreamError& e) {
    return e.what();
  }
  return {};
}

bool MeasureMetafileFile(const std::string& path, std::int32_t& width, std::int32_t& height, bool& enhanced) {
  const std::vector<std::uint8_t> bytes = ReadWholeFile(path);
  TMetafileSize size;
  try {
    size = MeasureMetafile(TBytes(bytes.data(), bytes.size()), DefaultDpiX(), DefaultDpiY());
  } catch (const EStreamError& e) {
    throw EStreamError(path + ": " + e.what());  // the error box and the CLI name the file
  }
  enhanced = size.Enhanced;
  // The narrowing is exact, since MeasureMetafile rejected values above INT32_MAX.
  width = std::int32_t(size.Width);
  height = std::int32_t(size.Height);
  return true;
}

void DrawMetafileFile(const std::string& path, TBitmap& target, std::int32_t width, std::int32_t height) {
  // Without a factory, or for a target that is not RGB24, the bitmap is left untouched.
  if (!Factory() || target.PixelFormat() != pxRgb24) return;
  const std::vector<std::uint8_t> bytes = ReadWholeFile(path);
  const std::unique_ptr<TCanvas> canvas(Factory()({target.Bits(), target.Width(), target.Height(), target.RowBytes()}));
  if (canvas) PlayMetafile(TBytes(bytes.data(), bytes.size()), *canvas, width, height);
}
void InstallMetafilePlayer(TCanvasFactory factory) {
  Factory() = factory;
  SetMetafileRenderer({MeasureMetafileFile, DrawMetafileFile});
}

}  // namespace pictavo::metafile
