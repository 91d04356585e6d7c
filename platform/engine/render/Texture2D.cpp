// Texture uploads, format conversion and parameters.
//
// Contents
//   1. GL helpers (format table, saved binding)
//   2. Pixel conversion from RGBA8888 / RGB888
//   3. Uploads
//   4. Parameters and mipmaps
#include "engine/render/Texture2D.h"

#include "engine/base/Log.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/Image.h"

#include <GLES2/gl2.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace eng {

// ---- 1. GL helpers -----------------------------------------------------------------------------

namespace {

// Format and type travel as a pair because GL_RGBA goes with byte channels as well as with packed
// 16-bit pixels, and only the type tells GL which layout the buffer has.
struct GLFormat {
    GLenum format;
    GLenum type;
};

// Answers false for NONE or a value outside the enum and then leaves *out untouched, so callers
// must test the result before they use the pair. The switch has no default case, which lets a
// compiler warn when the enum grows. A new format needs a case here and one in convertPixels.
bool glFormatOf(PixelFormat f, GLFormat* out) {
    switch (f) {
    case PixelFormat::RGBA8888:
        *out = {GL_RGBA, GL_UNSIGNED_BYTE};
        return true;
    case PixelFormat::RGB888:
        *out = {GL_RGB, GL_UNSIGNED_BYTE};
        return true;
    case PixelFormat::RGBA4444:
        *out = {GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4};
        return true;
    case PixelFormat::RGB5A1:
        *out = {GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1};
        return true;
    case PixelFormat::RGB565:
        *out = {GL_RGB, GL_UNSIGNED_SHORT_5_6_5};
        return true;
    case PixelFormat::A8:
        *out = {GL_ALPHA, GL_UNSIGNED_BYTE};
        return true;
    case PixelFormat::I8:
        *out = {GL_LUMINANCE, GL_UNSIGNED_BYTE};
        return true;
    case PixelFormat::AI88:
        *out = {GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE};
        return true;
    case PixelFormat::NONE:
        break;
    }
    return false;
}

// A power of two has a single set bit, which v - 1 clears: 64 & 63 is 0, while 96 & 95 is 64. The
// v > 0 test keeps 0, the size before the first upload, from passing.
bool isPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

// The extension string is searched once and the answer kept for the process, so the first call has
// to come while a GL context is current. A null string counts as no support.
bool hasNpotSupport() {
    static const bool npot = [] {
        const char* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
        return ext && std::strstr(ext, "GL_OES_texture_npot") != nullptr;
    }();
    return npot;
}

// Binds a texture on unit 0 through the state cache (so the cache stays true) and puts the unpack
// alignment back afterwards.
class ScopedTextureBind {
  public:
    explicit ScopedTextureBind(GLuint name) {
        // Read before an upload changes it, so that the destructor can restore the caller's value
        // on every way out of the scope. The object therefore has to exist before the first
        // glPixelStorei of an upload.
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &m_align);
        GLStateCache::bindTexture2D(name);
    }
    ~ScopedTextureBind() { glPixelStorei(GL_UNPACK_ALIGNMENT, m_align); }

  private:
    GLint m_align = 4;
};

// The unpack alignment that makes GL step exactly rowBytes per row, or 0 when none does.
int alignmentFor(size_t tightRow, size_t rowBytes) {
    // Rounds the tight row up to each alignment GL accepts, smallest first. With tightRow 6 and
    // rowBytes 8, alignments 1 and 2 give 6 and 4 gives 8, so 4 is returned. With rowBytes 20 the
    // results are 6, 6, 8 and 8, so the answer is 0 and upload has to repack the rows.
    for (int a : {1, 2, 4, 8}) {
        size_t padded = (tightRow + size_t(a) - 1) / size_t(a) * size_t(a);
        if (padded == rowBytes) return a;
    }
    return 0;
}

} // namespace

