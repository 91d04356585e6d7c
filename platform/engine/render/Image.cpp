// Image decoding and encoding.
//
// Contents
//   1. The premultiplication switch
//   2. Helpers (file reading, limits, type sniffing)
//   3. Init and pixel access
//   4. PNG (libspng)
//   5. JPEG (libjpeg-turbo)
//   6. Saving
#include "engine/render/Image.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"

#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

#include <jerror.h>
#include <jpeglib.h>
#include <spng.h>

namespace eng {

// ---- 1. The premultiplication switch ---------------------------------------------------------

namespace {

// Held from an Off call to its matching On, so a second thread calling Off waits until the first
// is done. It is recursive so that one thread can nest Off calls and still pass the try_lock in
// shouldPremultiply.
std::recursive_mutex& premultiplyLock() {
    static std::recursive_mutex lock;
    return lock;
}
std::atomic<bool> g_premultiplyOn{true};
// How many Off calls of this thread still wait for their On; an On without an Off must not
// release a lock this thread does not hold.
thread_local int t_premultiplyOffDepth = 0;

// Decides, on the decoding thread, whether a PNG decoded to RGBA gets premultiplied.
bool shouldPremultiply() {
    if (g_premultiplyOn.load()) return true;
    // Suppose thread A has switched premultiplying off. A decoding gets the lock again, sees the
    // flag off and keeps straight alpha; B decoding meanwhile fails the try_lock and premultiplies
    // as usual. Decoding never waits here.
    auto& lock = premultiplyLock();
    if (!lock.try_lock()) return true; // another thread switched it off
    // Holding the lock: the flag is off only if this very thread switched it off (the owner may
    // have switched it back on between our read and the try-lock).
    bool keepStraight = !g_premultiplyOn.load();
    // Undoes only the try_lock above; a hold taken by this thread's own Off call remains.
    lock.unlock();
    return !keepStraight;
}

// Scales colour in place by (alpha + 1) / 256, which avoids a division and keeps both ends exact.
// Alpha 255 gives c * 256 >> 8 = c, alpha 0 gives 0, and 200 at alpha 127 gives 200 * 128 >> 8 =
// 100. The alpha byte is not changed.
void premultiplyRgba(uint8_t* p, size_t pixels) {
    for (size_t i = 0; i < pixels; ++i, p += 4) {
        unsigned a1 = unsigned(p[3]) + 1;
        p[0] = uint8_t((p[0] * a1) >> 8);
        p[1] = uint8_t((p[1] * a1) >> 8);
        p[2] = uint8_t((p[2] * a1) >> 8);
    }
}

} // namespace

void Image::setPremultiplyAlphaOff() {
    // Taken before the flag changes, so the flag goes off only while this thread holds the lock.
    premultiplyLock().lock();
    ++t_premultiplyOffDepth;
    g_premultiplyOn.store(false);
}

void Image::setPremultiplyAlphaOn() {
    if (t_premultiplyOffDepth <= 0) {
        engineLog("Image::setPremultiplyAlphaOn: no matching setPremultiplyAlphaOff on this thread");
        return;
    }
    // Stored before the unlock. The other way round, a waiting thread could get the lock and store
    // false, and this late store would turn its switch back on.
    g_premultiplyOn.store(true);
    --t_premultiplyOffDepth;
    premultiplyLock().unlock();
}

bool Image::isPremultiplyAlphaOn() { return g_premultiplyOn.load(); }

// ---- 2. Helpers --------------------------------------------------------------------------------

namespace {

// Takes long long so that PNG's unsigned 32-bit sides and plain int sides both arrive without
// changing sign. The sides are checked before the product, and the area has its own limit because
// two permitted sides may still make too many pixels.
bool sizeAllowed(long long w, long long h) {
    return w > 0 && h > 0 && w <= Image::MAX_SIDE && h <= Image::MAX_SIDE &&
           static_cast<unsigned long long>(w) * static_cast<unsigned long long>(h) <= Image::MAX_PIXELS;
}

// Finds the size by seeking to the end and checks it against the limit before allocating. An empty
// file counts as read; initWithImageData then refuses the zero length. On failure `out` may
// already be resized, so its contents mean nothing.
bool readWholeFile(const std::string& path, std::vector<uint8_t>* out) {
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!f) return false;
    if (std::fseek(f.get(), 0, SEEK_END) != 0) return false;
    long size = std::ftell(f.get());
    if (size < 0 || static_cast<unsigned long>(size) > Image::MAX_FILE_BYTES) return false;
    std::rewind(f.get());
    out->resize(static_cast<size_t>(size));
    return size == 0 || std::fread(out->data(), 1, out->size(), f.get()) == out->size();
}

// Folds only the path's ASCII letters, so `ext` must be given in lower case: "SHOT.PNG" matches
// ".png".
bool hasExtension(const std::string& path, const char* ext) {
    size_t n = std::strlen(ext);
    if (path.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
        char c = path[path.size() - n + i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != ext[i]) return false;
    }
    return true;
}

// Decides by the leading bytes, so a PNG stored under a .jpg name still decodes. Each length test
// comes before the bytes it covers are read.
Image::FileType sniff(const uint8_t* d, size_t len) {
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (len >= 8 && std::memcmp(d, kPng, 8) == 0) return Image::FileType::PNG;
    if (len >= 3 && d[0] == 0xff && d[1] == 0xd8 && d[2] == 0xff) return Image::FileType::JPEG;
    return Image::FileType::UNKNOWN;
}

} // namespace

