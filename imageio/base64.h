#pragma once
// Binary data as printable text (RFC 4648, with padding), for JSON output.
#include <cstddef>
#include <cstdint>
#include <string>

namespace pictavo {

std::string Base64(const std::uint8_t* data, std::size_t size);

}  // namespace pictavo
