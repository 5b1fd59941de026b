/*
 * Reads one TIFF directory, and optionally its EXIF directory, into a decoding summary
 * (`TTiffInfo`) and a parameters record (`TImageParams`). `ReadTiffInfo` runs first, because
 * `FillTiffParams` takes its result, copies the decoding values across with clamping, and then
 * fills the text, integer and rational metadata fields. Those fields are filled by walking
 * constant tables that pair a tag with a pointer to a member of the record. A missing EXIF
 * directory is replaced by an empty one, so the EXIF fields are still overwritten, with whatever
 * an empty directory yields.
 */
#include "formats/tiff_tags.h"
#include "imageio/float_convert.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace pictavo {

namespace {

using F = TImageParamsFields;

// Each table row maps a tag to a pointer-to-member of the record; the integer row also carries the
// value `Single` returns when the tag is absent.
struct TTextField { std::uint16_t Tag; std::string F::*Field; };
struct TIntField { std::uint16_t Tag; std::int32_t F::*Field; std::uint32_t Fallback; };
struct TRationalField { std::uint16_t Tag; double F::*Field; };

constexpr TTextField kIfdTexts[] = {
    {tgDocumentName, &F::TiffDocumentName}, {tgImageDescription, &F::TiffImageDescription},
    {tgPageName, &F::TiffPageName}, {tgMake, &F::ExifMake}, {tgModel, &F::ExifModel},
    {tgSoftware, &F::ExifSoftware}, {tgDateTime, &F::ExifDateTime}, {tgCopyright, &F::ExifCopyright},
};
constexpr TIntField kIfdInts[] = {
    {tgOrientation, &F::ExifOrientation, 1}, {tgResolutionUnit, &F::ExifResolutionUnit, 2},
    {tgYCbCrPositioning, &F::ExifYCbCrPositioning, 0},
};
constexpr TRationalField kIfdRationals[] = {
    {tgXResolution, &F::ExifXResolution}, {tgYResolution, &F::ExifYResolution},
};

constexpr TTextField kExifTexts[] = {
    {36867, &F::ExifDateTimeOriginal}, {36868, &F::ExifDateTimeDigitized}, {37520, &F::ExifSubsecTime},
    {37521, &F::ExifSubsecTimeOriginal}, {37522, &F::ExifSubsecTimeDigitized},
    {40964, &F::ExifRelatedSoundFile},
};
constexpr TIntField kExifInts[] = {
    {34850, &F::ExifExposureProgram, 0}, {37383, &F::ExifMeteringMode, 0}, {37384, &F::ExifLightSource, 0},
    {37385, &F::ExifFlash, 0}, {40961, &F::ExifColorSpace, 0}, {40962, &F::ExifExifImageWidth, 0},
    {40963, &F::ExifExifImageHeight, 0}, {41488, &F::ExifFocalPlaneResolutionUnit, 0},
    {41495, &F::ExifSensingMethod, 0}, {41728, &F::ExifFileSource, 0}, {41729, &F::ExifSceneType, 0},
};
constexpr TRationalField kExifRationals[] = {
    {33434, &F::ExifExposureTime}, {33437, &F::ExifFNumber}, {37122, &F::ExifCompressedBitsPerPixel},
    {37377, &F::ExifShutterSpeedValue}, {37378, &F::ExifApertureValue}, {37379, &F::ExifBrightnessValue},
    {37380, &F::ExifExposureBiasValue}, {37381, &F::ExifMaxApertureValue}, {37382, &F::ExifSubjectDistance},
    {37386, &F::ExifFocalLength}, {41486, &F::ExifFocalPlaneXResolution},
    {41487, &F::ExifFocalPlaneYResolution}, {41493, &F::ExifExposureIndex},
};

template <std::size_t N>
void ReadRationals(const TTiffDirectory& dir, std::uint16_t tag, std::array<double, N>& out) {
  // Reads exactly N elements whether or not the tag holds that many; the per-element result for
  // short or absent tags is whatever `Rational` gives.
  for (std::size_t i = 0; i < N; ++i) out[i] = dir.Rational(tag, std::uint32_t(i));
}

// The `auto` parameters make this an abbreviated template, so the IFD and EXIF table sets of
// different lengths share one body; each loop assigns through the member pointer `p.*f.Field`.
void FillFields(const TTiffDirectory& dir, TImageParams& p, const auto& texts, const auto& ints,
                const auto& rationals) {
  for (const TTextField& f : texts) p.*f.Field = dir.Text(f.Tag);
  for (const TIntField& f : ints) p.*f.Field = std::int32_t(dir.Single(f.Tag, f.Fallback));
  for (const TRationalField& f : rationals) p.*f.Field = dir.Rational(f.Tag);
}

// Lengths scaled by the resolution unit, truncated, kept within the integer range.
std::int32_t ScaledInt(double value, double factor) {
  // Negative products become 0 through the max, e.g. 72.9 × 1 truncates to 72, and -3 × 2.54 gives
  // 0.
  return std::max(TruncTo<std::int32_t>(value * factor), std::int32_t(0));
}

// Maps a file compression code to the record's code; for Group 3 bit 0 of T4Options picks the
// two-dimensional variant, and an unknown code keeps `previous` unchanged.
std::uint8_t CompressionCode(std::uint32_t compression, std::uint32_t t4Options, std::uint8_t previous) {
  switch (compression) {
    case cmNone: return tcUncompressed;
    case cmCcittRle: return tcCcitt1d;
    case cmGroup3: return (t4Options & 1) ? tcG3Fax2d : tcG3Fax1d;
    case cmGroup4: return tcG4Fax;
    case cmLzw: return tcLzw;
    case cmOldJpeg: return tcOldJpeg;
    case cmJpeg: return tcJpeg;
    case cmPackBits: return tcPackBits;
    case cmDeflate: case cmOldDeflate: return tcDeflate;
    default: return previous;
  }
}

}  // namespace

