/*
 * Builds one static table of named fields over TImageParams, each with a getter to JSON and a
 * setter from text, and prints the whole record as a JSON object. Field<&F::name> picks the Traits
 * specialization from the member's type, so a table line alone decides how a member prints and
 * parses. Parse returns an empty string on success, else a message, and leaves the member
 * untouched when it fails. The comment, IPTC, marker and colour map entries only print; their
 * setter always refuses.
 */
#include "imageio/param_fields.h"

#include "imageio/base64.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace pictavo {

namespace {

using F = TImageParamsFields;

std::string WithoutTrailingNuls(std::string text) {
  // For an empty or all-NUL string, find_last_not_of gives npos, and npos + 1 wraps to 0, so the
  // whole text is erased.
  text.erase(text.find_last_not_of('\0') + 1);
  return text;
}

bool ParseLong(const std::string& s, long long lo, long long hi, long long& out) {
  const char* b = s.data();
  const char* e = b + s.size();
  auto r = std::from_chars(b, e, out);
  // from_chars takes no leading '+' or spaces, and the whole string must be consumed, so "+5" and
  // "12 " fail; an overflow reports an error instead of wrapping.
  return r.ec == std::errc() && r.ptr == e && out >= lo && out <= hi;
}

bool ParseDouble(const std::string& s, double& out) {
  // Without this check "" would pass, because strtod then reads 0 and leaves end at the start,
  // which equals the end of an empty string.
  if (s.empty()) return false;
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  // strtod also reads "inf" and "nan"; isfinite turns those away.
  return end == s.c_str() + s.size() && std::isfinite(out);
}

std::vector<std::string> SplitCommas(const std::string& s) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    // Empty parts are kept: "1,,2" gives three parts and "" gives one, so the count check in the
    // array Parse sees them.
    const std::size_t c = s.find(',', start);
    parts.push_back(s.substr(start, c == std::string::npos ? std::string::npos : c - start));
    if (c == std::string::npos) return parts;
    start = c + 1;
  }
}

template <typename T>
struct Traits;

template <>
struct Traits<std::int32_t> {
  static TJson Json(std::int32_t v) { return v; }
  static std::string Parse(const std::string& s, std::int32_t& v) {
    long long n;
    if (!ParseLong(s, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(), n))
      return "expects a whole number";
    // The value was range-checked against int32 above, so the cast keeps it unchanged.
    v = std::int32_t(n);
    return {};
  }
};
template <>
struct Traits<std::uint8_t> {
  static TJson Json(std::uint8_t v) { return v; }
  static std::string Parse(const std::string& s, std::uint8_t& v) {
    long long n;
    if (!ParseLong(s, 0, 255, n)) return "expects a whole number from 0 to 255";
    v = std::uint8_t(n);
    return {};
  }
};
template <>
struct Traits<bool> {
  static TJson Json(bool v) { return v; }
  static std::string Parse(const std::string& s, bool& v) {
    // Only these four spellings are accepted; "True" or "yes" fail.
    if (s == "true" || s == "1") v = true;
    else if (s == "false" || s == "0") v = false;
    else return "expects true or false";
    return {};
  }
};
template <>
struct Traits<double> {
  // JSON has no infinities or NaN; a damaged file's value prints as 0 as it always has.
  static TJson Json(double v) { return std::isfinite(v) ? v : 0.0; }
  static std::string Parse(const std::string& s, double& v) {
    return ParseDouble(s, v) ? std::string() : std::string("expects a number");
  }
};
template <>
struct Traits<std::string> {
  // Trailing NUL bytes are dropped only when printing; Parse stores the text as given.
  static TJson Json(const std::string& v) { return WithoutTrailingNuls(v); }
  static std::string Parse(const std::string& s, std::string& v) {
    v = s;
    return {};
  }
};
template <>
struct Traits<TBgrTriple> {
  static TJson Json(TBgrTriple c) {
    char buf[8];
    // The buffer holds the 7 characters and the NUL. Red is printed first, so Red 0x30, Green
    // 0x20, Blue 0x10 prints "#302010".
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", c.Red, c.Green, c.Blue);
    return std::string(buf);
  }
  static std::string Parse(const std::string& s, TBgrTriple& c) {
    if (s.size() != 7 || s[0] != '#') return "expects a colour as #RRGGBB";
    unsigned v = 0;
    const auto r = std::from_chars(s.data() + 1, s.data() + 7, v, 16);
    if (r.ec != std::errc() || r.ptr != s.data() + 7) return "expects a colour as #RRGGBB";
    // The low byte of v is the last pair of digits, so "#302010" gives Blue 0x10, Green 0x20, Red
    // 0x30: the reverse of the text order.
    c = {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16)};
    return {};
  }
};
template <typename T, std::size_t N>
struct Traits<std::array<T, N>> {
  static TJson Json(const std::array<T, N>& a) {
    TJson out = TJson::array();
    for (const T& v : a) out.push_back(Traits<T>::Json(v));
    return out;
  }
  static std::string Parse(const std::string& s, std::array<T, N>& a) {
    const auto parts = SplitCommas(s);
    if (parts.size() != N) return "expects " + std::to_string(N) + " comma-separated numbers";
    // Parses into a copy, so one bad element leaves the whole array as it was.
    std::array<T, N> parsed{};
    for (std::size_t i = 0; i < N; ++i)
      if (auto err = Traits<T>::Parse(parts[i], parsed[i]); !err.empty()) return err;
    a = parsed;
    return {};
  }
};

