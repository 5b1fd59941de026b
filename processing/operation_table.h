#pragma once
// The processing operations scripts can run, declared once: the CLI's options and its
// --help are generated from this table, so a new operation is one entry.
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "imageio/progress.h"
#include "imageio/row_source.h"
#include "imageio/view_link.h"

namespace pictavo {

struct TOperationContext {
  TViewLink& View;
  // Where operations that report something (a colour count) print it.
  std::ostream& Out;
  // Set by --antialias for the rotations that follow it.
  bool Antialias = false;
  // Receives the running operation's own progress (a long effect on a large image).
  TProgressEvent Progress{};
};

struct TOperation {
  const char* Option;   // "--rotate"
  const char* ArgName;  // "DEG"; nullptr when the option takes no argument
  const char* Help;     // one line for --help
  // Runs the operation; returns an error message naming what was wrong, empty on success.
  std::string (*Apply)(TOperationContext& ctx, const std::string& arg);
  // Wraps a file's rows in a stage that gives exactly the bytes Apply gives on the whole
  // raster; null (upstream then lost) when this argument or these rows cannot stream.
  // Absent for operations that need the whole picture (an average, a histogram).
  std::unique_ptr<TRowSource> (*Stream)(std::unique_ptr<TRowSource> upstream, const std::string& arg,
                                         TOperationContext& ctx) = nullptr;
};


// The geometry, resampling and colour operations, and the effects, each declared in the
// unit that owns them; Operations() lists the two in that order.
const std::vector<TOperation>& CoreOperations();
const std::vector<TOperation>& EffectOperations();

// Every operation, in the order --help lists them.
const std::vector<TOperation>& Operations();
const TOperation* FindOperation(const std::string& option);

}  // namespace pictavo