int Texture2D::maxTextureSize() {
    // The static also keeps the 2048 fallback for the whole process when the first query yields
    // nothing, so this too should first run with a context current.
    static const int size = [] {
        GLint v = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &v);
        return v > 0 ? int(v) : 2048;
    }();
    return size;
}

// ---- 2. Pixel conversion ---------------------------------------------------------------------------

namespace {

// Converts tightly packed RGBA8888 (srcBpp 4) or RGB888 (srcBpp 3) pixels into `to`.
std::vector<uint8_t> convertPixels(const uint8_t* src, size_t pixels, int srcBpp, PixelFormat to) {
    // initWithImage tests the target with glFormatOf before it calls this, so NONE does not arrive
    // from there. The formats handled below take whole bytes per pixel.
    const size_t outBpp = size_t(pixelFormatBits(to) / 8);
    std::vector<uint8_t> out(pixels * outBpp);
    uint8_t* d = out.data();
    for (size_t i = 0; i < pixels; ++i, src += srcBpp) {
        // The channels are widened to unsigned so that the shifts and the weighted sums below have
        // room. A source without alpha counts as opaque.
        const unsigned r = src[0], g = src[1], b = src[2], a = srcBpp == 4 ? src[3] : 255u;
        uint16_t v16 = 0;
        switch (to) {
        case PixelFormat::RGBA8888:
            d[0] = uint8_t(r);
            d[1] = uint8_t(g);
            d[2] = uint8_t(b);
            d[3] = uint8_t(a);
            break;
        case PixelFormat::RGB888:
            d[0] = uint8_t(r);
            d[1] = uint8_t(g);
            d[2] = uint8_t(b);
            break;
        case PixelFormat::RGBA4444:
            // Keeps the top four bits of each channel, red highest, as GL_UNSIGNED_SHORT_4_4_4_4
            // expects. For r 255, g 128, b 0, a 255 the nibbles are F, 8, 0 and F, giving 0xF80F.
            v16 = uint16_t(((r >> 4) << 12) | ((g >> 4) << 8) | ((b >> 4) << 4) | (a >> 4));
            break;
        case PixelFormat::RGB5A1:
            // Alpha shrinks to its top bit, so 128 and above becomes opaque and 127 and below
            // fully transparent. Pure red with alpha 128 gives 0xF801.
            v16 = uint16_t(((r >> 3) << 11) | ((g >> 3) << 6) | ((b >> 3) << 1) | (a >> 7));
            break;
        case PixelFormat::RGB565:
            // Green keeps six bits and the other two channels five. For r 255, g 128, b 0 that is
            // 31, 32 and 0, giving 0xFC00.
            v16 = uint16_t(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
            break;
        case PixelFormat::A8:
            d[0] = uint8_t(a);
            break;
        case PixelFormat::I8:
            // Integer luma: the weights add up to 256, so the shift by 8 brings the sum back to
            // 0..255 and white stays 255 (255 * 256 >> 8).
            d[0] = uint8_t((r * 77 + g * 150 + b * 29) >> 8);
            break;
        case PixelFormat::AI88:
            d[0] = uint8_t((r * 77 + g * 150 + b * 29) >> 8);
            d[1] = uint8_t(a);
            break;
        case PixelFormat::NONE:
            break;
        }
        // Packed formats are written as one 16-bit value in the machine's byte order, which is how
        // GL reads them. AI88 also has two bytes but has stored them itself, and v16 is still 0
        // for it, so copying would wipe the pixel.
        if (outBpp == 2 && to != PixelFormat::AI88) std::memcpy(d, &v16, 2);
        d += outBpp;
    }
    return out;
}

} // namespace

// ---- 3. Uploads ------------------------------------------------------------------------------------

Texture2D::~Texture2D() { releaseGLTexture(); }

// May be called repeatedly, since a name of 0 means there is nothing to delete. The mipmap flag
// falls with the name because the chain belongs to the GL texture.
void Texture2D::releaseGLTexture() {
    if (m_name) {
        GLStateCache::deleteTexture(m_name);
        m_name = 0;
    }
    m_hasMipmaps = false;
}

bool Texture2D::initWithImage(Image* image) {
    if (!image || image->isEmpty()) {
        engineLog("Texture2D: no image to upload");
        return false;
    }
    return initWithImage(image, image->getPixelFormat());
}

// An image already in the wanted format goes to initWithData from its own buffer with its own row
// length. Any other is converted first, and the result is tightly packed, so the row length is
// left at 0.
bool Texture2D::initWithImage(Image* image, PixelFormat format) {
    if (!image || image->isEmpty()) {
        engineLog("Texture2D: no image to upload");
        return false;
    }
    const int w = image->getWidth(), h = image->getHeight();
    const size_t tight = image->getRowBytes();
    // The image's own buffer must hold every row it claims; anything else is a broken image.
    if (image->getDataLen() < tight * size_t(h)) {
        engineLog("Texture2D: image of %dx%d holds %zu bytes, rows need %zu", w, h, image->getDataLen(),
                  tight * size_t(h));
        return false;
    }
    bool ok;
    if (format == image->getPixelFormat()) {
        ok = initWithData(image->getData(), image->getDataLen(), format, w, h, Size(float(w), float(h)), tight);
    } else {
        GLFormat gf{};
        // Tested before the conversion, so an unknown format is refused without allocating a
        // buffer.
        if (!glFormatOf(format, &gf)) {
            engineLog("Texture2D: unknown pixel format");
            return false;
        }
        std::vector<uint8_t> conv =
            convertPixels(image->getData(), size_t(w) * size_t(h), image->getBitsPerPixel() / 8, format);
        ok = initWithData(conv.data(), conv.size(), format, w, h, Size(float(w), float(h)));
    }
    // Has to follow initWithData, which resets the flag to false because raw pixels carry no such
    // information.
    if (ok) m_premultiplied = image->hasPremultipliedAlpha();
    return ok;
}

// Builds a new GL texture and swaps it in only after GL has accepted the pixels, so each failing
// return leaves m_name as it was. Size, format and content size are not recorded here;
// initWithData does that after a success.
bool Texture2D::upload(const void* data, size_t dataLen, PixelFormat format, int w, int h, size_t rowBytes) {
    GLFormat gf{};
    if (!glFormatOf(format, &gf)) {
        engineLog("Texture2D: unknown pixel format");
        return false;
    }
    // Comes before the row arithmetic, which relies on positive sides: h - 1 and the casts to
    // size_t would otherwise turn into huge numbers.
    if (w <= 0 || h <= 0 || w > maxTextureSize() || h > maxTextureSize()) {
        engineLog("Texture2D: size %dx%d outside 1..%d", w, h, maxTextureSize());
        return false;
    }
    const size_t tight = size_t(w) * size_t(pixelFormatBits(format) / 8);
    if (rowBytes == 0) rowBytes = tight;
    if (data) {
        if (rowBytes < tight) {
            engineLog("Texture2D: row length %zu bytes is shorter than %d pixels of %s (%zu bytes)", rowBytes, w,
                      pixelFormatName(format), tight);
            return false;
        }
        // The last row needs no padding behind it. For 3 x 2 pixels of RGB565 in rows of 8 bytes
        // that is 8 * 1 + 6 = 14 bytes, not 16.
        const size_t need = rowBytes * size_t(h - 1) + tight;
        if (dataLen < need) {
            engineLog("Texture2D: %zu bytes given, %dx%d rows of %zu bytes need %zu", dataLen, w, h, rowBytes, need);
            return false;
        }
    }

    GLuint name = 0;
    glGenTextures(1, &name);
    if (!name) {
        engineLog("Texture2D: no GL texture name (no current context?)");
        return false;
    }
    {
        ScopedTextureBind bind(name);
        // Null data means GL reads no rows, so any valid alignment would do, and 1 keeps that case
        // out of the repacking branch.
        const int align = data ? alignmentFor(tight, rowBytes) : 1;
        if (align) {
            glPixelStorei(GL_UNPACK_ALIGNMENT, align);
            // GLES2 wants the internal format to equal the pixel format, hence gf.format twice.
            glTexImage2D(GL_TEXTURE_2D, 0, GLint(gf.format), w, h, 0, gf.format, gf.type, data);
        } else {
            // GLES2 has no unpack row length: repack rows of unusual strides.
            std::vector<uint8_t> packed(tight * size_t(h));
            const uint8_t* src = static_cast<const uint8_t*>(data);
            for (int y = 0; y < h; ++y)
                std::memcpy(packed.data() + tight * size_t(y), src + rowBytes * size_t(y), tight);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, GLint(gf.format), w, h, 0, gf.format, gf.type, packed.data());
        }
        // These settings belong to the GL texture object, so a new name needs them again. GL's own
        // default min filter uses mipmaps, and without a chain the texture would be incomplete and
        // would not sample properly.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLint(m_params.minFilter));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLint(m_params.magFilter));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GLint(m_params.wrapS));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GLint(m_params.wrapT));
    }
    GLenum err = glGetError();
    // Only the new name is deleted here, so the previous texture, if there was one, stays in use.
    if (err != GL_NO_ERROR) {
        engineLog("Texture2D: GL error 0x%x uploading %dx%d %s", err, w, h, pixelFormatName(format));
        GLStateCache::deleteTexture(name);
        return false;
    }
    releaseGLTexture();
    m_name = name;
    return true;
}

