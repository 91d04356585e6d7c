/*
 * Inflates one compressed stream in memory with zlib, growing the output vector until the stream
 * ends, fails or passes the caller's limit. All failures after the first clear leave the vector
 * empty, and success trims it to the bytes produced.
 */
#include "engine/io/Inflate.h"

#include "engine/base/Log.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

namespace eng {

bool isGzip(const uint8_t* data, size_t size) { return data && size >= 2 && data[0] == 0x1f && data[1] == 0x8b; }

bool inflateBytes(const uint8_t* data, size_t size, std::vector<uint8_t>& out, size_t maxBytes,
                  CompressedFormat format) {
    out.clear();
    if (!data || size == 0) {
        logPrint(LogPriority::Warn, "engine", "inflate: no input");
        return false;
    }
    // zlib counts input in a 32-bit uInt, so a larger size would be cut short by the cast to
    // avail_in.
    if (size > UINT_MAX) {
        logPrint(LogPriority::Warn, "engine", "inflate: input too large");
        return false;
    }
    // zlib reads the container type from this number: 15 is the largest window with a zlib header,
    // adding 16 expects gzip, adding 32 detects either, and a negative value means no header.
    int windowBits = 15;
    switch (format) {
    case CompressedFormat::Auto:
        windowBits = 15 + 32;
        break;
    case CompressedFormat::Zlib:
        windowBits = 15;
        break;
    case CompressedFormat::Gzip:
        windowBits = 15 + 16;
        break;
    case CompressedFormat::RawDeflate:
        windowBits = -15;
        break;
    }
    z_stream zs{};
    if (inflateInit2(&zs, windowBits) != Z_OK) {
        logPrint(LogPriority::Warn, "engine", "inflate: cannot start zlib");
        return false;
    }
    zs.next_in = const_cast<Bytef*>(reinterpret_cast<const Bytef*>(data));
    zs.avail_in = static_cast<uInt>(size);

    // Grow in steps, never past the limit (+1 byte to notice a result that would exceed it).
    size_t cap = std::min(maxBytes + 1, std::max<size_t>(size * 4, 4096));
    // With size 1000 and maxBytes 10000 the buffer goes 4096, 8192, 10001.
    out.resize(cap);
    int rc = Z_OK;
    for (;;) {
        // Set again on each round, because resize may have moved the buffer; total_out is the
        // offset where writing resumes.
        zs.next_out = out.data() + zs.total_out;
        zs.avail_out = static_cast<uInt>(std::min<size_t>(cap - zs.total_out, UINT_MAX));
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc == Z_STREAM_END) break;
        // Z_BUF_ERROR only means no progress was possible, so the checks below find out whether
        // output room or input ran out.
        if (rc != Z_OK && rc != Z_BUF_ERROR) break;
        if (zs.total_out > maxBytes) break;
        if (zs.avail_out == 0) {
            if (cap > maxBytes) break;
            cap = std::min(maxBytes + 1, cap * 2);
            out.resize(cap);
            continue;
        }
        if (zs.avail_in == 0) {
            rc = Z_BUF_ERROR; // the input ended before the stream did
            break;
        }
    }
    size_t produced = zs.total_out;
    const char* msg = zs.msg ? zs.msg : "error";
    inflateEnd(&zs);
    // A stream of exactly maxBytes + 1 bytes can still end cleanly, so the size is tested as well
    // as rc.
    if (rc != Z_STREAM_END || produced > maxBytes) {
        if (produced > maxBytes)
            logPrint(LogPriority::Warn, "engine", "inflate: result exceeds the %zu-byte limit", maxBytes);
        else
            logPrint(LogPriority::Warn, "engine", "inflate: damaged or truncated data (%s)",
                     rc == Z_BUF_ERROR ? "truncated" : msg);
        out.clear();
        return false;
    }
    out.resize(produced);
    return true;
}

} // namespace eng
