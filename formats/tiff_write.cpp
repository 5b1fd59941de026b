/*
 * Writes a little-endian TIFF holding one strip. The header space comes first, then some
 * out-of-line tag values, the pixel data, the remaining tag values, and finally the directory; the
 * header is patched last with the directory offset. `PlanFor` chooses the sample layout and
 * compression from the parameters. `TImageDataWriter` converts and compresses rows as they arrive,
 * and `TEntryWriter` records directory entries while it writes their out-of-line data at the
 * current stream position. `WriteTiffStream` first turns a 24-bit bitmap meant for a 1-bit file
 * into two colours or a dither. `WriteTiffRows` takes rows as they come, and `CanWriteTiffRows`
 * refuses exactly that 24-bit-to-1-bit case.
 */
#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

#include "formats/fax_encode.h"
#include "formats/packbits.h"
#include "formats/quantize.h"
#include "formats/tiff.h"
#include "formats/tiff_convert.h"
#include "formats/sink_rows.h"
#include "formats/tiff_deflate.h"
#include "formats/tiff_rows.h"
#include "formats/tiff_tags.h"

namespace pictavo {

namespace {

// The enumerator order is used as the index into `kPhotometric` in `WriteTiff`, so reordering
// these changes the written photometric.
enum TWriteKind { wkMono, wkRgb, wkCmyk, wkCieLab };

// `Value` holds either the value itself, packed into the low bytes, or the file offset of the
// out-of-line data.
struct TWriteEntry {
  std::uint16_t Tag, Type;
  std::uint32_t Count, Value;
};

// Collects directory entries while their out-of-line values go to the stream.
class TEntryWriter {
 public:
  TEntryWriter(TStream& s, TIOProgress& p) : s_(s), p_(p) {}
  // Written as a 32-bit little-endian word, the short lands in the first two bytes of the value
  // field.
  void Short(std::uint16_t tag, std::uint16_t v) { entries_.push_back({tag, ttShort, 1, v}); }
  void Long(std::uint16_t tag, std::uint32_t v) { entries_.push_back({tag, ttLong, 1, v}); }
  // `a` goes in the low half and `b` in the high half, so in the file `a` precedes `b`.
  void ShortPair(std::uint16_t tag, std::uint16_t a, std::uint16_t b) {
    entries_.push_back({tag, ttShort, 2, std::uint32_t(a) | (std::uint32_t(b) << 16)});
  }
  // Shorts are always written out of line, even when only one or two would fit the value field.
  // The offset is taken before the values are written.
  void Shorts(std::uint16_t tag, const std::vector<std::uint16_t>& values) {
    entries_.push_back({tag, ttShort, std::uint32_t(values.size()), Here()});
    for (std::uint16_t v : values) Check(s_.WriteU16LE(v));
  }
  void Rational(std::uint16_t tag, std::uint32_t num, std::uint32_t den) {
    // A rational is 8 bytes, so it is always written out of line, as numerator then denominator.
    entries_.push_back({tag, ttRational, 1, Here()});
    Check(s_.WriteU32LE(num) && s_.WriteU32LE(den));
  }
  void Ascii(std::uint16_t tag, const std::string& text) {
    // An empty text produces no entry at all.
    if (text.empty()) return;
    // The count includes the terminating zero, which `c_str` supplies. For example, "ab" has a
    // count of 3, so it packs into v as 'a' | 'b' << 8 with the zero byte already present.
    const std::uint32_t count = std::uint32_t(text.size() + 1);
    if (count <= 4) {
      // Short texts sit in the entry itself, where every reader looks for them.
      std::uint32_t v = 0;
      for (std::size_t i = 0; i < text.size(); ++i) v |= std::uint32_t(std::uint8_t(text[i])) << (8 * i);
      entries_.push_back({tag, ttAscii, count, v});
      return;
    }
    entries_.push_back({tag, ttAscii, count, Here()});
    Check(s_.WriteExact(text.c_str(), count));
  }
  // The position is truncated to 32 bits, the width of a TIFF offset.
  std::uint32_t Here() const { return std::uint32_t(s_.Position()); }
  void Check(bool written) {
    // A failed write is reported through the progress object; writing continues, and callers check
    // `IsAborted` where they need to stop.
    if (!written) p_.Fail("short write");
  }
  // The directory at the current position, entries in ascending tag order.
  void WriteDirectory() {
    // Entries are added in whatever order the writer needs for data placement, so they are sorted
    // here. The sort is stable, so equal tags keep their insertion order.
    std::stable_sort(entries_.begin(), entries_.end(), [](const TWriteEntry& a, const TWriteEntry& b) { return a.Tag < b.Tag; });
    bool ok = s_.WriteU16LE(std::uint16_t(entries_.size()));
    for (const TWriteEntry& e : entries_)
      ok = ok && s_.WriteU16LE(e.Tag) && s_.WriteU16LE(e.Type) && s_.WriteU32LE(e.Count) && s_.WriteU32LE(e.Value);
    // The trailing zero offset means no further directory follows.
    Check(ok && s_.WriteU32LE(0));
  }

