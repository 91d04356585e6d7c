/*
 * Decodes UTF-8 one code point at a time: both public functions step through the text by the byte
 * length decodeOne returns, and its 0 for a bad sequence ends the whole run, so no partial result
 * gets out.
 */
#include "engine/text/Utf8.h"

#include <cstdint>

namespace eng {

namespace {

// Decodes one code point at s[i]; answers the byte length, 0 when the sequence is invalid.
size_t decodeOne(const std::string& s, size_t i, char32_t* cp) {
    const auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
    const uint8_t b0 = byte(i);
    size_t len;
    char32_t v;
    char32_t min;
    if (b0 < 0x80) {
        *cp = b0;
        return 1;
    } else if ((b0 & 0xE0) == 0xC0) {
        len = 2;
        v = b0 & 0x1F;
        min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3;
        v = b0 & 0x0F;
        min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4;
        v = b0 & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    // Tested before the loop, so a sequence cut off by the end of the text is refused without
    // reading past it.
    if (i + len > s.size()) return 0;
    for (size_t k = 1; k < len; ++k) {
        const uint8_t b = byte(i + k);
        if ((b & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six low bits: E2 82 AC starts at 2, becomes 130, then 8364
        // (U+20AC).
        v = (v << 6) | (b & 0x3F);
    }
    // min refuses overlong forms: C0 80 decodes to 0, below 0x80.
    if (v < min || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0;
    *cp = v;
    return len;
}

} // namespace

bool utf8ToCodePoints(const std::string& text, std::vector<char32_t>& out) {
    out.clear();
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        const size_t n = decodeOne(text, i, &cp);
        if (n == 0) {
            out.clear();
            return false;
        }
        out.push_back(cp);
        i += n;
    }
    return true;
}

long utf8Length(const std::string& text) {
    long count = 0;
    for (size_t i = 0; i < text.size(); ++count) {
        char32_t cp = 0;
        const size_t n = decodeOne(text, i, &cp);
        if (n == 0) return -1;
        i += n;
    }
    return count;
}

} // namespace eng
