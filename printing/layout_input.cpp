/*
 * Reads the print form's text fields into a TPrintLayout. Each number is parsed first with the
 * locale's decimal point and then with the other separator swapped in, so "2.5" and "2,5" both
 * read in either locale; unreadable text takes a per-field fallback. Lengths entered in
 * centimetres are divided by 2.54 to become inches.
 */
#include "printing/layout_input.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

namespace pictavo {

namespace {

constexpr double kCmPerInch = 2.54;

std::string_view Trimmed(std::string_view s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  // Empty or all-blank text becomes empty, which ReadLocalized then rejects.
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// The whole text as a number written with `decimalPoint`; the other separator is not a
// decimal point there, so it makes the text unreadable.
std::optional<double> ReadLocalized(std::string_view text, char decimalPoint) {
  std::string s(Trimmed(text));
  if (decimalPoint != '.') {
    if (s.find('.') != std::string::npos) return std::nullopt;
    std::replace(s.begin(), s.end(), decimalPoint, '.');
  }
  double value = 0;
  const char* end = s.data() + s.size();
  // std::from_chars ignores the locale, so '.' is the only decimal point it knows; ptr != end
  // rejects trailing text such as "2.5cm".
  const auto [ptr, ec] = std::from_chars(s.data(), end, value);
  if (s.empty() || ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
  return std::clamp(value, -kMaxLayoutValue, kMaxLayoutValue);
}

// Only the first separator is swapped: "1,234.5" becomes "1.234.5", which then fails to read.
std::string OtherSeparator(std::string_view text) {
  std::string s(text);
  if (const auto comma = s.find(','); comma != std::string::npos)
    s[comma] = '.';
  else if (const auto point = s.find('.'); point != std::string::npos)
    s[point] = ',';
  return s;
}

}  // namespace

double ParseLayoutNumber(std::string_view text, double fallback, char decimalPoint) {
  if (auto value = ReadLocalized(text, decimalPoint)) return *value;
  if (auto value = ReadLocalized(OtherSeparator(text), decimalPoint)) return *value;
  return fallback;
}

TPrintLayout ReadLayout(const TLayoutInput& input, TMeasureUnit unit, char decimalPoint) {
  const double scale = unit == muCm ? 1 / kCmPerInch : 1;
  const auto length = [&](const std::string& text, double fallback) {
    return ParseLayoutNumber(text, fallback, decimalPoint) * scale;
  };
  TPrintLayout layout;
  layout.Left = length(input.Left, 0);
  layout.Top = length(input.Top, 0);
  layout.Right = length(input.Right, 0);
  layout.Bottom = length(input.Bottom, 0);
  // Width and height fall back to 1 and margins to 0; Gamma falls back to 1, which GammaApplies
  // treats as no change.
  layout.Width = length(input.Width, 1);
  layout.Height = length(input.Height, 1);
  layout.Gamma = ParseLayoutNumber(input.Gamma, 1, decimalPoint);
  // The left column and the top row are index 0 of their axis, the right and bottom 2.
  const int column = input.Position % 3, row = input.Position / 3;
  layout.Horizontal = input.Position >= 0 && input.Position < 9 ? THorzPosition(column) : hpCenter;
  layout.Vertical = input.Position >= 0 && input.Position < 9 ? TVertPosition(row) : vpCenter;
  // SizeMode is cast as is; a value outside the enum makes LayoutImage return an empty rectangle.
  layout.SizeMode = TPrintSizeMode(input.SizeMode);
  return layout;
}

double StepLayoutNumber(std::string_view text, double delta, double fallback, char decimalPoint) {
  // The result never goes below 0: "0.5" stepped by -1 gives 0. No unit scaling is applied here.
  return std::max(0.0, ParseLayoutNumber(text, fallback, decimalPoint) + delta);
}

}  // namespace pictavo
