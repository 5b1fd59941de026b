#pragma once
// Turning what a SANE device sends into a scanned page: one frame (gray or interleaved
// RGB) or three single-colour frames, of 1, 8 or 16 bits a sample, each line
// `bytes_per_line` long. SANE's 1 is black; 16-bit samples are in host order.
#include <cstdint>
#include <vector>

#include "platform/twain/scanned_page.h"

namespace pictavo::twain {

struct TSaneFrame {
  int Format = 0;           // SANE_FRAME_GRAY, RGB, RED, GREEN or BLUE
  int Depth = 8;
  std::int32_t PixelsPerLine = 0;
  std::int32_t BytesPerLine = 0;
  std::int32_t Lines = 0;   // whole lines in Data (hand scanners report none in advance)
  std::vector<std::uint8_t> Data;
};

// Builds the page from the frames of one scan; false when they do not fit together
// (sizes that differ, missing colours, lines shorter than their pixels).
bool AssembleFrames(const std::vector<TSaneFrame>& frames, TScannedPage& page);

}  // namespace pictavo::twain
