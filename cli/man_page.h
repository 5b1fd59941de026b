#pragma once
// The manual page of pictavo-cli, written from the text of --help and the tables behind
// it, so the two cannot drift apart. The build runs `pictavo-cli --help-man`.
#include <ostream>

namespace pictavo {

int PrintManPage(std::ostream& out);

}  // namespace pictavo
