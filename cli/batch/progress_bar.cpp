/*
 * Draws one status line for a batch run on several threads. Each worker slot holds its file,
 * stage, percent and finished fraction. Begin, Report and End update a slot under the mutex and
 * redraw, at most once per 100 ms unless forced. Print clears the bar, writes a line and redraws,
 * and Close leaves the line cleared.
 */
#include "cli/batch/progress_bar.h"

#include <algorithm>

namespace pictavo {

namespace {
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);
// A carriage return followed by the ANSI erase-to-end-of-line sequence, so the next text replaces
// the bar in place.
constexpr const char* kClearLine = "\r\x1b[K";
}  // namespace

TProgressBar::TProgressBar(std::ostream& out, bool enabled, std::size_t total, std::size_t slots, std::size_t width)
    : out_(out), enabled_(enabled), total_(total), width_(width), slots_(slots) {}

TProgressBar::~TProgressBar() { Close(); }

void TProgressBar::Begin(std::size_t slot, const std::string& file) {
  if (!enabled_) return;
  std::lock_guard lock(mutex_);
  slots_[slot] = TSlot{file, "", -1, 0};
  last_ = slot;
  Draw(false);
}

void TProgressBar::Report(std::size_t slot, const std::string& stage, int percent, double fileFraction) {
  if (!enabled_) return;
  std::lock_guard lock(mutex_);
  TSlot& s = slots_[slot];
  s.Stage = stage;
  s.Percent = percent;
  s.Fraction = fileFraction;
  last_ = slot;
  Draw(false);
}

void TProgressBar::End(std::size_t slot) {
  if (!enabled_) return;
  std::lock_guard lock(mutex_);
  slots_[slot] = TSlot{};
  ++finished_;
  // The last file forces a draw, so the final count shows despite the throttle.
  Draw(finished_ == total_);
}

void TProgressBar::Print(const std::string& line) {
  // Print locks and writes even when the bar is disabled; only the redraw depends on enabled_.
  std::lock_guard lock(mutex_);
  Clear();
  out_ << line << std::flush;
  if (enabled_) Draw(true);
}

void TProgressBar::Close() {
  if (!enabled_) return;
  std::lock_guard lock(mutex_);
  Clear();
}

void TProgressBar::Clear() {
  if (!drawn_) return;
  out_ << kClearLine << std::flush;
  drawn_ = false;
}

void TProgressBar::Draw(bool force) {
  const auto now = std::chrono::steady_clock::now();
  if (!force && drawn_ && now - lastDraw_ < kRedrawInterval) return;
  lastDraw_ = now;
  TProgressSnapshot snapshot;
  snapshot.Finished = finished_;
  snapshot.Total = total_;
  double inFlight = 0;
  for (const TSlot& s : slots_) inFlight += s.Fraction;
  // Running files count by their own fractions. For example, 2 finished of 4 plus one at 0.5 gives
  // (2 + 0.5) / 4 = 0.625. A batch with no files shows as complete.
  snapshot.Fraction = total_ ? (double(finished_) + inFlight) / double(total_) : 1;
  // The file that reported last, or any still running once that one is over.
  auto running = std::find_if(slots_.begin(), slots_.end(), [](const TSlot& s) { return !s.File.empty(); });
  const TSlot& current = slots_[last_].File.empty() && running != slots_.end() ? *running : slots_[last_];
  snapshot.Current = current.File;
  snapshot.Stage = current.Stage;
  snapshot.Percent = current.Percent;
  snapshot.Elapsed = std::chrono::duration<double>(now - start_).count();
  out_ << kClearLine << FormatProgressLine(snapshot, width_) << std::flush;
  drawn_ = true;
}

}  // namespace pictavo
