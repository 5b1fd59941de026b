#pragma once
#include <ostream>
#include <string>
#include <vector>

namespace pictavo {

// `convert IN OUT [OPTIONS]`, or a batch: `convert IN... --out-dir DIR --to EXT` or
// `convert IN... --out PATTERN`. Returns the exit status.
int ConvertCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace pictavo
