/*
 * Reads a GIF file block by block with TGifReader. It takes the header and global table, keeps the
 * graphic control extension that comes before the image asked for, and decodes that one image
 * through a decoder hook. It then fills the bitmap as 1-bit black and white or 24-bit colour, plus
 * an optional transparency mask. Other images are skipped and counted, and the count and the
 * image's parameters are stored in params.
 */
#include <cstring>
#include <vector>

#include "formats/gif.h"
#include "formats/gif_blocks.h"

namespace pictavo {

namespace {

// LZW data cannot give more pixels per byte than this: a code of w bits stands for fewer
// than 2^w pixels (one more than the entries the table holds), which per bit is most at
// the widest codes, 12 bits for fewer than 4096 pixels. A size beyond it is refused
// before allocating.
constexpr std::int64_t kMaxPixelsPerDataByte = (4096 * 8 + 11) / 12;

// The fields of a graphic control extension. Bit 0 of Packed flags a transparent colour index.
struct TGraphicControl {
  std::uint8_t Packed = 0;
  std::uint16_t Delay = 0;
  std::uint8_t TransparentIndex = 0;
  bool Transparent() const { return (Packed & 1) != 0; }
};

// A table-less image still needs colours; black and white is the usual default.
TGifColorTable BlackAndWhiteTable() {
  // Entry 0 stays zero, which is black, and entry 1 becomes white.
  TGifColorTable t;
  t.SizeExponent = 0;
  t.Entries[1] = {255, 255, 255};
  t.Present = true;
  return t;
}

// Only a two-colour table of exactly black then white gives a 1-bit bitmap.
bool IsBlackAndWhite(const TGifColorTable& t) {
  return t.SizeExponent == 0 && t.Entries[0] == TBgrTriple{0, 0, 0} && t.Entries[1] == TBgrTriple{255, 255, 255};
}

class TGifReader {
 public:
  TGifReader(TStream& stream, TBitmap& bitmap, TImageMask* mask, bool paramsOnly, TIOProgress& progress,
             TImageParams& params)
      : stream_(stream), bitmap_(bitmap), mask_(mask), paramsOnly_(paramsOnly), progress_(progress),
        params_(params) {}

  std::int32_t Run() {
    // Progress is reported at 0, 30, 70 and 100. Each step gives the caller a chance to abort.
    progress_.Report(0);
    if (progress_.IsAborted()) return 0;
    if (!ReadHeader()) return 0;
    // Only a failure is recorded here. The loop then stops at once because the progress is
    // aborted.
    if (stream_.Remaining() <= 0) progress_.Fail("GIF file has no blocks after its header");
    // Bytes that are neither introducer nor trailer are skipped one at a time.
    while (!progress_.IsAborted() && !ended_) {
      const std::uint8_t b = ReadGifBlockByte(stream_);
      if (b == kGifTrailer) break;
      if (b == kGifExtension) ReadExtension();
      if (b == kGifImageDescriptor) ReadImage();
    }
    params_.GifImageCount = counter_;
    if (!progress_.IsAborted()) progress_.Report(100);
    return counter_;
  }

 private:
  bool ReadHeader() {
    std::uint8_t h[13];
    if (!stream_.ReadExact(h, sizeof h) || std::memcmp(h, "GIF", 3) != 0) {
      progress_.Fail("not a GIF file");
      return false;
    }
    params_.GifVersion.assign(reinterpret_cast<const char*>(h), 6);
    // The screen size is stored little-endian.
    params_.GifWinWidth = h[6] | (h[7] << 8);
    params_.GifWinHeight = h[8] | (h[9] << 8);
    params_.GifRatio = h[12];
    params_.DpiX = DefaultDpiX();
    params_.DpiY = DefaultDpiY();
    params_.SamplesPerPixel = 1;
    if ((h[10] & 0x80) != 0) {
      if (!ReadGifColorTable(stream_, h[10] & 7, global_)) {
        progress_.Fail("GIF colour table cut short");
        return false;
      }
      // The background index is a byte, and the table is padded to 256 entries, so any index reads
      // inside it.
      params_.GifBackground = global_.Entries[h[11]];
    }
    return true;
  }

