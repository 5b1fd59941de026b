#pragma once
// `pictavo-cli info`: what a script needs to know about image files before working on them.
#include <ostream>
#include <string>
#include <vector>

namespace pictavo {

int InfoCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace pictavo
