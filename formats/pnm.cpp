/*
 * Recognizes anymap streams by their headers, tokenizes those headers and registers the anymap
 * codecs. ReadPnmToken is shared by detection and reading: IsPnmStream runs it through the magic,
 * width and height, and PnmTokenNumber turns tokens into sizes.
 */
#include "formats/pnm.h"

#include <cctype>
#include <charconv>
#include <cstdint>

#include "formats/install.h"
#include "imageio/codec_table.h"

namespace pictavo {

namespace {
bool IsAlnum(std::uint8_t c) { return std::isalnum(c) != 0; }

std::string Trim(const std::string& s) {
  const std::size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return {};
  const std::size_t b = s.find_last_not_of(" \t");
  return s.substr(a, b - a + 1);
}

}  // namespace

long long PnmTokenNumber(const std::string& t) {
  long long v = -1;
  const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  // The whole token must be digits: "12x", an empty token or a value too big for long long all
  // give -1.
  if (r.ec != std::errc() || r.ptr != t.data() + t.size() || v < 0) return -1;
  return v;
}

std::string ReadPnmToken(TStream& stream) {
  std::uint8_t c;
  for (;;) {
    // Bytes that are neither letters, digits nor '#' are skipped as separators.
    if (!stream.ReadByte(c)) return {};
    if (c == '#') {
      std::string comment;
      while (stream.ReadByte(c) && c != '\n' && c != '\r') comment += char(c);
      std::string token(1, '#');
      token += Trim(comment);
      return token;
    }
    if (IsAlnum(c)) break;
  }
  std::string token(1, char(c));
  while (stream.ReadByte(c)) {
    if (IsAlnum(c)) {
      token += char(c);
      continue;
    }
    // A comment may follow a token with no space between ("P5#..."): leave it for the
    // next call.
    if (c == '#') stream.Seek(stream.Position() - 1);
    break;
  }
  return token;
}

bool IsPnmStream(TStream& stream) {
  TPositionKeeper keep(stream);
  std::string magic;
  long long width = 0, height = 0;
  int stage = 0;  // 0 magic, 1 width, 2 height, 3 maximum
  // At most 501 tokens, comments included, are read, so endless comments or zero sizes cannot
  // stall detection.
  for (int n = 0; n < 501; ++n) {
    const std::string t = ReadPnmToken(stream);
    if (t.empty()) break;
    if (t[0] == '#') continue;
    if (stage == 0) {
      if (t.size() != 2 || t[0] != 'P' || t[1] < '1' || t[1] > '6') return false;
      magic = t;
      stage = 1;
    } else if (stage == 1) {
      width = PnmTokenNumber(t);
      // A width of 0 is skipped and the next token read as the width; -1 moves on but fails the
      // final check.
      if (width != 0) stage = 2;
    } else if (stage == 2) {
      height = PnmTokenNumber(t);
      if (height == 0) continue;
      // Bitmaps have no maximum, so their header ends here; for the others the maximum is not
      // examined.
      if (magic == "P1" || magic == "P4") break;
      stage = 3;
    } else {
      break;
    }
  }
  return width > 0 && height > 0;
}

void InstallPnmCodecs() {
  InstallFormatCodec(ftPxm, {ReadPnmStream, WritePnmStream, IsPnmStream, OpenPnmRows, CanWritePnmRows, WritePnmRows});
}

}  // namespace pictavo
