// A 2D GL texture and what the engine knows about it.
//
// Sizes: pixels are the GL texture's size; the content size is in points, which equal pixels
// here (the design resolution is handled by the projection, not by a content scale).
// Defaults after an upload: linear min and mag filters, clamp-to-edge in both directions.
//
// Uploads check their input before GL sees it: the pixel format must be known, the size inside
// the GPU's limit, rows at least width * bytes-per-pixel long, and the buffer long enough for
// every row. Refused uploads log a line, answer false and leave the texture as it was.
// Uploads bind on unit 0 through the GL state cache and leave unit 0 active; the unpack
// alignment is put back.
#pragma once

#include "engine/base/Math.h"
#include "engine/base/RefCounted.h"
#include "engine/render/PixelFormat.h"

#include <cstddef>

namespace eng {

class Image;

class Texture2D : public RefCounted {
  public:
    // GL enums (GL_LINEAR, GL_NEAREST, GL_CLAMP_TO_EDGE, GL_REPEAT, ...).
    struct TexParams {
        unsigned minFilter;
        unsigned magFilter;
        unsigned wrapS;
        unsigned wrapT;
    };

    Texture2D() = default;
    ~Texture2D() override;

    // Uploads an image in its own format (RGBA8888 or RGB888) or converted to `format`.
    // The premultiplied flag is taken from the image.
    bool initWithImage(Image* image);
    bool initWithImage(Image* image, PixelFormat format);
    // Uploads raw pixels of `format`. data may be null (an uninitialised texture of that size, as
    // render textures use). rowBytes 0 means tightly packed rows.
    bool initWithData(const void* data, size_t dataLen, PixelFormat format, int pixelsWide, int pixelsHigh,
                      const Size& contentSize, size_t rowBytes = 0);
    // Replaces a block of pixels of this texture's format (tightly packed rows).
    bool updateWithData(const void* data, size_t dataLen, int x, int y, int width, int height);

    // Engine extension the framework's painting canvas relies on (its undo swaps pictures in).
    // Replaces the GL texture by a new one holding the image's pixels: new GL name, linear
    // filters, clamp-to-edge. The recorded size, format and premultiplied flag stay; the image
    // must therefore be RGBA8888 of exactly the texture's pixel size, and others are refused.
    bool xk_replaceTextureFromImage(Image* image);

    unsigned getName() const { return m_name; }
    int getPixelsWide() const { return m_pixelsWide; }
    int getPixelsHigh() const { return m_pixelsHigh; }
    const Size& getContentSize() const { return m_contentSize; }
    Size getContentSizeInPixels() const { return Size(float(m_pixelsWide), float(m_pixelsHigh)); }
    PixelFormat getPixelFormat() const { return m_format; }
    int getBitsPerPixel() const { return pixelFormatBits(m_format); }
    bool hasPremultipliedAlpha() const { return m_premultiplied; }
    void setPremultipliedAlpha(bool on) { m_premultiplied = on; }
    // Largest texture coordinates of the content (1: the content fills the texture).
    float getMaxS() const { return m_maxS; }
    float getMaxT() const { return m_maxT; }

    void setTexParameters(const TexParams& params);
    const TexParams& getTexParameters() const { return m_params; }
    // Linear (with mipmaps when there are any) or nearest filtering; wrap modes unchanged.
    void setAntiAliasTexParameters();
    void setAliasTexParameters();
    // Builds the mipmap chain; refused for non-power-of-two sizes when the GPU lacks support.
    bool generateMipmap();
    bool hasMipmaps() const { return m_hasMipmaps; }

    // Deletes the GL texture (the recorded size and format stay).
    void releaseGLTexture();

    // The GPU's largest texture side (queried once per process; 2048 without a context).
    static int maxTextureSize();

  private:
    bool upload(const void* data, size_t dataLen, PixelFormat format, int w, int h, size_t rowBytes);

    unsigned m_name = 0;
    int m_pixelsWide = 0;
    int m_pixelsHigh = 0;
    Size m_contentSize;
    PixelFormat m_format = PixelFormat::NONE;
    bool m_premultiplied = false;
    bool m_hasMipmaps = false;
    float m_maxS = 0;
    float m_maxT = 0;
    TexParams m_params{0x2601, 0x2601, 0x812F, 0x812F}; // linear, linear, clamp, clamp
};

} // namespace eng
