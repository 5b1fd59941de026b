#include "formats/install.h"

namespace pictavo {

void InstallBmpCodecs() {}

}  // namespace pictavo
