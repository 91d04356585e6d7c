// Image decoding, encoding, bad input and the premultiplication switch.
#include "engine/render/Image.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>
#include <spng.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using eng::Image;
using eng::PixelFormat;
using eng::Rgba8;

namespace {

// The folder is made on the first call and then shared by the tests of this process, so each test
// has to use file names of its own.
std::string tempDir() {
    static const std::string dir = testenv::makeTempFolder("image_test_");
    return dir;
}

std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// The stream is flushed and closed when the function returns, so the file can be read back at
// once.
void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A w x h RGBA picture whose every pixel differs, alpha running through 0..255.
std::vector<uint8_t> patternRgba(int w, int h) {
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
            // The casts wrap modulo 256: in a 23 x 11 picture the last pixel has red 22 * 13 + 10
            // * 7 = 356, stored as 100.
            p[0] = uint8_t(x * 13 + y * 7);
            p[1] = uint8_t(255 - x * 5);
            p[2] = uint8_t(y * 29 + 3);
            // Alpha rises with the pixel index from exactly 0 at the first pixel to 255 at the
            // last. The picture needs at least two pixels, or the divisor is 0.
            p[3] = uint8_t((x + y * w) * 255 / (w * h - 1));
        }
    return px;
}

// A smooth RGB picture (JPEG keeps it close).
std::vector<uint8_t> smoothRgb(int w, int h) {
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 3];
            // Both gradients divide by the side minus one, so width and height must be at least 2.
            p[0] = uint8_t(x * 255 / (w - 1));
            p[1] = uint8_t(y * 255 / (h - 1));
            p[2] = 128;
        }
    return px;
}

// Checks with EXPECT because ASSERT can only be used in a function returning void. The path
// therefore comes back even when saving failed, and the caller's own read then fails too.
std::string savePattern(const char* name, int w, int h) {
    Image img;
    std::vector<uint8_t> px = patternRgba(w, h);
    EXPECT_TRUE(img.initWithRawData(px.data(), px.size(), w, h, PixelFormat::RGBA8888, false));
    std::string path = tempDir() + "/" + name;
    EXPECT_TRUE(img.saveToFile(path));
    return path;
}

// Encodes an 8-bit PNG of the given colour type straight with libspng (palette and tRNS optional).
std::vector<uint8_t> encodeRawPng(int w, int h, uint8_t colorType, const std::vector<uint8_t>& rows,
                                  const spng_plte* plte = nullptr, const spng_trns* trns = nullptr) {
    spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
    // With this option libspng collects the file in memory, where it is fetched after encoding.
    spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr ihdr{};
    ihdr.width = uint32_t(w);
    ihdr.height = uint32_t(h);
    ihdr.bit_depth = 8;
    ihdr.color_type = colorType;
    // The header goes in first and the palette before the transparency, because libspng checks
    // each of them against what is already set.
    spng_set_ihdr(ctx, &ihdr);
    if (plte) spng_set_plte(ctx, const_cast<spng_plte*>(plte));
    if (trns) spng_set_trns(ctx, const_cast<spng_trns*>(trns));
    // SPNG_FMT_PNG takes the rows in the layout the header declares, so grey and palette pictures
    // pass one byte per pixel. Finalizing also writes the end chunk, without which the file would
    // be incomplete.
    int err = spng_encode_image(ctx, rows.data(), rows.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
    EXPECT_EQ(err, 0) << spng_strerror(err);
    size_t len = 0;
    void* buf = spng_get_png_buffer(ctx, &len, &err);
    std::vector<uint8_t> out(static_cast<uint8_t*>(buf), static_cast<uint8_t*>(buf) + len);
    // Fetching the buffer handed its ownership to the caller, so it is freed here, after the copy
    // and apart from the context.
    std::free(buf);
    spng_ctx_free(ctx);
    return out;
}

// Adding 1 to the alpha makes 255 leave a value unchanged: 255 * 256 >> 8 = 255, where 255 * 255
// >> 8 would give 254. Alpha 0 gives 0, and 200 at alpha 127 gives 200 * 128 >> 8 = 100.
uint8_t premul(uint8_t v, uint8_t a) { return uint8_t((unsigned(v) * (unsigned(a) + 1)) >> 8); }

} // namespace

