#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

#include "formats/fax_encode.h"
#include "formats/packbits.h"
#include "formats/quantize.h"
#include "formats/tiff.h"
#include "formats/tiff_convert.h"
#include "formats/rgb_swap.h"
#include "formats/tiff_deflate.h"
#include "formats/tiff_rows.h"
#include "formats/tiff_tags.h"

namespace pictavo {

namespace {

enum TWriteKind { wkMono, wkRgb, wkCmyk, wkCieLab };

struct TWriteEntry {
  std::uint16_t Tag, Type;
  std::uint32_t Count, Value;
};

// Collects directory entries while their out-of-line values go to the stream.
class TEntryWriter {
 public:
  TEntryWriter(TStream& s, TIOProgress& p) : s_(s), p_(p) {}
  void Short(std::uint16_t tag, std::uint16_t v) { entries_.push_back({tag, ttShort, 1, v}); }
  void Long(std::uint16_t tag, std::uint32_t v) { entries_.push_back({tag, ttLong, 1, v}); }
  void ShortPair(std::uint16_t tag, std::uint16_t a, std::uint16_t b) {
    entries_.push_back({tag, ttShort, 2, std::uint32_t(a) | (std::uint32_t(b) << 16)});
  }
  void Shorts(std::uint16_t tag, const std::vector<std::uint16_t>& values) {
    entries_.push_back({tag, ttShort, std::uint32_t(values.size()), Here()});
    for (std::uint16_t v : values) Check(s_.WriteU16LE(v));
  }
  void Rational(std::uint16_t tag, std::uint32_t num, std::uint32_t den) {
    entries_.push_back({tag, ttRational, 1, Here()});
    Check(s_.WriteU32LE(num) && s_.WriteU32LE(den));
  }
  void Ascii(std::uint16_t tag, const std::string& text) {
    if (text.empty()) return;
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
  std::uint32_t Here() const { return std::uint32_t(s_.Position()); }
  void Check(bool written) {
    if (!written) p_.Fail("short write");
  }
  // The directory at the current position, entries in ascending tag order.
  void WriteDirectory() {
    std::stable_sort(entries_.begin(), entries_.end(), [](const TWriteEntry& a, const TWriteEntry& b) { return a.Tag < b.Tag; });
    bool ok = s_.WriteU16LE(std::uint16_t(entries_.size()));
    for (const TWriteEntry& e : entries_)
      ok = ok && s_.WriteU16LE(e.Tag) && s_.WriteU16LE(e.Type) && s_.WriteU32LE(e.Count) && s_.WriteU32LE(e.Value);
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
  plan.Lzw = params.TiffLzwCompress ? params.TiffLzwCompress : ProcessLzwHooks().TiffEncoder;
  switch (params.TiffCompression) {
    case tcCcitt1d: plan.Compression = cmCcittRle; break;
    case tcG3Fax1d: plan.Compression = cmGroup3; break;
    case tcG3Fax2d: plan.Compression = cmGroup3; plan.T4Options = 1; break;
    case tcG4Fax: plan.Compression = cmGroup4; break;
    case tcLzw: plan.Compression = plan.Lzw ? cmLzw : cmNone; break;
    case tcPackBits: plan.Compression = cmPackBits; break;
    case tcDeflate: plan.Compression = cmDeflate; break;
    default: plan.Compression = cmNone; break;
  }
  const bool fax = plan.Compression >= cmCcittRle && plan.Compression <= cmGroup4;
  if (fax && !mono) plan.Compression = cmNone;
  if (plan.Compression != cmGroup3) plan.T4Options = 0;
  plan.Predictor = (plan.Compression == cmLzw || plan.Compression == cmDeflate) && (plan.Kind == wkRgb || plan.Kind == wkCieLab);
  return plan;
}

bool IsFaxCompression(std::uint32_t c) { return c >= cmCcittRle && c <= cmGroup4; }

std::uint32_t SamplesOf(TWriteKind kind) { return kind == wkMono ? 1 : kind == wkCmyk ? 4 : 3; }

// One bitmap row in the file's sample layout.
void StoreRow(const TBitmap& image, std::int32_t y, TWriteKind kind, std::uint8_t* out) {
  const std::uint8_t* s = image.RowStart(y);
  const std::int32_t w = image.Width();
  switch (kind) {
    case wkMono:
      std::copy(s, s + (w + 7) / 8, out);
      break;
    case wkRgb:
      SwapRedBlue(s, out, std::size_t(w));
      break;
    case wkCmyk:
      for (std::int32_t x = 0; x < w; ++x, s += 3, out += 4) {
        const unsigned r = s[2], g = s[1], b = s[0];
        unsigned k = std::max({r, g, b});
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
  for (std::int64_t i = length - 1; i >= std::int64_t(samples); --i) row[i] = std::uint8_t(row[i] - row[i - samples]);
}

// Writes every row as one strip; returns the bytes written.
std::int64_t WriteImageData(TStream& stream, const TBitmap& image, const TWritePlan& plan, TIOProgress& progress) {
  const std::int64_t start = stream.Position();
  const std::uint32_t samples = SamplesOf(plan.Kind);
  const std::int64_t rowBytes = plan.Kind == wkMono ? (image.Width() + 7) / 8 : std::int64_t(image.Width()) * samples;
  std::vector<std::uint8_t> row(static_cast<std::size_t>(rowBytes)), packed;
  std::unique_ptr<TFaxEncoder> fax;
  if (IsFaxCompression(plan.Compression)) {
    const TFaxEncoding enc = plan.Compression == cmCcittRle ? feModifiedHuffman
                             : plan.Compression == cmGroup4 ? feGroup4
                             : plan.T4Options ? feGroup3TwoD : feGroup3OneD;
    fax = std::make_unique<TFaxEncoder>(enc, image.Width());
  }
  void* lzwState = nullptr;
  std::unique_ptr<TTiffDeflater> deflater;
  if (plan.Compression == cmDeflate) deflater = std::make_unique<TTiffDeflater>(stream);
  // Uncompressed rows go out a band at a time, in writes large enough for the system to
  // take straight from the band instead of through the stream's buffer.
  constexpr std::int64_t kBandBytes = 256 * 1024;
  const std::int64_t bandRows =
      plan.Compression == cmNone ? std::clamp<std::int64_t>(kBandBytes / std::max<std::int64_t>(rowBytes, 1), 1, image.Height())
                                 : 0;
  std::vector<std::uint8_t> band(static_cast<std::size_t>(bandRows * rowBytes));
  std::int64_t banded = 0;
  const double perRow = 100.0 / image.Height();
  for (std::int32_t y = 0; y < image.Height() && !progress.IsAborted(); ++y) {
    progress.Report(int(y * perRow));
    if (bandRows > 0) {
      StoreRow(image, y, plan.Kind, band.data() + banded * rowBytes);
      if (++banded < bandRows && y + 1 < image.Height()) continue;
      if (!stream.WriteExact(band.data(), banded * rowBytes)) progress.Fail("short write");
      banded = 0;
      continue;
    }
    StoreRow(image, y, plan.Kind, row.data());
    bool ok = true;
    if (fax) {
      for (std::uint8_t& b : row) b = std::uint8_t(~b);  // the fax coder takes 1 for black
      packed.clear();
      fax->EncodeRow(row.data(), packed);
      ok = stream.WriteExact(packed.data(), std::int64_t(packed.size()));
    } else if (plan.Compression == cmLzw) {
      if (plan.Predictor) ApplyPredictor(row.data(), rowBytes, samples);
      ok = plan.Lzw(row.data(), rowBytes, stream, &lzwState);
    } else if (deflater) {
      if (plan.Predictor) ApplyPredictor(row.data(), rowBytes, samples);
      ok = deflater->Add(row.data(), row.size());
    } else if (plan.Compression == cmPackBits) {
      packed.clear();
      PackBits(row.data(), row.size(), packed);
      ok = stream.WriteExact(packed.data(), std::int64_t(packed.size()));
    }
    if (!ok) progress.Fail("short write");
  }
  bool ended = true;
  if (fax) {
    packed.clear();
    fax->Finish(packed);
    ended = stream.WriteExact(packed.data(), std::int64_t(packed.size()));
  } else if (plan.Compression == cmLzw) {
    ended = plan.Lzw(nullptr, 0, stream, &lzwState);
  } else if (deflater) {
    ended = deflater->Finish();
  }
  if (!ended) progress.Fail("short write");
  return stream.Position() - start;
}

std::uint32_t ClampedTimes10000(std::int32_t v) {
  const std::int64_t scaled = std::int64_t(std::max(v, 0)) * 10000;
  return std::uint32_t(std::min<std::int64_t>(scaled, std::numeric_limits<std::uint32_t>::max()));
}

// The colours of a 1-bit picture that is not black and white; the file keeps them in a
// two-entry palette.
struct TTwoColours {
  bool Kept = false;
  TBgrTriple Dark, Light;
};

// The picture in the form the file stores: 1-bit for a 1-bit file, else 24-bit.
const TBitmap& ImageToWrite(const TBitmap& bitmap, bool mono, TBitmap& temp, TTwoColours& colours) {
  if (mono && bitmap.PixelFormat() == pxRgb24) {
    if (ReduceToTwoColors(bitmap, temp, colours.Dark, colours.Light))
      colours.Kept = !(colours.Dark == TBgrTriple{0, 0, 0} && colours.Light == TBgrTriple{255, 255, 255});
    else {
      temp = bitmap;
      DitherToBlackWhite(temp);
    }
    return temp;
  }
  if (!mono && bitmap.PixelFormat() == pxMono1) {
    ExpandToRgb24(bitmap, temp);
    return temp;
  }
  return bitmap;
}

// TIFF palettes hold 16-bit samples, all reds, then greens, then blues.
std::vector<std::uint16_t> TwoColourMap(const TTwoColours& c) {
  auto wide = [](std::uint8_t v) { return std::uint16_t(v * 257); };
  return {wide(c.Dark.Red), wide(c.Light.Red), wide(c.Dark.Green), wide(c.Light.Green),
          wide(c.Dark.Blue), wide(c.Light.Blue)};
}

}  // namespace

void WriteTiffStream(TStream& stream, const TBitmap& bitmap, TImageParams& params, TIOProgress& progress) {
  const bool mono = params.BitsPerSample == 1 && params.SamplesPerPixel == 1;
  TBitmap temp;
  TTwoColours colours;
  const TBitmap& image = ImageToWrite(bitmap, mono, temp, colours);
  const TWritePlan plan = PlanFor(params, image.PixelFormat() == pxMono1);
  // Fax pages are black and white by nature; their codes have no palette.
  const bool palette = colours.Kept && !IsFaxCompression(plan.Compression);
  const std::int64_t start = stream.Position();
  TEntryWriter dir(stream, progress);
  const std::uint8_t placeholder[8] = {};
  dir.Check(stream.WriteExact(placeholder, 8));

  dir.Long(tgImageWidth, std::uint32_t(image.Width()));
  dir.Long(tgImageLength, std::uint32_t(image.Height()));
  if (plan.Kind == wkMono)
    dir.Short(tgBitsPerSample, 1);
  else
    dir.Shorts(tgBitsPerSample, std::vector<std::uint16_t>(SamplesOf(plan.Kind), 8));
  dir.Short(tgCompression, std::uint16_t(plan.Compression));
  static constexpr std::uint16_t kPhotometric[] = {1, 2, 5, 8};
  const bool fax = IsFaxCompression(plan.Compression);
  dir.Short(tgPhotometric, palette ? 3 : plan.Kind == wkMono && fax ? 0 : kPhotometric[plan.Kind]);
  if (palette) dir.Shorts(tgColorMap, TwoColourMap(colours));
  dir.Ascii(tgDocumentName, params.TiffDocumentName);
  dir.Ascii(tgImageDescription, params.TiffImageDescription);
  dir.Long(tgStripOffsets, dir.Here());
  const std::int64_t dataBytes = WriteImageData(stream, image, plan, progress);
  if (progress.IsAborted()) return;

  dir.Short(tgSamplesPerPixel, std::uint16_t(SamplesOf(plan.Kind)));
  dir.Long(tgRowsPerStrip, std::uint32_t(image.Height()));
  dir.Long(tgStripByteCounts, std::uint32_t(dataBytes));
  if (plan.Predictor) dir.Short(tgPredictor, 2);
  dir.Rational(tgXResolution, std::uint32_t(std::max(params.DpiX, 0)), 1);
  dir.Rational(tgYResolution, std::uint32_t(std::max(params.DpiY, 0)), 1);
  dir.Ascii(tgPageName, params.TiffPageName);
  dir.Rational(tgXPosition, ClampedTimes10000(params.TiffXPos), 10000);
  dir.Rational(tgYPosition, ClampedTimes10000(params.TiffYPos), 10000);
  if (plan.Compression == cmGroup3) dir.Long(tgT4Options, plan.T4Options);
  dir.Short(tgResolutionUnit, 2);
  if (params.TiffPageNumber != 0 || params.TiffPageCount != 0)
    dir.ShortPair(tgPageNumber, std::uint16_t(params.TiffPageNumber), std::uint16_t(params.TiffPageCount));
  if (stream.Position() & 1) dir.Check(stream.WriteByte(0));
  if (progress.IsAborted()) return;

  const std::uint32_t dirOffset = dir.Here();
  dir.WriteDirectory();
  const std::int64_t end = stream.Position();
  stream.Seek(start);
  dir.Check(stream.WriteExact("II", 2) && stream.WriteU16LE(42) && stream.WriteU32LE(dirOffset));
  stream.Seek(end);
}

}  // namespace pictavo
