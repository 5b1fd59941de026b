#pragma once
// The acquisition parameters' fields by name, for the CLI's --twain: each sets the value
// to request (a capability list's current value, a flag, a text, the frame as four
// numbers).
#include <string>

#include "scanner/twain_params.h"

namespace pictavo {

// Sets the field from text; returns an error message, empty on success.
std::string SetTwainField(TTwainParams& params, const std::string& field, const std::string& value);

}  // namespace pictavo
