/*
 * Counts units of work into percentages for a progress handler and raises the owner's abort flag,
 * keeping the first failure's reason.
 */
#include "imageio/progress.h"

#include <cmath>

namespace pictavo {

void TIOProgress::Begin(std::int64_t totalUnits) {
  Counter = 0;
  PercentPerUnit = totalUnits > 0 ? 100.0 / double(totalUnits) : 0.0;
}

void TIOProgress::Step() {
  ++Counter;
  // With 400 units each step adds 0.25, so steps 1 to 3 report 0 and step 4 reports 1.
  if (Handler && PercentPerUnit > 0) Handler(Sender, int(std::trunc(double(Counter) * PercentPerUnit)));
}

void TIOProgress::Report(int percent) const {
  if (Handler) Handler(Sender, percent);
}

void TIOProgress::Fail(const std::string& reason) {
  if (Aborted) {
    if (!*Aborted && AbortReason) *AbortReason = reason;
    *Aborted = true;
  }
}

}  // namespace pictavo