// ---- round trips ---------------------------------------------------------------------------------

TEST(ImageTest, PngRoundTripKeepsEveryByteWithPremultiplyOff) {
    const int w = 23, h = 11;
    const std::string path = savePattern("pattern.png", w, h);
    const std::vector<uint8_t> src = patternRgba(w, h);

    Image::setPremultiplyAlphaOff();
    Image straight;
    bool ok = straight.initWithImageFile(path);
    // The switch goes back on before the result is asserted. A failed ASSERT leaves the test at
    // once, and the switch would then stay off for the tests after it.
    Image::setPremultiplyAlphaOn();
    ASSERT_TRUE(ok);
    EXPECT_EQ(straight.getWidth(), w);
    EXPECT_EQ(straight.getHeight(), h);
    EXPECT_EQ(straight.getPixelFormat(), PixelFormat::RGBA8888);
    EXPECT_EQ(straight.getFileType(), Image::FileType::PNG);
    EXPECT_TRUE(straight.hasPremultipliedAlpha()) << "left straight, it still reports premultiplied alpha";
    ASSERT_EQ(straight.getDataLen(), src.size());
    // This covers colours under zero alpha too: the first pixel is 0, 255, 3 at alpha 0, and
    // premultiplying would have wiped it out.
    EXPECT_EQ(std::vector<uint8_t>(straight.getData(), straight.getData() + straight.getDataLen()), src);

    // Switched back on, the same file comes out premultiplied by (v * (a + 1)) >> 8.
    Image pre;
    ASSERT_TRUE(pre.initWithImageFile(path));
    EXPECT_TRUE(pre.hasPremultipliedAlpha());
    ASSERT_EQ(pre.getDataLen(), src.size());
    for (size_t i = 0; i < src.size(); i += 4) {
        ASSERT_EQ(pre.getData()[i + 0], premul(src[i + 0], src[i + 3])) << "pixel " << i / 4;
        ASSERT_EQ(pre.getData()[i + 1], premul(src[i + 1], src[i + 3])) << "pixel " << i / 4;
        ASSERT_EQ(pre.getData()[i + 2], premul(src[i + 2], src[i + 3])) << "pixel " << i / 4;
        ASSERT_EQ(pre.getData()[i + 3], src[i + 3]);
    }
}

TEST(ImageTest, RgbPngStaysRgbAndReportsNoPremultiplication) {
    const int w = 9, h = 5;
    std::vector<uint8_t> px = smoothRgb(w, h);
    Image img;
    ASSERT_TRUE(img.initWithRawData(px.data(), px.size(), w, h, PixelFormat::RGB888, false));
    const std::string path = tempDir() + "/rgb.png";
    ASSERT_TRUE(img.saveToFile(path));

    Image back;
    ASSERT_TRUE(back.initWithImageFile(path));
    EXPECT_EQ(back.getPixelFormat(), PixelFormat::RGB888);
    EXPECT_FALSE(back.hasPremultipliedAlpha());
    // PNG is lossless and there is no alpha to multiply by, so the bytes must match exactly.
    EXPECT_EQ(std::vector<uint8_t>(back.getData(), back.getData() + back.getDataLen()), px);
}

