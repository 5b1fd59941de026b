/*
 * Implements the shared test helpers on top of POSIX and the standard library. TempDir makes a
 * unique folder with mkdtemp and removes it recursively on destruction. Run executes through the
 * shell and collects standard output, with ShellQuote building safe arguments for it; HaveTool is
 * Run over `command -v`. The raster helpers make a repeatable pattern and read and write binary
 * PPM.
 */
#include "support/test_support.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/wait.h>

namespace pictavo::test {

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "pictavo-test-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place; with no folder to work in the program stops at once.
  if (!mkdtemp(tmpl.data())) std::abort();
  path_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code form keeps the destructor from throwing when removal fails.
  std::filesystem::remove_all(path_, ec);
}

bool HaveTool(const std::string& name) {
  return Run("command -v " + ShellQuote(name) + " >/dev/null 2>&1") == 0;
}

int Run(const std::string& command, std::string* output) {
  // Only standard output is captured; standard error still reaches the terminal.
  FILE* p = popen(command.c_str(), "r");
  if (!p) return -1;
  std::string text;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
  const int status = pclose(p);
  if (output) *output = text;
  // A command killed by a signal reports -1, the same as one that could not be started.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ShellQuote(const std::string& s) {
  std::string out = "'";
  // Each single quote becomes '\'' , so it's turns into 'it'\''s'.
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::vector<std::uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

TBitmap PatternBitmap(std::int32_t width, std::int32_t height, std::uint32_t seed) {
  TBitmap bmp(width, height, pxRgb24);
  // The state advances once per pixel, so the same seed and size always give the same raster, and
  // the x and y terms make rows and channels differ.
  std::uint32_t state = seed * 2654435761u + 1;
  for (std::int32_t y = 0; y < height; ++y)
    for (std::int32_t x = 0; x < width; ++x) {
      state = state * 1664525u + 1013904223u;
      bmp.SetPixel(x, y, {std::uint8_t(x * 7 + y + (state >> 28)), std::uint8_t(y * 5 + 3 * x),
                          std::uint8_t((x ^ y) * 3 + (state >> 24))});
    }
  return bmp;
}

bool ReadPpm(const std::string& path, TBitmap& out) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int w = 0, h = 0, maxv = 0;
  // Skips whitespace and whole '#' comment lines between header tokens.
  auto skip = [&]() {
    while (in && (std::isspace(in.peek()) || in.peek() == '#')) {
      if (in.peek() == '#') {
        std::string line;
        std::getline(in, line);
      } else {
        in.get();
      }
    }
  };
  in >> magic;
  skip();
  in >> w;
  skip();
  in >> h;
  skip();
  in >> maxv;
  // The single whitespace byte after the maximum value is consumed so the pixel data starts next.
  in.get();
  // Only P6 with a maximum of 255 is read; any other header returns false before out is touched.
  if (magic != "P6" || w <= 0 || h <= 0 || maxv != 255) return false;
  out = TBitmap(w, h, pxRgb24);
  std::vector<std::uint8_t> row(std::size_t(w) * 3);
  for (int y = 0; y < h; ++y) {
    if (!in.read(reinterpret_cast<char*>(row.data()), std::streamsize(row.size()))) return false;
    // The file stores red, green, blue, and the triple is built in blue, green, red order.
    for (int x = 0; x < w; ++x) out.SetPixel(x, y, {row[3 * x + 2], row[3 * x + 1], row[3 * x]});
  }
  return true;
}

void WritePpm(const std::string& path, const TBitmap& bmp) {
  std::ofstream out(path, std::ios::binary);
  // Written with maximum 255, the form ReadPpm accepts.
  out << "P6\n" << bmp.Width() << " " << bmp.Height() << "\n255\n";
  for (int y = 0; y < bmp.Height(); ++y)
    for (int x = 0; x < bmp.Width(); ++x) {
      const TBgrTriple c = bmp.GetPixel(x, y);
      const char px[3] = {char(c.Red), char(c.Green), char(c.Blue)};
      out.write(px, 3);
    }
}

}  // namespace pictavo::test
