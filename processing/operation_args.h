#pragma once
// Parsing of the CLI operations' arguments: integer lists, sizes, colours and filter
// names. Each returns an error message naming what was wrong, empty on success.
#include <cstdint>
#include <string>
#include <vector>

#include "imageio/types.h"
#include "processing/resample.h"

namespace pictavo {

// `count` integers separated by `separator`, each within min..max.
std::string ParseInts(const std::string& text, std::size_t count, char separator, std::int64_t min, std::int64_t max,
                      std::vector<std::int64_t>& out);
// "WxH"; with `allowAspect`, one side may be -1 to follow the aspect ratio.
std::string ParseSize(const std::string& text, bool allowAspect, std::int32_t& width, std::int32_t& height);
// "R,G,B" with each channel 0..255.
std::string ParseColour(const std::string& text, TBgrTriple& colour);
// "R,G,B:R,G,B".
std::string ParseColourPair(const std::string& text, TBgrTriple& low, TBgrTriple& high);
// A real number, finite.
std::string ParseNumber(const std::string& text, double& value);
// A filter name as the size dialog lists it, in lower case.
std::string ParseFilter(const std::string& text, TResampleFilter& filter);
// Splits at the first `separator`; `rest` is empty (and `hasRest` false) without one.
void SplitOnce(const std::string& text, char separator, std::string& first, std::string& rest, bool& hasRest);

}  // namespace pictavo
