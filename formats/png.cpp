#include "formats/install.h"

namespace pictavo {

void InstallPngCodecs() {}

}  // namespace pictavo
