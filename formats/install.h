#pragma once

namespace pictavo {

// Fills the I/O component's codec slots with the format units' readers, writers and
// content tests. Both programs call it first thing at start-up.
void InstallFormatCodecs();

}  // namespace pictavo
