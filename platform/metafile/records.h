#pragma once
// Readers shared by the WMF and EMF record tables: points of either width, rectangles,
// colours, region data and texts.
#include <string>
#include <vector>

#include "platform/metafile/bytes.h"
#include "platform/metafile/dc_state.h"
#include "platform/metafile/player.h"

namespace pictavo::metafile {

// `count` points from `offset`, 16-bit (WMF and the EMF ...16 records) or 32-bit pairs.
std::vector<TPointF> ReadPoints(TBytes b, std::uint64_t offset, std::uint64_t count, bool wide);
// A RECTL (left, top, right, bottom) of 32-bit values.
TRectF ReadRectL(TBytes b, std::uint64_t offset);
TColorRef ReadColor(TBytes b, std::uint64_t offset);
// The rectangles of an EMF RGNDATA block of `size` bytes.
std::vector<TRectF> ReadRegionData(TBytes b, std::uint64_t offset, std::uint64_t size);

// Pen and brush styles as stored (the style word of LOGPEN / LOGBRUSH).
TLogPen MakePen(std::uint32_t style, double width, TColorRef color);
TLogBrush MakeBrush(std::uint32_t style, TColorRef color, std::uint32_t hatch);

// A LOGFONT from `offset`: 16-bit fields and an ANSI face (WMF) or 32-bit fields and a
// UTF-16 face (EMF's LOGFONTW).
TLogFont ReadLogFont(TBytes b, std::uint64_t offset, bool wide);

// Makes a pen, brush or font the current one; other objects change nothing.
void SelectInto(TDcState& dc, const TGdiObject& object);

// Single-byte text in the Windows Latin code page, as metafiles of Western systems store it.
std::u16string AnsiToUtf16(TBytes b, std::uint64_t offset, std::uint64_t count);
std::u16string Utf16Text(TBytes b, std::uint64_t offset, std::uint64_t count);
// A face name: up to `maxChars` characters, ending at the first NUL.
std::string AnsiFace(TBytes b, std::uint64_t offset, std::uint64_t maxChars);
std::string Utf16Face(TBytes b, std::uint64_t offset, std::uint64_t maxChars);

}  // namespace pictavo::metafile