 private:
  TStream& s_;
  TIOProgress& p_;
  std::vector<TWriteEntry> entries_;
};

struct TWritePlan {
  TWriteKind Kind = wkRgb;
  std::uint32_t Compression = cmNone;
  std::uint32_t T4Options = 0;
  bool Predictor = false;
  TTiffLzwEncoder Lzw = nullptr;
};

TWritePlan PlanFor(const TImageParams& params, bool mono) {
  TWritePlan plan;
  if (mono)
    plan.Kind = wkMono;
  else if (params.TiffPhotometric == tpCmyk)
    plan.Kind = wkCmyk;
  else if (params.TiffPhotometric == tpCieLab)
    plan.Kind = wkCieLab;
  // An encoder set on the parameters takes precedence over the process-wide hook; if both are
  // null, LZW cannot be used.
  plan.Lzw = params.TiffLzwCompress ? params.TiffLzwCompress : ProcessLzwHooks().TiffEncoder;
  switch (params.TiffCompression) {
    case tcCcitt1d: plan.Compression = cmCcittRle; break;
    case tcG3Fax1d: plan.Compression = cmGroup3; break;
    case tcG3Fax2d: plan.Compression = cmGroup3; plan.T4Options = 1; break;
    case tcG4Fax: plan.Compression = cmGroup4; break;
    // With no encoder available, an LZW request falls back to uncompressed.
    case tcLzw: plan.Compression = plan.Lzw ? cmLzw : cmNone; break;
    case tcPackBits: plan.Compression = cmPackBits; break;
    case tcDeflate: plan.Compression = cmDeflate; break;
    default: plan.Compression = cmNone; break;
  }
  const bool fax = plan.Compression >= cmCcittRle && plan.Compression <= cmGroup4;
  // Fax codes apply only to 1-bit files; any other kind falls back to uncompressed.
  if (fax && !mono) plan.Compression = cmNone;
  if (plan.Compression != cmGroup3) plan.T4Options = 0;
  // The horizontal predictor is used only for LZW or Deflate on RGB and CIELAB rows, never for
  // 1-bit or CMYK.
  plan.Predictor = (plan.Compression == cmLzw || plan.Compression == cmDeflate) && (plan.Kind == wkRgb || plan.Kind == wkCieLab);
  return plan;
}

bool IsFaxCompression(std::uint32_t c) { return c >= cmCcittRle && c <= cmGroup4; }

std::uint32_t SamplesOf(TWriteKind kind) { return kind == wkMono ? 1 : kind == wkCmyk ? 4 : 3; }

// The form a writer takes rows in: the file's own for 1-bit and R,G,B rows, B,G,R for the
// conversions to CMYK and CIELAB.
TRowForm FormOf(TWriteKind kind) { return kind == wkMono ? rfMono1 : kind == wkRgb ? rfRgb24 : rfBgr24; }

// One row in the file's sample layout; 1-bit and R,G,B rows are stored as they come.
void StoreRow(const std::uint8_t* s, std::int32_t w, TWriteKind kind, std::uint8_t* out) {
  switch (kind) {
    case wkMono:
      // A 1-bit row occupies whole bytes, e.g. a width of 10 copies 2 bytes.
      std::copy(s, s + (w + 7) / 8, out);
      break;
    case wkRgb:
      std::copy(s, s + std::size_t(w) * 3, out);
      break;
    case wkCmyk:
      // The source is B,G,R and k is the brightest channel. For example, r=200, g=100, b=0 gives
      // k=200 and C,M,Y,K = 0, 128, 255, 55.
      for (std::int32_t x = 0; x < w; ++x, s += 3, out += 4) {
        const unsigned r = s[2], g = s[1], b = s[0];
        unsigned k = std::max({r, g, b});
        // A black pixel would divide by zero; using 1 instead gives C=M=Y=255 and K=254.
        if (k == 0) k = 1;
        out[0] = std::uint8_t(255 - r * 255 / k);
        out[1] = std::uint8_t(255 - g * 255 / k);
        out[2] = std::uint8_t(255 - b * 255 / k);
        out[3] = std::uint8_t(255 - k);
      }
      break;
    case wkCieLab:
      for (std::int32_t x = 0; x < w; ++x, s += 3, out += 3) BgrToCieLab({s[0], s[1], s[2]}, out);
      break;
  }
}

void ApplyPredictor(std::uint8_t* row, std::int64_t length, std::uint32_t samples) {
  // The loop runs from the end so each byte subtracts its predecessor before that predecessor is
  // changed. The first `samples` bytes stay as they are; e.g. with 3 samples, row[3] becomes
  // row[3] - row[0].
  for (std::int64_t i = length - 1; i >= std::int64_t(samples); --i) row[i] = std::uint8_t(row[i] - row[i - samples]);
}

// The pixel data of one strip holding every row, in the plan's compression.
class TImageDataWriter {
 public:
  TImageDataWriter(TStream& stream, const TWritePlan& plan, const TRowLayout& layout, TIOProgress& progress)
      : stream_(stream), plan_(plan), progress_(progress), width_(layout.Width), height_(layout.Height),
        samples_(SamplesOf(plan.Kind)),
        rowBytes_(plan.Kind == wkMono ? (layout.Width + 7) / 8 : std::int64_t(layout.Width) * samples_),
        row_(std::size_t(rowBytes_)) {
    if (IsFaxCompression(plan.Compression)) {
      const TFaxEncoding enc = plan.Compression == cmCcittRle ? feModifiedHuffman
                               : plan.Compression == cmGroup4 ? feGroup4
                               : plan.T4Options ? feGroup3TwoD : feGroup3OneD;
      // The fax encoder keeps state between rows, so every row of the strip has to pass through
      // this one instance, followed by `Finish`.
      fax_ = std::make_unique<TFaxEncoder>(enc, layout.Width);
    }
    if (plan.Compression == cmDeflate) deflater_ = std::make_unique<TTiffDeflater>(stream);
    // Uncompressed rows go out a band at a time, in writes large enough for the system to
    // take straight from the band instead of through the stream's buffer.
    constexpr std::int64_t kBandBytes = 256 * 1024;
    // The band holds as many whole rows as fit in 256 KiB, at least one and at most the image
    // height. For example, rowBytes 3000 gives 87 rows, or 261000 bytes, which lets `Bank` fill it
    // exactly.
    if (plan.Compression == cmNone)
      band_.resize(std::size_t(std::clamp<std::int64_t>(kBandBytes / std::max<std::int64_t>(rowBytes_, 1), 1, height_) *
                               rowBytes_));
  }

