#pragma once
// The I/O parameters of one image: what a reader found in the file and what the next
// writer obeys.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "imageio/bitmap.h"
#include "imageio/metadata_lists.h"
#include "imageio/types.h"

namespace pictavo {

class TStream;
class TImageIO;

// Format codes, the same everywhere (dispatch, registry, dialogs).
enum TFileType : std::int32_t {
  ftNone = 0, ftTiff = 1, ftGif = 2, ftJpeg = 3, ftPcx = 4, ftBmp = 5, ftIco = 6, ftCur = 7,
  ftPng = 8, ftWmf = 9, ftEmf = 10, ftTga = 11, ftPxm = 12,
};
constexpr int kFileTypeCount = 13;

enum TTiffCompression : std::uint8_t {
  tcUncompressed = 0, tcCcitt1d = 1, tcG3Fax1d = 2, tcG3Fax2d = 3, tcG4Fax = 4, tcLzw = 5,
  tcOldJpeg = 6, tcJpeg = 7, tcPackBits = 8, tcDeflate = 9,
};
enum TTiffPhotometric : std::uint8_t {
  tpWhiteIsZero = 0, tpBlackIsZero = 1, tpRgb = 2, tpRgbPalette = 3, tpTranspMask = 4,
  tpCmyk = 5, tpYCbCr = 6, tpCieLab = 7,
};
enum TJpegColorSpace : std::uint8_t { jcRgb = 0, jcGrayScale = 1, jcYCbCr = 2, jcCmyk = 3, jcYCbCrK = 4 };

// LZW hooks. A GIF decoder fills width x height palette indices (top row first, display
// order) from a stream positioned at the minimum code size byte and leaves the stream
// after the terminating block. A GIF encoder writes the minimum code size, the data
// sub-blocks and the terminator for the indices it is given.
using TGifLzwDecoder = void (*)(TStream& stream, std::int32_t height, std::int32_t width,
                                std::uint8_t* indices, bool interlaced);
using TGifLzwEncoder = void (*)(TStream& stream, std::int32_t height, std::int32_t width,
                                bool interlaced, const std::uint8_t* indices, int bitsPerPixel);
// TIFF LZW decoder: called for each row with the whole strip (the same input on every
// call of a strip; the decoder keeps its position in `state`) and the row's byte length;
// returns the decoded row or nullptr on failure. After a strip's last row it is called
// once with input == nullptr to release `state`.
using TTiffLzwDecoder = const std::uint8_t* (*)(const std::uint8_t* input, std::int64_t inputLength,
                                                std::int64_t rowLength, void** state);
// TIFF LZW encoder: called for each row; after the last row once with row == nullptr to
// finish. Returns false when the output could not be written.
using TTiffLzwEncoder = bool (*)(const std::uint8_t* row, std::int64_t length, TStream& out,
                                 void** state);

// The process-wide hooks, empty at start; the program fills them at start-up.
struct TLzwHooks {
  TGifLzwDecoder GifDecoder = nullptr;
  TGifLzwEncoder GifEncoder = nullptr;
  TTiffLzwDecoder TiffDecoder = nullptr;
  TTiffLzwEncoder TiffEncoder = nullptr;
};
TLzwHooks& ProcessLzwHooks();

// The screen's logical resolution, read once at start; 96 when there is no screen.
void SetDefaultResolution(std::int32_t dpiX, std::int32_t dpiY);
std::int32_t DefaultDpiX();
std::int32_t DefaultDpiY();

// Today's date at 00:00, as days since 1899-12-30 (the date-time of Targa files).
double TodayAsDateTime();

// Every field of the record with its default; copyable so that Reset and Assign are
// one assignment each.
struct TImageParamsFields {
  std::int32_t BitsPerSample = 8;
  std::int32_t SamplesPerPixel = 3;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::int32_t DpiX = 96;
  std::int32_t DpiY = 96;
  std::int32_t FileType = ftNone;

  std::uint8_t TiffCompression = tcUncompressed;
  std::int32_t TiffImageIndex = 0;
  std::uint8_t TiffPhotometric = tpRgb;
  std::int32_t TiffPlanarConfig = 1;
  std::int32_t TiffXPos = 0;
  std::int32_t TiffYPos = 0;
  std::string TiffDocumentName;
  std::string TiffImageDescription;
  std::string TiffPageName;
  std::int32_t TiffPageNumber = 0;
  std::int32_t TiffPageCount = 0;
  TTiffLzwDecoder TiffLzwDecompress = nullptr;
  TTiffLzwEncoder TiffLzwCompress = nullptr;
  bool TiffEnableAdjustOrientation = true;

  std::string GifVersion = "GIF89a";
  std::int32_t GifImageIndex = 0;
  std::int32_t GifXPos = 0;
  std::int32_t GifYPos = 0;
  std::int32_t GifDelayTime = 0;
  bool GifTransparent = false;
  TBgrTriple GifTranspColor{};
  bool GifInterlaced = false;
  std::int32_t GifWinWidth = 0;
  std::int32_t GifWinHeight = 0;
  TBgrTriple GifBackground{};
  std::int32_t GifRatio = 0;
  TGifLzwDecoder GifLzwDecompressor = nullptr;
  TGifLzwEncoder GifLzwCompressor = nullptr;

