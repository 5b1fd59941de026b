#pragma once
// Many files through one conversion, several at a time: outputs planned and checked for
// clashes before any work, each failure reported with its file while the rest go on, a
// summary at the end.
#include <ostream>

#include "cli/convert_options.h"

namespace pictavo {

struct TTerminal {
  bool Progress = false;   // draw a progress bar on the error stream
  std::size_t Width = 80;  // its columns
};

// The terminal the error stream is, if it is one.
TTerminal ErrorTerminal();

// Converts options.Files; returns the exit status (2 before any work for bad arguments or
// clashing outputs, 1 when any file failed).
int RunBatch(const TConvertOptions& options, std::ostream& out, std::ostream& err, TTerminal terminal);

}  // namespace pictavo
