#include "processing/effects/effect_arguments.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

namespace pictavo {

namespace {

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

bool ParseInt(const std::string& text, std::int32_t& value) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end && !text.empty();
}

bool ParseDouble(const std::string& text, double& value) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end && !text.empty() && std::isfinite(value);
}

// Parses every part as an integer into `values`; returns the first part that is not one.
std::string ParseInts(const std::vector<std::string>& parts, std::size_t first, std::size_t count,
                      std::int32_t* values) {
  for (std::size_t i = 0; i < count; ++i)
    if (!ParseInt(parts[first + i], values[i])) return "\"" + parts[first + i] + "\" is not a whole number";
  return "";
}

bool ParseColor(const std::string& text, TColor& color) {
  if (text.size() != 7 || text[0] != '#') return false;
  std::uint32_t rgb = 0;
  const auto [ptr, ec] = std::from_chars(text.data() + 1, text.data() + 7, rgb, 16);
  if (ec != std::errc() || ptr != text.data() + 7) return false;
  color = RgbColor(std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb));
  return true;
}

// The box the effects dialog starts the light and the lens with.
void DefaultBox(const TBitmap& bmp, std::int32_t& x, std::int32_t& y, std::int32_t& w, std::int32_t& h) {
  x = bmp.Width() / 2;
  y = bmp.Height() / 2;
  w = h = std::min(bmp.Width(), bmp.Height()) / 2;
}

// Reads "X,Y,W,H" or "auto" from the front of `parts`; returns how many parts it used
// through `used`.
std::string ParseBox(const std::vector<std::string>& parts, const TBitmap& bmp, std::int32_t box[4],
                     std::size_t& used) {
  if (parts[0] == "auto") {
    DefaultBox(bmp, box[0], box[1], box[2], box[3]);
    used = 1;
    return "";
  }
  if (parts.size() < 4) return "expected X,Y,W,H or auto";
  used = 4;
  return ParseInts(parts, 0, 4, box);
}

}  // namespace

std::string ParseConvolution(const std::string& text, TConvolutionFilter& filter) {
  if (const TFilterPreset* preset = FindFilterPreset(text)) {
    filter = preset->Filter;
    return "";
  }
  const std::vector<std::string> halves = Split(text, '/');
  const std::vector<std::string> coefficients = Split(halves[0], ',');
  if (halves.size() != 2 || coefficients.size() != 9)
    return "expected a preset name or nine coefficients and a divisor, c0,c1,...,c8/divisor";
  if (auto e = ParseInts(coefficients, 0, 9, filter.Coefficients.data()); !e.empty()) return e;
  if (!ParseInt(halves[1], filter.Divisor)) return "the divisor \"" + halves[1] + "\" is not a whole number";
  return "";
}

std::string ParseBumpMap(const std::string& text, const TBitmap& bmp, TBumpMapParams& params) {
  const std::vector<std::string> parts = Split(text, ',');
  std::int32_t box[4];
  std::size_t used = 0;
  if (auto e = ParseBox(parts, bmp, box, used); !e.empty()) return e;
  params = {box[0], box[1], box[2], box[3], clWhite, 0};
  if (parts.size() > used && !ParseColor(parts[used], params.LightColor))
    return "the light colour \"" + parts[used] + "\" is not #RRGGBB";
  if (parts.size() > used + 1 &&
      (!ParseInt(parts[used + 1], params.SourcePercent) || params.SourcePercent < 0 || params.SourcePercent > 100))
    return "the source percentage \"" + parts[used + 1] + "\" is not a whole number from 0 to 100";
  if (parts.size() > used + 2) return "too many values; expected X,Y,W,H[,#RRGGBB[,PERCENT]]";
  return "";
}

std::string ParseLens(const std::string& text, const TBitmap& bmp, TLensParams& params) {
  const std::vector<std::string> parts = Split(text, ',');
  std::int32_t box[4];
  std::size_t used = 0;
  if (auto e = ParseBox(parts, bmp, box, used); !e.empty()) return e;
  params = {box[0], box[1], box[2], box[3], 1.7};
  if (parts.size() > used && !ParseDouble(parts[used], params.Refraction))
    return "the refraction index \"" + parts[used] + "\" is not a number";
  if (parts.size() > used + 1) return "too many values; expected X,Y,W,H[,INDEX]";
  return "";
}

std::string ParseWave(const std::string& text, TWaveParams& params) {
  std::vector<std::string> parts = Split(text, ',');
  params = {};
  if (parts.size() > 2 && parts.back() == "reflective") {
    params.Reflective = true;
    parts.pop_back();
  }
  if (parts.size() < 2 || parts.size() > 3) return "expected AMP,LEN[,PHASE][,reflective]";
  std::int32_t values[3] = {0, 0, 0};
  if (auto e = ParseInts(parts, 0, parts.size(), values); !e.empty()) return e;
  params.Amplitude = values[0];
  params.WaveLength = values[1];
  params.Phase = values[2];
  return "";
}

std::string ParseMorph(const std::string& text, std::int32_t& kind, std::int32_t& size) {
  static const std::pair<const char*, TMorphKind> kKinds[] = {
      {"max", mkMaximum}, {"min", mkMinimum}, {"open", mkOpening}, {"close", mkClosing}};
  const std::vector<std::string> parts = Split(text, ':');
  if (parts.size() != 2) return "expected max|min|open|close:SIZE";
  const auto* found = std::find_if(std::begin(kKinds), std::end(kKinds), [&](const auto& k) { return parts[0] == k.first; });
  if (found == std::end(kKinds)) return "unknown kind \"" + parts[0] + "\"; expected max, min, open or close";
  kind = found->second;
  if (!ParseInt(parts[1], size) || size < 0) return "the size \"" + parts[1] + "\" is not a whole number of at least 0";
  return "";
}

std::string ParseFftFilter(const std::string& text, TFftFilterArgs& args) {
  args = {};
  const std::size_t colon = text.find(':');
  const std::string mode = text.substr(0, colon);
  if (mode == "color") args.Gray = false;
  else if (mode != "gray" && !mode.empty()) return "unknown mode \"" + mode + "\"; expected gray or color";
  if (colon == std::string::npos) return "";
  const std::vector<std::string> parts = Split(text.substr(colon + 1), ',');
  if (parts.size() != 4) return "expected the rectangle as L,T,R,B";
  std::int32_t r[4];
  if (auto e = ParseInts(parts, 0, 4, r); !e.empty()) return e;
  args.Clear = true;
  args.Left = r[0], args.Top = r[1], args.Right = r[2], args.Bottom = r[3];
  return "";
}

}  // namespace pictavo