// ---- 3. Init and pixel access --------------------------------------------------------------------

Image* Image::create() { return createAutoreleased<Image>(); }

// Each init method starts here, so a failed init leaves an empty image and not the previous one.
// The shrink asks for the pixel memory back, which clear() on a vector alone does not do.
void Image::clear() {
    m_data.clear();
    m_data.shrink_to_fit();
    m_width = m_height = 0;
    m_format = PixelFormat::NONE;
    m_premultiplied = false;
    m_fileType = FileType::UNKNOWN;
    m_filePath.clear();
}

bool Image::initWithImageFile(const std::string& path) {
    clear();
    std::vector<uint8_t> bytes;
    // An empty path is not looked up; it stays empty and ends in the "cannot read" branch.
    const std::string full = path.empty() ? path : FileUtils::getInstance()->fullPathForFilename(path);
    if (full.empty() || !readWholeFile(full, &bytes)) {
        engineLog("Image: cannot read \"%s\"", path.c_str());
        return false;
    }
    if (!initWithImageData(bytes.data(), bytes.size())) {
        engineLog("Image: cannot decode \"%s\"", full.c_str());
        return false;
    }
    // Set last, because initWithImageData calls clear() and would wipe it.
    m_filePath = full;
    return true;
}

bool Image::initWithImageData(const uint8_t* data, size_t len) {
    clear();
    if (!data || len == 0) {
        engineLog("Image: no data to decode");
        return false;
    }
    bool ok = false;
    switch (sniff(data, len)) {
    case FileType::PNG:
        ok = decodePng(data, len);
        break;
    case FileType::JPEG:
        ok = decodeJpeg(data, len);
        break;
    default:
        engineLog("Image: unknown image format (%zu bytes)", len);
        break;
    }
    // A decoder sizes m_data before it knows whether the data is good, so a failure can leave
    // partial pixels that must go.
    if (!ok) clear();
    return ok;
}

// Copies the pixels, so the caller keeps its buffer. `data` must not point into this image's own
// pixels, since clear() releases them before the copy.
bool Image::initWithRawData(const uint8_t* data, size_t len, int width, int height, PixelFormat format,
                            bool premultiplied) {
    clear();
    if (format != PixelFormat::RGBA8888 && format != PixelFormat::RGB888) {
        engineLog("Image: raw data must be RGBA8888 or RGB888, not %s", pixelFormatName(format));
        return false;
    }
    if (!sizeAllowed(width, height)) {
        engineLog("Image: raw size %dx%d out of range", width, height);
        return false;
    }
    // Rows are taken as tightly packed: 10x4 in RGB888 needs 10 * 4 * 3 = 120 bytes. A longer
    // buffer is accepted and the rest ignored.
    size_t need = size_t(width) * size_t(height) * size_t(pixelFormatBits(format) / 8);
    if (!data || len < need) {
        engineLog("Image: raw data of %zu bytes, %dx%d %s needs %zu", len, width, height, pixelFormatName(format),
                  need);
        return false;
    }
    m_data.assign(data, data + need);
    m_width = width;
    m_height = height;
    m_format = format;
    // RGB888 has no alpha to multiply by, so the flag is dropped for it whatever the caller
    // passed.
    m_premultiplied = premultiplied && format == PixelFormat::RGBA8888;
    m_fileType = FileType::RAW;
    return true;
}

