#include "formats/install.h"

namespace pictavo {

void InstallPcxCodecs() {}

}  // namespace pictavo