  // Writes every row; returns the bytes written.
  std::int64_t Write(TRowSource& rows) {
    const std::int64_t start = stream_.Position();
    // The feed delivers rows in the form `StoreRow` expects for this kind.
    TRowFeed feed(rows, FormOf(plan_.Kind));
    // Rows stored as they come go out straight from a band that holds them back to back.
    const bool direct = plan_.Compression == cmNone && (plan_.Kind == wkMono || plan_.Kind == wkRgb);
    for (TRowBand band = feed.Next(); band.Count > 0 && !progress_.IsAborted(); band = feed.Next()) {
      // The direct write needs the band's rows to be contiguous at exactly the file's row size.
      // Banked rows are flushed first so the output stays in row order.
      if (direct && band.Stride == rowBytes_) {
        ReportRows(band.Count);
        Flush();
        Check(stream_.WriteExact(band.First, rowBytes_ * band.Count));
        continue;
      }
      for (std::int32_t i = 0; i < band.Count && !progress_.IsAborted(); ++i) {
        ReportRows(1);
        if (plan_.Compression == cmNone)
          Bank(band.Row(i));
        else
          Encode(band.Row(i));
      }
    }
    // Rows still banked are written before the encoder trailers, and the byte count returned is
    // what becomes StripByteCounts.
    Flush();
    Check(Finish());
    return stream_.Position() - start;
  }