bool Image::initWithSize(int width, int height) {
    clear();
    if (!sizeAllowed(width, height)) {
        engineLog("Image: size %dx%d out of range", width, height);
        return false;
    }
    // All zero means fully transparent black, which is the same pixel whether alpha counts as
    // straight or premultiplied.
    m_data.assign(size_t(width) * size_t(height) * 4, 0);
    m_width = width;
    m_height = height;
    m_format = PixelFormat::RGBA8888;
    m_fileType = FileType::RAW;
    return true;
}

bool Image::getPixel(int x, int y, Rgba8* out) const {
    if (m_data.empty() || x < 0 || y < 0 || x >= m_width || y >= m_height || !out) return false;
    const size_t bpp = size_t(getBitsPerPixel() / 8);
    // Pixels lie row after row without padding. At width 10 in RGB888, pixel (3, 2) starts at byte
    // (2 * 10 + 3) * 3 = 69. The bytes are returned as stored, so premultiplied colour stays
    // premultiplied.
    const uint8_t* p = m_data.data() + (size_t(y) * size_t(m_width) + size_t(x)) * bpp;
    *out = Rgba8(p[0], p[1], p[2], bpp == 4 ? p[3] : 255);
    return true;
}

// Stores the colour as given, without multiplying by alpha; a caller editing a premultiplied image
// passes premultiplied values. On an RGB888 image the alpha is ignored.
bool Image::setPixel(int x, int y, const Rgba8& c) {
    if (m_data.empty() || x < 0 || y < 0 || x >= m_width || y >= m_height) return false;
    const size_t bpp = size_t(getBitsPerPixel() / 8);
    uint8_t* p = m_data.data() + (size_t(y) * size_t(m_width) + size_t(x)) * bpp;
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    if (bpp == 4) p[3] = c.a;
    return true;
}

// ---- 4. PNG --------------------------------------------------------------------------------------

namespace {
// Frees the libspng context on each return path, which the many early exits of the PNG code rely
// on.
struct SpngDeleter {
    void operator()(spng_ctx* c) const { spng_ctx_free(c); }
};
using SpngPtr = std::unique_ptr<spng_ctx, SpngDeleter>;
} // namespace

