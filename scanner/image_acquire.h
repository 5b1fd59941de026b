#pragma once
// The I/O component's scanner operations. They live beside the TWAIN code rather than in
// the I/O component so that the image core does not depend on the scanner; the caller
// keeps one TTwainParams per I/O component.
#include "imageio/image_io.h"
#include "scanner/twain_params.h"

namespace pictavo {

// Acquires an image into the component's bitmap and parameters; true when one was
// transferred. The image arrives in a temporary bitmap and replaces the document's only
// when the transfer is complete, so a cancel or failure leaves the document as it was.
// On success the view gets the image's resolution and is refreshed.
bool Acquire(TImageIO& io, TTwainParams& twain);
// The manager's source chooser, then the chosen (or, when none was named, the first)
// source becomes the selection; true when the user confirmed a source.
bool SelectSource(TImageIO& io, TTwainParams& twain);

}  // namespace pictavo