TEST(ImageTest, PngColourTypesAfterExpansion) {
    // Grey stays without alpha; a palette with a transparency chunk becomes premultiplied RGBA.
    Image grey;
    // Both temporary vectors live until the whole statement ends, so the pointer stays valid
    // during the call. The length comes from a second encoding of the same input, which has the
    // same size.
    ASSERT_TRUE(grey.initWithImageData(encodeRawPng(2, 1, SPNG_COLOR_TYPE_GRAYSCALE, {10, 200}).data(),
                                       encodeRawPng(2, 1, SPNG_COLOR_TYPE_GRAYSCALE, {10, 200}).size()));
    EXPECT_EQ(grey.getPixelFormat(), PixelFormat::RGB888);
    EXPECT_FALSE(grey.hasPremultipliedAlpha());
    Rgba8 c;
    ASSERT_TRUE(grey.getPixel(1, 0, &c));
    // The single grey value is spread over red, green and blue, and a pixel without alpha reads as
    // opaque.
    EXPECT_EQ(c, Rgba8(200, 200, 200, 255));

    spng_plte plte{};
    plte.n_entries = 2;
    plte.entries[0] = {200, 100, 50, 0};
    plte.entries[1] = {10, 20, 30, 0};
    spng_trns trns{};
    // Only palette entry 0 gets an alpha. PNG treats entries past the end of the transparency list
    // as opaque, which is why the second pixel below keeps its colour and has alpha 255.
    trns.n_type3_entries = 1;
    trns.type3_alpha[0] = 127;
    std::vector<uint8_t> png = encodeRawPng(2, 1, SPNG_COLOR_TYPE_INDEXED, {0, 1}, &plte, &trns);
    Image pal;
    ASSERT_TRUE(pal.initWithImageData(png.data(), png.size()));
    EXPECT_EQ(pal.getPixelFormat(), PixelFormat::RGBA8888);
    EXPECT_TRUE(pal.hasPremultipliedAlpha());
    ASSERT_TRUE(pal.getPixel(0, 0, &c));
    // With alpha 127 the colour 200, 100, 50 becomes 100, 50, 25.
    EXPECT_EQ(c, Rgba8(premul(200, 127), premul(100, 127), premul(50, 127), 127));
    ASSERT_TRUE(pal.getPixel(1, 0, &c));
    EXPECT_EQ(c, Rgba8(10, 20, 30, 255));
}

TEST(ImageTest, JpegRoundTripWithinTolerance) {
    const int w = 64, h = 48;
    std::vector<uint8_t> px = smoothRgb(w, h);
    // Saved from RGBA: the alpha is dropped, the colours kept.
    std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4);
    for (size_t i = 0; i < size_t(w) * size_t(h); ++i) {
        rgba[i * 4] = px[i * 3];
        rgba[i * 4 + 1] = px[i * 3 + 1];
        rgba[i * 4 + 2] = px[i * 3 + 2];
        // The alpha repeats 0 to 255 down the picture, so multiplying it into the colours while
        // saving would push the result far outside the tolerance.
        rgba[i * 4 + 3] = uint8_t(i);
    }
    Image img;
    ASSERT_TRUE(img.initWithRawData(rgba.data(), rgba.size(), w, h, PixelFormat::RGBA8888, false));
    // The upper-case extension also checks that the encoder is chosen without regard to case.
    const std::string path = tempDir() + "/smooth.JPG";
    ASSERT_TRUE(img.saveToFile(path));

    Image back;
    ASSERT_TRUE(back.initWithImageFile(path));
    EXPECT_EQ(back.getFileType(), Image::FileType::JPEG);
    EXPECT_EQ(back.getPixelFormat(), PixelFormat::RGB888);
    EXPECT_FALSE(back.hasPremultipliedAlpha());
    ASSERT_EQ(back.getDataLen(), px.size());
    int maxDiff = 0;
    long sum = 0;
    for (size_t i = 0; i < px.size(); ++i) {
        int d = std::abs(int(back.getData()[i]) - int(px[i]));
        maxDiff = std::max(maxDiff, d);
        sum += d;
    }
    // JPEG is lossy, so two limits apply: the largest difference catches damage in one spot, the
    // mean below catches a slight shift of the whole picture.
    EXPECT_LE(maxDiff, 12);
    EXPECT_LT(double(sum) / double(px.size()), 2.0);
}

TEST(ImageTest, FormatComesFromContentNotFromName) {
    const std::string png = savePattern("really_png.png", 4, 4);
    const std::string disguised = tempDir() + "/really_png.jpg";
    // The PNG bytes are copied unchanged, so only the name claims to be a JPEG.
    writeBytes(disguised, readBytes(png));
    Image img;
    ASSERT_TRUE(img.initWithImageFile(disguised));
    EXPECT_EQ(img.getFileType(), Image::FileType::PNG);
}

// ---- bad input -----------------------------------------------------------------------------------

