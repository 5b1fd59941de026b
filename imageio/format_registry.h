#pragma once
// The registry of known formats: names and extension lists by format code, in code order.
#include <cstdint>
#include <string>
#include <vector>

#include "imageio/codec_table.h"

namespace pictavo {

struct TFormatEntry {
  std::int32_t FileType;
  std::string Name;        // at most 80 characters
  std::string Extensions;  // upper case, ";"-separated, at most 80 characters
  // Optional procedures; the built-in entries have none.
  void (*Read)(TStream&, TBitmap&, TImageParams&, bool paramsOnly, TIOProgress&) = nullptr;
  void (*Write)(TStream&, const TBitmap&, TImageParams&, TIOProgress&) = nullptr;
  TTestProc Test = nullptr;
};

const std::vector<TFormatEntry>& FormatRegistry();
const TFormatEntry* EntryByFileType(std::int32_t fileType);
// Extension i (from 0) of a format, empty when absent.
std::string ExtensionOf(std::int32_t fileType, int i);
int ExtensionCount(std::int32_t fileType);
// Case-insensitive; the extension is given without its dot.
const TFormatEntry* EntryByExtension(const std::string& extension);

// The part of a file name from its last dot, lower-cased (".jpg"); empty without one.
std::string LowerExtension(const std::string& fileName);

}  // namespace pictavo
