/*
 * Writes a rectangle into a one-bit, MSB-first mask row by row and keeps the mask's X1..Y2 box in
 * step, which SelectionBox reads back as an inclusive QRect.
 */
#include "view/selection_rect.h"

#include <cstring>

namespace pictavo {

namespace {

// Sets bits x0..x1 (inclusive) of one MSB-first row.
void SetRowBits(std::uint8_t* row, int x0, int x1) {
  const int firstByte = x0 / 8, lastByte = x1 / 8;
  const std::uint8_t head = std::uint8_t(0xFF >> (x0 % 8));
  // Example: x0 3, x1 10 give head 0x1F (bits 3–7 of byte 0) and tail 0xE0 (bits 8–10 of byte 1).
  const std::uint8_t tail = std::uint8_t(0xFF << (7 - x1 % 8));
  if (firstByte == lastByte) {
    // Both ends in one byte: only bits set in both masks.
    row[firstByte] |= std::uint8_t(head & tail);
    return;
  }
  row[firstByte] |= head;
  if (lastByte > firstByte + 1) std::memset(row + firstByte + 1, 0xFF, std::size_t(lastByte - firstByte - 1));
  row[lastByte] |= tail;
}

}  // namespace

void SelectRectangle(TImageMask& mask, const QRect& area) {
  mask.Clear();
  const QRect r = area.normalized() & QRect(0, 0, mask.Width(), mask.Height());
  // The mask stays cleared when the area misses it or the mask is not one bit deep.
  if (r.isEmpty() || mask.BitsPerPixel() != 1) return;
  for (int y = r.top(); y <= r.bottom(); ++y) SetRowBits(mask.Row(y), r.left(), r.right());
  mask.X1 = r.left();
  mask.Y1 = r.top();
  mask.X2 = r.right();
  mask.Y2 = r.bottom();
}

QRect SelectionBox(const TImageMask& mask) {
  if (mask.IsEmpty()) return {};
  return QRect(QPoint(mask.X1, mask.Y1), QPoint(mask.X2, mask.Y2));
}

}  // namespace pictavo
