// The palette writers' bytes, pinned: the digests were taken while every writer still
// mapped its pixels to palette indices row by row on the calling thread, so mapping in
// bands on every thread has to give exactly the same files at any thread count, with the
// same progress events, and still stop when cancelled.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "codec_rows_support.h"
#include "formats/install.h"
#include "imageio/mask.h"
#include "imageio/parallel.h"

namespace pictavo::test {
namespace {

enum class TScene { Photo, FewColours, Page };

std::uint8_t Clamp(int v) { return std::uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

// Ramps with sensor noise in runs of three equal pixels (so a row's neighbours share
// colours as in a scan), a picture of 150 colours (kept exactly), or a 1-bit page.
TBitmap Scene(TScene scene, std::int32_t w, std::int32_t h) {
  if (scene == TScene::Page) return PageBitmap(w, h);
  TBitmap b(w, h, pxRgb24);
  std::mt19937 rng(11);
  for (std::int32_t y = 0; y < h; ++y) {
    std::uint8_t* p = b.RowStart(y);
    int noise = 0;
    for (std::int32_t x = 0; x < w; ++x, p += 3) {
      if (scene == TScene::FewColours) {
        const int c = (x / 4 + y * 5) % 150;
        p[0] = std::uint8_t(c), p[1] = std::uint8_t(255 - c), p[2] = std::uint8_t(c * 53);
        continue;
      }
      if (x % 3 == 0) noise = int(rng() % 13) - 6;
      p[0] = Clamp((x * 5 + y * 3) % 256 + noise);
      p[1] = Clamp((x * 2 + 200 - y * 4) % 256 - noise);
      p[2] = Clamp((x * 3 + y * 7) % 256 + noise / 2);
    }
  }
  return b;
}

// Half the picture see-through in a diagonal band, a few pixels half-transparent.
TImageMask DiagonalAlpha(std::int32_t w, std::int32_t h) {
  TImageMask mask;
  mask.Allocate(w, h, 8);
  for (std::int32_t y = 0; y < h; ++y)
    for (std::int32_t x = 0; x < w; ++x)
      mask.SetPixel(x, y, (x + y) % 17 < 8 ? 0 : (x * y) % 29 == 0 ? 128 : 255);
  return mask;
}

struct TPaletteCase {
  const char* Name;
  std::int32_t FileType;
  TScene Scene;
  std::int32_t Width, Height;
  std::function<void(TImageParams&)> Set;
  std::uint64_t Expected, Progress;
  bool WithAlpha = false;
};

void Palette(TImageParams& p, int bits) {
  p.BitsPerSample = bits;
  p.SamplesPerPixel = 1;
}

const std::vector<TPaletteCase>& Cases() {
  static const std::vector<TPaletteCase> cases = {
      {"bmp 8 bits", ftBmp, TScene::Photo, 83, 59, [](TImageParams& p) { Palette(p, 8); },
       0xb469e58fd5955e49ull, 0x372397427a802c86ull},
      {"bmp 8 bits rle", ftBmp, TScene::Photo, 83, 59, [](TImageParams& p) { Palette(p, 8); p.BmpCompression = 1; },
       0x8c8782b02ec06858ull, 0x372397427a802c86ull},
      {"bmp 4 bits", ftBmp, TScene::Photo, 83, 59, [](TImageParams& p) { Palette(p, 4); },
       0xfb86d6f5c1c3b565ull, 0x372397427a802c86ull},
      {"bmp 4 bits rle", ftBmp, TScene::Photo, 81, 47, [](TImageParams& p) { Palette(p, 4); p.BmpCompression = 1; },
       0x3f1fc3315c997f9bull, 0x19a1d7b6cbd844e2ull},
      {"bmp 8 bits os/2 1.x", ftBmp, TScene::Photo, 31, 67, [](TImageParams& p) { Palette(p, 8); p.BmpVersion = 2; },
       0xb82445bd62f68b0eull, 0x31fae8dae0d9885eull},
      {"bmp 8 bits, colours kept", ftBmp, TScene::FewColours, 83, 59, [](TImageParams& p) { Palette(p, 8); },
       0x24b69290b8638f24ull, 0x372397427a802c86ull},
      {"bmp 4 bits from a page", ftBmp, TScene::Page, 45, 17, [](TImageParams& p) { Palette(p, 4); },
       0xaa999516ed5e1c61ull, 0x6ea27c753f842b69ull},
      {"bmp 8 bits one column", ftBmp, TScene::Photo, 1, 41, [](TImageParams& p) { Palette(p, 8); },
       0xb847889ae8bd0f70ull, 0xcab0d765c1ff1311ull},
      {"pcx 8 bits", ftPcx, TScene::Photo, 83, 59, [](TImageParams& p) { Palette(p, 8); },
       0xe61a4b8afec5b6b7ull, 0x91b154beb82fc3a8ull},
      {"pcx 8 bits unencoded", ftPcx, TScene::Photo, 83, 59, [](TImageParams& p) { Palette(p, 8); p.PcxCompression = 0; },
       0xb674edb2aa6e16e0ull, 0x91b154beb82fc3a8ull},
      {"pcx 4 bits", ftPcx, TScene::Photo, 81, 47, [](TImageParams& p) { Palette(p, 4); },
       0xf305fbdef02c2cefull, 0xade7615ffa089674ull},
      {"pcx 8 bits, colours kept", ftPcx, TScene::FewColours, 83, 59, [](TImageParams& p) { Palette(p, 8); },
       0xa79cf802542bb8d3ull, 0x91b154beb82fc3a8ull},
      {"pcx 8 bits from a page", ftPcx, TScene::Page, 45, 17, [](TImageParams& p) { Palette(p, 8); },
       0x859583bf8300058aull, 0x369b016c494d86d5ull},
      {"tga 8 bits", ftTga, TScene::Photo, 83, 59, [](TImageParams& p) { Palette(p, 8); },
       0x40639e8a11ae9b73ull, 0x91b154beb82fc3a8ull},
      {"tga 8 bits uncompressed", ftTga, TScene::Photo, 83, 59, [](TImageParams& p) { Palette(p, 8); p.TgaCompressed = false; },
       0x2efaa20ed775d16aull, 0x91b154beb82fc3a8ull},
      {"tga 4 bits", ftTga, TScene::Photo, 81, 47, [](TImageParams& p) { Palette(p, 4); },
       0x13a21544481b144aull, 0xade7615ffa089674ull},
      {"tga 8 bits, colours kept", ftTga, TScene::FewColours, 83, 59, [](TImageParams& p) { Palette(p, 8); },
       0x544f301509e3e28aull, 0x91b154beb82fc3a8ull},
      {"tga 4 bits from a page", ftTga, TScene::Page, 45, 17, [](TImageParams& p) { Palette(p, 4); },
       0x42b58265f2d1cdc1ull, 0x369b016c494d86d5ull},
      {"png 8 bits", ftPng, TScene::Photo, 83, 59, [](TImageParams& p) { Palette(p, 8); },
       0x438082890b860c04ull, 0x91b154beb82fc3a8ull},
      {"png 4 bits", ftPng, TScene::Photo, 81, 47, [](TImageParams& p) { Palette(p, 4); },
       0xd0c7e20de89e9f77ull, 0xade7615ffa089674ull},
      {"png 3 bits", ftPng, TScene::Photo, 81, 47, [](TImageParams& p) { Palette(p, 3); },
       0xc3ea0c0b965a19f0ull, 0xade7615ffa089674ull},
      {"png 2 bits", ftPng, TScene::Photo, 83, 59, [](TImageParams& p) { Palette(p, 2); },
       0xb266f5c52cce2103ull, 0x91b154beb82fc3a8ull},
      {"png 8 bits interlaced", ftPng, TScene::Photo, 83, 59, [](TImageParams& p) { Palette(p, 8); p.PngInterlaced = true; },
       0xf746966b7e130592ull, 0xe77e9ecc96135569ull},
      {"png 8 bits, colours kept", ftPng, TScene::FewColours, 83, 59, [](TImageParams& p) { Palette(p, 8); },
       0xb0008c37296fd9abull, 0x91b154beb82fc3a8ull},
      {"png 4 bits from a page", ftPng, TScene::Page, 45, 17, [](TImageParams& p) { Palette(p, 4); },
       0x8a7f22c36d287f86ull, 0x369b016c494d86d5ull},
      {"png 8 bits with alpha", ftPng, TScene::Photo, 83, 59, [](TImageParams& p) { Palette(p, 8); },
       0xf48ce818fe01d41aull, 0x91b154beb82fc3a8ull, true},
      {"png 4 bits interlaced with alpha", ftPng, TScene::Photo, 81, 47, [](TImageParams& p) { Palette(p, 4); p.PngInterlaced = true; },
       0x714292045dd792d8ull, 0x3347f19217b22d7dull, true},
  };
  return cases;
}

// What a save wrote and the progress it reported, with whether every event came from the
// thread that called the writer.
struct TRun {
  TSaved Saved;
  std::vector<int> Percents;
  bool AllOnCaller = true;
};

TRun Save(const TPaletteCase& c, int abortAtPercent = -1) {
  const TBitmap picture = Scene(c.Scene, c.Width, c.Height);
  const TImageMask alpha = DiagonalAlpha(c.Width, c.Height);
  TImageParams params;
  c.Set(params);
  TRun run;
  TMemoryStream out;
  TLocalProgress progress;
  const std::thread::id caller = std::this_thread::get_id();
  progress.Link.Handler = [&](void*, int percent) {
    run.Percents.push_back(percent);
    run.AllOnCaller = run.AllOnCaller && std::this_thread::get_id() == caller;
    if (abortAtPercent >= 0 && percent >= abortAtPercent) progress.Link.Fail("cancelled");
  };
  TWriteContext ctx;
  if (c.WithAlpha) ctx.Alpha = &alpha;
  FormatCodec(c.FileType).Write(out, picture, params, progress.Link, ctx);
  run.Saved = {out.Data(), progress.Aborted, progress.Reason};
  return run;
}

// The pictures are far below the work a thread normally waits for, so the grain goes
// down to one pixel: every band splits at every thread count.
class PinnedPaletteWriters : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InstallFormatCodecs(); }
  void SetUp() override { SetParallelGrain(1); }
  void TearDown() override {
    SetThreadCount(0);
    SetParallelGrain(0);
  }
};

TEST_F(PinnedPaletteWriters, KeepTheirBytesAndProgressAtOneTwoAndSevenThreads) {
  for (const TPaletteCase& c : Cases()) {
    for (int threads : {1, 2, 7}) {
      SetThreadCount(threads);
      const TRun run = Save(c);
      const std::string where = std::string(c.Name) + " at " + std::to_string(threads) + " threads";
      ASSERT_FALSE(run.Saved.Aborted) << where << ": " << run.Saved.Reason;
      EXPECT_EQ(Digest(run.Saved.Bytes), c.Expected) << where;
      std::vector<std::uint8_t> percents(run.Percents.begin(), run.Percents.end());
      EXPECT_EQ(Digest(percents), c.Progress) << where;
      EXPECT_TRUE(run.AllOnCaller) << where;
    }
  }
}

// Cancelling from the progress handler halfway stops the save at that row: no event comes
// after the one that cancelled, and the file stays short of its full length.
TEST_F(PinnedPaletteWriters, StopWhereTheyAreCancelled) {
  for (const TPaletteCase& c : Cases()) {
    for (int threads : {1, 7}) {
      SetThreadCount(threads);
      const TRun whole = Save(c);
      const TRun run = Save(c, 50);
      const std::string where = std::string(c.Name) + " at " + std::to_string(threads) + " threads";
      EXPECT_TRUE(run.Saved.Aborted) << where;
      EXPECT_EQ(run.Saved.Reason, "cancelled") << where;
      ASSERT_FALSE(run.Percents.empty()) << where;
      EXPECT_GE(run.Percents.back(), 50) << where;
      EXPECT_EQ(std::count_if(run.Percents.begin(), run.Percents.end(), [](int p) { return p >= 50; }), 1) << where;
      EXPECT_LT(run.Saved.Bytes.size(), whole.Saved.Bytes.size()) << where;
    }
  }
}

}  // namespace
}  // namespace pictavo::test
