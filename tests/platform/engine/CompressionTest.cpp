/*
 * Checks the Base64 and inflate readers on good, damaged and oversized input. Compressed samples
 * come from zlib's own writer, and each is read back and compared with the plain bytes. On failure
 * a reader must return false and leave the output empty, so nothing half decoded reaches a caller.
 */
#include "engine/base/Log.h"
#include "engine/io/Base64.h"
#include "engine/io/Inflate.h"

#include <gtest/gtest.h>

#include <zlib.h>

using namespace eng;

namespace {

std::vector<uint8_t> bytesOf(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Compresses with zlib's own writer so the reader is checked against an independent producer.
std::vector<uint8_t> deflateAs(const std::vector<uint8_t>& in, int windowBits) {
    z_stream zs{};
    EXPECT_EQ(deflateInit2(&zs, 9, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // The spare bytes beyond zlib's bound let a single call with Z_FINISH reach the end of the
    // stream, which the check on its result relies on.
    std::vector<uint8_t> out(deflateBound(&zs, in.size()) + 32);
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = static_cast<uInt>(in.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

} // namespace

TEST(Base64, DecodeTable) {
    struct Case {
        const char* text;
        bool ok;
        const char* bytes;
    } cases[] = {
        {"", true, ""},
        {"SGVsbG8=", true, "Hello"},
        {"SGVs\n  bG8=\r\n", true, "Hello"},
        {"SGVsbG8", true, "Hello"}, // padding is optional
        {"QQ==", true, "A"},
        {"QUI=", true, "AB"},
        {"QUJD", true, "ABC"},
        {"Q", false, ""},        // a lone sextet is no byte
        {"QQ=", false, ""},      // short padding
        {"QQ==QQ==", false, ""}, // data after padding
        {"SGV*bG8=", false, ""},
        {"SGVsbG8===", false, ""},
    };
    LogCapture log;
    for (const auto& c : cases) {
        // The vector starts with a stray byte so that a failed or empty decode has to clear it.
        std::vector<uint8_t> out{9};
        EXPECT_EQ(base64Decode(c.text, out), c.ok) << c.text;
        EXPECT_EQ(out, bytesOf(c.bytes)) << c.text;
    }
    std::vector<uint8_t> out;
    EXPECT_FALSE(base64Decode("QUJDREVG", out, 5)); // 6 bytes over a 5-byte limit
    EXPECT_TRUE(base64Decode("QUJDREVG", out, 6));
}

TEST(Base64, EncodeRoundTrip) {
    std::vector<uint8_t> all;
    for (int i = 0; i < 256; ++i)
        all.push_back(static_cast<uint8_t>(i));
    for (size_t n : {0u, 1u, 2u, 3u, 4u, 255u, 256u}) {
        std::vector<uint8_t> in(all.begin(), all.begin() + n), out;
        std::string text = base64Encode(in);
        // Each started group of three bytes becomes four characters: for n = 4, (4 + 2) / 3 * 4 is
        // 8.
        EXPECT_EQ(text.size(), (n + 2) / 3 * 4);
        ASSERT_TRUE(base64Decode(text, out));
        EXPECT_EQ(out, in);
    }
    EXPECT_EQ(base64Encode(bytesOf("Hello")), "SGVsbG8=");
}

TEST(Inflate, EveryFormatAndItsFailures) {
    std::vector<uint8_t> plain;
    for (int i = 0; i < 100000; ++i)
        plain.push_back(static_cast<uint8_t>((i * 31) % 7 + (i / 1000)));
    // zlib reads the container from the window bits: 15 writes a zlib header, 16 more a gzip
    // header, and a negative value a bare deflate stream.
    auto zlibbed = deflateAs(plain, 15);
    auto gzipped = deflateAs(plain, 15 + 16);
    auto raw = deflateAs(plain, -15);
    EXPECT_TRUE(isGzip(gzipped.data(), gzipped.size()));
    EXPECT_FALSE(isGzip(zlibbed.data(), zlibbed.size()));

    std::vector<uint8_t> out;
    EXPECT_TRUE(inflateBytes(zlibbed, out));
    EXPECT_EQ(out, plain);
    EXPECT_TRUE(inflateBytes(gzipped, out));
    EXPECT_EQ(out, plain);
    // A bare stream has no header to recognise it by, so the caller names the format.
    EXPECT_TRUE(inflateBytes(raw, out, plain.size(), CompressedFormat::RawDeflate));
    EXPECT_EQ(out, plain);
    EXPECT_TRUE(inflateBytes(gzipped, out, plain.size(), CompressedFormat::Gzip));

    LogCapture log;
    EXPECT_FALSE(inflateBytes(zlibbed, out, plain.size() - 1)); // one byte over the limit
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(log.contains("limit"));

    std::vector<uint8_t> truncated(gzipped.begin(), gzipped.begin() + gzipped.size() / 2);
    EXPECT_FALSE(inflateBytes(truncated, out));
    std::vector<uint8_t> damaged = zlibbed;
    // The damage starts behind the two-byte zlib header, so the format is still recognised and the
    // failure comes from the data itself.
    for (size_t i = 10; i < 40; ++i)
        damaged[i] ^= 0x5a;
    EXPECT_FALSE(inflateBytes(damaged, out));
    EXPECT_FALSE(inflateBytes(bytesOf("plain text, not compressed"), out));
    EXPECT_FALSE(inflateBytes(nullptr, 0, out));
    EXPECT_FALSE(inflateBytes(raw, out, plain.size(), CompressedFormat::Zlib));
    EXPECT_TRUE(out.empty());
}
