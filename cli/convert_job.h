#pragma once
// Converting one file: load (a file, or standard input by content), run the operations in
// order, set the parameters and save (a file by its extension, or standard output in the
// format of --to). The one-file command and every file of a batch go through this.
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "processing/operation_table.h"

namespace pictavo {

class TImageParams;

struct TConvertStep {
  const TOperation* Op;
  std::string Arg;
};

struct TConvertSettings {
  std::vector<TConvertStep> Steps;
  std::vector<std::string> ReadParams, Params;  // FIELD=VALUE, before loading and before saving
  std::string To;                               // the format of an output of "-"
  // Files whose every step streams go from reader to writer through rows, without the
  // whole raster (same bytes); false always loads the whole raster.
  bool Stream = true;
};

// What went wrong: Status 1 for a failed file, 2 for a bad argument; Subject is what the
// reason is about (the input, an operation, the output), empty when the reason says it all.
struct TConvertOutcome {
  int Status = 0;
  std::string Subject, Reason;
  bool Failed() const { return Status != 0; }
};

// stage ("reading", an operation's option, "writing"), that stage's percent, and how far
// the whole file is (0 to 1).
using TConvertProgress = std::function<void(const std::string& stage, int percent, double fraction)>;

struct TConvertStreams {
  std::ostream& Data;     // where an output of "-" goes
  std::ostream& Reports;  // what operations print (a colour count)
};

// Sets FIELD=VALUE on the record; returns the error, empty when it was set.
std::string SetParam(TImageParams& params, const std::string& assignment);
// Checks every parameter assignment against a fresh record, so a batch refuses a bad one
// before any file is touched.
std::string CheckParams(const TConvertSettings& settings);

// Never throws: a failure to open or write a file becomes the outcome's reason.
TConvertOutcome ConvertFile(const TConvertSettings& settings, const std::string& in, const std::string& out,
                            TConvertStreams streams, const TConvertProgress& progress);

}  // namespace pictavo
