#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "imageio/stream.h"
#include "support/test_support.h"

namespace pictavo {
namespace {

TEST(Streams, MemoryStreamReadsWritesAndSeeks) {
  TMemoryStream s;
  EXPECT_TRUE(s.WriteU32LE(0x04030201));
  EXPECT_TRUE(s.WriteU16LE(0x0605));
  EXPECT_EQ(s.Size(), 6);
  s.Seek(0);
  std::uint32_t v32;
  std::uint16_t v16;
  EXPECT_TRUE(s.ReadU32BE(v32));
  EXPECT_EQ(v32, 0x01020304u);
  EXPECT_TRUE(s.ReadU16LE(v16));
  EXPECT_EQ(v16, 0x0605);
  EXPECT_FALSE(s.ReadU16LE(v16));
  s.Seek(100);
  std::uint8_t b;
  EXPECT_FALSE(s.ReadByte(b));
}

TEST(Streams, FileStreamReportsSizeAndFailsOnMissingFile) {
  test::TempDir dir;
  {
    TFileStream out(dir.File("f.bin"), TFileStream::fmCreate);
    EXPECT_TRUE(out.WriteExact("abcdef", 6));
    EXPECT_EQ(out.Size(), 6);
    EXPECT_TRUE(out.Close());
  }
  TFileStream in(dir.File("f.bin"), TFileStream::fmOpenRead);
  EXPECT_EQ(in.Size(), 6);
  in.Seek(4);
  char buf[8] = {};
  EXPECT_EQ(in.Read(buf, 8), 2);
  EXPECT_STREQ(buf, "ef");
  EXPECT_EQ(in.Write("x", 1), 0);  // opened read-only
  EXPECT_THROW(TFileStream(dir.File("missing"), TFileStream::fmOpenRead), EStreamError);
  EXPECT_THROW(TFileStream(dir.Path(), TFileStream::fmOpenRead), EStreamError);
}

// Writers patch headers by seeking back and forth; the position is counted by the stream
// itself, across more data than its buffer holds.
TEST(Streams, FileStreamPositionFollowsWritesSeeksAndShortReads) {
  test::TempDir dir;
  const std::string big(70000, 'z');
  {
    TFileStream out(dir.File("f.bin"), TFileStream::fmCreate);
    EXPECT_TRUE(out.WriteExact("abcdef", 6));
    EXPECT_TRUE(out.WriteExact(big.data(), std::int64_t(big.size())));
    EXPECT_EQ(out.Position(), 70006);
    out.Seek(2);
    EXPECT_TRUE(out.WriteExact("XY", 2));
    EXPECT_EQ(out.Position(), 4);
    EXPECT_EQ(out.Size(), 70006);
    out.Seek(70006);
    EXPECT_TRUE(out.WriteExact("!", 1));
    EXPECT_EQ(out.Size(), 70007);
    EXPECT_TRUE(out.Close());
  }
  TFileStream in(dir.File("f.bin"), TFileStream::fmOpenRead);
  char head[7] = {};
  EXPECT_TRUE(in.ReadExact(head, 6));
  EXPECT_STREQ(head, "abXYef");
  EXPECT_EQ(in.Position(), 6);
  in.Seek(70004);
  char tail[8] = {};
  EXPECT_EQ(in.Read(tail, 8), 3);
  EXPECT_STREQ(tail, "zz!");
  EXPECT_EQ(in.Position(), 70007);
}

// A file large enough to be mapped, and past the step at which read pages are handed
// back: bytes taken in place stay readable after reading went on past them, and reads,
// seeks and in-place takes agree with a plain copy of the file.
TEST(Streams, MappedFileReadsInPlaceAndByCopy) {
  test::TempDir dir;
  std::vector<std::uint8_t> bytes(std::size_t(40) << 20);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = std::uint8_t(i * 131 + (i >> 16));
  test::WriteFileBytes(dir.File("big.bin"), bytes);
  TFileStream in(dir.File("big.bin"), TFileStream::fmOpenRead);
  const std::uint8_t* first = in.ReadInPlace(1000);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(in.Position(), 1000);
  std::vector<std::uint8_t> middle(std::size_t(30) << 20);
  ASSERT_TRUE(in.ReadExact(middle.data(), std::int64_t(middle.size())));
  EXPECT_TRUE(std::equal(middle.begin(), middle.end(), bytes.begin() + 1000));
  EXPECT_TRUE(std::equal(first, first + 1000, bytes.begin()));
  in.Seek(std::int64_t(bytes.size()) - 10);
  EXPECT_EQ(in.ReadInPlace(11), nullptr);
  EXPECT_EQ(in.Position(), std::int64_t(bytes.size()) - 10);
  const std::uint8_t* last = in.ReadInPlace(10);
  ASSERT_NE(last, nullptr);
  EXPECT_TRUE(std::equal(last, last + 10, bytes.end() - 10));
  std::uint8_t b = 0;
  EXPECT_FALSE(in.ReadByte(b));
  in.Seek(5);
  ASSERT_TRUE(in.ReadByte(b));
  EXPECT_EQ(b, bytes[5]);
}

TEST(Streams, InPlaceTakesStopAtTheEnd) {
  TMemoryStream memory(std::vector<std::uint8_t>{1, 2, 3, 4});
  const std::uint8_t data[] = {5, 6, 7};
  TByteSpanStream span(data, 3);
  for (TStream* s : std::initializer_list<TStream*>{&memory, &span}) {
    ASSERT_NE(s->ReadInPlace(2), nullptr);
    EXPECT_EQ(s->ReadInPlace(5), nullptr);
    EXPECT_EQ(s->ReadInPlace(0), nullptr);
    EXPECT_EQ(s->Position(), 2);
    const std::uint8_t* rest = s->ReadInPlace(s->Size() - 2);
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(*rest, s == &memory ? 3 : 7);
  }
  // A small file is read through the C library: nothing in place, reads unchanged.
  test::TempDir dir;
  test::WriteFileBytes(dir.File("small.bin"), {9, 8, 7});
  TFileStream small(dir.File("small.bin"), TFileStream::fmOpenRead);
  EXPECT_EQ(small.ReadInPlace(1), nullptr);
  std::uint8_t b = 0;
  EXPECT_TRUE(small.ReadByte(b));
  EXPECT_EQ(b, 9);
}

}  // namespace
}  // namespace pictavo
