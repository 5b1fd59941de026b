// PNG image data decoded in one piece against libpng's row reader on the same bytes:
// every layout it takes gives the same pixels, mask and parameters, and every flaw leaves
// the file to libpng, so failures, their reasons and the rows kept are libpng's.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "codec_rows_support.h"
#include "formats/install.h"
#include "formats/png.h"
#include "formats/png_decoder.h"
#include "imageio/param_fields.h"

namespace pictavo::test {
namespace {

using TBytes = std::vector<std::uint8_t>;

// Appends `v` as four bytes, most significant first, which is how PNG stores lengths, sizes and
// CRCs; 13 becomes 00 00 00 0D.
void PutU32BE(TBytes& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(v >> shift));
}

// The CRC covers only the type and the payload, not the length, so `typeAt` records where that
// range starts; `out` may already hold the signature and earlier chunks.
void Chunk(TBytes& out, const char* type, const TBytes& data) {
  PutU32BE(out, std::uint32_t(data.size()));
  const std::size_t typeAt = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  PutU32BE(out, std::uint32_t(crc32(0, out.data() + typeAt, uInt(4 + data.size()))));
}

// The Paeth predictor picks whichever of left `a`, above `b` and upper-left `c` is nearest to
// a+b-c, with ties going to `a`, then `b`. For a=10, b=20, c=15: pa=5, pb=5, pc=0, so it returns
// `c` (15).
std::uint8_t Paeth(int a, int b, int c) {
  const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
  return std::uint8_t(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// Row `y` of `raw` (rows of rowBytes) filtered with `type` the way an encoder writes it.
TBytes FilterRow(const TBytes& raw, std::size_t rowBytes, std::size_t y, int bpp, int type) {
  // The row starts with its filter-type byte. Neighbours are read from the unfiltered bytes, as
  // the filters are defined. Left and above count as 0 at the first pixel and on row 0. The
  // uint8_t cast makes the difference wrap modulo 256. `type` must be 0..4 because it indexes
  // `predicted`.
  TBytes out{std::uint8_t(type)};
  const std::uint8_t* row = raw.data() + y * rowBytes;
  for (std::size_t i = 0; i < rowBytes; ++i) {
    const int a = i >= std::size_t(bpp) ? row[i - bpp] : 0;
    const int b = y > 0 ? row[i - rowBytes] : 0;
    const int c = y > 0 && i >= std::size_t(bpp) ? row[i - rowBytes - bpp] : 0;
    const int predicted[5] = {0, a, b, (a + b) / 2, Paeth(a, b, c)};
    out.push_back(std::uint8_t(row[i] - predicted[type]));
  }
  return out;
}

// Describes one synthetic 8-bit, non-interlaced PNG. DamageStream edits the zlib stream before it
// is cut into IDATs. DamageFile edits the finished file and is told where the first IDAT (or the
// empty one before it) starts.
struct TPngRecipe {
  int ColorType = 2;  // 0 gray, 2 RGB, 3 palette, 4 gray and alpha, 6 RGBA
  std::int32_t Width = 5, Height = 7;
  int Filter = 5;           // 0..4 every row, 5 the row's number modulo 5
  std::size_t Split = 0;    // IDAT payload size, 0 for one chunk
  bool EmptyIdats = false;  // an empty IDAT before each one
  int PaletteSize = 200;    // indices reach 255: the rest decode black
  int WindowBits = 15;
  int ExtraRows = 0;        // negative for fewer rows than the header says
  std::function<void(TBytes& zlibStream)> DamageStream;
  std::function<void(TBytes& file, std::size_t idatStart)> DamageFile;
  bool TrailingText = true;
};

// Samples per pixel for each colour type; gray, palette and any other value give one.
int Channels(int colorType) { return colorType == 2 ? 3 : colorType == 4 ? 2 : colorType == 6 ? 4 : 1; }

// The image data's size inflated: each row with its filter-type byte.
std::size_t RawSize(const TPngRecipe& r) { return std::size_t(r.Height) * (1 + std::size_t(r.Width) * Channels(r.ColorType)); }

// One-shot zlib compression at level 6. The buffer is sized by deflateBound so that a single
// Z_FINISH call completes, then it is cut to total_out. Positive windowBits keeps the zlib header
// and Adler-32 trailer.
TBytes Deflate(const TBytes& data, int windowBits) {
  z_stream z{};
  deflateInit2(&z, 6, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
  TBytes out(deflateBound(&z, uLong(data.size())));
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = uInt(data.size());
  z.next_out = out.data();
  z.avail_out = uInt(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

TBytes MakePng(const TPngRecipe& r) {
  const int bpp = Channels(r.ColorType);
  // `rows` follows ExtraRows rather than the header, so the data can inflate to more or fewer rows
  // than IHDR declares; Height 7 with ExtraRows -1 gives 6 rows.
  const std::size_t rowBytes = std::size_t(r.Width) * bpp, rows = std::size_t(r.Height + r.ExtraRows);
  // The seed depends only on width and colour type, so a recipe gives the same bytes on every run;
  // width 5, type 2 seeds 657.
  std::mt19937 random(std::uint32_t(r.Width * 131 + r.ColorType));
  // Smooth ramps with noise, so that every predictor sees both small and large steps.
  TBytes raw(rowBytes * rows);
  // i/3 rises by one every three bytes, wrapping at 256. When the first draw is a multiple of 7, a
  // second draw is added, so about one byte in seven jumps.
  for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = std::uint8_t(i / 3 + (random() % 7 == 0 ? random() : 0));
  TBytes filtered;
  for (std::size_t y = 0; y < rows; ++y) {
    // Filter 5 cycles through types 0..4 by row number; row 7 uses type 2.
    const TBytes row = FilterRow(raw, rowBytes, y, bpp, r.Filter == 5 ? int(y % 5) : r.Filter);
    filtered.insert(filtered.end(), row.begin(), row.end());
  }
  TBytes stream = Deflate(filtered, r.WindowBits);
  if (r.DamageStream) r.DamageStream(stream);

  TBytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  TBytes ihdr;
  PutU32BE(ihdr, std::uint32_t(r.Width));
  PutU32BE(ihdr, std::uint32_t(r.Height));
  // Bit depth 8, then the colour type, then compression, filter method and interlace, all 0.
  ihdr.insert(ihdr.end(), {8, std::uint8_t(r.ColorType), 0, 0, 0});
  Chunk(png, "IHDR", ihdr);
  if (r.ColorType == 3) {
    TBytes palette;
    // Each palette byte is i*37+11 mod 256. PaletteSize 200 gives 600 bytes, so indices 200..255
    // in the data fall outside the palette.
    for (int i = 0; i < r.PaletteSize * 3; ++i) palette.push_back(std::uint8_t(i * 37 + 11));
    Chunk(png, "PLTE", palette);
  }
  const std::size_t idatStart = png.size();
  // The stream is cut into step-sized pieces; a 300-byte stream with Split 97 gives IDATs of 97,
  // 97, 97 and 9 bytes. The max keeps `step` above zero.
  const std::size_t step = r.Split ? r.Split : std::max<std::size_t>(stream.size(), 1);
  for (std::size_t at = 0; at < stream.size(); at += step) {
    if (r.EmptyIdats) Chunk(png, "IDAT", {});
    Chunk(png, "IDAT", TBytes(stream.begin() + long(at), stream.begin() + long(std::min(at + step, stream.size()))));
  }
  // The keyword "Comment", a NUL, then "hi". It sits after the data, so a reader must step past it
  // to reach IEND.
  if (r.TrailingText) Chunk(png, "tEXt", {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 'h', 'i'});
  Chunk(png, "IEND", {});
  // This runs after every CRC is computed, so edits leave stale CRCs unless FixCrc is called.
  if (r.DamageFile) r.DamageFile(png, idatStart);
  return png;
}

// The CRC of the chunk that starts at `at`, made right again after its bytes changed.
void FixCrc(TBytes& png, std::size_t at) {
  // The length is read big-endian. The CRC spans type plus payload (length+4 bytes from at+4) and
  // is written right after the payload.
  const std::uint32_t length = std::uint32_t(png[at]) << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3];
  const std::uint32_t crc = std::uint32_t(crc32(0, png.data() + at + 4, uInt(4 + length)));
  for (int i = 0; i < 4; ++i) png[at + 8 + length + std::size_t(i)] = std::uint8_t(crc >> (24 - 8 * i));
}

// Walks chunks from just past the 8-byte signature, skipping 12 framing bytes plus each payload.
// It returns png.size() when no chunk of that type starts within the bytes.
std::size_t FindChunk(const TBytes& png, const char* type) {
  for (std::size_t at = 8; at + 8 <= png.size();) {
    if (std::equal(type, type + 4, png.begin() + long(at + 4))) return at;
    at += 12 + (std::size_t(png[at]) << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3]);
  }
  return png.size();
}

// Plain holds the whole-image and row-by-row results of ReadBothWays. The other three fields come
// from a separate read that asks for a mask.
struct TRead {
  TBothReads Plain;
  TBitmap WithMask;
  TImageMask Mask;
  std::string MaskReason;
};

// Switches the decoding path for these reads only, then turns direct decoding back on for whatever
// runs next.
void ReadAll(TRead& r, const TBytes& png, bool direct) {
  SetPngDirectDecoding(direct);
  ReadBothWays(r.Plain, ftPng, png, 3);
  TImageParams params;
  TByteSpanStream in(png.data(), std::int64_t(png.size()));
  TLocalProgress progress;
  ReadPngStream(in, r.WithMask, params, &r.Mask, false, progress.Link);
  r.MaskReason = progress.Reason;
  SetPngDirectDecoding(true);
}

// Masks match only when size, the Full flag and every row's bytes are equal.
bool SameMask(const TImageMask& a, const TImageMask& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height() || a.Full != b.Full) return false;
  for (std::int32_t y = 0; y < a.Height(); ++y)
    if (!std::equal(a.Row(y), a.Row(y) + a.Width(), b.Row(y))) return false;
  return true;
}

// Both ways agree in everything a caller sees; returns how many reads took the direct way.
std::int64_t ExpectSameAsLibpng(const TBytes& png, const std::string& name) {
  // The library path is read first. The direct-decode counter is sampled around the direct read
  // only, so `taken` counts how many of its three reads (whole, rows, masked) went direct: 3 for a
  // clean file, 0 when it is left to libpng. Parameters are compared as JSON so that every field
  // is checked.
  SCOPED_TRACE(name);
  TRead library, direct;
  ReadAll(library, png, false);
  const std::int64_t before = PngDirectDecodes();
  ReadAll(direct, png, true);
  const std::int64_t taken = PngDirectDecodes() - before;
  EXPECT_EQ(direct.Plain.WholeReason, library.Plain.WholeReason);
  EXPECT_TRUE(direct.Plain.Whole == library.Plain.Whole);
  EXPECT_EQ(ParamsToJson(direct.Plain.WholeParams), ParamsToJson(library.Plain.WholeParams));
  EXPECT_EQ(direct.Plain.Streamed, library.Plain.Streamed);
  EXPECT_EQ(direct.Plain.RowsReason, library.Plain.RowsReason);
  EXPECT_TRUE(direct.Plain.Rows == library.Plain.Rows);
  EXPECT_EQ(ParamsToJson(direct.Plain.RowParams), ParamsToJson(library.Plain.RowParams));
  EXPECT_EQ(direct.MaskReason, library.MaskReason);
  EXPECT_TRUE(direct.WithMask == library.WithMask);
  EXPECT_TRUE(SameMask(direct.Mask, library.Mask));
  return taken;
}

class PngDirect : public ::testing::Test {
 protected:
  // Codecs are installed once for the whole suite, before any test.
  static void SetUpTestSuite() { InstallFormatCodecs(); }
};

TEST_F(PngDirect, EveryLayoutFilterWidthAndSplittingDecodesAsLibpngDoes) {
  // 5 colour types × 6 filter settings × 14 widths gives 420 files. The widths straddle 8, 16 and
  // 32 and include one large width.
  for (int colorType : {0, 2, 3, 4, 6})
    for (int filter = 0; filter <= 5; ++filter)
      for (std::int32_t width : {1, 2, 3, 4, 5, 7, 8, 15, 16, 17, 31, 32, 33, 1001}) {
        TPngRecipe r;
        r.ColorType = colorType;
        r.Filter = filter;
        r.Width = width;
        const std::string name =
            "type " + std::to_string(colorType) + " filter " + std::to_string(filter) + " width " + std::to_string(width);
        // Whole read, rows, and a read with a mask.
        EXPECT_EQ(ExpectSameAsLibpng(MakePng(r), name), 3) << name;
      }
}

// Each splitting is read as RGB and RGBA at width 23: one-byte IDATs, an empty IDAT before every
// 5-byte piece, an odd 97-byte split, and one chunk with no text after it.
TEST_F(PngDirect, ChunkSplittingsAndTrailingChunksDoNotMatter) {
  struct TCase {
    const char* Name;
    std::size_t Split;
    bool Empty, Text;
  } cases[] = {{"one-byte IDATs", 1, false, true},   {"empty IDATs between", 5, true, true},
               {"odd split", 97, false, false},      {"one chunk, no text", 0, false, false}};
  for (const TCase& c : cases)
    for (int colorType : {2, 6}) {
      TPngRecipe r;
      r.ColorType = colorType;
      r.Width = 23;
      r.Split = c.Split;
      r.EmptyIdats = c.Empty;
      r.TrailingText = c.Text;
      EXPECT_EQ(ExpectSameAsLibpng(MakePng(r), c.Name), 3) << c.Name;
    }
}

// A flaw anywhere sends the file to libpng before a row is handed out, whatever libpng then
// makes of it: some flaws it reports, others it passes over.
TEST_F(PngDirect, FlawsAreLeftToLibpng) {
  // Toggles bit 0x40 in a payload byte of the first chunk of that type without touching its CRC,
  // so only the checksum betrays the change.
  auto flipIn = [](const char* type, std::size_t offset) {
    return [type, offset](TBytes& png, std::size_t) { png[FindChunk(png, type) + 8 + offset] ^= 0x40; };
  };
  // Inserts a complete chunk with a correct CRC and a two-byte payload just before IEND.
  auto beforeIend = [](const char* type) {
    return [type](TBytes& png, std::size_t) {
      TBytes chunk;
      Chunk(chunk, type, {1, 2});
      png.insert(png.begin() + long(FindChunk(png, "IEND")), chunk.begin(), chunk.end());
    };
  };
  struct TCase {
    const char* Name;
    std::function<void(TPngRecipe&)> Make;
  } cases[] = {
      {"bad CRC in an IDAT", [&](TPngRecipe& r) { r.Split = 50, r.DamageFile = flipIn("IDAT", 20); }},
      {"bad CRC in a text after the data", [&](TPngRecipe& r) { r.DamageFile = flipIn("tEXt", 2); }},
      {"bad CRC in IEND", [](TPngRecipe& r) { r.DamageFile = [](TBytes& png, std::size_t) { png.back() ^= 1; }; }},
      {"cut short in the data",
       [](TPngRecipe& r) { r.DamageFile = [](TBytes& png, std::size_t at) { png.resize(at + 40); }; }},
      {"no IEND",
       [](TPngRecipe& r) { r.DamageFile = [](TBytes& png, std::size_t) { png.resize(FindChunk(png, "IEND")); }; }},
      {"wrong adler32", [](TPngRecipe& r) { r.DamageStream = [](TBytes& z) { z.back() ^= 1; }; }},
      {"wrong adler32 in a one-byte chunk",
       [](TPngRecipe& r) { r.Split = 1, r.DamageStream = [](TBytes& z) { z.back() ^= 1; }; }},
      {"data inflates to a row more", [](TPngRecipe& r) { r.ExtraRows = 1; }},
      {"data inflates to a row less", [](TPngRecipe& r) { r.ExtraRows = -1; }},
      {"data inflates to a byte more",
       [](TPngRecipe& r) { r.DamageStream = [r](TBytes& z) { z = Deflate(TBytes(RawSize(r) + 1, 0), 15); }; }},
      {"garbage after the zlib stream", [](TPngRecipe& r) { r.DamageStream = [](TBytes& z) { z.push_back(7); }; }},
      {"an unknown filter type",
       [](TPngRecipe& r) {
         r.DamageStream = [r](TBytes& z) {
           TBytes data(RawSize(r), 0);
           // All-zero rows, except that row 3's filter byte becomes 9, outside 0..4. At width 16
           // RGB each row is 1+48 = 49 bytes, so index 147 is hit.
           data[3 * (RawSize(r) / std::size_t(r.Height))] = 9;
           z = Deflate(data, 15);
         };
       }},
      {"a smaller zlib window", [](TPngRecipe& r) { r.WindowBits = 9; }},
      {"an IDAT after the text", [&](TPngRecipe& r) { r.DamageFile = beforeIend("IDAT"); }},
      {"an unknown critical chunk after the data", [&](TPngRecipe& r) { r.DamageFile = beforeIend("ZZZZ"); }},
      {"IEND with data",
       [](TPngRecipe& r) {
         // An IEND that carries a one-byte payload with a valid CRC.
         r.DamageFile = [](TBytes& png, std::size_t) {
           png.resize(FindChunk(png, "IEND"));
           Chunk(png, "IEND", {0});
         };
       }},
      {"a damaged chunk type after the data",
       [](TPngRecipe& r) {
         r.DamageFile = [](TBytes& png, std::size_t) {
           const std::size_t at = FindChunk(png, "tEXt");
           // The type starts at at+4, so this makes the second letter of "tEXt" a digit. FixCrc
           // then recomputes the CRC, leaving only the type name wrong.
           png[at + 5] = '1';
           FixCrc(png, at);
         };
       }},
  };
  for (const TCase& c : cases)
    for (int colorType : {2, 6}) {
      TPngRecipe r;
      r.ColorType = colorType;
      r.Width = 16;
      c.Make(r);
      // Every flawed file must show 0 direct reads.
      EXPECT_EQ(ExpectSameAsLibpng(MakePng(r), c.Name), 0) << c.Name << ", type " << colorType;
    }
}

// Rows handed out are given back to the system in 2 MiB pages as reading goes on.
TEST_F(PngDirect, ImagesOverManyHugePagesDecodeAsLibpngDoes) {
  for (int colorType : {2, 6}) {
    TPngRecipe r;
    r.ColorType = colorType;
    // At 2001 pixels a row inflates to 6004 bytes for RGB and 8005 for RGBA, so 900 rows cover a
    // few 2 MiB pages; Split 8192 spreads them over many IDATs.
    r.Width = 2001;
    r.Height = 900;
    r.Split = 8192;
    EXPECT_EQ(ExpectSameAsLibpng(MakePng(r), "large, type " + std::to_string(colorType)), 3);
  }
}

TEST_F(PngDirect, BytesAfterIendAndTransparencyChunks) {
  TPngRecipe r;
  // Three bytes after IEND still allow all three direct reads.
  r.DamageFile = [](TBytes& png, std::size_t) { png.insert(png.end(), {1, 2, 3}); };
  EXPECT_EQ(ExpectSameAsLibpng(MakePng(r), "bytes after IEND"), 3);
  // Transparency is left to the library's own expansion.
  r.DamageFile = [](TBytes& png, std::size_t idat) {
    TBytes trns;
    // Inserted before the first IDAT. For colour type 2 these six bytes are one 16-bit RGB key
    // colour (1, 2, 3), and a file with it takes no direct read.
    Chunk(trns, "tRNS", {0, 1, 0, 2, 0, 3});
    png.insert(png.begin() + long(idat), trns.begin(), trns.end());
  };
  EXPECT_EQ(ExpectSameAsLibpng(MakePng(r), "tRNS"), 0);
}

// A file large enough to be mapped reads through the stream's pages as they are released.
TEST_F(PngDirect, MappedFileDecodesAsLibpngDoes) {
  TPngRecipe r;
  r.Width = 700;
  r.Height = 90;
  r.Split = 8192;
  const TBytes png = MakePng(r);
  // The test relies on the compressed file staying above 64 KiB.
  ASSERT_GT(png.size(), 64u * 1024);
  const std::string path = ::testing::TempDir() + "png_direct_mapped.png";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), long(png.size()));
  auto load = [&](bool direct) {
    SetPngDirectDecoding(direct);
    TFileStream in(path, TFileStream::fmOpenRead);
    TBitmap bitmap;
    TImageParams params;
    TLocalProgress progress;
    ReadPngStream(in, bitmap, params, nullptr, false, progress.Link);
    EXPECT_EQ(progress.Reason, "");
    // Both paths must finish without a reason and leave the stream at its very end, past IEND.
    EXPECT_EQ(in.Position(), std::int64_t(png.size()));
    SetPngDirectDecoding(true);
    return bitmap;
  };
  const std::int64_t before = PngDirectDecodes();
  EXPECT_TRUE(load(true) == load(false));
  // Exactly one of the two loads counts as direct, whichever operand is evaluated first.
  EXPECT_EQ(PngDirectDecodes() - before, 1);
  std::remove(path.c_str());
}

}  // namespace
}  // namespace pictavo::test