TTiffInfo ReadTiffInfo(const TTiffDirectory& dir) {
  TTiffInfo info;
  info.BigEndian = dir.BigEndian();
  info.Width = dir.Single(tgImageWidth, 0);
  info.Height = dir.Single(tgImageLength, 0);
  info.SamplesPerPixel = dir.Single(tgSamplesPerPixel, 1);
  if (const TTiffEntry* bps = dir.Find(tgBitsPerSample)) {
    info.BitsPerSample = dir.Element(tgBitsPerSample, 0);
    // Only the first 64 elements are compared; any that differ from element 0 mark the samples as
    // mixed, while `BitsPerSample` keeps element 0.
    for (std::uint32_t i = 1; i < std::min<std::uint32_t>(bps->Count, 64); ++i)
      if (dir.Element(tgBitsPerSample, i) != info.BitsPerSample) info.MixedBitsPerSample = true;
  }
  // Both tags may hold one value a sample; the first speaks for the pixel.
  info.SampleFormat = dir.Has(tgSampleFormat) ? dir.Element(tgSampleFormat, 0) : 1;
  // The fallbacks given to `Single` here are the values reported when a tag is absent.
  info.Compression = dir.Single(tgCompression, cmNone);
  info.Photometric = dir.Single(tgPhotometric, 2);
  info.FillOrder = dir.Single(tgFillOrder, 1);
  info.Orientation = dir.Single(tgOrientation, 1);
  // Without the tag one strip covers the whole height.
  info.RowsPerStrip = dir.Single(tgRowsPerStrip, info.Height);
  // The all-ones value is also taken to mean a single strip of the whole height.
  if (info.RowsPerStrip == 0xFFFFFFFFu) info.RowsPerStrip = info.Height;
  info.PlanarConfig = dir.Single(tgPlanarConfig, 1);
  info.T4Options = dir.Single(tgT4Options, 0);
  info.Predictor = dir.Single(tgPredictor, 1);
  info.ExtraSamples = dir.Element(tgExtraSamples, 0);
  // When a tile tag is absent its field stays -1, which leaves it distinguishable from a tag that
  // holds 0.
  if (dir.Has(tgTileWidth)) info.TileWidth = dir.Single(tgTileWidth, 0);
  if (dir.Has(tgTileLength)) info.TileLength = dir.Single(tgTileLength, 0);
  info.JpegProc = dir.Single(tgJpegProc, 0);
  info.JpegInterchange = dir.Single(tgJpegInterchange, 0);
  info.JpegInterchangeLength = dir.Single(tgJpegInterchangeLength, 0);
  info.Software = dir.Text(tgSoftware);
  // Bilevel means one 1-bit sample with compression codes 1 to 4.
  const bool bilevel = info.SamplesPerPixel == 1 && info.BitsPerSample == 1 &&
                       info.Compression >= cmNone && info.Compression <= cmGroup4;
  // Because Photometric defaults to 2 when absent, a bilevel image without the tag is also
  // rewritten to 0 here.
  if (bilevel && info.Photometric == 2) info.Photometric = 0;
  return info;
}

