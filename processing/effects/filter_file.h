#pragma once
// Filter files (".flt"): the bytes 01 03 03, then the convolution record as ten 32-bit
// little-endian signed integers, 43 bytes in all.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "processing/effects/convolve.h"

namespace pictavo {

constexpr std::size_t kFilterFileSize = 43;

enum TFilterFileStatus : std::uint8_t {
  ffOk,
  // The first three bytes are not 01 03 03: the record is all zeros.
  ffWrongHeader,
  // The header is right but fewer than 40 bytes follow: the missing bytes stay zero.
  ffShort,
};

// The record a filter file's bytes give, as stored files have always been read.
TFilterFileStatus ParseFilterFile(const std::uint8_t* data, std::size_t size, TConvolutionFilter& filter);
std::vector<std::uint8_t> FormatFilterFile(const TConvolutionFilter& filter);

// Throws EStreamError when the file cannot be opened, leaving the record unchanged.
TFilterFileStatus LoadFilterFile(const std::string& path, TConvolutionFilter& filter);
// Creates or replaces the file; throws EStreamError when it cannot be written.
void SaveFilterFile(const std::string& path, const TConvolutionFilter& filter);

// A short English description of a status other than ffOk, for messages.
const char* FilterFileProblem(TFilterFileStatus status);

}  // namespace pictavo
