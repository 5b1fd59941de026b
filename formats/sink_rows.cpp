/*
 * Feeds a writer the rows of a TRowSource from the top, in the form a TRowForm asks for. The
 * constructor fixes the output byte order and row size once. Next then takes the source's
 * preferred band and either passes it on untouched or converts each of its rows into converted_,
 * which is reused and overwritten on every call. The only conversions are expanding 1-bit rows to
 * three bytes a pixel and swapping the red and blue bytes.
 */
#include "formats/sink_rows.h"

#include <algorithm>
#include <cstring>

#include "formats/rgb_swap.h"

namespace pictavo {

namespace {

// Converted bands stay small enough to sit in the cache while the writer takes them.
constexpr std::int64_t kConvertedBandBytes = 256 * 1024;

}  // namespace

void ExpandMonoRow(const std::uint8_t* bits, std::uint8_t* out, std::int32_t width) {
  for (std::int32_t x = 0; x < width; ++x, out += 3) {
    // Bit 7 of the first byte is pixel 0; for x = 9 the byte is bits[1] and the mask is 0x80 >> 1
    // = 0x40.
    const std::uint8_t v = (bits[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
    out[0] = out[1] = out[2] = v;
  }
}

TRowFeed::TRowFeed(TRowSource& source, TRowForm form) : source_(source), form_(form) {
  const TRowLayout& l = source.Layout();
  const bool mono = l.Format == pxMono1;
  // A 1-bit source under rfAnyOrder24 is reported as BGR; its expanded pixels have three equal
  // bytes, so the order does not matter.
  rgbOrder_ = form == rfRgb24 || (form == rfAnyOrder24 && !mono && l.RgbOrder);
  rowBytes_ = form == rfMono1 ? l.RowBytes() : std::int64_t(l.Width) * 3;
}

bool TRowFeed::NeedsConversion() const {
  const TRowLayout& l = source_.Layout();
  if (form_ == rfMono1) return false;
  if (l.Format == pxMono1) return true;
  return form_ != rfAnyOrder24 && l.RgbOrder != rgbOrder_;
}

void TRowFeed::Convert(const std::uint8_t* from, std::uint8_t* to) const {
  const TRowLayout& l = source_.Layout();
  if (l.Format == pxMono1)
    ExpandMonoRow(from, to, l.Width);
  else
    SwapRedBlue(from, to, std::size_t(l.Width));
}

TRowBand TRowFeed::Next() {
  const std::int32_t left = source_.Layout().Height - next_;
  if (left <= 0) return {};
  std::int32_t count = std::clamp(source_.PreferredRows(), 1, left);
  const bool convert = NeedsConversion();
  // Example: a converted row of 3000 pixels takes 9000 bytes, so 262144 / 9000 allows 29 rows, and
  // never fewer than one.
  if (convert) count = std::int32_t(std::clamp<std::int64_t>(kConvertedBandBytes / std::max<std::int64_t>(rowBytes_, 1), 1, count));
  const TRowBand band = source_.Rows(next_, count);
  next_ += count;
  if (!convert) return band;
  converted_.resize(std::size_t(rowBytes_ * count));
  for (std::int32_t i = 0; i < count; ++i) Convert(band.Row(i), converted_.data() + i * rowBytes_);
  return {converted_.data(), rowBytes_, count};
}

}  // namespace pictavo
