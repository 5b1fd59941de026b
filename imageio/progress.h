#pragma once
// The progress link handed to every codec and long operation: who to tell, how far, and
// the owner's abort flag with the reason for stopping.
#include <cstdint>
#include <functional>
#include <string>

namespace pictavo {

using TProgressEvent = std::function<void(void* sender, int percent)>;

struct TIOProgress {
  TProgressEvent Handler;
  void* Sender = nullptr;
  std::int64_t Counter = 0;
  double PercentPerUnit = 0;
  bool* Aborted = nullptr;
  std::string* AbortReason = nullptr;

  // Counter := 0 and PercentPerUnit := 100 / total; with no units nothing is reported.
  void Begin(std::int64_t totalUnits);
  // One unit done: counts it and reports the truncated percentage to the handler.
  void Step();
  // Reports a fixed percentage (the 0 before and 100 after of some codecs).
  void Report(int percent) const;
  bool IsAborted() const { return Aborted && *Aborted; }
  // Sets the abort flag and records why, keeping the first reason given.
  void Fail(const std::string& reason);
};

// A link with its own flag and reason, for callers that run a codec directly.
struct TLocalProgress {
  bool Aborted = false;
  std::string Reason;
  TIOProgress Link;
  TLocalProgress() {
    Link.Aborted = &Aborted;
    Link.AbortReason = &Reason;
  }
  TLocalProgress(const TLocalProgress&) = delete;
  TLocalProgress& operator=(const TLocalProgress&) = delete;
};

}  // namespace pictavo
