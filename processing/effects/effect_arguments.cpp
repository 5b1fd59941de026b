/*
 * Turns the effect options' text into parameter records, each parser returning an empty string on
 * success or the first problem found. Fixed-length integer lists go through ParseInt32s, which
 * reads them as 64-bit values limited to the 32-bit range and copies them into the caller's array
 * only when the whole list parses. ParseBox supplies the light and lens box and works out "auto"
 * from the bitmap's size. ParseBumpMap, ParseLens, ParseWave and ParseFftFilter reset their whole
 * record before parsing, so a fresh default record underlies each result.
 */
#include "processing/effects/effect_arguments.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "processing/operation_args.h"

namespace pictavo {

namespace {

constexpr std::int64_t kIntMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kIntMax = std::numeric_limits<std::int32_t>::max();

// Always returns at least one part: an empty text gives one empty part, and "a::b" gives "a", ""
// and "b". Callers may therefore index parts[0] without a check.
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

// `count` comma-separated 32-bit integers.
std::string ParseInt32s(const std::string& text, std::size_t count, std::int32_t* values) {
  std::vector<std::int64_t> v;
  if (auto e = ParseInts(text, count, ',', kIntMin, kIntMax, v); !e.empty()) return e;
  // Reached only on success, so on an error the caller's array keeps what it held.
  std::copy(v.begin(), v.end(), values);
  return "";
}

// "X,Y,W,H", or "auto" for the box the effects dialog starts the light and the lens with.
std::string ParseBox(const std::string& text, const TBitmap& bmp, std::int32_t box[4]) {
  // Any text other than exactly "auto" must be four integers.
  if (text != "auto") return ParseInt32s(text, 4, box);
  box[0] = bmp.Width() / 2;
  box[1] = bmp.Height() / 2;
  // For a 640 x 480 image, auto gives the box 320,240,240,240.
  box[2] = box[3] = std::min(bmp.Width(), bmp.Height()) / 2;
  return "";
}

}  // namespace

std::string ParseConvolution(const std::string& text, TConvolutionFilter& filter) {
  // A preset name is tried first, so preset names are never read as numbers.
  if (const TFilterPreset* preset = FindFilterPreset(text)) {
    filter = preset->Filter;
    return "";
  }
  std::string coefficients, divisor;
  bool hasDivisor = false;
  SplitOnce(text, '/', coefficients, divisor, hasDivisor);
  if (!hasDivisor) return "expected a preset name or nine coefficients and a divisor, c0,c1,...,c8/divisor";
  // The coefficients are stored before the divisor is read, so a bad divisor returns an error
  // after the coefficients have already changed.
  if (auto e = ParseInt32s(coefficients, 9, filter.Coefficients.data()); !e.empty()) return e;
  return ParseInt32s(divisor, 1, &filter.Divisor);
}

std::string ParseBumpMap(const std::string& text, const TBitmap& bmp, TBumpMapParams& params) {
  const std::vector<std::string> parts = Split(text, ':');
  // Split never returns an empty list, so parts[0] below always exists.
  if (parts.size() > 3) return "expected X,Y,W,H[:R,G,B[:PERCENT]]";
  std::int32_t box[4];
  if (auto e = ParseBox(parts[0], bmp, box); !e.empty()) return e;
  // Resets colour and percent to white and 0, so parts left out keep those defaults.
  params = {box[0], box[1], box[2], box[3], clWhite, 0};
  if (parts.size() > 1) {
    TBgrTriple light;
    if (auto e = ParseColour(parts[1], light); !e.empty()) return e;
    params.LightColor = light.ToColor();
  }
  if (parts.size() > 2) {
    std::vector<std::int64_t> percent;
    // The bounds 0 and 100 are enforced by ParseInts, so no separate range check is needed.
    if (auto e = ParseInts(parts[2], 1, ',', 0, 100, percent); !e.empty()) return e;
    params.SourcePercent = std::int32_t(percent[0]);
  }
  return "";
}

std::string ParseLens(const std::string& text, const TBitmap& bmp, TLensParams& params) {
  std::string boxText, indexText;
  bool hasIndex = false;
  SplitOnce(text, ':', boxText, indexText, hasIndex);
  std::int32_t box[4];
  if (auto e = ParseBox(boxText, bmp, box); !e.empty()) return e;
  params = {box[0], box[1], box[2], box[3], 1.7};
  return hasIndex ? ParseNumber(indexText, params.Refraction) : "";
}

std::string ParseWave(const std::string& text, TWaveParams& params) {
  params = {};
  std::string numbers = text;
  const std::string flag = ",reflective";
  // The flag is removed only when something comes before it: "10,20,reflective" gives a reflective
  // wave and the numbers "10,20".
  if (numbers.size() > flag.size() && numbers.ends_with(flag)) {
    params.Reflective = true;
    numbers.resize(numbers.size() - flag.size());
  }
  std::int32_t values[3] = {0, 0, 0};
  // The number of values is one more than the number of commas; with two values the phase stays 0.
  const std::size_t count = std::size_t(std::count(numbers.begin(), numbers.end(), ',')) + 1;
  if (count < 2 || count > 3) return "expected AMP,LEN[,PHASE][,reflective]";
  if (auto e = ParseInt32s(numbers, count, values); !e.empty()) return e;
  params.Amplitude = values[0];
  params.WaveLength = values[1];
  params.Phase = values[2];
  return "";
}

std::string ParseMorph(const std::string& text, std::int32_t& kind, std::int32_t& size) {
  static const std::pair<const char*, TMorphKind> kKinds[] = {
      {"max", mkMaximum}, {"min", mkMinimum}, {"open", mkOpening}, {"close", mkClosing}};
  std::string name, sizeText;
  bool hasSize = false;
  SplitOnce(text, ':', name, sizeText, hasSize);
  if (!hasSize) return "expected max|min|open|close:SIZE";
  // Names must match exactly, case included.
  const auto* found = std::find_if(std::begin(kKinds), std::end(kKinds), [&](const auto& k) { return name == k.first; });
  if (found == std::end(kKinds)) return "unknown kind \"" + name + "\"; expected max, min, open or close";
  kind = found->second;
  std::vector<std::int64_t> v;
  // The size may be 0 but not negative.
  if (auto e = ParseInts(sizeText, 1, ',', 0, kIntMax, v); !e.empty()) return e;
  size = std::int32_t(v[0]);
  return "";
}

std::string ParseFftFilter(const std::string& text, TFftFilterArgs& args) {
  args = {};
  const std::size_t colon = text.find(':');
  const std::string mode = text.substr(0, colon);
  // An empty mode, as in "" or ":1,2,3,4", keeps the gray default.
  if (mode == "color") args.Gray = false;
  else if (mode != "gray" && !mode.empty()) return "unknown mode \"" + mode + "\"; expected gray or color";
  if (colon == std::string::npos) return "";
  std::int32_t r[4];
  if (auto e = ParseInt32s(text.substr(colon + 1), 4, r); !e.empty()) return e;
  // Clear is set only after all four numbers have parsed.
  args.Clear = true;
  args.Left = r[0], args.Top = r[1], args.Right = r[2], args.Bottom = r[3];
  return "";
}

}  // namespace pictavo
