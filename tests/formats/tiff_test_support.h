/*
 * Gives the TIFF tests one way to run the reader and one way to build its input. ReadTiff and
 * ReadTiffBytes pass a file or a byte vector to ReadTiffStream and gather the bitmap, parameters,
 * optional mask, progress and directory count in a TTiffRead. TTiffBuilder gathers tag entries per
 * directory and stores large values as soon as they are given, but it lays out the directories
 * only in Bytes(), so any tag can still be replaced until then. ToolDecode and DifferingPixels let
 * a test check decoded pixels against ImageMagick's decode of the same file.
 */
#pragma once
// Shared steps of the TIFF tests: reading a file through the reader, and comparing a
// decoded bitmap with what an outside tool decoded.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "formats/tiff.h"
#include "imageio/stream.h"
#include "support/test_support.h"

namespace pictavo::test {

// Count receives the directory count from the reader, and it is filled even when the read aborts.
struct TTiffRead {
  TBitmap Bitmap;
  TImageParams Params;
  TImageMask Mask;
  TLocalProgress Progress;
  std::int32_t Count = 0;
};

inline void ReadTiff(const std::string& path, TTiffRead& r, bool withMask = false) {
  TFileStream file(path, TFileStream::fmOpenRead);
  // The false argument asks for a full decode rather than parameters only. The mask pointer is
  // passed only on request, so otherwise r.Mask is left alone.
  ReadTiffStream(r.Bitmap, file, r.Count, withMask ? &r.Mask : nullptr, false, r.Progress.Link, &r.Params);
}

inline void ReadTiffBytes(const std::vector<std::uint8_t>& bytes, TTiffRead& r, bool withMask = false) {
  TMemoryStream stream(bytes);
  ReadTiffStream(r.Bitmap, stream, r.Count, withMask ? &r.Mask : nullptr, false, r.Progress.Link, &r.Params);
}

// The first image of a file as ImageMagick decodes it, as 8-bit RGB.
inline TBitmap ToolDecode(const std::string& path) {
  const std::string ppm = path + ".ref.ppm";
  // "[0]" makes convert decode only the first image, writing the PPM beside the input with errors
  // discarded. A failing command is recorded, but the read is still attempted.
  EXPECT_EQ(Run("convert " + ShellQuote(path + "[0]") + " -depth 8 " + ShellQuote("ppm:" + ppm) + " 2>/dev/null"), 0);
  TBitmap out;
  EXPECT_TRUE(ReadPpm(ppm, out));
  return out;
}

// Number of pixels whose channels differ by more than `tolerance`.
inline std::int64_t DifferingPixels(const TBitmap& a, const TBitmap& b, int tolerance = 0) {
  // A size mismatch returns -1, so a check for 0 still fails. A pixel counts once however many of
  // its channels differ.
  if (a.Width() != b.Width() || a.Height() != b.Height()) return -1;
  std::int64_t n = 0;
  for (std::int32_t y = 0; y < a.Height(); ++y)
    for (std::int32_t x = 0; x < a.Width(); ++x) {
      const TBgrTriple p = a.GetPixel(x, y), q = b.GetPixel(x, y);
      if (std::abs(p.Red - q.Red) > tolerance || std::abs(p.Green - q.Green) > tolerance ||
          std::abs(p.Blue - q.Blue) > tolerance)
        ++n;
    }
  return n;
}

}  // namespace pictavo::test

