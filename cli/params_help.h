#pragma once
#include <ostream>

namespace pictavo {

// The save parameters of every format, as the parameters dialog offers them.
void PrintParamsPagesHelp(std::ostream& out);

}  // namespace pictavo
