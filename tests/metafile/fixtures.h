#pragma once
// The metafiles the tests play, shared with the robustness test and the fuzz corpus.
#include "metafile/metafile_builder.h"

namespace pictavo::test {

constexpr std::uint32_t kRed = 0x0000FF, kBlue = 0xFF0000, kGreen = 0x00FF00;  // COLORREFs

// Placeable WMF at 96 units an inch, box 0..100, a red rectangle 10..50 (pen and brush).
TBytesOut RedRectangleWmf(std::int16_t boxSize = 100);
// The same with a line of text in black at (10, 60) and a font of 20 units.
TBytesOut TextWmf();
// EMF of frame 0..2540 x 0..2540 (1 inch) with a blue polygon filling 20..80 of the
// reference device's 100 pixels (so the middle of the picture), and text below it.
TBytesOut PolygonEmf();
// EMF with a 2 x 2 bitmap (red, green / blue, white) stretched over the whole picture.
TBytesOut BitmapEmf();

// Files that use many kinds of record, for the robustness tests and the fuzz corpus;
// `records` receives the offset of each record.
TBytesOut ManyRecordsWmf(std::vector<std::size_t>* records = nullptr);
TBytesOut ManyRecordsEmf(std::vector<std::size_t>* records = nullptr);

}  // namespace pictavo::test
