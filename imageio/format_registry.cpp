/*
 * Holds the fixed table of known formats and answers lookups on it by code, by extension, and by
 * position in a format's extension list. Each extension list is stored as one semicolon-separated
 * string and is split again on every lookup.
 */
#include "imageio/format_registry.h"

#include <algorithm>
#include <cctype>

namespace pictavo {

const std::vector<TFormatEntry>& FormatRegistry() {
  // The vector is built once, on first use, and later calls get the same object, so entry pointers
  // handed out stay valid.
  static const std::vector<TFormatEntry> entries = {
      {ftTiff, "TIFF Bitmap", "TIF;TIFF"},
      {ftGif, "CompuServe Bitmap", "GIF"},
      {ftJpeg, "JPEG Bitmap", "JPG;JPEG;JPE"},
      {ftPcx, "PaintBrush", "PCX"},
      {ftBmp, "Windows Bitmap", "BMP;DIB;RLE"},
      {ftIco, "Windows Icon", "ICO"},
      {ftCur, "Windows Cursor", "CUR"},
      {ftPng, "Portable Network Graphics", "PNG"},
      {ftWmf, "Windows Metafile", "WMF"},
      {ftEmf, "Enhanced Windows Metafile", "EMF"},
      {ftTga, "Targa Bitmap", "TGA;TARGA;VDA;ICB;VST;PIX"},
      {ftPxm, "Portable Pixmap, GreyMap, BitMap", "PXM;PPM;PGM;PBM"},
  };
  return entries;
}

const TFormatEntry* EntryByFileType(std::int32_t fileType) {
  // A linear search where the first entry with the code wins; unknown codes give null.
  for (const TFormatEntry& e : FormatRegistry())
    if (e.FileType == fileType) return &e;
  return nullptr;
}

namespace {
// Empty pieces are dropped, so "A;;B;" gives {"A", "B"} and an empty list gives nothing.
std::vector<std::string> SplitExtensions(const std::string& list) {
  std::vector<std::string> out;
  std::size_t start = 0;
  // The bound is <= rather than <, so a piece that ends at the very end of the string is still
  // taken.
  while (start <= list.size()) {
    const std::size_t semi = list.find(';', start);
    const std::size_t end = semi == std::string::npos ? list.size() : semi;
    if (end > start) out.push_back(list.substr(start, end - start));
    if (semi == std::string::npos) break;
    start = semi + 1;
  }
  return out;
}

std::string Upper(std::string s) {
  // Each character is passed as unsigned char, as toupper requires for bytes above 127.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  return s;
}
}  // namespace

std::string ExtensionOf(std::int32_t fileType, int i) {
  const TFormatEntry* e = EntryByFileType(fileType);
  // Negative indices and unknown codes give an empty string, as does an index past the list: index
  // 3 of "TIF;TIFF" is empty.
  if (!e || i < 0) return {};
  const auto list = SplitExtensions(e->Extensions);
  return std::size_t(i) < list.size() ? list[std::size_t(i)] : std::string();
}

int ExtensionCount(std::int32_t fileType) {
  const TFormatEntry* e = EntryByFileType(fileType);
  return e ? int(SplitExtensions(e->Extensions).size()) : 0;
}

const TFormatEntry* EntryByExtension(const std::string& extension) {
  // The query is upper-cased to match the stored lists, so "jpg", "JPG" and "Jpg" all find the
  // JPEG entry. The first entry that lists the extension wins.
  const std::string want = Upper(extension);
  for (const TFormatEntry& e : FormatRegistry())
    for (const std::string& ext : SplitExtensions(e.Extensions))
      if (ext == want) return &e;
  return nullptr;
}

std::string LowerExtension(const std::string& fileName) {
  const std::size_t slash = fileName.find_last_of('/');
  const std::size_t dot = fileName.find_last_of('.');
  // A dot before the last slash belongs to a folder name, so "a.d/file" gives an empty extension.
  // Only '/' counts as a separator.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  // The dot is kept: "x/Photo.JPG" gives ".jpg" and "a.tar.gz" gives ".gz"; a name that is only
  // ".rc" gives ".rc".
  std::string ext = fileName.substr(dot);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return ext;
}

}  // namespace pictavo
