#pragma once

namespace pictavo {

// Fills the I/O component's codec slots with the format units' readers, writers and
// content tests. Both programs call it first thing at start-up.
void InstallFormatCodecs();
// Installs the program's LZW codecs into the process-wide hooks (the GIF code emitter
// first of all). Both programs call it at start-up, before any document exists.
void InstallLzwHooks();

// Each format unit installs its own slots.
void InstallBmpCodecs();
void InstallIconCodecs();
void InstallTiffCodecs();
void InstallJpegCodecs();
void InstallPngCodecs();
void InstallGifCodecs();
void InstallPcxCodecs();
void InstallTgaCodecs();
void InstallPnmCodecs();
void InstallGifLzwHooks();
void InstallTiffLzwHooks();

}  // namespace pictavo
