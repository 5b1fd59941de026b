#include "cli/batch/progress_line.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace pictavo {

namespace {

constexpr std::size_t kMinBar = 10;
constexpr std::size_t kMaxBar = 30;
// An estimate from the first sliver of the work swings wildly; show none until then.
constexpr double kMinFractionForEstimate = 0.01;

std::string Bar(double fraction, std::size_t width) {
  const auto filled = std::size_t(std::clamp(fraction, 0.0, 1.0) * double(width));
  return "[" + std::string(filled, '#') + std::string(width - filled, '.') + "]";
}

std::string Times(const TProgressSnapshot& s) {
  std::string text = FormatDuration(s.Elapsed);
  if (s.Fraction >= kMinFractionForEstimate && s.Fraction < 1)
    text += ", ~" + FormatDuration(s.Elapsed * (1 - s.Fraction) / s.Fraction) + " left";
  return text;
}

// Keeps the end of a name, where the distinguishing part usually is.
std::string Shorten(const std::string& name, std::size_t width) {
  if (name.size() <= width) return name;
  if (width <= 3) return std::string(width, '.');
  return "..." + name.substr(name.size() - (width - 3));
}

}  // namespace

std::string FormatDuration(double seconds) {
  const auto total = static_cast<long long>(std::max(0.0, std::floor(seconds)));
  const long long h = total / 3600, m = total / 60 % 60, sec = total % 60;
  auto two = [](long long v) { return (v < 10 ? "0" : "") + std::to_string(v); };
  return h > 0 ? std::to_string(h) + ":" + two(m) + ":" + two(sec) : std::to_string(m) + ":" + two(sec);
}

std::string FormatProgressLine(const TProgressSnapshot& s, std::size_t width) {
  const std::string count = " " + std::to_string(s.Finished) + "/" + std::to_string(s.Total);
  std::string stage = s.Stage.empty() ? "" : " " + s.Stage;
  if (!stage.empty() && s.Percent >= 0) stage += " " + std::to_string(s.Percent) + "%";
  const std::string times = " " + Times(s);
  const std::size_t fixed = count.size() + stage.size() + times.size() + 1;
  // The bar's width depends on the terminal only, so it does not jump as the texts change.
  const std::size_t barWidth = std::clamp(width / 4, kMinBar, kMaxBar);
  const std::size_t nameRoom = width > fixed + barWidth + 2 ? width - fixed - barWidth - 2 : 0;
  const std::string file = std::filesystem::path(s.Current).filename().string();
  const std::string name = file.empty() ? "" : " " + Shorten(file, nameRoom);
  std::string line = Bar(s.Fraction, barWidth) + count + name + stage + times;
  if (line.size() > width) line.resize(width);
  return line;
}

}  // namespace pictavo
