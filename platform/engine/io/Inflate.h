// Inflating compressed bytes (zlib, gzip or raw deflate), as tile-map layers and embedded
// particle textures store them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace eng {

enum class CompressedFormat {
    Auto, // zlib or gzip, told apart by the header
    Zlib,
    Gzip,
    RawDeflate,
};

// Inflates one stream into `out`. False (and `out` empty) with a log line when the data is damaged
// or truncated, or when the result would exceed `maxBytes`. Bytes after the end of the stream are
// ignored.
bool inflateBytes(const uint8_t* data, size_t size, std::vector<uint8_t>& out, size_t maxBytes = size_t(64) << 20,
                  CompressedFormat format = CompressedFormat::Auto);
inline bool inflateBytes(const std::vector<uint8_t>& in, std::vector<uint8_t>& out, size_t maxBytes = size_t(64) << 20,
                         CompressedFormat format = CompressedFormat::Auto) {
    return inflateBytes(in.data(), in.size(), out, maxBytes, format);
}

// True when the bytes start like a gzip stream (magic 1f 8b).
bool isGzip(const uint8_t* data, size_t size);

} // namespace eng
