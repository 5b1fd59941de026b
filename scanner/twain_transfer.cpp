/*
 * Moves one image out of a source in state 6. TransferImage reads the image info and sizes the
 * bitmap. It then uses a memory transfer for chunky, uncompressed 1, 8 or 24-bit images when the
 * connection allows it, and a native DIB transfer otherwise. It ends the transfer on every path.
 * The memory path fills one application-owned block strip by strip and copies each strip into
 * bitmap rows through a copier chosen by bit depth. Both paths record the state they leave, and
 * TransferDone is set only for a completed image.
 */
#include "scanner/twain_transfer.h"

#include <cmath>
#include <span>

#include "platform/twain/twain_values.h"
#include "processing/dib.h"
#include "scanner/twain_connection.h"

namespace pictavo {

using namespace twain;

namespace {

using TRowCopy = void (*)(const std::uint8_t* in, std::uint8_t* row, std::uint32_t x, std::uint32_t columns);

void CopyRgb(const std::uint8_t* in, std::uint8_t* row, std::uint32_t x, std::uint32_t columns) {
  std::uint8_t* out = row + std::size_t(x) * 3;
  // The strip holds R,G,B and the bitmap row holds B,G,R, three bytes a pixel starting at x*3.
  for (std::uint32_t i = 0; i < columns; ++i, in += 3, out += 3) out[0] = in[2], out[1] = in[1], out[2] = in[0];
}

void CopyGray(const std::uint8_t* in, std::uint8_t* row, std::uint32_t x, std::uint32_t columns) {
  std::uint8_t* out = row + std::size_t(x) * 3;
  // Each gray byte fills all three channels, since 8-bit images are stored as 24-bit.
  for (std::uint32_t i = 0; i < columns; ++i, out += 3) out[0] = out[1] = out[2] = in[i];
}

void CopyBits(const std::uint8_t* in, std::uint8_t* row, std::uint32_t x, std::uint32_t columns) {
  for (std::uint32_t i = 0; i < columns; ++i) {
    const std::uint32_t to = x + i;
    // Bits are most significant first in both strip and row; example: x=5, i=4 gives to=9, reading
    // mask 0x08 of in[0] and writing mask 0x40 of row[1].
    const auto mask = std::uint8_t(0x80 >> (to % 8));
    if (in[i / 8] & (0x80 >> (i % 8))) row[to / 8] |= mask;
    else row[to / 8] &= std::uint8_t(~mask);
  }
}

struct TStripCopier {
  int BitsPerPixel;
  TRowCopy Copy;
};
constexpr TStripCopier kStripCopiers[] = {{24, CopyRgb}, {8, CopyGray}, {1, CopyBits}};

TRowCopy CopierFor(int bitsPerPixel) {
  for (const TStripCopier& s : kStripCopiers)
    if (s.BitsPerPixel == bitsPerPixel) return s.Copy;
  // Any other depth has no copier, which makes TransferImage fall back to the native transfer.
  return nullptr;
}

// Ends the transfer attempt: the state the code leaves, and the error flag when the
// dialog is hidden (with it shown the user may try again).
void Stop(TTwainConnection& c, int state, bool error) {
  c.State = state;
  if (error) c.ErrorFlag = true;
}

void Report(TTwainConnection& c, std::uint64_t rowsDone, std::int32_t length) {
  if (!c.Progress || !c.Progress->Handler || length <= 0) return;
  // Percent of the bitmap's rows reached; for example, 150 of 600 rows gives 25.
  c.Progress->Handler(c.Progress->Sender, int(std::trunc(double(rowsDone) * (100.0 / length))));
}

void MemoryTransfer(TTwainConnection& c, int bitsPerPixel) {
  TW_SETUPMEMXFER setup{};
  if (!c.Call(true, DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup)) return Stop(c, 6, true);
  // One block of the source's preferred size is reused for every strip and freed after the loop.
  TW_HANDLE block = MemAlloc(setup.Preferred);
  if (!block) return Stop(c, 6, true);
  for (;;) {
    // Every field but the memory descriptor is don't-care for the source to fill; the block is
    // marked as owned by the application.
    TW_IMAGEMEMXFER strip{TW_UINT16(TWON_DONTCARE16), TWON_DONTCARE32, TWON_DONTCARE32, TWON_DONTCARE32,
                          TWON_DONTCARE32, TWON_DONTCARE32, TWON_DONTCARE32,
                          {TWMF_APPOWNS | TWMF_HANDLE, setup.Preferred, block}};
    c.Call(true, DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &strip);
    const TW_UINT16 rc = c.ReturnCode;
    if (rc == TWRC_FAILURE || rc == TWRC_CANCEL) {
      // Failure stays in state 6 and cancel goes to 7; the error flag follows HideDialog.
      Stop(c, rc == TWRC_FAILURE ? 6 : 7, c.HideDialog);
      break;
    }
    if (rc != TWRC_SUCCESS && rc != TWRC_XFERDONE) {
      Stop(c, 6, true);
      break;
    }
    c.State = 7;
    if (!CopyStrip(strip, static_cast<const std::uint8_t*>(MemLock(block)), MemSize(block), bitsPerPixel, *c.Bitmap)) {
      // A source that describes strips outside the image is not asked again.
      Stop(c, 7, true);
      break;
    }
    Report(c, std::uint64_t(strip.YOffset) + strip.Rows, c.Bitmap->Height());
    if (rc == TWRC_XFERDONE) {
      c.TransferDone = true;
      break;
    }
    if (c.Progress && c.Progress->IsAborted()) {
      Stop(c, 7, c.HideDialog);
      break;
    }
  }
  MemFree(block);
}

void NativeTransfer(TTwainConnection& c) {
  TW_HANDLE dib = nullptr;
  c.Call(true, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib);
  const TW_UINT16 rc = c.ReturnCode;
  if (rc == TWRC_XFERDONE) {
    const std::span<const std::uint8_t> bytes(static_cast<const std::uint8_t*>(MemLock(dib)), MemSize(dib));
    // A null handle or a failed conversion is an error; state 7 is left either way.
    const bool converted = dib && DibToBitmap(bytes, *c.Bitmap) != 0;
    c.TransferDone = converted;
    Stop(c, 7, !converted);
  } else if (rc == TWRC_FAILURE || rc == TWRC_CANCEL) {
    Stop(c, rc == TWRC_FAILURE ? 6 : 7, c.HideDialog);
  } else {
    Stop(c, 6, true);
  }
  MemFree(dib);
}

// Image info into the parameters and the bitmap's format and size; false when the image
// has no size.
bool PrepareImage(TTwainConnection& c, const TW_IMAGEINFO& info) {
  TImageParamsFields& p = *c.Image;
  // Depths 1 to 8 are one sample, and 24 is three 8-bit samples; other depths leave the previous
  // sample fields.
  if (info.BitsPerPixel >= 1 && info.BitsPerPixel <= 8) p.BitsPerSample = info.BitsPerPixel, p.SamplesPerPixel = 1;
  else if (info.BitsPerPixel == 24) p.BitsPerSample = 8, p.SamplesPerPixel = 3;
  p.DpiX = std::int32_t(std::nearbyint(Fix32ToDouble(info.XResolution)));
  p.DpiY = std::int32_t(std::nearbyint(Fix32ToDouble(info.YResolution)));
  p.Width = info.ImageWidth;
  p.Height = info.ImageLength;
  p.ColorMap.clear();
  if (info.ImageWidth <= 0 || info.ImageLength <= 0) return false;
  // Only 1-bit single-sample images stay 1-bit; everything else, 8-bit gray included, becomes
  // 24-bit RGB.
  const TPixelFormat format = p.BitsPerSample == 1 && p.SamplesPerPixel == 1 ? pxMono1 : pxRgb24;
  if (c.Bitmap->PixelFormat() != format) {
    c.Bitmap->SetSize(1, 1);
    c.Bitmap->SetPixelFormat(format);
  }
  return c.Bitmap->SetSize(info.ImageWidth, info.ImageLength);
}

}  // namespace

bool CopyStrip(const TW_IMAGEMEMXFER& strip, const std::uint8_t* block, std::uint64_t blockLength, int bitsPerPixel,
               TBitmap& bitmap) {
  const TRowCopy copy = CopierFor(bitsPerPixel);
  const std::uint64_t rows = strip.Rows, columns = strip.Columns, stride = strip.BytesPerRow;
  // Zero rows succeeds with nothing copied if the depth is known; a missing copier or block fails.
  if (!copy || !block || rows == 0) return rows == 0 && copy;
  // Bytes one row occupies; for example, 100 columns at 1 bit gives 13.
  const std::uint64_t rowBytes = (columns * std::uint64_t(bitsPerPixel) + 7) / 8;
  const bool inside = std::uint64_t(strip.YOffset) + rows <= std::uint64_t(bitmap.Height()) &&
                      std::uint64_t(strip.XOffset) + columns <= std::uint64_t(bitmap.Width()) &&
                      rowBytes <= stride && (rows - 1) * stride + rowBytes <= blockLength;
  if (!inside) return false;
  for (std::uint64_t r = 0; r < rows; ++r)
    copy(block + r * stride, bitmap.RowStart(std::int32_t(strip.YOffset + r)), strip.XOffset, strip.Columns);
  return true;
}

void TransferImage(TTwainConnection& c) {
  TW_IMAGEINFO info{};
  if (!c.Call(true, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info) || !PrepareImage(c, info)) {
    c.ErrorFlag = true;
    c.EndTransfer();
    return;
  }
  // Memory strips only for what we copy: chunky, uncompressed 1, 8 or 24 bits a pixel.
  const bool memory = c.MemoryTransfer && info.PixelType <= TWPT_RGB && !info.Planar &&
                      info.Compression == TWCP_NONE && CopierFor(info.BitsPerPixel);
  if (memory) MemoryTransfer(c, info.BitsPerPixel);
  else NativeTransfer(c);
  c.EndTransfer();
}

}  // namespace pictavo
