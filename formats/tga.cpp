/*
 * Recognises Targa data by its header and registers the Targa reader, writer and recogniser for
 * ftTga.
 */
#include "formats/tga.h"

#include <cstdint>

#include "formats/install.h"
#include "imageio/codec_table.h"

namespace pictavo {

bool IsTgaStream(TStream& stream) {
  TPositionKeeper keep(stream);
  std::uint8_t h[18];
  if (!stream.ReadExact(h, sizeof h)) return false;
  const std::uint8_t type = h[2];
  const std::uint8_t depth = h[16];
  const bool knownType = type == 1 || type == 2 || type == 3 || type == 9 || type == 10 || type == 11;
  const bool knownDepth = depth == 1 || depth == 4 || depth == 8 || depth == 16 || depth == 24 || depth == 32;
  // The 18 bytes of a portable anymap's text header can also pass the Targa checks, so a 'P', a
  // digit from 2 to 6 and a space, '#' or newline rule the stream out.
  const bool anymap = h[0] == 'P' && h[1] >= '2' && h[1] <= '6' && (h[2] == ' ' || h[2] == '#' || h[2] == '\n');
  return knownType && knownDepth && !anymap;
}

void InstallTgaCodecs() { InstallFormatCodec(ftTga, {ReadTgaStream, WriteTgaStream, IsTgaStream}); }

}  // namespace pictavo
