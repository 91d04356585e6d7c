// A decoded picture in memory: RGBA8888 or RGB888 pixels, rows top to bottom, tightly packed.
//
// Decoding: PNG (any colour type; images with an alpha channel or a transparency chunk become
// RGBA8888, the others RGB888) and JPEG (always RGB888), recognised by their content, not by
// the file name. Bad input (missing, truncated, corrupt, unsupported, larger than the limits
// below) leaves the image empty, logs one line and answers false.
//
// Premultiplied alpha (the switch is an engine extension the framework's sprites rely on to load
// single images unmultiplied): a PNG decoded to RGBA8888 has red, green and blue multiplied by alpha as
// (v * (a + 1)) >> 8 and reports premultiplied alpha. The process-wide switch
// `setPremultiplyAlphaOff()` / `setPremultiplyAlphaOn()` lets one thread decode without that step:
// Off takes a process-wide recursive lock (waiting for other holders) and clears the flag; On sets
// the flag and releases the lock. While the flag is off, a decoding thread tries the lock without
// waiting; only the thread that switched it off gets it, and only that thread's decodes keep the
// stored values (the image still reports premultiplied alpha). Other threads premultiply as
// usual. RGB images report no premultiplication; JPEG and raw data are never touched.
//
// Saving picks the format by the path's extension (".png"; ".jpg"/".jpeg"): JPEG drops alpha.
#pragma once

#include "engine/base/Math.h"
#include "engine/base/RefCounted.h"
#include "engine/render/PixelFormat.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

class Image : public RefCounted {
  public:
    enum class FileType { UNKNOWN, PNG, JPEG, RAW };

    // Sane maxima for anything decoded or allocated: sides and total pixels (8192 x 8192).
    static constexpr int MAX_SIDE = 16384;
    static constexpr size_t MAX_PIXELS = size_t(8192) * 8192;
    // Encoded files larger than this are refused before reading.
    static constexpr size_t MAX_FILE_BYTES = size_t(256) << 20;

    Image() = default;
    ~Image() override = default;
    // An empty image, autoreleased.
    static Image* create();

    // Each init replaces the content; on failure the image is empty and the call answers false.
    // A relative path is resolved through eng::FileUtils' search paths.
    bool initWithImageFile(const std::string& path);
    bool initWithImageData(const uint8_t* data, size_t len);
    // Copies raw pixels (RGBA8888 or RGB888, tightly packed, len at least width * height * bpp).
    bool initWithRawData(const uint8_t* data, size_t len, int width, int height, PixelFormat format,
                         bool premultiplied);
    // A transparent RGBA8888 picture of the given size (a buffer to read pixels into).
    bool initWithSize(int width, int height);

    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }
    PixelFormat getPixelFormat() const { return m_format; }
    int getBitsPerPixel() const { return pixelFormatBits(m_format); }
    size_t getRowBytes() const { return size_t(m_width) * size_t(getBitsPerPixel() / 8); }
    uint8_t* getData() { return m_data.empty() ? nullptr : m_data.data(); }
    const uint8_t* getData() const { return m_data.empty() ? nullptr : m_data.data(); }
    size_t getDataLen() const { return m_data.size(); }
    bool isEmpty() const { return m_data.empty(); }
    bool hasAlpha() const { return m_format == PixelFormat::RGBA8888; }
    bool hasPremultipliedAlpha() const { return m_premultiplied; }
    void setPremultipliedAlpha(bool on) { m_premultiplied = on; }
    FileType getFileType() const { return m_fileType; }
    // The full path initWithImageFile read (empty otherwise).
    const std::string& getFilePath() const { return m_filePath; }

    // Pixel access, origin at the top-left; outside the image answers false and changes nothing.
    // RGB888 pixels read with alpha 255; writing one drops the alpha.
    bool getPixel(int x, int y, Rgba8* out) const;
    bool setPixel(int x, int y, const Rgba8& color);

    // Writes the picture; the format follows the extension. dropAlpha also drops alpha for PNG.
    // Answers whether the whole file was written.
    bool saveToFile(const std::string& path, bool dropAlpha = false) const;
    // Encodes into memory (PNG or JPEG; quality 1..100 for JPEG).
    bool encode(FileType type, std::vector<uint8_t>* out, bool dropAlpha = false, int jpegQuality = 90) const;

    // The decoder's premultiplication switch (see the top of this file). Called in pairs on one thread.
    static void setPremultiplyAlphaOff();
    static void setPremultiplyAlphaOn();
    static bool isPremultiplyAlphaOn();

  private:
    void clear();
    bool decodePng(const uint8_t* data, size_t len);
    bool decodeJpeg(const uint8_t* data, size_t len);

    std::vector<uint8_t> m_data;
    int m_width = 0;
    int m_height = 0;
    PixelFormat m_format = PixelFormat::NONE;
    bool m_premultiplied = false;
    FileType m_fileType = FileType::UNKNOWN;
    std::string m_filePath;
};

} // namespace eng
