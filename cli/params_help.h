#pragma once
#include <ostream>
#include <string>
#include <vector>

namespace pictavo {

// One page of the parameters dialog as help text: a line a control; a control whose
// items set several fields each spreads them over lines of its own.
struct TParamsHelpPage {
  std::string Caption;
  std::vector<std::string> Controls;
};
std::vector<TParamsHelpPage> ParamsPagesHelp();

// The save parameters of every format, as the parameters dialog offers them.
void PrintParamsPagesHelp(std::ostream& out);

}  // namespace pictavo
