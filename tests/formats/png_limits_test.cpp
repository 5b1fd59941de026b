// A PNG whose chunk lengths promise far more than the file holds must fail with a reason
// without the library reserving what the length field asks for.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "formats/png.h"

namespace pictavo {
namespace {

void PutU32BE(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(v >> shift));
}

// A chunk with a correct CRC; `length` may claim more than `data` holds.
void Chunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data,
           std::uint32_t length) {
  PutU32BE(out, length);
  const std::size_t typeAt = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  if (length == data.size()) PutU32BE(out, std::uint32_t(crc32(0, out.data() + typeAt, uInt(4 + data.size()))));
}

// 7x5 RGB, a gAMA chunk, then a text chunk claiming 0x66793025 bytes: 72 bytes in all.
std::vector<std::uint8_t> PngWithHugeTextChunk() {
  std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  Chunk(png, "IHDR", {0, 0, 0, 7, 0, 0, 0, 5, 8, 2, 0, 0, 0}, 13);
  Chunk(png, "gAMA", {0, 0, 0xB1, 0x8F}, 4);
  std::vector<std::uint8_t> text(72 - png.size() - 8, 'x');
  Chunk(png, "tEXt", text, 0x66793025);
  return png;
}

long VmPeakKiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmPeak:", 0) == 0) return std::stol(line.substr(7));
  return -1;
}

TEST(PngLimits, HugeChunkLengthFailsCleanlyWithoutReservingIt) {
  const std::vector<std::uint8_t> png = PngWithHugeTextChunk();
  ASSERT_EQ(png.size(), 72u);
  // In a child, so that the peak of its address space shows this read alone.
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const long before = VmPeakKiB();
    TByteSpanStream in(png.data(), std::int64_t(png.size()));
    TBitmap bitmap;
    TImageParams params;
    TLocalProgress progress;
    ReadPngStream(in, bitmap, params, nullptr, false, progress.Link);
    const long grown = VmPeakKiB() - before;
    const std::string report = std::to_string(progress.Aborted) + " " + std::to_string(grown) + " " + progress.Reason;
    (void)!write(pipeFds[1], report.data(), report.size());
    _exit(0);
  }
  close(pipeFds[1]);
  std::string report;
  char buffer[512];
  for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) report.append(buffer, std::size_t(n));
  close(pipeFds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << report;
  int aborted = 0;
  long grownKiB = 0;
  char reason[400] = {};
  ASSERT_GE(std::sscanf(report.c_str(), "%d %ld %399[^\n]", &aborted, &grownKiB, reason), 2) << report;
  EXPECT_EQ(aborted, 1) << report;
  EXPECT_NE(std::string(reason).find("PNG"), std::string::npos) << report;
  EXPECT_LT(grownKiB, 64 * 1024) << report;
}

}  // namespace
}  // namespace pictavo
