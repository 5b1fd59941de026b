#pragma once
// The connection routines. Each opens its own connection and leaves it in state 1, the
// manager staying installed in the parameters' link.
#include <string>
#include <vector>

#include "imageio/bitmap.h"
#include "imageio/params.h"
#include "imageio/progress.h"
#include "platform/twain/twain_types.h"
#include "scanner/twain_connection.h"

namespace pictavo {

class TTwainParams;

// Acquires one image from the selected source into `bitmap` and `image`; true when an
// image was transferred. The connection's error record goes to params.LastError.
bool TwainAcquire(TTwainParams& params, TImageParamsFields& image, TBitmap& bitmap, TIOProgress* progress);
// The manager's source chooser; true when the user confirmed a source, whose product
// name goes into `chosen` (empty when the chooser left the identity empty).
bool TwainSelectSource(TTwainParams& params, std::string& chosen);
void TwainEnumSources(TTwainParams& params, std::vector<twain::TW_IDENTITY>& sources);
void TwainGetCapabilities(TTwainParams& params);

}  // namespace pictavo
