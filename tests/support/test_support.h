#pragma once
// Helpers shared by the test programs: temporary folders, running outside tools, and
// building small rasters.
#include <cstdint>
#include <string>
#include <vector>

#include "imageio/bitmap.h"

namespace pictavo::test {

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
 private:
  std::string path_;
};

// Whether a program is on PATH.
bool HaveTool(const std::string& name);
// Runs a shell command; returns its exit status, with its standard output in `output`.
int Run(const std::string& command, std::string* output = nullptr);
std::string ShellQuote(const std::string& s);

std::vector<std::uint8_t> ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

// A width x height pxRgb24 raster with a pattern that differs in every channel and row.
TBitmap PatternBitmap(std::int32_t width, std::int32_t height, std::uint32_t seed = 1);
// Reads a binary PPM (P6, maximum 255) as written by ImageMagick or netpbm.
bool ReadPpm(const std::string& path, TBitmap& out);
void WritePpm(const std::string& path, const TBitmap& bmp);

}  // namespace pictavo::test

// Skips the current test unless the program is on PATH.
#define PICTAVO_REQUIRE_TOOL(name) \
  do { if (!::pictavo::test::HaveTool(name)) GTEST_SKIP() << (name) << " is not installed"; } while (0)
