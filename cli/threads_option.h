#pragma once
// The thread count option: `--threads N` before the command, or among convert's options.
#include <string>
#include <vector>

namespace pictavo {

// Removes every `--threads N` the command line holds in those places and applies the last
// one; returns an error message when a count is missing or not a whole number in range,
// empty otherwise.
std::string TakeThreadsOption(std::vector<std::string>& args);

}  // namespace pictavo
