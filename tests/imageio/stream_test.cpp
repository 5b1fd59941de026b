#include <gtest/gtest.h>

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

}  // namespace
}  // namespace pictavo
