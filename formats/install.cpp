/*
 * Runs each format unit's installers in a fixed order: nine codec installers, then the GIF and
 * TIFF LZW hooks.
 */
#include "formats/install.h"

namespace pictavo {

void InstallFormatCodecs() {
  InstallTiffCodecs();
  InstallGifCodecs();
  InstallJpegCodecs();
  InstallPcxCodecs();
  InstallBmpCodecs();
  InstallIconCodecs();
  InstallPngCodecs();
  InstallTgaCodecs();
  InstallPnmCodecs();
}

void InstallLzwHooks() {
  InstallGifLzwHooks();
  InstallTiffLzwHooks();
}

}  // namespace pictavo