 private:
  void ReportRows(std::int32_t count) {
    // The percentage comes from the row index, e.g. row 50 of 200 reports 25.
    for (std::int32_t i = 0; i < count; ++i, ++y_) progress_.Report(int(y_ * (100.0 / height_)));
  }

  void Check(bool written) {
    if (!written) progress_.Fail("short write");
  }

  void Bank(const std::uint8_t* row) {
    StoreRow(row, width_, plan_.Kind, band_.data() + banked_);
    banked_ += std::size_t(rowBytes_);
    // The band size is a whole multiple of the row size, so `banked_` reaches it exactly.
    if (banked_ == band_.size()) Flush();
  }

  void Flush() {
    if (banked_ > 0) Check(stream_.WriteExact(band_.data(), std::int64_t(banked_)));
    banked_ = 0;
  }

  void Encode(const std::uint8_t* in) {
    StoreRow(in, width_, plan_.Kind, row_.data());
    bool ok = true;
    if (fax_) {
      // The inversion covers the whole stored row, including any padding bits of the last byte.
      for (std::uint8_t& b : row_) b = std::uint8_t(~b);  // the fax coder takes 1 for black
      packed_.clear();
      fax_->EncodeRow(row_.data(), packed_);
      ok = stream_.WriteExact(packed_.data(), std::int64_t(packed_.size()));
    } else if (plan_.Compression == cmLzw) {
      if (plan_.Predictor) ApplyPredictor(row_.data(), rowBytes_, samples_);
      // The LZW hook is called once per row with the shared state pointer; `Finish` calls it with
      // a null row to end the stream.
      ok = plan_.Lzw(row_.data(), rowBytes_, stream_, &lzwState_);
    } else if (deflater_) {
      if (plan_.Predictor) ApplyPredictor(row_.data(), rowBytes_, samples_);
      ok = deflater_->Add(row_.data(), row_.size());
    } else if (plan_.Compression == cmPackBits) {
      packed_.clear();
      PackBits(row_.data(), row_.size(), packed_);
      ok = stream_.WriteExact(packed_.data(), std::int64_t(packed_.size()));
    }
    Check(ok);
  }

  bool Finish() {
    if (fax_) {
      packed_.clear();
      fax_->Finish(packed_);
      return stream_.WriteExact(packed_.data(), std::int64_t(packed_.size()));
    }
    // Each compressor emits its closing data here; uncompressed output needs none.
    if (plan_.Compression == cmLzw) return plan_.Lzw(nullptr, 0, stream_, &lzwState_);
    if (deflater_) return deflater_->Finish();
    return true;
  }