TEST(ImageTest, BadDataGivesEmptyImageAndLogLine) {
    const std::vector<uint8_t> png = readBytes(savePattern("good.png", 32, 32));
    std::vector<uint8_t> jpg;
    {
        Image rgb;
        std::vector<uint8_t> px = smoothRgb(32, 32);
        ASSERT_TRUE(rgb.initWithRawData(px.data(), px.size(), 32, 32, PixelFormat::RGB888, false));
        ASSERT_TRUE(rgb.encode(Image::FileType::JPEG, &jpg));
    }
    // The sizes keep the cuts below in range and put the middle of the PNG past its first 33
    // bytes, the signature and header chunk, so the flipped byte does not hit the header.
    ASSERT_GT(png.size(), 100u);
    ASSERT_GT(jpg.size(), 200u);

    auto cut = [](std::vector<uint8_t> v, size_t n) {
        v.resize(n);
        return v;
    };
    auto flip = [](std::vector<uint8_t> v, size_t at) {
        // XOR with a non-zero mask changes the byte whatever its value was, so the damage is
        // certain.
        v[at] ^= 0x5a;
        return v;
    };
    // A PNG whose header claims 100000 x 100000 pixels, with a valid CRC.
    std::vector<uint8_t> huge = png;
    {
        const uint32_t side = 100000;
        // Width and height are stored big-endian at offsets 16 and 20, after the 8-byte signature
        // and the chunk's length and type. 100000 becomes the bytes 0, 1, 134, 160.
        for (int i = 0; i < 2; ++i)
            for (int b = 0; b < 4; ++b)
                huge[16 + size_t(i) * 4 + size_t(b)] = uint8_t(side >> (24 - 8 * b));
        // The checksum covers the 4-byte chunk type and the 13 header bytes, 17 from offset 12,
        // and is stored right after them at 29. Left stale, it would get the file refused for its
        // checksum and the size limit would go untested.
        uint32_t crc = uint32_t(crc32(0, huge.data() + 12, 17));
        for (int b = 0; b < 4; ++b)
            huge[29 + size_t(b)] = uint8_t(crc >> (24 - 8 * b));
    }
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // The end chunk of a PNG takes 12 bytes, so cutting 13 also takes the last byte of the chunk
    // before it.
    const std::vector<Case> cases = {
        {"empty", {}},
        {"not an image", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}},
        {"png signature only", cut(png, 8)},
        {"png cut inside the header", cut(png, 20)},
        {"png cut in half", cut(png, png.size() / 2)},
        {"png without its end", cut(png, png.size() - 13)},
        {"png with a corrupt data byte", flip(png, png.size() / 2)},
        {"png larger than allowed", huge},
        {"jpeg markers only", cut(jpg, 4)},
        {"jpeg cut in half", cut(jpg, jpg.size() / 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh capture for each case means that every failure must log its own line; one from
        // an earlier case does not count.
        eng::LogCapture log;
        Image img;
        // The empty case passes a null pointer with length 0, because the data pointer of an empty
        // vector is unspecified.
        EXPECT_FALSE(img.initWithImageData(c.bytes.empty() ? nullptr : c.bytes.data(), c.bytes.size()));
        EXPECT_TRUE(img.isEmpty());
        EXPECT_EQ(img.getWidth(), 0);
        EXPECT_EQ(img.getData(), nullptr);
        EXPECT_TRUE(log.contains("Image")) << "no log line";
    }
}

TEST(ImageTest, TruncatedFileOnDiskFailsWithLogLine) {
    std::vector<uint8_t> png = readBytes(savePattern("whole.png", 40, 40));
    // Two thirds of the file keep the signature and header whole, so the failure comes from the
    // missing rest and not from an unknown format.
    png.resize(png.size() * 2 / 3);
    const std::string path = tempDir() + "/truncated.png";
    writeBytes(path, png);
    eng::LogCapture log;
    Image img;
    EXPECT_FALSE(img.initWithImageFile(path));
    EXPECT_TRUE(log.contains("truncated.png"));
    EXPECT_FALSE(img.initWithImageFile(tempDir() + "/does_not_exist.png"));
    EXPECT_TRUE(log.contains("does_not_exist.png"));
    EXPECT_FALSE(img.initWithImageFile(tempDir())) << "a folder is no image";
    EXPECT_FALSE(img.initWithImageFile(""));
}

TEST(ImageTest, PixelAccessStaysInsideTheImage) {
    Image img;
    ASSERT_TRUE(img.initWithSize(4, 3));
    EXPECT_TRUE(img.setPixel(3, 2, Rgba8(1, 2, 3, 4)));
    Rgba8 c;
    ASSERT_TRUE(img.getPixel(3, 2, &c));
    EXPECT_EQ(c, Rgba8(1, 2, 3, 4));
    // The index is (2 * 4 + 3) * 4 + 2 = 46, the blue byte of the last pixel in the 48-byte
    // buffer.
    EXPECT_EQ(img.getData()[(2 * 4 + 3) * 4 + 2], 3) << "row 0 is the top row, rows tightly packed";
    // The last pair guards against overflow: (1 * 4 + 2^30) * 4 is 2^32 + 16, which in 32 bits
    // wraps to 16, an offset inside the buffer. The coordinates must be checked themselves, not
    // the offset computed from them.
    for (auto xy : std::vector<std::pair<int, int>>{{-1, 0}, {0, -1}, {4, 0}, {0, 3}, {4, 3}, {1 << 30, 1}}) {
        EXPECT_FALSE(img.getPixel(xy.first, xy.second, &c)) << xy.first << "," << xy.second;
        EXPECT_FALSE(img.setPixel(xy.first, xy.second, c)) << xy.first << "," << xy.second;
    }
    Image empty;
    EXPECT_FALSE(empty.getPixel(0, 0, &c));
    eng::LogCapture log;
    EXPECT_FALSE(img.initWithSize(Image::MAX_SIDE + 1, 1));
    // This asks for 81 million pixels.
    EXPECT_FALSE(img.initWithSize(9000, 9000)) << "over the pixel limit";
    std::vector<uint8_t> few(10);
    // A 2 x 2 RGBA picture needs 16 bytes and the buffer has 10.
    EXPECT_FALSE(img.initWithRawData(few.data(), few.size(), 2, 2, PixelFormat::RGBA8888, false)) << "short buffer";
}

TEST(ImageTest, SaveRefusesUnknownExtensionAndUnwritablePath) {
    Image img;
    ASSERT_TRUE(img.initWithSize(2, 2));
    eng::LogCapture log;
    EXPECT_FALSE(img.saveToFile(tempDir() + "/picture.bmp"));
    EXPECT_FALSE(img.saveToFile(tempDir() + "/no/such/folder/picture.png"));
    EXPECT_FALSE(Image().saveToFile(tempDir() + "/nothing.png"));
    // Each of the three refusals logs exactly one line: the unknown extension, the missing folder
    // and the empty image.
    EXPECT_EQ(log.lines().size(), 3u);
}

// ---- the premultiplication switch across threads ------------------------------------------------

TEST(ImageTest, PremultiplySwitchOffOnlyForTheThreadThatSwitchedIt) {
    const std::string path = savePattern("threads.png", 8, 8);
    const std::vector<uint8_t> src = patternRgba(8, 8);
    // Pixel 30 lies at (6, 3), with red 6 * 13 + 3 * 7 = 99 and alpha 30 * 255 / 63 = 121.
    // Premultiplied, red becomes 99 * 122 >> 8 = 47, so the two ways of decoding are easy to tell
    // apart.
    const size_t probe = 30 * 4; // a pixel with alpha well inside (0, 255)
    ASSERT_GT(src[probe + 3], 0);
    ASSERT_LT(src[probe + 3], 255);
    auto redOf = [&](const Image& img) { return img.getData()[probe]; };

    Image::setPremultiplyAlphaOff();
    EXPECT_FALSE(Image::isPremultiplyAlphaOn());
    Image other;
    bool otherOk = false;
    // This decode runs while the current thread has the switch off. It must not wait for the
    // switch to come back on, because that happens only after the join, and the two threads would
    // block each other. The result goes out through a flag, to be asserted on the test's own
    // thread.
    std::thread t([&] { otherOk = other.initWithImageFile(path); });
    t.join();
    Image mine;
    ASSERT_TRUE(mine.initWithImageFile(path));
    Image::setPremultiplyAlphaOn();
    EXPECT_TRUE(Image::isPremultiplyAlphaOn());

    ASSERT_TRUE(otherOk);
    EXPECT_EQ(redOf(other), premul(src[probe], src[probe + 3])) << "another thread premultiplies as usual";
    EXPECT_EQ(redOf(mine), src[probe]) << "the switching thread decodes straight";

    // The lock is released: another thread can switch it off and back on.
    std::thread t2([&] {
        Image::setPremultiplyAlphaOff();
        Image::setPremultiplyAlphaOn();
    });
    // If the lock were still held, the test would hang here instead of reporting a failure.
    t2.join();

    // An On without an Off is refused with a log line rather than releasing a lock not held.
    eng::LogCapture log;
    Image::setPremultiplyAlphaOn();
    EXPECT_TRUE(log.contains("setPremultiplyAlphaOn"));
    EXPECT_TRUE(Image::isPremultiplyAlphaOn());
}

TEST(ImageTest, PremultiplySwitchLeavesJpegAlone) {
    Image rgb;
    std::vector<uint8_t> px = smoothRgb(16, 16);
    ASSERT_TRUE(rgb.initWithRawData(px.data(), px.size(), 16, 16, PixelFormat::RGB888, false));
    std::vector<uint8_t> jpg;
    ASSERT_TRUE(rgb.encode(Image::FileType::JPEG, &jpg));
    Image a, b;
    ASSERT_TRUE(a.initWithImageData(jpg.data(), jpg.size()));
    Image::setPremultiplyAlphaOff();
    ASSERT_TRUE(b.initWithImageData(jpg.data(), jpg.size()));
    Image::setPremultiplyAlphaOn();
    EXPECT_FALSE(a.hasPremultipliedAlpha());
    EXPECT_FALSE(b.hasPremultipliedAlpha());
    // Comparing exactly is fine although JPEG is lossy: both images decode the same bytes, so any
    // difference would come from the switch.
    EXPECT_EQ(std::vector<uint8_t>(a.getData(), a.getData() + a.getDataLen()),
              std::vector<uint8_t>(b.getData(), b.getData() + b.getDataLen()));
}

// ---- the demo pack's generated placeholders -------------------------------------------------------

TEST(ImageTest, DemoPackPlaceholderHasItsShapeAndColour) {
    // manifest: image test/render/rect_red_64x32.png 64 32 #ff0000ff rect
    //           image test/render/circle_blue_40.png 40 40 #0000ff80 circle
    Image rect;
    ASSERT_TRUE(rect.initWithImageFile(testenv::demoAssets() + "/test/render/rect_red_64x32.png"));
    EXPECT_EQ(rect.getWidth(), 64);
    EXPECT_EQ(rect.getHeight(), 32);
    Rgba8 c;
    ASSERT_TRUE(rect.getPixel(2, 2, &c));
    EXPECT_EQ(c, Rgba8(255, 0, 0, 255));

    // Decoded straight, the blue stays 255. Premultiplied at alpha 128 it would be 255 * 129 >> 8
    // = 128, and the colour given in the manifest could not be compared directly.
    Image::setPremultiplyAlphaOff();
    Image circle;
    bool ok = circle.initWithImageFile(testenv::demoAssets() + "/test/render/circle_blue_40.png");
    Image::setPremultiplyAlphaOn();
    ASSERT_TRUE(ok);
    ASSERT_TRUE(circle.getPixel(20, 20, &c));
    EXPECT_EQ(c, Rgba8(0, 0, 255, 128)) << "inside the circle";
    // This pixel is about 27 pixels from the centre, while a circle fitting the 40-pixel square
    // has a radius of at most 20.
    ASSERT_TRUE(circle.getPixel(1, 1, &c));
    EXPECT_EQ(c.a, 0) << "outside the circle, transparent";

    Image none;
    ASSERT_TRUE(none.initWithImageFile(testenv::demoAssets() + "/base/none.png"));
    ASSERT_TRUE(none.getPixel(0, 0, &c));
    // Only the alpha is checked, since colour does not show in a fully transparent pixel.
    EXPECT_EQ(c.a, 0) << "the placeholder of unloaded sprites is transparent";
}
