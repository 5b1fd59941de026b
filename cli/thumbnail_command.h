#pragma once
// `pictavo-cli thumbnail IN OUT SIZE`: a small PNG of any picture we read, as a file
// manager's thumbnailer asks for one.
#include <ostream>
#include <string>
#include <vector>

namespace pictavo {

int ThumbnailCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace pictavo