bool Texture2D::initWithData(const void* data, size_t dataLen, PixelFormat format, int pixelsWide, int pixelsHigh,
                             const Size& contentSize, size_t rowBytes) {
    // Fresh textures get the default parameters, whatever an earlier upload used.
    m_params = TexParams{GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE};
    // upload applies m_params, so the defaults have to be in place by now. The fields below
    // describe what GL holds and are therefore written only after it has succeeded.
    if (!upload(data, dataLen, format, pixelsWide, pixelsHigh, rowBytes)) return false;
    m_pixelsWide = pixelsWide;
    m_pixelsHigh = pixelsHigh;
    m_format = format;
    m_contentSize = contentSize;
    // Content 100 wide in a texture 128 wide gives 0.78125: sampling stops there and leaves out
    // the padding.
    m_maxS = contentSize.width / float(pixelsWide);
    m_maxT = contentSize.height / float(pixelsHigh);
    m_premultiplied = false;
    m_hasMipmaps = false;
    return true;
}

bool Texture2D::updateWithData(const void* data, size_t dataLen, int x, int y, int width, int height) {
    GLFormat gf{};
    if (!m_name || !glFormatOf(m_format, &gf)) {
        engineLog("Texture2D: update of a texture without pixels");
        return false;
    }
    // Written as x > m_pixelsWide - width rather than x + width > m_pixelsWide, so that a large x
    // cannot overflow the sum. In a 64 wide texture a block of 16 may start at 48 at the latest.
    if (!data || width <= 0 || height <= 0 || x < 0 || y < 0 || x > m_pixelsWide - width || y > m_pixelsHigh - height) {
        engineLog("Texture2D: update block (%d,%d %dx%d) outside %dx%d", x, y, width, height, m_pixelsWide,
                  m_pixelsHigh);
        return false;
    }
    const size_t need = size_t(width) * size_t(height) * size_t(getBitsPerPixel() / 8);
    if (dataLen < need) {
        engineLog("Texture2D: update of %dx%d needs %zu bytes, %zu given", width, height, need, dataLen);
        return false;
    }
    ScopedTextureBind bind(m_name);
    // Rows are tightly packed. Three RGB888 pixels take 9 bytes, and with GL's default alignment
    // of 4 it would step 12 and skew every row after the first.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, gf.format, gf.type, data);
    return true;
}

