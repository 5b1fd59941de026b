#pragma once
// `pictavo-cli --version`: ours and the image libraries' versions, for bug reports.
#include <ostream>

namespace pictavo {

int PrintVersion(std::ostream& out);

}  // namespace pictavo