template <auto Member>
TParamField Field(const char* name) {
  using T = std::remove_cvref_t<decltype(std::declval<F&>().*Member)>;
  return {name, [](const TImageParams& p) { return Traits<T>::Json(p.*Member); },
          [](TImageParams& p, const std::string& s) { return Traits<T>::Parse(s, p.*Member); }};
}

TJson CommentsJson(const TImageParams& p) {
  TJson out = TJson::array();
  for (const std::string& c : p.PxmComments) out.push_back(WithoutTrailingNuls(c));
  return out;
}

// The record versions and the envelope's numeric datasets hold a two-byte number, not text.
bool IsNumericDataset(std::int32_t record, std::int32_t dataset) {
  if (dataset == 0) return true;
  return record == 1 && (dataset == 8 || dataset == 20 || dataset == 22 || dataset == 120 || dataset == 122);
}

std::string IptcValueText(const TIptcList::Item& item) {
  if (!IsNumericDataset(item.Record, item.Dataset))
    return WithoutTrailingNuls(std::string(item.Data.begin(), item.Data.end()));
  std::uint32_t value = 0;
  // Big-endian: bytes 01 02 give 258. With more than four bytes only the last four count, because
  // the shifts push the earlier ones out of the 32-bit value.
  for (std::uint8_t byte : item.Data) value = value << 8 | byte;
  return std::to_string(value);
}

TJson IptcJson(const TImageParams& p) {
  TJson out = TJson::array();
  for (int i = 0; i < p.IptcInfo.Count(); ++i) {
    const TIptcList::Item& item = p.IptcInfo[i];
    out.push_back({{"Record", item.Record},
                   {"Dataset", item.Dataset},
                   {"Value", IptcValueText(item)}});
  }
  return out;
}

TJson MarkersJson(const TImageParams& p) {
  const TMarkerList& markers = p.JpegMarkers;
  TJson out = TJson::array();
  // Length and Data both use MarkerLength, so the Base64 text covers exactly the stored payload,
  // which AddMarker caps at 65535 bytes.
  for (int i = 0; i < markers.MarkerCount(); ++i)
    out.push_back({{"Code", markers.MarkerCode(i)},
                   {"Length", markers.MarkerLength(i)},
                   {"Data", Base64(markers.MarkerData(i), markers.MarkerLength(i))}});
  return out;
}

std::string ReadOnly(TImageParams&, const std::string&) { return "cannot be set"; }

}  // namespace

// #name makes the key the member's own spelling, so renaming a member renames its key.
#define PF(name) Field<&F::name>(#name)

