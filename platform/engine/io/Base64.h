// Base64 (RFC 4648, standard alphabet) as found in property lists and tile maps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

// Decodes `text`, skipping white space; "=" padding is optional. False (and `out` empty) for any
// other character, misplaced padding, a dangling single character, or a result above `maxBytes`.
bool base64Decode(const std::string& text, std::vector<uint8_t>& out, size_t maxBytes = size_t(64) << 20);
std::string base64Encode(const uint8_t* data, size_t size);
inline std::string base64Encode(const std::vector<uint8_t>& data) { return base64Encode(data.data(), data.size()); }

} // namespace eng
