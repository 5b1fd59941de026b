#pragma once
// How long-running processing workers tell their caller how far they are.
#include <cstdint>

#include "imageio/progress.h"

namespace pictavo {

struct TWorkerProgress {
  TProgressEvent Handler;
  void* Sender = nullptr;

  void Report(int percent) const {
    if (Handler) Handler(Sender, percent);
  }
  // After row `done` (counted from 0) of `rows`: the colour workers' convention, which may
  // pass 100 on the last rows.
  void RowDone(std::int64_t done, std::int64_t rows) const {
    if (Handler) Handler(Sender, int((done + 1) * (100.0 / (double(rows) - 1 + 0.5))));
  }
};

}  // namespace pictavo
