#pragma once
// The progress bar of a conversion run: workers report from their own threads, the bar
// redraws one line of a terminal at most ten times a second and stays out of the way of
// the messages printed beside it. A disabled bar (no terminal, --quiet) draws nothing.
#include <chrono>
#include <cstddef>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "cli/batch/progress_line.h"

namespace pictavo {

class TProgressBar {
 public:
  // `slots`: how many files can be in flight at once; `width`: the terminal's columns.
  TProgressBar(std::ostream& out, bool enabled, std::size_t total, std::size_t slots, std::size_t width);
  ~TProgressBar();
  TProgressBar(const TProgressBar&) = delete;
  TProgressBar& operator=(const TProgressBar&) = delete;

  void Begin(std::size_t slot, const std::string& file);
  // fileFraction: how far this file is, 0 to 1.
  void Report(std::size_t slot, const std::string& stage, int percent, double fileFraction);
  void End(std::size_t slot);
  // Prints a whole line (a failure) with the bar lifted off and drawn again below it.
  void Print(const std::string& line);
  // Removes the bar for good.
  void Close();

 private:
  struct TSlot {
    std::string File, Stage;
    int Percent = -1;
    double Fraction = 0;
  };
  void Draw(bool force);
  void Clear();

  std::ostream& out_;
  const bool enabled_;
  const std::size_t total_, width_;
  std::mutex mutex_;
  std::vector<TSlot> slots_;
  std::size_t finished_ = 0, last_ = 0;
  bool drawn_ = false;
  const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point lastDraw_{};
};

}  // namespace pictavo
