#pragma once
#include <ostream>
#include <string>
#include <vector>

namespace pictavo {

// Runs one command line (without the program name); returns the exit status.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace pictavo