bool Texture2D::xk_replaceTextureFromImage(Image* image) {
    // The size is compared with the recorded one because nothing below updates it; m_maxS and
    // m_maxT stay right for the same reason. Four bytes per pixel is the RGBA8888 size.
    if (!image || image->isEmpty() || image->getPixelFormat() != PixelFormat::RGBA8888 ||
        image->getWidth() != m_pixelsWide || image->getHeight() != m_pixelsHigh ||
        image->getDataLen() < size_t(m_pixelsWide) * size_t(m_pixelsHigh) * 4) {
        engineLog("Texture2D: replacement image must be RGBA8888 of %dx%d", m_pixelsWide, m_pixelsHigh);
        return false;
    }
    const GLuint old = m_name;
    GLuint name = 0;
    {
        if (old) {
            GLStateCache::deleteTexture(old);
            m_name = 0;
            m_hasMipmaps = false;
        }
        glGenTextures(1, &name);
        if (!name) {
            engineLog("Texture2D: no GL texture name (no current context?)");
            return false;
        }
        ScopedTextureBind bind(name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, m_pixelsWide, m_pixelsHigh, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     image->getData());
    }
    m_name = name;
    // Matches what was just set on the new GL texture, so getTexParameters and the filter setters,
    // which start from m_params, don't work from the old values.
    m_params = TexParams{GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE};
    return true;
}