  void ReadExtension() {
    const std::uint8_t label = ReadGifBlockByte(stream_);
    // Only a control extension that comes after the previous image and before the selected one
    // applies. If there are several, the last one wins.
    if (label == kGifGraphicControl && counter_ == params_.GifImageIndex) {
      std::uint8_t size = 0, data[255] = {};
      // A control block needs at least 4 bytes. `data` holds the largest size a byte can give.
      if (stream_.ReadByte(size) && size >= 4 && stream_.ReadExact(data, size)) {
        control_.Packed = data[0];
        control_.Delay = std::uint16_t(data[1] | (data[2] << 8));
        control_.TransparentIndex = data[3];
      }
    }
    // Skips the rest of the extension's sub-blocks and its terminator.
    SkipGifSubBlocks(stream_);
  }

  void ReadImage() {
    TGifImageDescriptor d;
    TGifColorTable local;
    if (!ReadGifImageDescriptor(stream_, d)) return CutShort("GIF image descriptor cut short");
    if (d.HasLocalTable() && !ReadGifColorTable(stream_, d.TableExponent(), local))
      return CutShort("GIF colour table cut short");
    // The local table is used when present. Otherwise the global table is used, which may itself
    // be absent.
    if (counter_ == params_.GifImageIndex)
      ReadSelectedImage(d, local.Present ? local : global_);
    else
      SkipGifImageData(stream_);
    ++counter_;
  }

  // Damage after the image that was asked for only ends the count of images.
  void CutShort(const char* reason) {
    // Damage at or before the selected image fails the read. Damage later ends the loop and keeps
    // the result.
    if (counter_ > params_.GifImageIndex)
      ended_ = true;
    else
      progress_.Fail(reason);
  }

  void ReadSelectedImage(const TGifImageDescriptor& d, const TGifColorTable& fileTable) {
    progress_.Report(30);
    if (progress_.IsAborted()) return;
    const TGifColorTable table = fileTable.Present ? fileTable : BlackAndWhiteTable();
    // The note goes into an empty abort reason without failing the progress, so the read carries
    // on.
    if (!fileTable.Present && progress_.AbortReason && progress_.AbortReason->empty())
      *progress_.AbortReason = "GIF image has no colour table; black and white used";
    // Without a control extension, index 0 and no transparency apply.
    params_.GifTranspColor = table.Entries[control_.TransparentIndex];
    params_.GifXPos = d.Left;
    params_.GifYPos = d.Top;
    params_.Width = d.Width;
    params_.Height = d.Height;
    params_.GifDelayTime = control_.Delay;
    params_.GifTransparent = control_.Transparent();
    params_.GifInterlaced = d.Interlaced();
    std::vector<std::uint8_t> indices;
    if (paramsOnly_) {
      SkipGifImageData(stream_);
    } else {
      if (!Decode(d, indices)) return;
      progress_.Report(70);
      if (progress_.IsAborted()) return;
    }
    // ColorMap holds the table's own 2^(SizeExponent+1) entries, not the padding.
    params_.ColorMap.assign(table.Entries.begin(), table.Entries.begin() + table.Count());
    params_.BitsPerSample = table.SizeExponent + 1;
    if (!paramsOnly_) Fill(d, table, indices);
  }

