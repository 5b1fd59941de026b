/*
 * Reads and writes the Targa extension area and footer, mapping author, name, date, background,
 * aspect ratio and gamma to and from TImageParams. Reading finds the footer in the stream's last
 * bytes and follows its offset, counted from the image's start, to the area; any failure leaves
 * the defaults. Writing fills a zeroed area and appends a footer pointing back at it. Numbers are
 * little-endian, and the date is a day count with the time of day as a fraction.
 */
#include "formats/tga.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>

namespace pictavo {

namespace {

constexpr char kSignature[18] = "TRUEVISION-XFILE.";  // with its terminating zero
// Days from 1899-12-30, where the date-time count starts, to 1970-01-01.
constexpr int kDaysBeforeUnixEpoch = 25569;
constexpr int kSecondsPerDay = 86400;

std::uint16_t U16(const std::uint8_t* p) { return std::uint16_t(p[0] | (p[1] << 8)); }
std::uint32_t U32(const std::uint8_t* p) { return std::uint32_t(U16(p)) | (std::uint32_t(U16(p + 2)) << 16); }

void PutU16(std::uint8_t* p, std::uint32_t v) {
  p[0] = std::uint8_t(v);
  p[1] = std::uint8_t(v >> 8);
}
void PutU32(std::uint8_t* p, std::uint32_t v) {
  PutU16(p, v);
  PutU16(p + 2, v >> 16);
}

// A zero-terminated text of at most `size` bytes.
std::string Text(const std::uint8_t* p, std::size_t size) {
  const void* end = std::memchr(p, 0, size);
  return std::string(reinterpret_cast<const char*>(p),
                     end ? std::size_t(static_cast<const std::uint8_t*>(end) - p) : size);
}

// The date and time of the extension area as a date-time value; false for impossible ones.
bool DecodeDate(const std::uint8_t* e, double& value) {
  using namespace std::chrono;
  const unsigned month = U16(e + 367), day = U16(e + 369), hour = U16(e + 373), minute = U16(e + 375),
                 second = U16(e + 377);
  const int year = U16(e + 371);
  if (month == 0 || day == 0 || year == 0) return false;
  const year_month_day date{std::chrono::year{year}, std::chrono::month{month}, std::chrono::day{day}};
  if (!date.ok() || hour > 23 || minute > 59 || second > 59) return false;
  const int days = sys_days(date).time_since_epoch().count() + kDaysBeforeUnixEpoch;
  // Example: noon on the Unix epoch day gives 25569 + 43200 / 86400 = 25569.5.
  value = days + double(hour * 3600 + minute * 60 + second) / kSecondsPerDay;
  return true;
}

void EncodeDate(double value, std::uint8_t* e) {
  using namespace std::chrono;
  if (!std::isfinite(value)) return;
  double whole = std::floor(value);
  // The fraction is rounded to whole seconds; one that rounds up to a full day moves into the next
  // day, so 23:59:59.6 becomes midnight of the day after.
  long long seconds = std::llround((value - whole) * kSecondsPerDay);
  if (seconds >= kSecondsPerDay) {
    whole += 1;
    seconds -= kSecondsPerDay;
  }
  const year_month_day date{sys_days{days{static_cast<long long>(whole) - kDaysBeforeUnixEpoch}}};
  // Dates outside the 16-bit year field, or ones chrono cannot represent, leave the date fields as
  // they were, which the writer has zeroed.
  if (!date.ok() || int(date.year()) < 0 || int(date.year()) > 65535) return;
  PutU16(e + 367, unsigned(date.month()));
  PutU16(e + 369, unsigned(date.day()));
  PutU16(e + 371, std::uint32_t(int(date.year())));
  PutU16(e + 373, std::uint32_t(seconds / 3600));
  PutU16(e + 375, std::uint32_t(seconds / 60 % 60));
  PutU16(e + 377, std::uint32_t(seconds % 60));
}

// Zero in either part means the field is unset and gives the fallback, so a stored 0/0 reads as
// 1.0 for the aspect ratio and 2.2 for gamma.
double Ratio(const std::uint8_t* p, double fallback) {
  const std::uint16_t num = U16(p), den = U16(p + 2);
  return num != 0 && den != 0 ? double(num) / den : fallback;
}

// A ratio as a numerator over 10000; larger values, which do not fit 16 bits that way, use
// the largest power-of-ten denominator that keeps the numerator within 16 bits.
void PutRatio(std::uint8_t* p, double value) {
  // Example: 2.2 is stored as 22000/10000; 10.0 would need 100000, so the denominator drops to
  // 1000 and 10000/1000 is stored. Zero, negative or non-finite values store 0/10000, which reads
  // back as the fallback.
  std::uint32_t num = 0, den = 10000;
  if (std::isfinite(value) && value > 0) {
    for (; den > 1 && value * den > 65535; den /= 10) {
    }
    num = std::uint32_t(std::min(65535.0, std::trunc(value * den)));
  }
  PutU16(p, num);
  PutU16(p + 2, den);
}

void PutText(std::uint8_t* p, const std::string& text) {
  // At most 40 bytes go into a 41-byte field of a zeroed area, so the terminating zero always
  // remains.
  std::memcpy(p, text.data(), std::min<std::size_t>(text.size(), 40));
}

void SetDefaults(TImageParams& params) {
  params.TgaAuthor.clear();
  params.TgaName.clear();
  params.TgaDate = TodayAsDateTime();
  params.TgaBackground = {};
  params.TgaAspectRatio = 1.0;
  params.TgaGamma = 2.2;
}

}  // namespace

void ReadTgaExtension(TStream& stream, std::int64_t start, TImageParams& params) {
  SetDefaults(params);
  // Everything from `start` to the stream's end is taken as the file, so the footer is its last 26
  // bytes and its offset counts from `start`.
  const std::int64_t size = stream.Size() - start;
  std::uint8_t footer[kTgaFooterSize];
  if (size < kTgaFooterSize) return;
  stream.Seek(start + size - kTgaFooterSize);
  if (!stream.ReadExact(footer, kTgaFooterSize) || std::memcmp(footer + 8, kSignature, 18) != 0) return;
  const std::int64_t offset = U32(footer);
  std::array<std::uint8_t, kTgaExtensionSize> e{};
  // An offset of zero means there is no area; one whose 495 bytes would pass the end of the data
  // is ignored.
  if (offset == 0 || offset + kTgaExtensionSize > size) return;
  stream.Seek(start + offset);
  if (!stream.ReadExact(e.data(), kTgaExtensionSize)) return;
  params.TgaAuthor = Text(&e[2], 41);
  double date;
  if (DecodeDate(e.data(), date)) params.TgaDate = date;
  params.TgaName = Text(&e[379], 41);
  // The writer stores red, green and blue at 471, 472 and 473; the triple is built from them in
  // reverse.
  params.TgaBackground = {e[473], e[472], e[471]};
  params.TgaAspectRatio = Ratio(&e[474], 1.0);
  params.TgaGamma = Ratio(&e[478], 2.2);
}

bool WriteTgaExtension(TStream& stream, std::int64_t start, const TImageParams& params) {
  // The area goes where the stream stands, after the pixel data, and the footer records that place
  // relative to the image's start.
  const std::int64_t offset = stream.Position() - start;
  std::array<std::uint8_t, kTgaExtensionSize> e{};
  PutU16(&e[0], kTgaExtensionSize);
  PutText(&e[2], params.TgaAuthor);
  EncodeDate(params.TgaDate, e.data());
  PutText(&e[379], params.TgaName);
  e[471] = params.TgaBackground.Red;
  e[472] = params.TgaBackground.Green;
  e[473] = params.TgaBackground.Blue;
  PutRatio(&e[474], params.TgaAspectRatio);
  PutRatio(&e[478], params.TgaGamma);
  std::array<std::uint8_t, kTgaFooterSize> footer{};
  PutU32(&footer[0], std::uint32_t(offset));
  std::memcpy(&footer[8], kSignature, 18);
  return stream.WriteExact(e.data(), kTgaExtensionSize) && stream.WriteExact(footer.data(), kTgaFooterSize);
}

}  // namespace pictavo