  TStream& stream_;
  const TWritePlan& plan_;
  TIOProgress& progress_;
  std::int32_t width_, height_;
  std::uint32_t samples_;
  std::int64_t rowBytes_;
  std::vector<std::uint8_t> row_, packed_, band_;
  std::size_t banked_ = 0;
  std::int32_t y_ = 0;
  std::unique_ptr<TFaxEncoder> fax_;
  std::unique_ptr<TTiffDeflater> deflater_;
  void* lzwState_ = nullptr;
};

std::uint32_t ClampedTimes10000(std::int32_t v) {
  // Positions are written over a denominator of 10000, so they are scaled up. Negatives become 0
  // and the result is capped at the largest 32-bit unsigned value, e.g. 5 becomes 50000.
  const std::int64_t scaled = std::int64_t(std::max(v, 0)) * 10000;
  return std::uint32_t(std::min<std::int64_t>(scaled, std::numeric_limits<std::uint32_t>::max()));
}

// The colours of a 1-bit picture that is not black and white; the file keeps them in a
// two-entry palette.
struct TTwoColours {
  // `Kept` is set only when the two colours found are not exactly black and white.
  bool Kept = false;
  TBgrTriple Dark, Light;
};

bool MonoFile(const TImageParams& params) { return params.BitsPerSample == 1 && params.SamplesPerPixel == 1; }

// A 24-bit picture for a 1-bit file, in the form the file stores: its two colours, or
// dithered. Both look at the whole picture; 1-bit rows for a 24-bit file are expanded as
// they are written.
const TBitmap& ImageToWrite(const TBitmap& bitmap, bool mono, TBitmap& temp, TTwoColours& colours) {
  // Only a 24-bit bitmap bound for a 1-bit file is converted; anything else is written from the
  // bitmap as given.
  if (!mono || bitmap.PixelFormat() != pxRgb24) return bitmap;
  // If the picture does not reduce to two colours, a copy is dithered instead, and `Kept` stays
  // false.
  if (ReduceToTwoColors(bitmap, temp, colours.Dark, colours.Light))
    colours.Kept = !(colours.Dark == TBgrTriple{0, 0, 0} && colours.Light == TBgrTriple{255, 255, 255});
  else {
    temp = bitmap;
    DitherToBlackWhite(temp);
  }
  return temp;
}

// TIFF palettes hold 16-bit samples, all reds, then greens, then blues.
std::vector<std::uint16_t> TwoColourMap(const TTwoColours& c) {
  // Multiplying by 257 spreads 0..255 over 0..65535, e.g. 255 → 65535 and 128 → 32896.
  auto wide = [](std::uint8_t v) { return std::uint16_t(v * 257); };
  return {wide(c.Dark.Red), wide(c.Light.Red), wide(c.Dark.Green), wide(c.Light.Green),
          wide(c.Dark.Blue), wide(c.Light.Blue)};
}

void WriteTiff(TStream& stream, TRowSource& rows, const TTwoColours& colours, TImageParams& params,
               TIOProgress& progress) {
  const TRowLayout& image = rows.Layout();
  const TWritePlan plan = PlanFor(params, MonoFile(params));
  // Fax pages are black and white by nature; their codes have no palette.
  const bool palette = colours.Kept && !IsFaxCompression(plan.Compression);
  const std::int64_t start = stream.Position();
  TEntryWriter dir(stream, progress);
  // Eight zero bytes reserve room for the header, which can be filled in only once the directory
  // offset is known.
  const std::uint8_t placeholder[8] = {};
  dir.Check(stream.WriteExact(placeholder, 8));

  dir.Long(tgImageWidth, std::uint32_t(image.Width));
  dir.Long(tgImageLength, std::uint32_t(image.Height));
  if (plan.Kind == wkMono)
    dir.Short(tgBitsPerSample, 1);
  else
    dir.Shorts(tgBitsPerSample, std::vector<std::uint16_t>(SamplesOf(plan.Kind), 8));
  dir.Short(tgCompression, std::uint16_t(plan.Compression));
  static constexpr std::uint16_t kPhotometric[] = {1, 2, 5, 8};
  const bool fax = IsFaxCompression(plan.Compression);
  // A palette image gets 3 and a faxed 1-bit image gets 0; otherwise the value is looked up by
  // kind.
  dir.Short(tgPhotometric, palette ? 3 : plan.Kind == wkMono && fax ? 0 : kPhotometric[plan.Kind]);
  if (palette) dir.Shorts(tgColorMap, TwoColourMap(colours));
  dir.Ascii(tgDocumentName, params.TiffDocumentName);
  dir.Ascii(tgImageDescription, params.TiffImageDescription);
  // Everything before this point has been written, so the current position is where the strip
  // begins. Any tag with out-of-line data must be added either before this line or after the pixel
  // data.
  dir.Long(tgStripOffsets, dir.Here());
  const std::int64_t dataBytes = TImageDataWriter(stream, plan, image, progress).Write(rows);
  // On abort the header is never patched, so the stream keeps its zero placeholder.
  if (progress.IsAborted()) return;

  dir.Short(tgSamplesPerPixel, std::uint16_t(SamplesOf(plan.Kind)));
  dir.Long(tgRowsPerStrip, std::uint32_t(image.Height));
  // The strip's byte count is truncated to 32 bits.
  dir.Long(tgStripByteCounts, std::uint32_t(dataBytes));
  if (plan.Predictor) dir.Short(tgPredictor, 2);
  // Resolutions are written as whole numbers over 1, with negatives clamped to 0.
  dir.Rational(tgXResolution, std::uint32_t(std::max(params.DpiX, 0)), 1);
  dir.Rational(tgYResolution, std::uint32_t(std::max(params.DpiY, 0)), 1);
  dir.Ascii(tgPageName, params.TiffPageName);
  dir.Rational(tgXPosition, ClampedTimes10000(params.TiffXPos), 10000);
  dir.Rational(tgYPosition, ClampedTimes10000(params.TiffYPos), 10000);
  if (plan.Compression == cmGroup3) dir.Long(tgT4Options, plan.T4Options);
  // Unit 2 is always written, which is a unit the reader scales by 1, so the DPI read back equals
  // the value written.
  dir.Short(tgResolutionUnit, 2);
  if (params.TiffPageNumber != 0 || params.TiffPageCount != 0)
    dir.ShortPair(tgPageNumber, std::uint16_t(params.TiffPageNumber), std::uint16_t(params.TiffPageCount));
  // One pad byte makes the directory start at an even offset.
  if (stream.Position() & 1) dir.Check(stream.WriteByte(0));
  if (progress.IsAborted()) return;

  const std::uint32_t dirOffset = dir.Here();
  dir.WriteDirectory();
  const std::int64_t end = stream.Position();
  stream.Seek(start);
  // The header is written at the start position, and the stream then returns to the end so that
  // later writes follow the directory.
  dir.Check(stream.WriteExact("II", 2) && stream.WriteU16LE(42) && stream.WriteU32LE(dirOffset));
  stream.Seek(end);
}

}  // namespace

void WriteTiffStream(TStream& stream, const TBitmap& bitmap, TImageParams& params, TIOProgress& progress) {
  TBitmap temp;
  TTwoColours colours;
  // `temp` lives in this scope, so the reference returned by `ImageToWrite` stays valid while the
  // rows are written.
  TBitmapRows rows(ImageToWrite(bitmap, MonoFile(params), temp, colours));
  WriteTiff(stream, rows, colours, params, progress);
}

bool CanWriteTiffRows(const TRowLayout& layout, const TImageParams& params) {
  // A 24-bit source bound for a 1-bit file needs the whole picture for reduction or dithering,
  // which a row source cannot provide.
  return !(MonoFile(params) && layout.Format == pxRgb24);
}

void WriteTiffRows(TStream& stream, TRowSource& rows, TImageParams& params, TIOProgress& progress) {
  // Empty colours mean rows written this way never get a palette.
  WriteTiff(stream, rows, {}, params, progress);
}

}  // namespace pictavo
