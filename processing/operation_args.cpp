/*
 * Turns CLI operation arguments into typed values; each parser returns an error message, or an
 * empty string on success. ParseInts does the number scanning, and ParseSize and ParseColour set
 * its count, separator and range. ParseColourPair splits at the first colon and parses each half
 * as a colour.
 */
#include "processing/operation_args.h"

#include <charconv>
#include <cmath>

namespace pictavo {

// Without the separator, substr(0, npos) keeps the whole text; "a:b:c" gives first "a" and rest
// "b:c".
void SplitOnce(const std::string& text, char separator, std::string& first, std::string& rest, bool& hasRest) {
  const std::size_t at = text.find(separator);
  hasRest = at != std::string::npos;
  first = text.substr(0, at);
  rest = hasRest ? text.substr(at + 1) : std::string();
}

// from_chars accepts a leading minus but no plus sign or spaces. With a count of 2 and the
// separator 'x', "640x480x3" fails because out already holds two values, and "640x" fails because
// no number follows.
std::string ParseInts(const std::string& text, std::size_t count, char separator, std::int64_t min, std::int64_t max,
                      std::vector<std::int64_t>& out) {
  out.clear();
  const char* p = text.data();
  const char* end = p + text.size();
  while (true) {
    std::int64_t v = 0;
    const auto [next, ec] = std::from_chars(p, end, v);
    if (ec != std::errc() || next == p) return "expected a number in \"" + text + "\"";
    if (v < min || v > max)
      return "value " + std::to_string(v) + " outside " + std::to_string(min) + ".." + std::to_string(max);
    out.push_back(v);
    p = next;
    if (p == end) break;
    if (*p != separator || out.size() == count) return "unexpected \"" + std::string(p, end) + "\" in \"" + text + "\"";
    ++p;
  }
  if (out.size() != count) return "expected " + std::to_string(count) + " values in \"" + text + "\"";
  return {};
}

std::string ParseSize(const std::string& text, bool allowAspect, std::int32_t& width, std::int32_t& height) {
  std::vector<std::int64_t> v;
  // allowAspect lowers the minimum to -1, so "-1x480" passes; zero lies in range and is refused
  // below.
  if (auto e = ParseInts(text, 2, 'x', allowAspect ? -1 : 1, kMaxImageDimension, v); !e.empty()) return e;
  if (v[0] == 0 || v[1] == 0 || (v[0] < 0 && v[1] < 0)) return "size \"" + text + "\" has no pixels";
  width = std::int32_t(v[0]);
  height = std::int32_t(v[1]);
  return {};
}

std::string ParseColour(const std::string& text, TBgrTriple& colour) {
  std::vector<std::int64_t> v;
  if (auto e = ParseInts(text, 3, ',', 0, 255, v); !e.empty()) return e;
  // The triple is filled from the last value to the first, so "10,20,30" puts 30 in its first
  // member.
  colour = {std::uint8_t(v[2]), std::uint8_t(v[1]), std::uint8_t(v[0])};
  return {};
}

std::string ParseColourPair(const std::string& text, TBgrTriple& low, TBgrTriple& high) {
  std::string a, b;
  bool two = false;
  SplitOnce(text, ':', a, b, two);
  if (!two) return "expected R,G,B:R,G,B, got \"" + text + "\"";
  if (auto e = ParseColour(a, low); !e.empty()) return e;
  return ParseColour(b, high);
}

std::string ParseNumber(const std::string& text, double& value) {
  // The whole text must be consumed, so "1.5x" fails; isfinite refuses the "inf" and "nan" that
  // from_chars accepts.
  const auto [next, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || next != text.data() + text.size() || !std::isfinite(value))
    return "expected a number, got \"" + text + "\"";
  return {};
}

std::string ParseFilter(const std::string& text, TResampleFilter& filter) {
  // Names match case-sensitively, so "Lanczos3" fails.
  for (int i = 0; i < kResampleFilterCount; ++i)
    if (text == FilterEntry(TResampleFilter(i)).Name) {
      filter = TResampleFilter(i);
      return {};
    }
  std::string names;
  for (int i = 0; i < kResampleFilterCount; ++i) names += std::string(i ? ", " : "") + FilterEntry(TResampleFilter(i)).Name;
  return "unknown filter \"" + text + "\" (one of " + names + ")";
}

}  // namespace pictavo
