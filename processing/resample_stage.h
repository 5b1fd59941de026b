#pragma once
// --resample as a stage of a streamed conversion, and the argument it takes.
#include <cstdint>
#include <memory>
#include <string>

#include "imageio/row_source.h"
#include "processing/operation_table.h"
#include "processing/resample.h"

namespace pictavo {

// "WxH:FILTER" (either side -1 to keep the aspect); an error message, empty when it parses.
std::string ParseResample(const std::string& arg, std::int32_t& width, std::int32_t& height,
                          TResampleFilter& filter);

// The rows of `upstream` scaled as the whole-raster resample scales them, byte for byte;
// null when the argument does not parse or the result is not a valid size (the whole
// raster path then says why).
std::unique_ptr<TRowSource> StreamResample(std::unique_ptr<TRowSource> upstream, const std::string& arg,
                                           TOperationContext& ctx);

}  // namespace pictavo