const std::vector<TParamField>& ParamFields() {
  // Built once, on the first call; every later lookup and print walks this same vector.
  static const std::vector<TParamField> fields = {
      PF(BitsPerSample), PF(SamplesPerPixel), PF(Width), PF(Height), PF(DpiX), PF(DpiY), PF(FileType),
      PF(TiffCompression), PF(TiffImageIndex), PF(TiffPhotometric), PF(TiffPlanarConfig), PF(TiffXPos),
      PF(TiffYPos), PF(TiffDocumentName), PF(TiffImageDescription), PF(TiffPageName), PF(TiffPageNumber),
      PF(TiffPageCount), PF(TiffEnableAdjustOrientation),
      PF(GifVersion), PF(GifImageIndex), PF(GifXPos), PF(GifYPos), PF(GifDelayTime), PF(GifTransparent),
      PF(GifTranspColor), PF(GifInterlaced), PF(GifWinWidth), PF(GifWinHeight), PF(GifBackground), PF(GifRatio),
      PF(JpegColorSpace), PF(JpegQuality), PF(JpegDctMethod), PF(JpegOptimalHuffman), PF(JpegSmoothing),
      PF(JpegProgressive), PF(JpegScale), PF(JpegScaleUsed), PF(JpegWarningCount), PF(JpegWarningCode),
      PF(PcxVersion), PF(PcxCompression), PF(BmpVersion), PF(BmpCompression),
      PF(IcoImageIndex), PF(IcoBackground), PF(CurImageIndex), PF(CurXHotSpot), PF(CurYHotSpot), PF(CurBackground),
      PF(PngInterlaced), PF(PngBackground), PF(PngFilter), PF(PngCompression),
      PF(TgaXPos), PF(TgaYPos), PF(TgaCompressed), PF(TgaDescription), PF(TgaAuthor), PF(TgaDate), PF(TgaName),
      PF(TgaBackground), PF(TgaAspectRatio), PF(TgaGamma), PF(TgaGrayLevel),
      {"PxmComments", CommentsJson, ReadOnly},
      PF(ExifImageDescription), PF(ExifMake), PF(ExifModel), PF(ExifOrientation), PF(ExifXResolution),
      PF(ExifYResolution), PF(ExifResolutionUnit), PF(ExifSoftware), PF(ExifDateTime), PF(ExifWhitePoint),
      PF(ExifPrimaryChromaticities), PF(ExifYCbCrCoefficients), PF(ExifYCbCrPositioning),
      PF(ExifReferenceBlackWhite), PF(ExifCopyright), PF(ExifExposureTime), PF(ExifFNumber),
      PF(ExifExposureProgram), PF(ExifISOSpeedRatings), PF(ExifExifVersion), PF(ExifDateTimeOriginal),
      PF(ExifDateTimeDigitized), PF(ExifCompressedBitsPerPixel), PF(ExifShutterSpeedValue),
      PF(ExifApertureValue), PF(ExifBrightnessValue), PF(ExifExposureBiasValue), PF(ExifMaxApertureValue),
      PF(ExifSubjectDistance), PF(ExifMeteringMode), PF(ExifLightSource), PF(ExifFlash), PF(ExifFocalLength),
      PF(ExifSubsecTime), PF(ExifSubsecTimeOriginal), PF(ExifSubsecTimeDigitized), PF(ExifFlashPixVersion),
      PF(ExifColorSpace), PF(ExifExifImageWidth), PF(ExifExifImageHeight), PF(ExifRelatedSoundFile),
      PF(ExifFocalPlaneXResolution), PF(ExifFocalPlaneYResolution), PF(ExifFocalPlaneResolutionUnit),
      PF(ExifExposureIndex), PF(ExifSensingMethod), PF(ExifFileSource), PF(ExifSceneType),
      PF(FileName),
      {"ColorMapCount", [](const TImageParams& p) { return TJson(p.ColorMapCount()); }, ReadOnly},
      PF(GifImageCount), PF(TiffImageCount),
      {"IptcInfo", IptcJson, ReadOnly},
      {"JpegMarkers", MarkersJson, ReadOnly},
  };
  return fields;
}

#undef PF

// The match is exact and case-sensitive; the result is null when no field has that name.
const TParamField* FindParamField(const std::string& name) {
  for (const TParamField& f : ParamFields())
    if (name == f.Name) return &f;
  return nullptr;
}

TJson ParamsToJson(const TImageParams& params) {
  TJson out = TJson::object();
  // Every table entry is printed, so a field added to the table appears here with no other change.
  for (const TParamField& f : ParamFields()) out[f.Name] = f.ToJson(params);
  return out;
}

// Indents by 2 spaces and keeps non-ASCII text as UTF-8. Invalid UTF-8 in a string field is
// replaced with U+FFFD instead of making dump throw.
std::string JsonText(const TJson& json) { return json.dump(2, ' ', false, TJson::error_handler_t::replace); }

}  // namespace pictavo