std::vector<TBgrTriple> ReadTiffPalette(const TTiffDirectory& dir, std::uint32_t bitsPerSample) {
  const TTiffEntry* e = dir.Find(tgColorMap);
  if (!e) return {};
  const std::uint32_t perChannel = e->Count / 3;
  // The entry count is a power of two of the bit depth, capped at 256 and at a third of the tag's
  // count. For example, bits 4 with Count 48 gives min(16, 16) = 16, and bits 1 with Count 768
  // gives 2.
  const std::uint32_t n = std::min<std::uint32_t>(1u << std::min<std::uint32_t>(bitsPerSample, 8), perChannel);
  std::vector<std::uint64_t> values;
  // A zero count, or a tag the directory cannot read as an array, yields an empty palette.
  if (n == 0 || !dir.Array(tgColorMap, values)) return {};
  std::vector<TBgrTriple> palette(n);
  for (std::uint32_t i = 0; i < n; ++i) {
    // The three channels are stored as consecutive runs of `perChannel` values; shifting right by
    // 8 keeps the high byte of each 16-bit value, e.g. 0xFFFF → 255.
    palette[i].Red = std::uint8_t(values[i] >> 8);
    palette[i].Green = std::uint8_t(values[perChannel + i] >> 8);
    palette[i].Blue = std::uint8_t(values[2 * perChannel + i] >> 8);
  }
  return palette;
}

void FillTiffParams(const TTiffDirectory& dir, const TTiffDirectory* exif, const TTiffInfo& info,
                    TImageParams& p) {
  // Dimensions above the signed 32-bit range are clamped rather than wrapped negative.
  p.Width = std::int32_t(std::min<std::uint32_t>(info.Width, std::numeric_limits<std::int32_t>::max()));
  p.Height = std::int32_t(std::min<std::uint32_t>(info.Height, std::numeric_limits<std::int32_t>::max()));
  p.BitsPerSample = std::int32_t(info.BitsPerSample);
  p.SamplesPerPixel = std::int32_t(std::min<std::uint32_t>(info.SamplesPerPixel, 65535));
  // Passing the record's current code keeps it when the file's compression is not recognised.
  p.TiffCompression = CompressionCode(info.Compression, info.T4Options, p.TiffCompression);
  // Codes 0 to 6 are stored directly and 8 maps to tpCieLab; any other value leaves
  // `TiffPhotometric` as it was.
  if (info.Photometric <= 6)
    p.TiffPhotometric = std::uint8_t(info.Photometric);
  else if (info.Photometric == 8)
    p.TiffPhotometric = tpCieLab;
  p.TiffPlanarConfig = std::int32_t(std::min<std::uint32_t>(info.PlanarConfig, 65535));

  FillFields(dir, p, kIfdTexts, kIfdInts, kIfdRationals);
  p.TiffPageNumber = std::int32_t(dir.Element(tgPageNumber, 0));
  p.TiffPageCount = std::int32_t(dir.Element(tgPageNumber, 1));
  ReadRationals(dir, tgWhitePoint, p.ExifWhitePoint);
  ReadRationals(dir, tgPrimaryChromaticities, p.ExifPrimaryChromaticities);
  ReadRationals(dir, tgYCbCrCoefficients, p.ExifYCbCrCoefficients);
  ReadRationals(dir, tgReferenceBlackWhite, p.ExifReferenceBlackWhite);

  // An empty directory of the same kind stands in for a missing EXIF directory, so the EXIF fields
  // are reset to their fallbacks instead of keeping stale values.
  const TTiffDirectory none = dir.EmptyLike();
  const TTiffDirectory& ex = exif ? *exif : none;
  FillFields(ex, p, kExifTexts, kExifInts, kExifRationals);
  p.ExifISOSpeedRatings = {std::int32_t(ex.Element(34855, 0)), std::int32_t(ex.Element(34855, 1))};
  p.ExifExifVersion = ex.FourChars(36864);
  p.ExifFlashPixVersion = ex.FourChars(40960);

  p.ColorMap = ReadTiffPalette(dir, info.BitsPerSample);

  // Unit 3 scales by 2.54 and every other unit by 1; e.g. 118 with unit 3 gives 299.72, which
  // truncates to 299.
  const double factor = dir.Single(tgResolutionUnit, 2) == 3 ? 2.54 : 1.0;
  p.DpiX = ScaledInt(dir.Rational(tgXResolution), factor);
  p.DpiY = ScaledInt(dir.Rational(tgYResolution), factor);
  // A zero result, whether from a missing tag or from clamping, falls back to the defaults;
  // positions below get no such fallback.
  if (p.DpiX == 0) p.DpiX = DefaultDpiX();
  if (p.DpiY == 0) p.DpiY = DefaultDpiY();
  p.TiffXPos = ScaledInt(dir.Rational(tgXPosition), factor);
  p.TiffYPos = ScaledInt(dir.Rational(tgYPosition), factor);
}

}  // namespace pictavo
