// The quantizers' palettes and lookups, pinned: the digests below were taken when every
// lookup still walked the green-sorted network or searched the sorted colours and the GIF
// writer mapped its rows on one thread, so the candidate lists, hash tables and threads
// that replaced them have to give exactly the same bytes at any thread count. The networks
// of 143 and 200 neurons (not whole vectors of them) were pinned before the training
// learnt in vectors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "formats/gif.h"
#include "formats/install.h"
#include "formats/quantize.h"
#include "imageio/parallel.h"

namespace pictavo {
namespace {

enum class TKind { Photo, Smooth, OneColour, FewColours, Clustered };

struct TCase {
  const char* Name;
  TKind Kind;
  std::int32_t Width, Height;
  int Colours;
  std::uint64_t Palette, Reduced, Lookups, Gif;
};

class TDigest {
 public:
  void Add(std::uint64_t v) { h_ = (h_ ^ v) * 1099511628211ull; }
  void Add(const std::uint8_t* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) Add(p[i]);
  }
  std::uint64_t Value() const { return h_; }

 private:
  std::uint64_t h_ = 1469598103934665603ull;
};

int Triangle(int v) {
  const int m = ((v % 512) + 512) % 512;
  return std::min(std::abs(m - 256), 255);
}

std::uint8_t Clamp(int v) { return std::uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

// Ramps in every channel with a little sensor noise, as in a photograph (every pixel a
// colour of its own), or without the noise (each colour repeated along a line).
TBitmap Picture(TKind kind, std::int32_t w, std::int32_t h) {
  TBitmap b(w, h, pxRgb24);
  std::mt19937 rng(7);
  for (std::int32_t y = 0; y < h; ++y) {
    std::uint8_t* p = b.RowStart(y);
    for (std::int32_t x = 0; x < w; ++x, p += 3) {
      switch (kind) {
        case TKind::Photo:
        case TKind::Smooth: {
          const int noise = kind == TKind::Photo ? int(rng() % 9) - 4 : 0;
          p[0] = Clamp(Triangle(x * 3 - y * 4 + 500) + noise);
          p[1] = Clamp(Triangle(x * 2 + y * 7 + 60) + noise / 2);
          p[2] = Clamp(Triangle(x * 5 + y * 2) - noise);
          break;
        }
        case TKind::OneColour:
          p[0] = 17, p[1] = 140, p[2] = 230;
          break;
        case TKind::Clustered: {
          // Four colours nearly everywhere, a rare one now and then: many neurons end up
          // on the same colour, so lookups are decided by their tie-break.
          static constexpr std::uint8_t kMain[4][3] = {{0, 0, 0}, {255, 255, 255}, {20, 200, 60}, {128, 128, 130}};
          const std::uint32_t n = rng();
          if (n % 16 == 0) {
            p[0] = std::uint8_t(n >> 8), p[1] = std::uint8_t(n >> 16), p[2] = std::uint8_t(n >> 24);
          } else {
            const std::uint8_t* m = kMain[(x / 5 + y) % 4];
            p[0] = m[0], p[1] = m[1], p[2] = m[2];
          }
          break;
        }
        case TKind::FewColours: {
          const int c = (x / 3 + y * 7) % 200;
          p[0] = std::uint8_t(c), p[1] = std::uint8_t(255 - c), p[2] = std::uint8_t(c * 37);
          break;
        }
      }
    }
  }
  return b;
}

int BitsFor(int colours) {
  int bits = 1;
  while ((1 << bits) < colours) ++bits;
  return bits;
}

// Digests of the palette, the picture reduced in place, the indices of a grid of colours
// (most of them not in the picture) and the GIF file.
struct TResult {
  std::uint64_t Palette, Reduced, Lookups, Gif;
};

TResult Quantize(const TCase& c) {
  const TBitmap picture = Picture(c.Kind, c.Width, c.Height);
  TResult r{};
  {
    std::vector<TBgrTriple> palette(std::size_t(c.Colours), TBgrTriple{1, 2, 3});
    TBitmap reduced = picture;
    QuantizeInPlace(reduced, c.Colours, palette.data());
    TDigest d;
    d.Add(reinterpret_cast<const std::uint8_t*>(palette.data()), palette.size() * sizeof(TBgrTriple));
    r.Palette = d.Value();
    TDigest e;
    for (std::int32_t y = 0; y < reduced.Height(); ++y) e.Add(reduced.RowStart(y), std::size_t(3 * reduced.Width()));
    r.Reduced = e.Value();
  }
  {
    std::vector<TBgrTriple> palette(std::size_t(c.Colours));
    const TColorQuantizer q(picture, palette.data(), c.Colours);
    TDigest d;
    for (int red = 0; red < 256; red += 5)
      for (int green = 0; green < 256; green += 3)
        for (int blue = 0; blue < 256; blue += 7)
          d.Add(std::uint64_t(q.ColorIndex({std::uint8_t(blue), std::uint8_t(green), std::uint8_t(red)})));
    r.Lookups = d.Value();
  }
  {
    TImageParams params;
    params.BitsPerSample = BitsFor(c.Colours);
    TLocalProgress progress;
    TMemoryStream out;
    WriteGifStream(out, picture, params, progress.Link);
    EXPECT_FALSE(progress.Aborted) << progress.Reason;
    TDigest d;
    d.Add(out.Data().data(), out.Data().size());
    r.Gif = d.Value();
  }
  return r;
}

// The pictures are far below the work a thread normally waits for, so the grain goes
// down to one pixel: even 1x37 splits at every thread count.
class PinnedQuantizers : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallFormatCodecs();
    InstallLzwHooks();
    SetParallelGrain(1);
  }
  void TearDown() override {
    SetThreadCount(0);
    SetParallelGrain(0);
  }
};

