#pragma once
#include <ostream>
#include <string>
#include <vector>

namespace pictavo {

// pictavo-cli acquire [--source NAME] [--twain FIELD=VALUE]... OUT
int AcquireCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace pictavo