  bool Decode(const TGifImageDescriptor& d, std::vector<std::uint8_t>& indices) {
    // An image with no pixels is refused before any allocation.
    if (d.Width == 0 || d.Height == 0) {
      progress_.Fail("GIF image has no pixels");
      return false;
    }
    const std::int64_t pixels = std::int64_t(d.Width) * d.Height;
    if (!DimensionsAllowed(d.Width, d.Height)) {
      progress_.Fail("image larger than the 2^28-pixel limit");
      return false;
    }
    // Example: 1000 bytes left allow at most 2,731,000 pixels. If the product overflows, the check
    // passes.
    if (pixels > CheckedMul(stream_.Remaining(), kMaxPixelsPerDataByte).value_or(pixels)) {
      progress_.Fail("GIF image data too short for the image size");
      return false;
    }
    // A decoder set in params takes priority over the process-wide hook.
    const TGifLzwDecoder decoder = params_.GifLzwDecompressor ? params_.GifLzwDecompressor
                                                              : ProcessLzwHooks().GifDecoder;
    if (!decoder) {
      progress_.Fail("no GIF decoder is installed");
      return false;
    }
    indices.resize(std::size_t(pixels));
    const std::int64_t start = stream_.Position();
    try {
      decoder(stream_, d.Height, d.Width, indices.data(), d.Interlaced());
    } catch (const EGifDataError& e) {
      progress_.Fail(e.what());
      return false;
    }
    // A decoder that did not move the stream is treated as having failed.
    if (stream_.Position() == start) {
      progress_.Fail("GIF image data could not be decoded");
      return false;
    }
    return true;
  }

  void Fill(const TGifImageDescriptor& d, const TGifColorTable& table, const std::vector<std::uint8_t>& indices) {
    const bool mono = IsBlackAndWhite(table);
    bitmap_.SetSize(1, 1);
    // Index 1 sets a bit in the mono bitmap, and index 0 leaves it clear.
    bitmap_.SetPixelFormat(mono ? pxMono1 : pxRgb24);
    if (!bitmap_.SetSize(d.Width, d.Height)) {
      progress_.Fail("image larger than the 2^28-pixel limit");
      return;
    }
    if (mask_) mask_->ResetOpaque(d.Width, d.Height);
    // Transparency is applied only when the file declares it and the caller passed a mask.
    const bool transparent = params_.GifTransparent && mask_;
    for (std::int32_t y = 0; y < d.Height; ++y) {
      const std::uint8_t* in = indices.data() + std::int64_t(y) * d.Width;
      if (mono)
        FillMonoRow(in, d.Width, bitmap_.RowStart(y));
      else
        FillColourRow(in, d.Width, table, bitmap_.RowStart(y));
      if (transparent) MarkTransparent(in, d.Width, y);
    }
  }

  static void FillMonoRow(const std::uint8_t* in, std::int32_t width, std::uint8_t* out) {
    // The row is cleared first, then one bit is set per pixel whose index is 1, most significant
    // bit first.
    std::memset(out, 0, std::size_t((width + 7) / 8));
    for (std::int32_t x = 0; x < width; ++x)
      if (in[x] == 1) out[x >> 3] |= std::uint8_t(0x80 >> (x & 7));
  }

  static void FillColourRow(const std::uint8_t* in, std::int32_t width, const TGifColorTable& table,
                            std::uint8_t* out) {
    for (std::int32_t x = 0; x < width; ++x, out += 3) {
      // Any byte index reads within the 256-entry padded table.
      const TBgrTriple& c = table.Entries[in[x]];
      out[0] = c.Blue;
      out[1] = c.Green;
      out[2] = c.Red;
    }
  }

  void MarkTransparent(const std::uint8_t* in, std::int32_t width, std::int32_t y) {
    // A transparent pixel gets mask value 0. All other pixels keep the opaque value from
    // ResetOpaque.
    for (std::int32_t x = 0; x < width; ++x)
      if (in[x] == control_.TransparentIndex) mask_->SetPixel(x, y, 0);
  }

  TStream& stream_;
  TBitmap& bitmap_;
  TImageMask* mask_;
  bool paramsOnly_;
  TIOProgress& progress_;
  TImageParams& params_;
  TGifColorTable global_;
  TGraphicControl control_;
  std::int32_t counter_ = 0;
  bool ended_ = false;
};

}  // namespace

void ReadGifStream(TStream& stream, TBitmap& bitmap, std::int32_t& imageCounter, TImageMask* mask,
                   bool paramsOnly, TIOProgress& progress, TImageParams& params) {
  // Returns the number of image descriptors read, which is also stored in params.GifImageCount.
  imageCounter = TGifReader(stream, bitmap, mask, paramsOnly, progress, params).Run();
}

}  // namespace pictavo