const TCase kCases[] = {
    {"photo network", TKind::Photo, 97, 61, 256,
     0x93f70c71c81428bbull, 0x9e3a94bad40802faull, 0x824ca4d9632cce32ull, 0xde9e941e83a439b4ull},
    {"photo network, sampled", TKind::Photo, 640, 480, 256,
     0x276cb644f4d8cc69ull, 0x0268ea221402a699ull, 0x0e380e1fab13f664ull, 0xd7d26bd3883f1318ull},
    {"photo network, 128", TKind::Photo, 301, 97, 128,
     0x0d1e1ddbbefd65d7ull, 0x42383accc1cad917ull, 0x376c96f8e6e9ec66ull, 0x7d81ac484e0f936eull},
    {"photo network, below one step", TKind::Photo, 7, 70, 256,
     0x0e58c97da3e3d38cull, 0x8c9f10a6fffdb68cull, 0x9b1cb818e22a3f1full, 0x65f89fb8462d2e7cull},
    {"smooth network", TKind::Smooth, 640, 480, 256,
     0x8aafb18944929812ull, 0xe61054aeb22404f1ull, 0x8a85f47d35058261ull, 0xe9cbdca7526fa73bull},
    {"smooth boxes", TKind::Smooth, 640, 480, 32,
     0x229af2b966c2f953ull, 0xbd91c6f25d34eb03ull, 0x390eec258909ff43ull, 0xe4ae6bf0f60e51f2ull},
    {"photo network, 143", TKind::Photo, 211, 67, 143,
     0xc5daba48b42ec646ull, 0xaf919433b69b0ec1ull, 0x6f34b676a642de2full, 0x1a1e8ebf04624bd4ull},
    {"clustered network, 200", TKind::Clustered, 97, 61, 200,
     0xda36c947e67cf1e2ull, 0xf3a6c1d21313cb6full, 0x24d7e5f6b29420beull, 0x4e81a61946a29c8aull},
    {"clustered network", TKind::Clustered, 211, 53, 256,
     0xcba3a306e494e4b8ull, 0xe1d050b0c8bf7e91ull, 0x9c1b0fd1eb194afaull, 0x05b0ff7b7ca2c1dcull},
    {"clustered network, 128", TKind::Clustered, 211, 53, 128,
     0x661751cbbe7bd63full, 0x104aef551c356655ull, 0xc598782bd842be39ull, 0xc89c45a58338ca71ull},
    {"photo boxes", TKind::Photo, 97, 61, 16,
     0x3be6bf88bbd9c3d3ull, 0xc75831c48b6006a9ull, 0x237377f64f4de1a4ull, 0x24fb7cd7ffd4d4bbull},
    {"photo boxes, 64", TKind::Photo, 640, 480, 64,
     0x3c555206ad9094a3ull, 0x827cbd5de5d5254bull, 0x023e3cb0376f39c3ull, 0x33130a96343062bdull},
    {"photo boxes, one column", TKind::Photo, 1, 37, 4,
     0x0946cda15d42c74bull, 0xaa1e4ee5ff3f3219ull, 0x2dec36630e8529f5ull, 0xeacbd20fa42c7eaeull},
    {"photo fits, one column", TKind::Photo, 1, 37, 256,
     0x91dbd0edffba0f12ull, 0x98354f9e107bf10eull, 0xce8365bf204865e3ull, 0x7fc061643752504eull},
    {"photo fits, one pixel", TKind::Photo, 1, 1, 256,
     0xd35955111a0d62aeull, 0x1f8cbe4eecd0bceaull, 0x549a7fe762f73da3ull, 0xc975fef750dd87bdull},
    {"one colour", TKind::OneColour, 33, 7, 256,
     0xa64dd3c53abf7d48ull, 0x6129b6a9568a13f2ull, 0x549a7fe762f73da3ull, 0xc12fc8e673226a1bull},
    {"one colour, 16 entries", TKind::OneColour, 33, 7, 16,
     0x1b781ea2a757ab48ull, 0x6129b6a9568a13f2ull, 0x549a7fe762f73da3ull, 0x5e1ebb455e9f3623ull},
    {"200 colours fit", TKind::FewColours, 151, 41, 256,
     0x9d41cff91f11a9f3ull, 0xaf3c04ddc9d7758full, 0x72ca9b2ed65f0592ull, 0xf170e96d4649cf52ull},
    {"200 colours in boxes", TKind::FewColours, 151, 41, 16,
     0xf4204d47e2150fb3ull, 0xe1ee3ca752bd04e9ull, 0x11b48c5834d5af4bull, 0x98e6558bf8292be7ull},
};

TEST_F(PinnedQuantizers, KeepTheirBytesAtOneTwoAndSevenThreads) {
  for (const TCase& c : kCases) {
    for (int threads : {1, 2, 7}) {
      SetThreadCount(threads);
      const TResult r = Quantize(c);
      const std::string where = std::string(c.Name) + " at " + std::to_string(threads) + " threads";
      EXPECT_EQ(r.Palette, c.Palette) << where;
      EXPECT_EQ(r.Reduced, c.Reduced) << where;
      EXPECT_EQ(r.Lookups, c.Lookups) << where;
      EXPECT_EQ(r.Gif, c.Gif) << where;
    }
  }
}

}  // namespace
}  // namespace pictavo
