#include "formats/install.h"

namespace pictavo {

void InstallTiffCodecs() {}

}  // namespace pictavo