// ---- 4. Parameters and mipmaps -----------------------------------------------------------------------

void Texture2D::setTexParameters(const TexParams& p) {
    const bool pot = isPowerOfTwo(m_pixelsWide) && isPowerOfTwo(m_pixelsHigh);
    // This only warns: the parameters are still recorded and passed to GL. Basic GLES2 allows
    // other sizes than powers of two only with clamp-to-edge wrapping.
    if (!pot && !hasNpotSupport() && (p.wrapS != GL_CLAMP_TO_EDGE || p.wrapT != GL_CLAMP_TO_EDGE))
        engineLog("Texture2D: repeat on a %dx%d texture needs power-of-two sides on this GPU", m_pixelsWide,
                  m_pixelsHigh);
    m_params = p;
    // Without a GL texture the values are merely recorded, and the next initWithData replaces them
    // with the defaults.
    if (!m_name) return;
    ScopedTextureBind bind(m_name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLint(p.minFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLint(p.magFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GLint(p.wrapS));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GLint(p.wrapT));
}

void Texture2D::setAntiAliasTexParameters() {
    TexParams p = m_params;
    // A mipmap filter is chosen only when a chain exists, since without one it would leave the
    // texture incomplete. Starting from a copy of m_params is what keeps the wrap modes.
    p.minFilter = m_hasMipmaps ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR;
    p.magFilter = GL_LINEAR;
    setTexParameters(p);
}

void Texture2D::setAliasTexParameters() {
    TexParams p = m_params;
    p.minFilter = m_hasMipmaps ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST;
    p.magFilter = GL_NEAREST;
    setTexParameters(p);
}

// Builds the chain but leaves the min filter alone, so the levels are not sampled until a mipmap
// filter is set. Call setAntiAliasTexParameters or setAliasTexParameters afterwards: both look at
// m_hasMipmaps.
bool Texture2D::generateMipmap() {
    if (!m_name) return false;
    if (!(isPowerOfTwo(m_pixelsWide) && isPowerOfTwo(m_pixelsHigh)) && !hasNpotSupport()) {
        engineLog("Texture2D: mipmaps of a %dx%d texture need power-of-two sides on this GPU", m_pixelsWide,
                  m_pixelsHigh);
        return false;
    }
    ScopedTextureBind bind(m_name);
    glGenerateMipmap(GL_TEXTURE_2D);
    m_hasMipmaps = true;
    return true;
}

} // namespace eng
