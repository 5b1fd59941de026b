// Damaged fax data decodes as it always has: the same rows, failing at the same row for
// the same reason. The digests were taken from the decoder before its speed work, so a
// faster decoder has to agree on every bit of every row, including where data is bad.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "formats/fax_decode.h"
#include "formats/fax_encode.h"

namespace pictavo {
namespace {

// FNV-1a over what the decoder gives.
struct TDigest {
  std::uint64_t Value = 14695981039346656037ull;
  void Add(const std::uint8_t* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) Value = (Value ^ p[i]) * 1099511628211ull;
  }
  void Add(std::uint32_t v) {
    const std::uint8_t bytes[4] = {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
    Add(bytes, 4);
  }
};

// Rows of a page coded in `encoding`, then damaged many ways from a fixed seed: bits
// flipped, the data cut short, bytes of noise let in; each version decoded until a row
// fails.
std::uint64_t DamagedDigest(TFaxEncoding encoding, TFaxScheme scheme, bool twoD, std::int32_t width) {
  std::uint32_t state = 2024;
  const auto next = [&state] { return state = state * 1664525u + 1013904223u; };
  TFaxEncoder encoder(encoding, width);
  std::vector<std::uint8_t> coded;
  std::vector<std::uint8_t> row((std::size_t(width) + 7) / 8);
  for (int y = 0; y < 48; ++y) {
    for (std::uint8_t& b : row) b = y % 5 == 2 ? std::uint8_t(next() >> 24) : std::uint8_t(-((next() >> 29) == 0));
    encoder.EncodeRow(row.data(), coded);
  }
  encoder.Finish(coded);
  TDigest digest;
  for (int version = 0; version < 120; ++version) {
    std::vector<std::uint8_t> data = coded;
    for (int f = version % 5; f > 0; --f) data[next() % data.size()] ^= std::uint8_t(1 << (next() >> 29));
    if (version % 3 == 1) data.resize(next() % data.size());
    if (version % 7 == 3)
      for (std::size_t at = next() % (data.size() + 1), n = 1 + next() % 9; n > 0; --n)
        data.insert(data.begin() + std::ptrdiff_t(at), std::uint8_t(next() >> 24));
    TFaxDecoder decoder({scheme, twoD, false, width}, data.data(), data.size());
    std::uint32_t y = 0;
    for (; y < 64 && decoder.DecodeRow(row.data()); ++y) digest.Add(row.data(), row.size());
    digest.Add(y);
    digest.Add(reinterpret_cast<const std::uint8_t*>(decoder.Error().data()), decoder.Error().size());
  }
  return digest.Value;
}

TEST(FaxDamagedTest, DamagedDataDecodesAsItAlwaysHas) {
  const struct {
    TFaxEncoding Encoding;
    TFaxScheme Scheme;
    bool TwoD;
    std::int32_t Width;
    std::uint64_t Digest;
  } cases[] = {
      {feModifiedHuffman, fsModifiedHuffman, false, 301, 0x0e8389ad811e9411ull},
      {feGroup3OneD, fsGroup3, false, 128, 0x7d284ce923eaaf4eull},
      {feGroup3TwoD, fsGroup3, true, 301, 0x950ffd838b2a7f9cull},
      {feGroup4, fsGroup4, false, 301, 0xa6a106b0248d11f0ull},
      {feGroup4, fsGroup4, false, 64, 0x8650fe64fd64b40cull},
      {feGroup4, fsGroup4, false, 1727, 0x7418fab5e0711ae9ull},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DamagedDigest(c.Encoding, c.Scheme, c.TwoD, c.Width), c.Digest)
        << "scheme " << int(c.Scheme) << (c.TwoD ? " 2D" : "") << ", width " << c.Width;
}

}  // namespace
}  // namespace pictavo
