/*
 * Converts between bytes and Base64 text by regrouping bits: three bytes of 8 bits are four
 * characters of 6. Decoding collects characters in an accumulator, writes three bytes whenever it
 * holds four, and settles the one or two remaining bytes at the end. Encoding walks the same
 * groups the other way and pads the last one with "=".
 */
#include "engine/io/Base64.h"

#include "engine/base/Log.h"

namespace eng {

namespace {

// Position is the 6-bit value, so this table and sextet() must stay exact inverses.
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int sextet(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

bool isSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

} // namespace

bool base64Decode(const std::string& text, std::vector<uint8_t>& out, size_t maxBytes) {
    out.clear();
    // A cheap estimate that refuses huge input before memory is reserved. The slack of 3 lets
    // padded text through: with a limit of 1, "TQ==" estimates 3 bytes but decodes to one. The
    // exact test follows at the end.
    if (text.size() / 4 * 3 > maxBytes + 3) {
        logPrint(LogPriority::Warn, "engine", "base64 text of %zu characters exceeds the %zu-byte limit", text.size(),
                 maxBytes);
        return false;
    }
    out.reserve(text.size() / 4 * 3 + 3);
    uint32_t acc = 0;
    int have = 0;    // sextets in acc
    int padding = 0; // "=" seen; only white space and more "=" may follow
    for (unsigned char c : text) {
        if (isSpace(c)) continue;
        if (c == '=') {
            ++padding;
            continue;
        }
        int v = sextet(c);
        if (v < 0 || padding > 0) {
            logPrint(LogPriority::Warn, "engine", "base64 text has a bad character or misplaced padding");
            out.clear();
            return false;
        }
        // Four sextets fill 24 bits. "TWFu" gives 19, 22, 5 and 46, together 0x4D616E, which the
        // shifts below split into the bytes of "Man".
        acc = (acc << 6) | static_cast<uint32_t>(v);
        if (++have == 4) {
            out.push_back(static_cast<uint8_t>(acc >> 16));
            out.push_back(static_cast<uint8_t>(acc >> 8));
            out.push_back(static_cast<uint8_t>(acc));
            acc = 0;
            have = 0;
        }
    }
    // A lone sextet has 6 bits, too few for a byte. Padding, when present, must complete the group
    // of four: "TQ" and "TQ==" pass, "TQ=" does not.
    if (have == 1 || padding > 2 || (padding > 0 && (have + padding) % 4 != 0)) {
        logPrint(LogPriority::Warn, "engine", "base64 text ends in the middle of a byte");
        out.clear();
        return false;
    }
    // Two sextets are 12 bits: one byte and 4 spare bits, which are shifted out. Three are 18
    // bits: two bytes and 2 spare bits.
    if (have == 2) out.push_back(static_cast<uint8_t>(acc >> 4));
    if (have == 3) {
        out.push_back(static_cast<uint8_t>(acc >> 10));
        out.push_back(static_cast<uint8_t>(acc >> 2));
    }
    if (out.size() > maxBytes) {
        logPrint(LogPriority::Warn, "engine", "base64 data exceeds the %zu-byte limit", maxBytes);
        out.clear();
        return false;
    }
    return true;
}

std::string base64Encode(const uint8_t* data, size_t size) {
    std::string out;
    if (!data) return out;
    // Rounds up to whole groups: 4 bytes need two groups, so 8 characters.
    out.reserve((size + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= size; i += 3) {
        uint32_t v = (uint32_t(data[i]) << 16) | (uint32_t(data[i + 1]) << 8) | data[i + 2];
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    // One leftover byte fills the first character and 2 bits of the second: "M" becomes "TQ==".
    // Two leftover bytes need three characters and one "=".
    if (size - i == 1) {
        uint32_t v = uint32_t(data[i]) << 16;
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += "==";
    } else if (size - i == 2) {
        uint32_t v = (uint32_t(data[i]) << 16) | (uint32_t(data[i + 1]) << 8);
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

} // namespace eng
