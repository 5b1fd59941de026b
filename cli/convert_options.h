#pragma once
// The command line of `convert`: inputs and outputs, the operations in their order, the
// parameters, and the batch options.
#include <string>
#include <vector>

#include "cli/batch/output_names.h"
#include "cli/convert_job.h"

namespace pictavo {

struct TConvertOptions {
  std::vector<std::string> Files;  // every argument that is not an option, in order
  TConvertSettings Settings;
  TOutputNaming Naming;            // --out-dir, --out, --to
  std::size_t Jobs = 0;            // -j; 0: one a core
  bool Quiet = false;
  // --out-dir or --out was given: every file is an input.
  bool Batch() const { return !Naming.Dir.empty() || !Naming.Pattern.empty(); }
};

// Parses args[1...] (args[0] is "convert"); returns the complaint, empty when they parse.
std::string ParseConvertOptions(const std::vector<std::string>& args, TConvertOptions& options);

}  // namespace pictavo
