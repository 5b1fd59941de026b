#pragma once
// The text of the progress bar a batch conversion draws on a terminal, as a pure function
// of where the work stands, so the layout can be tested without a terminal.
#include <cstddef>
#include <string>

namespace pictavo {

struct TProgressSnapshot {
  std::size_t Finished = 0;  // files done or failed
  std::size_t Total = 0;
  std::string Current;       // the file that last reported
  std::string Stage;         // what it is doing: "reading", "--rotate", "writing"
  int Percent = -1;          // the stage's own progress; -1 before its first event
  double Fraction = 0;       // of the whole run, 0 to 1, counting files in flight in part
  double Elapsed = 0;        // seconds
};

// "1:05", or "1:02:03" past an hour.
std::string FormatDuration(double seconds);

// One line of at most `width` columns (bar, files finished of total, the current file's
// name without its folder and its stage, elapsed and estimated time left); a name too long
// for the line loses its beginning.
std::string FormatProgressLine(const TProgressSnapshot& s, std::size_t width);

}  // namespace pictavo
