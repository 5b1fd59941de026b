/*
 * Keeps the installed codecs in one fixed array indexed by format code, together with the single
 * metafile renderer. Both are function-local statics, so they exist on first use whatever order
 * start-up code runs in.
 */
#include "imageio/codec_table.h"

#include <array>

namespace pictavo {

namespace {
std::array<TFormatCodec, kFileTypeCount>& Codecs() {
  static std::array<TFormatCodec, kFileTypeCount> table{};
  return table;
}
TMetafileRenderer& Renderer() {
  static TMetafileRenderer renderer;
  return renderer;
}
}  // namespace

void InstallFormatCodec(std::int32_t fileType, const TFormatCodec& codec) {
  // Codes outside 1 to kFileTypeCount - 1 are ignored, so slot 0 (no format) is never filled.
  // Installing the same code again replaces its slot.
  if (fileType > 0 && fileType < kFileTypeCount) Codecs()[std::size_t(fileType)] = codec;
}

const TFormatCodec& FormatCodec(std::int32_t fileType) {
  // Unknown codes get a shared default codec whose procedures are all null, so callers treat the
  // format as unsupported.
  static const TFormatCodec none;
  if (fileType <= 0 || fileType >= kFileTypeCount) return none;
  return Codecs()[std::size_t(fileType)];
}

void SetMetafileRenderer(const TMetafileRenderer& renderer) { Renderer() = renderer; }
const TMetafileRenderer& MetafileRenderer() { return Renderer(); }

}  // namespace pictavo