namespace pictavo::test {

// Builds small TIFF files entry by entry, in either byte order. Values that do not fit in
// an entry are stored at once after the header; directories go at the end, linked in order.
class TTiffBuilder {
 public:
  // "II" or "MM" picks the byte order, and 42 follows in that order. Bytes 4 to 7 stay zero until
  // Bytes() writes the first directory offset. One empty directory is opened at once so that
  // entries have a place to go.
  explicit TTiffBuilder(bool bigEndian = false) : big_(bigEndian) {
    bytes_ = {std::uint8_t(big_ ? 'M' : 'I'), std::uint8_t(big_ ? 'M' : 'I'), 0, 0, 0, 0, 0, 0};
    Put16At(2, 42);
    dirs_.emplace_back();
  }
  TTiffBuilder& Short(std::uint16_t tag, std::vector<std::uint16_t> v) {
    std::vector<std::uint8_t> raw;
    for (std::uint16_t x : v) Append16(raw, x);
    return Entry(tag, 3, std::uint32_t(v.size()), raw);
  }
  TTiffBuilder& Long(std::uint16_t tag, std::vector<std::uint32_t> v) {
    std::vector<std::uint8_t> raw;
    for (std::uint32_t x : v) Append32(raw, x);
    return Entry(tag, 4, std::uint32_t(v.size()), raw);
  }
  TTiffBuilder& Rational(std::uint16_t tag, std::uint32_t num, std::uint32_t den) {
    std::vector<std::uint8_t> raw;
    Append32(raw, num);
    Append32(raw, den);
    return Entry(tag, 5, 1, raw);
  }
  // The trailing zero is counted, so texts of up to three characters fit inline.
  TTiffBuilder& Ascii(std::uint16_t tag, const std::string& text) {
    std::vector<std::uint8_t> raw(text.begin(), text.end());
    raw.push_back(0);
    return Entry(tag, 2, std::uint32_t(raw.size()), raw);
  }
  // Stores the value field verbatim with no data behind it, so a test can point a tag at any
  // offset or claim any count.
  TTiffBuilder& Raw(std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t value) {
    Drop(tag);
    dirs_.back().push_back({tag, type, count, value, {}});
    return *this;
  }
  // Image data placed now; returns its offset.
  std::uint32_t Data(const std::vector<std::uint8_t>& data) {
    // Every block is padded to even length, so after the 8-byte header each returned offset is
    // even. For example, 3 bytes placed at 8 leave the file 12 bytes long.
    const std::uint32_t at = std::uint32_t(bytes_.size());
    bytes_.insert(bytes_.end(), data.begin(), data.end());
    if (bytes_.size() & 1) bytes_.push_back(0);
    return at;
  }
  // A stripped image of one strip: size, samples, photometric and the data.
  TTiffBuilder& Strip(std::uint32_t w, std::uint32_t h, std::uint16_t bits, std::uint16_t samples,
                      std::uint16_t photometric, const std::vector<std::uint8_t>& data) {
    // The data is placed first so its offset is known. The entries use the standard TIFF tags for
    // width, length, bits per sample (one value per sample), photometric, samples per pixel, strip
    // offsets and strip byte counts. A later call with any of these tags replaces the entry.
    const std::uint32_t at = Data(data);
    Long(256, {w}).Long(257, {h}).Short(258, std::vector<std::uint16_t>(samples, bits)).Short(262, {photometric});
    return Short(277, {samples}).Long(273, {at}).Long(279, {std::uint32_t(data.size())});
  }
  TTiffBuilder& NextImage() {
    dirs_.emplace_back();
    return *this;
  }
  // The file; `loopTo` >= 0 links the last directory back to that one.
  std::vector<std::uint8_t> Bytes(int loopTo = -1) {
    // Works on a copy, so Bytes can be called more than once. Each directory takes 2 + 12 *
    // entries + 4 bytes after all the data, which keeps every directory offset even.
    std::vector<std::uint8_t> out = bytes_;
    std::vector<std::uint32_t> starts;
    for (const auto& d : dirs_) {
      starts.push_back(std::uint32_t(out.size()));
      out.resize(out.size() + 2 + 12 * d.size() + 4);
    }
    auto put16 = [&](std::size_t at, std::uint16_t v) {
      out[at + (big_ ? 1 : 0)] = std::uint8_t(v);
      out[at + (big_ ? 0 : 1)] = std::uint8_t(v >> 8);
    };
    auto put32 = [&](std::size_t at, std::uint32_t v) {
      for (int i = 0; i < 4; ++i) out[at + (big_ ? 3 - i : i)] = std::uint8_t(v >> (8 * i));
    };
    put32(4, starts[0]);
    for (std::size_t k = 0; k < dirs_.size(); ++k) {
      auto entries = dirs_[k];
      // Entries are written in ascending tag order, as TIFF directories require, whatever order
      // the test added them in.
      std::stable_sort(entries.begin(), entries.end(), [](const TEntry& a, const TEntry& b) { return a.Tag < b.Tag; });
      std::size_t at = starts[k];
      put16(at, std::uint16_t(entries.size()));
      at += 2;
      for (const TEntry& e : entries) {
        put16(at, e.Tag);
        put16(at + 2, e.Type);
        put32(at + 4, e.Count);
        if (e.Inline.empty())
          put32(at + 8, e.Value);
        else
          std::copy(e.Inline.begin(), e.Inline.end(), out.begin() + std::ptrdiff_t(at + 8));
        at += 12;
      }
      // The last directory ends the chain with 0 unless loopTo is set. With three directories and
      // loopTo 0, the third points back at the first.
      const std::uint32_t next = k + 1 < dirs_.size() ? starts[k + 1] : loopTo >= 0 ? starts[std::size_t(loopTo)] : 0;
      put32(at, next);
    }
    return out;
  }

 private:
  struct TEntry {
    std::uint16_t Tag, Type;
    std::uint32_t Count, Value;
    std::vector<std::uint8_t> Inline;
  };
  // A tag given again replaces the earlier entry.
  void Drop(std::uint16_t tag) {
    auto& d = dirs_.back();
    // Only the directory currently being built is searched.
    d.erase(std::remove_if(d.begin(), d.end(), [tag](const TEntry& e) { return e.Tag == tag; }), d.end());
  }
  TTiffBuilder& Entry(std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::vector<std::uint8_t> raw) {
    Drop(tag);
    // Up to four bytes, already in file order, are zero-padded into the value field. Anything
    // longer is stored now, and the entry keeps its offset.
    if (raw.size() <= 4) {
      raw.resize(4, 0);
      dirs_.back().push_back({tag, type, count, 0, raw});
    } else {
      dirs_.back().push_back({tag, type, count, Data(raw), {}});
    }
    return *this;
  }
  void Append16(std::vector<std::uint8_t>& v, std::uint16_t x) const {
    v.push_back(std::uint8_t(big_ ? x >> 8 : x));
    v.push_back(std::uint8_t(big_ ? x : x >> 8));
  }
  void Append32(std::vector<std::uint8_t>& v, std::uint32_t x) const {
    for (int i = 0; i < 4; ++i) v.push_back(std::uint8_t(x >> (8 * (big_ ? 3 - i : i))));
  }
  void Put16At(std::size_t at, std::uint16_t v) {
    bytes_[at + (big_ ? 1 : 0)] = std::uint8_t(v);
    bytes_[at + (big_ ? 0 : 1)] = std::uint8_t(v >> 8);
  }
  bool big_;
  std::vector<std::uint8_t> bytes_;
  std::vector<std::vector<TEntry>> dirs_;
};

}  // namespace pictavo::test
