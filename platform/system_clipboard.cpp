/*
 * Converts between the processing side's packed DIB bytes and Qt clipboard MIME data, and exposes
 * the desktop clipboard through the TClipboard interface. Copying wraps the DIB in a 14-byte BMP
 * file header for image/bmp and also encodes it to PNG through the bitmap conversion. Pasting
 * strips that header off an image/bmp offer or, failing that, turns any image Qt can read into a
 * clipboard DIB. Open and Close have nothing to do here, and SystemClipboard hands out one static
 * instance.
 */
#include "platform/system_clipboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <cstring>

#include "processing/dib.h"
#include "view/bitmap_image.h"

namespace pictavo {

namespace {

constexpr char kBmpType[] = "image/bmp";
constexpr char kPngType[] = "image/png";
constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kInfoHeaderSize = 40;

void PutLe32(QByteArray& bytes, std::size_t at, std::uint32_t v) {
  // Writes the value little-endian, lowest byte first, over four bytes that already exist in the
  // array.
  for (int i = 0; i < 4; ++i) bytes[qsizetype(at + i)] = char((v >> (8 * i)) & 0xFF);
}

std::uint32_t GetLe32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

// Where the pixels start inside a packed DIB: header, then the colour table or masks.
std::uint32_t PixelOffset(const TDibBytes& dib) {
  // Too short to hold an info header: the pixels are taken to start at the end.
  if (dib.size() < kInfoHeaderSize) return std::uint32_t(dib.size());
  const std::uint32_t headerSize = GetLe32(dib.data());
  // Bit count, compression and colours used sit at offsets 14, 16 and 32 of the info header.
  const std::uint16_t bitCount = std::uint16_t(dib[14] | (dib[15] << 8));
  const std::uint32_t compression = GetLe32(dib.data() + 16);
  const std::uint32_t used = GetLe32(dib.data() + 32);
  std::uint64_t table = 0;
  // An 8-bit DIB with colours-used 0 gets a 256-entry, 1024-byte table, so the pixels start at 40
  // + 1024 = 1064 and the file's offset field reads 1078.
  if (bitCount <= 8) table = 4ull * (used ? used : (1u << bitCount));
  // Compression 3 with a plain 40-byte header means three 4-byte colour masks follow the header
  // instead of a table.
  if (compression == 3 && headerSize == kInfoHeaderSize) table = 12;
  // Clamped to the DIB size so a corrupt header never points past the data.
  return std::uint32_t(std::min<std::uint64_t>(headerSize + table, dib.size()));
}

QByteArray BmpFile(const TDibBytes& dib) {
  QByteArray file(qsizetype(kFileHeaderSize), '\0');
  file[0] = 'B';
  file[1] = 'M';
  // Offset 2 holds the whole file size and offset 10 the pixel offset from the start of the file.
  PutLe32(file, 2, std::uint32_t(kFileHeaderSize + dib.size()));
  PutLe32(file, 10, std::uint32_t(kFileHeaderSize + PixelOffset(dib)));
  file.append(reinterpret_cast<const char*>(dib.data()), qsizetype(dib.size()));
  return file;
}

QByteArray PngOf(const TDibBytes& dib) {
  TBitmap bitmap;
  // A DIB the bitmap conversion rejects gets no PNG; DibToMimeData then offers only the BMP.
  if (DibToBitmap(dib, bitmap) == 0) return {};
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  BitmapToQImage(bitmap).save(&buffer, "PNG");
  return png;
}

// What another program offers: Qt's own image, else the first encoded image type Qt reads
// (the platform does not always turn image/png into an image of its own).
QImage OfferedImage(const QMimeData& data) {
  if (data.hasImage()) return qvariant_cast<QImage>(data.imageData());
  for (const QString& format : data.formats()) {
    if (!format.startsWith("image/")) continue;
    const QImage image = QImage::fromData(data.data(format));
    if (!image.isNull()) return image;
  }
  return {};
}

}  // namespace

QMimeData* DibToMimeData(const TDibBytes& dib) {
  auto* data = new QMimeData;
  data->setData(kBmpType, BmpFile(dib));
  const QByteArray png = PngOf(dib);
  if (!png.isEmpty()) data->setData(kPngType, png);
  return data;
}

std::optional<TDibBytes> MimeDataToDib(const QMimeData& data) {
  const QByteArray bmp = data.data(kBmpType);
  // Needs the "BM" signature and more than both headers' bytes; the DIB is everything after the
  // 14-byte file header, whatever the file's own offset field says.
  if (bmp.size() > qsizetype(kFileHeaderSize + kInfoHeaderSize) && bmp.startsWith("BM"))
    return TDibBytes(bmp.begin() + kFileHeaderSize, bmp.end());
  TBitmap bitmap;
  if (!QImageToBitmap(OfferedImage(data), bitmap)) return std::nullopt;
  return BitmapToClipboardDib(bitmap, 0, 0, 0, 0);
}

void TSystemClipboard::Empty() { QGuiApplication::clipboard()->clear(); }

std::optional<TDibBytes> TSystemClipboard::GetDib() const {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  if (!data) return std::nullopt;
  return MimeDataToDib(*data);
}

// QClipboard takes ownership of the MIME data it is given.
void TSystemClipboard::SetDib(TDibBytes dib) { QGuiApplication::clipboard()->setMimeData(DibToMimeData(dib)); }

TSystemClipboard& SystemClipboard() {
  static TSystemClipboard clipboard;
  return clipboard;
}

}  // namespace pictavo
