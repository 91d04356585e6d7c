// UTF-8 to code points for the text labels.
//
// Strict decoding: overlong forms, surrogates, values above U+10FFFF and truncated or stray
// continuation bytes make the whole text invalid (labels then show nothing rather than garbage).
#pragma once

#include <string>
#include <vector>

namespace eng {

// Appends nothing and answers false when `text` is not valid UTF-8; `out` is cleared first.
bool utf8ToCodePoints(const std::string& text, std::vector<char32_t>& out);
// Number of code points, or -1 for invalid UTF-8.
long utf8Length(const std::string& text);

} // namespace eng
