// A file that another program cuts short while we read it through a mapping: the read
// fails with a reason, the process lives, the previous output stays, and nothing else
// (other mappings, other faults) changes.
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "formats/install.h"
#include "imageio/image_io.h"
#include "imageio/stream.h"
#include "support/test_support.h"

namespace pictavo {
namespace {

namespace fs = std::filesystem;

constexpr const char* kChanged = "the file changed while it was being read";

std::vector<std::uint8_t> Pattern(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = std::uint8_t(i * 131 + (i >> 12) + 1);
  return bytes;
}

void Truncate(const std::string& path, std::int64_t size) { ASSERT_EQ(::truncate(path.c_str(), size), 0); }

// The cut falls inside a page: the rest of that page reads as zeros without any fault, so
// only the file's size tells; the pages after it fault and read as zeros too.
TEST(TruncatedFile, MappedBytesPastTheCutReadAsZerosAndTheStreamSaysWhy) {
  test::TempDir dir;
  const std::string path = dir.File("big.bin");
  const std::vector<std::uint8_t> bytes = Pattern(std::size_t(1) << 20);
  test::WriteFileBytes(path, bytes);
  for (const std::int64_t cut : {std::int64_t(300001), std::int64_t(0)}) {
    TFileStream in(path, TFileStream::fmOpenRead);
    const std::uint8_t* all = in.ReadInPlace(in.Size());
    ASSERT_NE(all, nullptr);
    EXPECT_FALSE(in.Changed());
    Truncate(path, cut);
    std::size_t zerosAfterCut = 0;
    for (std::size_t i = std::size_t(cut); i < bytes.size(); ++i) zerosAfterCut += all[i] == 0;
    EXPECT_EQ(zerosAfterCut, bytes.size() - std::size_t(cut));
    EXPECT_TRUE(std::equal(all, all + cut, bytes.begin()));
    EXPECT_TRUE(in.Changed());
    // Nothing more is handed out once a page was lost.
    in.Seek(0);
    std::uint8_t b = 0;
    EXPECT_FALSE(in.ReadByte(b));
    EXPECT_EQ(in.ReadInPlace(1), nullptr);
    test::WriteFileBytes(path, bytes);
  }
}

TEST(TruncatedFile, ReadsByCopyStopAtTheLostPage) {
  test::TempDir dir;
  const std::string path = dir.File("big.bin");
  test::WriteFileBytes(path, Pattern(std::size_t(2) << 20));
  TFileStream in(path, TFileStream::fmOpenRead);
  std::vector<std::uint8_t> chunk(65536);
  ASSERT_TRUE(in.ReadExact(chunk.data(), std::int64_t(chunk.size())));
  Truncate(path, 1 << 20);
  std::int64_t total = std::int64_t(chunk.size());
  for (std::int64_t n; (n = in.Read(chunk.data(), std::int64_t(chunk.size()))) > 0;) total += n;
  EXPECT_EQ(total, 1 << 20);  // every whole chunk before the cut, none after it
  EXPECT_TRUE(in.Changed());
}

// Pages lost under several threads at once, beside a mapping of another file that stays
// whole and must read right.
TEST(TruncatedFile, ThreadsFaultingAtOnceAllGoOn) {
  test::TempDir dir;
  const std::vector<std::uint8_t> bytes = Pattern(std::size_t(8) << 20);
  test::WriteFileBytes(dir.File("cut.bin"), bytes);
  test::WriteFileBytes(dir.File("whole.bin"), bytes);
  TFileStream cut(dir.File("cut.bin"), TFileStream::fmOpenRead);
  TFileStream whole(dir.File("whole.bin"), TFileStream::fmOpenRead);
  const std::uint8_t* cutBytes = cut.ReadInPlace(cut.Size());
  const std::uint8_t* wholeBytes = whole.ReadInPlace(whole.Size());
  ASSERT_TRUE(cutBytes && wholeBytes);
  Truncate(dir.File("cut.bin"), 4096 * 5);
  constexpr int kThreads = 7;
  std::atomic<std::size_t> cutNonZero{0}, wholeWrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      // Interleaved bands, each thread walking downwards so that faults race.
      for (std::size_t i = bytes.size() - 1 - std::size_t(t) * 4096; i >= 4096 * 5 && i < bytes.size(); i -= 4096 * kThreads) {
        cutNonZero += cutBytes[i] != 0;
        wholeWrong += wholeBytes[i] != bytes[i];
      }
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(cutNonZero.load(), 0u);
  EXPECT_EQ(wholeWrong.load(), 0u);
  EXPECT_TRUE(cut.Changed());
  EXPECT_FALSE(whole.Changed());
  EXPECT_TRUE(std::equal(cutBytes, cutBytes + 4096 * 5, bytes.begin()));
}

// Past the handler's table of mappings, files are read without one, and read the same.
TEST(TruncatedFile, ManyFilesOpenAtOnceReadRight) {
  test::TempDir dir;
  const std::vector<std::uint8_t> bytes = Pattern(100000);
  test::WriteFileBytes(dir.File("f.bin"), bytes);
  std::vector<std::unique_ptr<TFileStream>> open;
  for (int i = 0; i < 100; ++i) open.push_back(std::make_unique<TFileStream>(dir.File("f.bin"), TFileStream::fmOpenRead));
  for (const auto& in : open) {
    std::vector<std::uint8_t> read(bytes.size());
    ASSERT_TRUE(in->ReadExact(read.data(), std::int64_t(read.size())));
    EXPECT_EQ(read, bytes);
    EXPECT_FALSE(in->Changed());
  }
  open.front()->Seek(0);
  open.back()->Seek(0);
  EXPECT_NE(open.front()->ReadInPlace(1), nullptr) << "the first files are mapped";
  EXPECT_EQ(open.back()->ReadInPlace(1), nullptr) << "the last ones are not";
}

// Writing to a file being read, at the same size, is a change as well.
TEST(TruncatedFile, RewrittenInPlaceIsAChange) {
  test::TempDir dir;
  const std::string path = dir.File("small.bin");
  test::WriteFileBytes(path, {1, 2, 3});
  TFileStream in(path, TFileStream::fmOpenRead);
  std::uint8_t b = 0;
  ASSERT_TRUE(in.ReadByte(b));
  const timespec later[2] = {{0, UTIME_OMIT}, {1, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), later, 0), 0);
  EXPECT_TRUE(in.Changed());
}

// A mapping that is not ours, cut short and touched: the fault goes where it went before.
[[noreturn]] void TouchForeignLostPage(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  void* map = ::mmap(nullptr, 1 << 20, PROT_READ, MAP_PRIVATE, fd, 0);
  if (fd < 0 || map == MAP_FAILED || ::truncate(path.c_str(), 0) != 0) std::_Exit(3);
  std::_Exit(static_cast<volatile std::uint8_t*>(map)[500000]);
}

void OnBusErrorBeforeUs(int) { std::_Exit(42); }

class TruncatedFileDeathTest : public ::testing::Test {
 protected:
  // A fresh process per case, so that the order in which handlers are installed is the
  // case's own.
  void SetUp() override {
    style_ = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
  }
  void TearDown() override { GTEST_FLAG_SET(death_test_style, style_); }
  std::string Big(const std::string& name) {
    test::WriteFileBytes(dir_.File(name), Pattern(std::size_t(1) << 20));
    return dir_.File(name);
  }
  test::TempDir dir_;
  std::string style_;
};

TEST_F(TruncatedFileDeathTest, ForeignFaultsReachThePreviousHandler) {
  const std::string ours = Big("ours.bin"), foreign = Big("foreign.bin");
  EXPECT_EXIT(
      {
        std::signal(SIGBUS, OnBusErrorBeforeUs);
        TFileStream in(ours, TFileStream::fmOpenRead);
        TouchForeignLostPage(foreign);
      },
      ::testing::ExitedWithCode(42), "");
}

TEST_F(TruncatedFileDeathTest, ForeignFaultsStillKill) {
  const std::string ours = Big("ours.bin"), foreign = Big("foreign.bin");
  const auto died = [](int status) {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's own handler reports the fault and exits.
    if (WIFEXITED(status)) return WEXITSTATUS(status) != 0;
#endif
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGBUS;
  };
  EXPECT_EXIT(
      {
        TFileStream in(ours, TFileStream::fmOpenRead);
        TouchForeignLostPage(foreign);
      },
      died, "");
}

// Loads of every layout the readers take from a mapped file, cut to half at the first
// progress report: each fails with the reason, whatever the reader made of the zeros.
class TruncatedLoad : public ::testing::TestWithParam<const char*> {
 protected:
  static void SetUpTestSuite() {
    InstallFormatCodecs();
    InstallLzwHooks();
  }
  std::string Fixture(const std::string& ext) {
    TBitmap picture = test::PatternBitmap(601, 399);
    TImageIO io;
    io.SetTargetBitmap(&picture);
    const std::string path = dir_.File("picture" + ext);
    io.SaveToFile(path);
    EXPECT_FALSE(io.Aborted) << io.AbortReason;
    EXPECT_GT(fs::file_size(path), 65536u) << "too small to be mapped";
    return path;
  }
  test::TempDir dir_;
};

TEST_P(TruncatedLoad, FailsWithTheReason) {
  const std::string path = Fixture(GetParam());
  const std::int64_t half = std::int64_t(fs::file_size(path) / 2);
  TBitmap image;
  TImageIO io;
  io.SetTargetBitmap(&image);
  io.OnProgress = [&](void*, int) {
    if (fs::file_size(path) > std::uintmax_t(half)) Truncate(path, half);
  };
  io.LoadFromFile(path);
  EXPECT_TRUE(io.Aborted);
  EXPECT_EQ(io.AbortReason, kChanged);
  // The same short file, left alone while read, fails as the short file it is.
  io.OnProgress = nullptr;
  io.LoadFromFile(path);
  EXPECT_TRUE(io.Aborted);
  EXPECT_NE(io.AbortReason, kChanged);
}

INSTANTIATE_TEST_SUITE_P(Formats, TruncatedLoad, ::testing::Values(".ppm", ".bmp", ".png", ".tif", ".tga", ".pcx", ".jpg", ".gif"),
                         [](const auto& info) { return std::string(info.param + 1); });

// A streamed conversion whose input is cut under it: a read failure with the reason,
// the older output exactly as it was and no temporary file left beside it.
TEST(TruncatedFile, StreamedConversionKeepsThePreviousOutput) {
  InstallFormatCodecs();
  test::TempDir dir;
  const std::string in = dir.File("in.ppm"), out = dir.File("out.ppm");
  test::WritePpm(in, test::PatternBitmap(700, 500));
  const std::vector<std::uint8_t> previous = {'o', 'l', 'd'};
  test::WriteFileBytes(out, previous);
  const std::int64_t half = std::int64_t(fs::file_size(in) / 2);
  THeadlessView view;
  TImageIO io;
  io.SetAttachedView(&view);
  io.OnProgress = [&](void*, int) {
    if (fs::file_size(in) > std::uintmax_t(half)) Truncate(in, half);
  };
  EXPECT_EQ(io.ConvertFileStreamed(in, out, {}), TImageIO::csReadFailed);
  EXPECT_TRUE(io.Aborted);
  EXPECT_EQ(io.AbortReason, kChanged);
  EXPECT_EQ(test::ReadFileBytes(out), previous);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 2);
  // Untouched, the same conversion goes through.
  test::WritePpm(in, test::PatternBitmap(700, 500));
  io.OnProgress = nullptr;
  EXPECT_EQ(io.ConvertFileStreamed(in, out, {}), TImageIO::csDone);
  EXPECT_FALSE(io.Aborted) << io.AbortReason;
}

}  // namespace
}  // namespace pictavo
