// The EXIF block of a JPEG file: a small TIFF structure in APP1, read by the TIFF reader.
#include <cstring>

#include "formats/jpeg.h"
#include "formats/tiff.h"

namespace pictavo {

namespace {

// "Exif", two zero bytes and the smallest TIFF header.
constexpr std::size_t kMinExifBlock = 14;
// The TIFF header starts after "Exif" and its two zero bytes, so TIFF offsets count from this
// point.
constexpr std::size_t kTiffOffset = 6;

// Only the Exif fields are copied, so the caller's other parameters keep their values. The image
// description is taken from the TIFF description field that the TIFF reader filled.
void CopyExifFields(const TImageParams& from, TImageParams& to) {
  to.ExifImageDescription = from.TiffImageDescription;
  to.ExifMake = from.ExifMake;
  to.ExifModel = from.ExifModel;
  to.ExifOrientation = from.ExifOrientation;
  to.ExifXResolution = from.ExifXResolution;
  to.ExifYResolution = from.ExifYResolution;
  to.ExifResolutionUnit = from.ExifResolutionUnit;
  to.ExifSoftware = from.ExifSoftware;
  to.ExifDateTime = from.ExifDateTime;
  to.ExifWhitePoint = from.ExifWhitePoint;
  to.ExifPrimaryChromaticities = from.ExifPrimaryChromaticities;
  to.ExifYCbCrCoefficients = from.ExifYCbCrCoefficients;
  to.ExifYCbCrPositioning = from.ExifYCbCrPositioning;
  to.ExifReferenceBlackWhite = from.ExifReferenceBlackWhite;
  to.ExifCopyright = from.ExifCopyright;
  to.ExifExposureTime = from.ExifExposureTime;
  to.ExifFNumber = from.ExifFNumber;
  to.ExifExposureProgram = from.ExifExposureProgram;
  to.ExifISOSpeedRatings = from.ExifISOSpeedRatings;
  to.ExifExifVersion = from.ExifExifVersion;
  to.ExifDateTimeOriginal = from.ExifDateTimeOriginal;
  to.ExifDateTimeDigitized = from.ExifDateTimeDigitized;
  to.ExifCompressedBitsPerPixel = from.ExifCompressedBitsPerPixel;
  to.ExifShutterSpeedValue = from.ExifShutterSpeedValue;
  to.ExifApertureValue = from.ExifApertureValue;
  to.ExifBrightnessValue = from.ExifBrightnessValue;
  to.ExifExposureBiasValue = from.ExifExposureBiasValue;
  to.ExifMaxApertureValue = from.ExifMaxApertureValue;
  to.ExifSubjectDistance = from.ExifSubjectDistance;
  to.ExifMeteringMode = from.ExifMeteringMode;
  to.ExifLightSource = from.ExifLightSource;
  to.ExifFlash = from.ExifFlash;
  to.ExifFocalLength = from.ExifFocalLength;
  to.ExifSubsecTime = from.ExifSubsecTime;
  to.ExifSubsecTimeOriginal = from.ExifSubsecTimeOriginal;
  to.ExifSubsecTimeDigitized = from.ExifSubsecTimeDigitized;
  to.ExifFlashPixVersion = from.ExifFlashPixVersion;
  to.ExifColorSpace = from.ExifColorSpace;
  to.ExifExifImageWidth = from.ExifExifImageWidth;
  to.ExifExifImageHeight = from.ExifExifImageHeight;
  to.ExifRelatedSoundFile = from.ExifRelatedSoundFile;
  to.ExifFocalPlaneXResolution = from.ExifFocalPlaneXResolution;
  to.ExifFocalPlaneYResolution = from.ExifFocalPlaneYResolution;
  to.ExifFocalPlaneResolutionUnit = from.ExifFocalPlaneResolutionUnit;
  to.ExifExposureIndex = from.ExifExposureIndex;
  to.ExifSensingMethod = from.ExifSensingMethod;
  to.ExifFileSource = from.ExifFileSource;
  to.ExifSceneType = from.ExifSceneType;
}

}  // namespace

bool ReadExifBlock(const std::uint8_t* data, std::size_t length, TImageParams& params) {
  // The five-byte compare includes the zero byte after "Exif".
  if (length < kMinExifBlock || std::memcmp(data, "Exif", 5) != 0) return false;
  TImageParams exif;
  TByteSpanStream stream(data + kTiffOffset, std::int64_t(length - kTiffOffset));
  std::int32_t imageCount = 0;
  TBitmap scratch;
  TLocalProgress fieldsRead;
  // The first read goes into a scratch bitmap and a scratch parameter set, with its own local
  // progress, so a failure is reported there and not to the caller. Only the Exif fields are kept
  // from this read.
  ReadTiffStream(scratch, stream, imageCount, nullptr, true, fieldsRead.Link, &exif);
  CopyExifFields(exif, params);
  // Setting the image index to 1 and rewinding lets the second read decode that image into
  // ExifThumbnail.
  exif.TiffImageIndex = 1;
  stream.Seek(0);
  TLocalProgress thumbnailRead;
  // The outcome of this read is not checked. The function returns true once the signature matched,
  // whether or not a thumbnail was found.
  ReadTiffStream(params.ExifThumbnail, stream, imageCount, nullptr, false, thumbnailRead.Link, &exif);
  return true;
}

}  // namespace pictavo
