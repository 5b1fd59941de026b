#pragma once
// The tag values of one TIFF directory that decoding needs, and the parameters record
// fields a read fills from the directory and its EXIF directory.
#include <cstdint>
#include <string>
#include <vector>

#include "formats/tiff_dir.h"
#include "imageio/params.h"

namespace pictavo {

enum TTiffTag : std::uint16_t {
  tgImageWidth = 256, tgImageLength = 257, tgBitsPerSample = 258, tgCompression = 259,
  tgPhotometric = 262, tgFillOrder = 266, tgDocumentName = 269, tgImageDescription = 270,
  tgMake = 271, tgModel = 272, tgStripOffsets = 273, tgOrientation = 274, tgSamplesPerPixel = 277,
  tgRowsPerStrip = 278, tgStripByteCounts = 279, tgXResolution = 282, tgYResolution = 283,
  tgPlanarConfig = 284, tgPageName = 285, tgXPosition = 286, tgYPosition = 287, tgT4Options = 292,
  tgResolutionUnit = 296, tgPageNumber = 297, tgSoftware = 305, tgDateTime = 306, tgPredictor = 317,
  tgWhitePoint = 318, tgPrimaryChromaticities = 319, tgColorMap = 320, tgTileWidth = 322,
  tgTileLength = 323, tgTileOffsets = 324, tgTileByteCounts = 325, tgExtraSamples = 338, tgSampleFormat = 339,
  tgJpegTables = 347, tgJpegProc = 512, tgJpegInterchange = 513, tgJpegInterchangeLength = 514,
  tgYCbCrCoefficients = 529, tgYCbCrSubsampling = 530, tgYCbCrPositioning = 531, tgReferenceBlackWhite = 532,
  tgCopyright = 33432, tgExifIfd = 34665,
};

// Compression codes as stored in files.
enum TTiffFileCompression : std::uint32_t {
  cmNone = 1, cmCcittRle = 2, cmGroup3 = 3, cmGroup4 = 4, cmLzw = 5, cmOldJpeg = 6, cmJpeg = 7,
  cmDeflate = 8, cmPackBits = 32773, cmOldDeflate = 32946,
};

struct TTiffInfo {
  std::uint32_t Width = 0, Height = 0;
  std::uint32_t BitsPerSample = 1, SamplesPerPixel = 1;
  std::uint32_t SampleFormat = 1;
  bool MixedBitsPerSample = false;
  std::uint32_t Compression = cmNone;
  std::uint32_t Photometric = 2;
  std::uint32_t FillOrder = 1;
  std::uint32_t Orientation = 1;
  std::uint32_t RowsPerStrip = 0;
  std::uint32_t PlanarConfig = 1;
  std::uint32_t T4Options = 0;
  std::uint32_t Predictor = 1;
  std::uint32_t ExtraSamples = 0;
  std::int64_t TileWidth = -1, TileLength = -1;
  std::uint32_t JpegProc = 0, JpegInterchange = 0, JpegInterchangeLength = 0;
  std::string Software;
  bool BigEndian = false;
};

// Reads the decoding values of a directory (defaults for missing tags, the bilevel rule
// applied to the photometric).
TTiffInfo ReadTiffInfo(const TTiffDirectory& dir);
// Fills the parameters record from the directory, its EXIF directory (may be null) and
// the decoding values.
void FillTiffParams(const TTiffDirectory& dir, const TTiffDirectory* exif, const TTiffInfo& info,
                    TImageParams& params);
// The palette of a ColorMap tag: 2^BitsPerSample entries (at most 256, at most what the
// tag holds); empty without the tag.
std::vector<TBgrTriple> ReadTiffPalette(const TTiffDirectory& dir, std::uint32_t bitsPerSample);

}  // namespace pictavo
