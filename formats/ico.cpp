#include "formats/install.h"

namespace pictavo {

void InstallIconCodecs() {}

}  // namespace pictavo