// Checks the header against the limits before allocating pixels, and sets size and format only
// once the whole stream has decoded.
bool Image::decodePng(const uint8_t* data, size_t len) {
    SpngPtr ctx(spng_ctx_new(0));
    if (!ctx) return false;
    spng_set_image_limits(ctx.get(), MAX_SIDE, MAX_SIDE);
    // At most 16 MiB for one chunk and 64 MiB for the chunks libspng keeps, so a small picture
    // cannot bring huge metadata along.
    spng_set_chunk_limits(ctx.get(), 16u << 20, 64u << 20);
    int err = spng_set_png_buffer(ctx.get(), data, len);
    spng_ihdr ihdr{};
    if (!err) err = spng_get_ihdr(ctx.get(), &ihdr);
    if (err) {
        engineLog("Image: PNG header: %s", spng_strerror(err));
        return false;
    }
    if (!sizeAllowed(ihdr.width, ihdr.height)) {
        engineLog("Image: PNG of %ux%u is larger than allowed", ihdr.width, ihdr.height);
        return false;
    }
    bool alpha =
        ihdr.color_type == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA || ihdr.color_type == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA;
    // Palette, grey and RGB files can still carry transparency in a tRNS chunk; spng_get_trns
    // returns 0 when there is one. Without this test such files would decode as opaque RGB.
    if (!alpha) {
        spng_trns trns{};
        alpha = spng_get_trns(ctx.get(), &trns) == 0;
    }
    const int fmt = alpha ? SPNG_FMT_RGBA8 : SPNG_FMT_RGB8;
    size_t size = 0;
    err = spng_decoded_image_size(ctx.get(), fmt, &size);
    // The later code counts on exactly 4 or 3 bytes per pixel, so libspng's figure must agree:
    // 100x50 with alpha is 20000 bytes.
    const size_t expect = size_t(ihdr.width) * ihdr.height * (alpha ? 4 : 3);
    if (err || size != expect) {
        engineLog("Image: PNG output size: %s", err ? spng_strerror(err) : "unexpected");
        return false;
    }
    m_data.resize(size);
    // SPNG_DECODE_TRNS writes the tRNS transparency into the alpha bytes.
    err = spng_decode_image(ctx.get(), m_data.data(), size, fmt, SPNG_DECODE_TRNS);
    // The chunks after the pixel data up to IEND: a file cut short there is truncated too,
    // even when every pixel arrived.
    if (!err) err = spng_decode_chunks(ctx.get());
    if (err) {
        engineLog("Image: PNG data: %s", spng_strerror(err));
        return false;
    }
    m_width = int(ihdr.width);
    m_height = int(ihdr.height);
    m_format = alpha ? PixelFormat::RGBA8888 : PixelFormat::RGB888;
    m_fileType = FileType::PNG;
    m_premultiplied = alpha;
    if (alpha && shouldPremultiply()) premultiplyRgba(m_data.data(), size_t(m_width) * size_t(m_height));
    return true;
}

// ---- 5. JPEG -------------------------------------------------------------------------------------

namespace {

// `mgr` must stay the first member: libjpeg hands the callbacks a pointer to it, and they cast
// that pointer back to JpegError.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    bool truncated;
    char message[JMSG_LENGTH_MAX];
};

// libjpeg's own handler ends the process, and this callback may not return, so it jumps back to
// the setjmp of the running decode or encode. The text is formatted first, while the codec object
// is still intact.
void jpegErrorExit(j_common_ptr cinfo) {
    auto* e = reinterpret_cast<JpegError*>(cinfo->err);
    cinfo->err->format_message(cinfo, e->message);
    std::longjmp(e->jump, 1);
}

// Warnings do not stop libjpeg; a premature end of data would silently give grey rows, so it is
// recorded and the decode is failed afterwards.
void jpegEmitMessage(j_common_ptr cinfo, int level) {
    auto* e = reinterpret_cast<JpegError*>(cinfo->err);
    // Negative levels are warnings; the others are trace messages and are dropped.
    if (level < 0) {
        if (cinfo->err->msg_code == JWRN_JPEG_EOF) e->truncated = true;
        cinfo->err->num_warnings++;
    }
}

} // namespace

