#pragma once
// --convolve as a stage of a streamed conversion: each row needs only its neighbours
// above and below, so the stage keeps two rows of the band before.
#include <memory>
#include <string>

#include "imageio/row_source.h"
#include "processing/operation_table.h"

namespace pictavo {

// The rows of `upstream` convolved as the whole-raster --convolve does, byte for byte;
// null when the argument does not parse or the rows are not 24-bit.
std::unique_ptr<TRowSource> StreamConvolve(std::unique_ptr<TRowSource> upstream, const std::string& arg,
                                           TOperationContext& ctx);

}  // namespace pictavo