  std::uint8_t JpegColorSpace = jcYCbCr;
  std::int32_t JpegQuality = 50;
  std::uint8_t JpegDctMethod = 0;
  bool JpegOptimalHuffman = false;
  std::int32_t JpegSmoothing = 0;
  bool JpegProgressive = false;
  std::uint8_t JpegScale = 1;
  TMarkerList JpegMarkers;
  std::int32_t JpegScaleUsed = 1;
  std::int32_t JpegWarningCount = 0;
  std::int32_t JpegWarningCode = 0;

  std::int32_t PcxVersion = 5;
  std::uint8_t PcxCompression = 1;

  std::uint8_t BmpVersion = 1;
  std::uint8_t BmpCompression = 0;

  std::int32_t IcoImageIndex = 0;
  TBgrTriple IcoBackground{255, 255, 255};
  std::int32_t CurImageIndex = 0;
  std::int32_t CurXHotSpot = 0;
  std::int32_t CurYHotSpot = 0;
  TBgrTriple CurBackground{255, 255, 255};

  bool PngInterlaced = false;
  TBgrTriple PngBackground{};
  std::uint8_t PngFilter = 0;
  std::int32_t PngCompression = 5;

  std::int32_t TgaXPos = 0;
  std::int32_t TgaYPos = 0;
  bool TgaCompressed = true;
  std::string TgaDescription;
  std::string TgaAuthor;
  double TgaDate = 0;
  std::string TgaName;
  TBgrTriple TgaBackground{};
  double TgaAspectRatio = 1.0;
  double TgaGamma = 2.2;
  bool TgaGrayLevel = false;

  TIptcList IptcInfo;
  std::vector<std::string> PxmComments;
  TBitmap ExifThumbnail{1, 1};

  std::string ExifImageDescription;
  std::string ExifMake;
  std::string ExifModel;
  std::int32_t ExifOrientation = 0;
  double ExifXResolution = 0;
  double ExifYResolution = 0;
  std::int32_t ExifResolutionUnit = 0;
  std::string ExifSoftware;
  std::string ExifDateTime;
  std::array<double, 2> ExifWhitePoint{};
  std::array<double, 6> ExifPrimaryChromaticities{};
  std::array<double, 3> ExifYCbCrCoefficients{};
  std::int32_t ExifYCbCrPositioning = 0;
  std::array<double, 6> ExifReferenceBlackWhite{};
  std::string ExifCopyright;
  double ExifExposureTime = 0;
  double ExifFNumber = 0;
  std::int32_t ExifExposureProgram = 0;
  std::array<std::int32_t, 2> ExifISOSpeedRatings{};
  std::string ExifExifVersion;
  std::string ExifDateTimeOriginal;
  std::string ExifDateTimeDigitized;
  double ExifCompressedBitsPerPixel = 0;
  double ExifShutterSpeedValue = 0;
  double ExifApertureValue = 0;
  double ExifBrightnessValue = 0;
  double ExifExposureBiasValue = 0;
  double ExifMaxApertureValue = 0;
  double ExifSubjectDistance = 0;
  std::int32_t ExifMeteringMode = 0;
  std::int32_t ExifLightSource = 0;
  std::int32_t ExifFlash = 0;
  double ExifFocalLength = 0;
  std::string ExifSubsecTime;
  std::string ExifSubsecTimeOriginal;
  std::string ExifSubsecTimeDigitized;
  std::string ExifFlashPixVersion;
  std::int32_t ExifColorSpace = 0;
  std::int32_t ExifExifImageWidth = 0;
  std::int32_t ExifExifImageHeight = 0;
  std::string ExifRelatedSoundFile;
  double ExifFocalPlaneXResolution = 0;
  double ExifFocalPlaneYResolution = 0;
  std::int32_t ExifFocalPlaneResolutionUnit = 0;
  double ExifExposureIndex = 0;
  std::int32_t ExifSensingMethod = 0;
  std::int32_t ExifFileSource = 0;
  std::int32_t ExifSceneType = 0;

  std::string FileName;
  std::vector<TBgrTriple> ColorMap;
  std::int32_t ColorMapCount() const { return std::int32_t(ColorMap.size()); }
  std::int32_t GifImageCount = 0;
  std::int32_t TiffImageCount = 0;
};

class TImageParams : public TImageParamsFields {
 public:
  explicit TImageParams(TImageIO* owner = nullptr);
  TImageParams(const TImageParams&) = delete;
  TImageParams& operator=(const TImageParams&) = delete;

  void Reset();
  // Copies every field but the owner and the JPEG warning counters.
  void Assign(const TImageParams& source);

  TImageIO* OwnerIO = nullptr;
};

}  // namespace pictavo