bool Image::decodeJpeg(const uint8_t* data, size_t len) {
    // Nothing with a destructor may be created between setjmp and the end of libjpeg use.
    jpeg_decompress_struct cinfo;
    JpegError jerr;
    std::memset(&jerr, 0, sizeof jerr);
    cinfo.err = jpeg_std_error(&jerr.mgr);
    jerr.mgr.error_exit = jpegErrorExit;
    jerr.mgr.emit_message = jpegEmitMessage;
    std::vector<uint8_t>& out = m_data;
    // Gives 0 on the first pass and 1 when jpegErrorExit jumps back. Pixels already written to
    // m_data are cleared by initWithImageData after the false return.
    if (setjmp(jerr.jump)) {
        jpeg_destroy_decompress(&cinfo);
        engineLog("Image: JPEG: %s", jerr.message);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(len));
    jpeg_read_header(&cinfo, TRUE);
    if (!sizeAllowed(cinfo.image_width, cinfo.image_height)) {
        engineLog("Image: JPEG of %ux%u is larger than allowed", cinfo.image_width, cinfo.image_height);
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    // Grey and YCbCr files are converted too, so one 3-byte layout serves them.
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    if (cinfo.output_components != 3) {
        engineLog("Image: JPEG gives %d components", cinfo.output_components);
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    const size_t row = size_t(cinfo.output_width) * 3;
    out.resize(row * cinfo.output_height);
    // Offers up to 4 rows per call, but libjpeg may fill fewer, so progress is read from
    // output_scanline and not from n. For 10 rows the offers are at most 4, 4 and 2 if each is
    // filled. The truncated flag can be set inside the read and ends the loop.
    while (cinfo.output_scanline < cinfo.output_height && !jerr.truncated) {
        JSAMPROW rows[4];
        int n = 0;
        for (; n < 4 && cinfo.output_scanline + unsigned(n) < cinfo.output_height; ++n)
            rows[n] = out.data() + row * (cinfo.output_scanline + unsigned(n));
        if (jpeg_read_scanlines(&cinfo, rows, JDIMENSION(n)) == 0) break;
    }
    const bool complete = cinfo.output_scanline == cinfo.output_height && !jerr.truncated;
    // Finishing before all rows are read is itself an error in libjpeg, so a short decode skips
    // it. Finishing reads on to the end marker and can still raise the premature-end warning,
    // which is why `truncated` is tested again below.
    if (complete) jpeg_finish_decompress(&cinfo);
    const int w = int(cinfo.output_width), h = int(cinfo.output_height);
    jpeg_destroy_decompress(&cinfo);
    if (!complete || jerr.truncated) {
        engineLog("Image: JPEG data ends early");
        return false;
    }
    m_width = w;
    m_height = h;
    m_format = PixelFormat::RGB888;
    m_fileType = FileType::JPEG;
    m_premultiplied = false;
    return true;
}

// ---- 6. Saving -------------------------------------------------------------------------------------

namespace {

// Expects tightly packed rows and writes the colour bytes unchanged. `out` is replaced only on
// success.
bool encodePng(const uint8_t* pixels, int w, int h, bool rgba, std::vector<uint8_t>* out) {
    SpngPtr ctx(spng_ctx_new(SPNG_CTX_ENCODER));
    if (!ctx) return false;
    spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
    // Trying every filter per row doubles the time of a screenshot save for about the same size;
    // Paeth alone does as well on screen content.
    spng_set_option(ctx.get(), SPNG_FILTER_CHOICE, SPNG_FILTER_CHOICE_PAETH);
    spng_ihdr ihdr{};
    ihdr.width = uint32_t(w);
    ihdr.height = uint32_t(h);
    ihdr.bit_depth = 8;
    ihdr.color_type = rgba ? SPNG_COLOR_TYPE_TRUECOLOR_ALPHA : SPNG_COLOR_TYPE_TRUECOLOR;
    int err = spng_set_ihdr(ctx.get(), &ihdr);
    const size_t len = size_t(w) * size_t(h) * (rgba ? 4 : 3);
    // SPNG_FMT_PNG says the pixels already have the header's layout; FINALIZE writes the closing
    // chunk, without which the buffer is not a complete PNG.
    if (!err) err = spng_encode_image(ctx.get(), pixels, len, SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
    if (err) {
        engineLog("Image: PNG encode: %s", spng_strerror(err));
        return false;
    }
    size_t size = 0;
    // Ownership of the buffer passes to the caller, so it is copied and then freed here; freeing
    // the context does not release it.
    void* buf = spng_get_png_buffer(ctx.get(), &size, &err);
    if (!buf || err) {
        engineLog("Image: PNG encode buffer: %s", spng_strerror(err));
        std::free(buf);
        return false;
    }
    out->assign(static_cast<uint8_t*>(buf), static_cast<uint8_t*>(buf) + size);
    std::free(buf);
    return true;
}

bool encodeJpeg(const uint8_t* pixels, int w, int h, int bpp, int quality, std::vector<uint8_t>* out) {
    jpeg_compress_struct cinfo;
    JpegError jerr;
    std::memset(&jerr, 0, sizeof jerr);
    cinfo.err = jpeg_std_error(&jerr.mgr);
    jerr.mgr.error_exit = jpegErrorExit;
    // Kept off the stack: locals changed after setjmp are indeterminate after the jump.
    struct Dest {
        unsigned char* mem = nullptr;
        unsigned long size = 0;
    };
    auto dest = std::make_unique<Dest>();
    if (setjmp(jerr.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(dest->mem);
        engineLog("Image: JPEG encode: %s", jerr.message);
        return false;
    }
    jpeg_create_compress(&cinfo);
    // Starting from a null pointer, libjpeg allocates the output and grows it as needed. Both the
    // error branch and the normal end must free it.
    jpeg_mem_dest(&cinfo, &dest->mem, &dest->size);
    cinfo.image_width = JDIMENSION(w);
    cinfo.image_height = JDIMENSION(h);
    cinfo.input_components = bpp;
    cinfo.in_color_space = bpp == 4 ? JCS_EXT_RGBX : JCS_RGB; // RGBX: alpha byte skipped
    jpeg_set_defaults(&cinfo);
    // Clamped to 1..100: 0 becomes 1 and 150 becomes 100.
    jpeg_set_quality(&cinfo, quality < 1 ? 1 : quality > 100 ? 100 : quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    const size_t row = size_t(w) * size_t(bpp);
    while (cinfo.next_scanline < cinfo.image_height) {
        // The cast is needed because libjpeg's row type is not const; compression only reads the
        // row.
        JSAMPROW r = const_cast<uint8_t*>(pixels) + row * cinfo.next_scanline;
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // The pointer and size are final only after jpeg_finish_compress has flushed the last bytes.
    out->assign(dest->mem, dest->mem + dest->size);
    std::free(dest->mem);
    return true;
}

} // namespace

// `dropAlpha` matters only for a 4-byte image saved as PNG, since JPEG has no alpha anyway;
// `jpegQuality` matters only for JPEG.
bool Image::encode(FileType type, std::vector<uint8_t>* out, bool dropAlpha, int jpegQuality) const {
    if (m_data.empty() || !out) {
        engineLog("Image: nothing to encode");
        return false;
    }
    const int bpp = getBitsPerPixel() / 8;
    if (type == FileType::JPEG) return encodeJpeg(m_data.data(), m_width, m_height, bpp, jpegQuality, out);
    if (type != FileType::PNG) {
        engineLog("Image: can encode PNG or JPEG only");
        return false;
    }
    // Colour is copied as stored, with no division by alpha: (100, 0, 0, 127) becomes (100, 0, 0).
    // For premultiplied pixels that is the picture over black.
    if (bpp == 4 && dropAlpha) {
        std::vector<uint8_t> rgb(size_t(m_width) * size_t(m_height) * 3);
        const uint8_t* s = m_data.data();
        for (size_t i = 0, n = size_t(m_width) * size_t(m_height); i < n; ++i, s += 4) {
            rgb[i * 3] = s[0];
            rgb[i * 3 + 1] = s[1];
            rgb[i * 3 + 2] = s[2];
        }
        return encodePng(rgb.data(), m_width, m_height, false, out);
    }
    return encodePng(m_data.data(), m_width, m_height, bpp == 4, out);
}

bool Image::saveToFile(const std::string& path, bool dropAlpha) const {
    FileType type = FileType::UNKNOWN;
    if (hasExtension(path, ".png"))
        type = FileType::PNG;
    else if (hasExtension(path, ".jpg") || hasExtension(path, ".jpeg"))
        type = FileType::JPEG;
    if (type == FileType::UNKNOWN) {
        engineLog("Image: cannot save \"%s\": extension is not .png, .jpg or .jpeg", path.c_str());
        return false;
    }
    std::vector<uint8_t> bytes;
    // Encoding comes before the file is opened, because "wb" empties an existing file; a failed
    // encode leaves it untouched.
    if (!encode(type, &bytes, dropAlpha)) return false;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        engineLog("Image: cannot open \"%s\" for writing", path.c_str());
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose writes out buffered bytes and can fail on a full disk, so its result counts. It
    // stands first in the expression so that the file is closed even after a short write.
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) {
        engineLog("Image: writing \"%s\" failed", path.c_str());
        // Removes the partial file, so a failed save leaves no broken image behind.
        std::remove(path.c_str());
    }
    return ok;
}

} // namespace eng
