// Image decoding and encoding speed: 2048 x 2048 PNG (RGBA and RGB) and JPEG decodes, and the
// encodes a screenshot save runs (1363 x 768). Figures are megapixels per second ("Mpx/s").
#include "engine/render/Image.h"

#include <benchmark/benchmark.h>
#include <spng.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// Smooth gradients with a little noise (decodes: a hard case for PNG), or screen-like content
// of flat blocks and gradients without noise (encodes: what a screenshot holds).
std::vector<uint8_t> picture(int w, int h, int bpp, bool noisy = true) {
    std::vector<uint8_t> px(size_t(w) * size_t(h) * size_t(bpp));
    // The fixed seed gives the same pixels on every run, so the encoded inputs do not change
    // between runs. The generator's unsigned arithmetic wraps at 32 bits by definition.
    uint32_t seed = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            seed = seed * 1664525u + 1013904223u;
            // Without noise this is a checkerboard of 64-pixel squares adding 0 or 90: pixel (64,
            // 0) gives 90, pixel (64, 64) gives 0.
            const int noise = noisy ? int(seed >> 29) : ((x / 64 + y / 64) % 2) * 90; // 0..7 or blocks
            uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * size_t(bpp)];
            // The sum can pass 255 and wraps: at x = 2047 of 2048 the gradient is 254, so a noise
            // of 7 gives 261, stored as 5. Green does the same down the rows, while blue stays
            // within 64..190 and takes no noise.
            p[0] = uint8_t((x * 255 / w + noise) & 0xff);
            p[1] = uint8_t((y * 255 / h + noise) & 0xff);
            p[2] = uint8_t(((x + y) * 127 / (w + h) + 64) & 0xff);
            // The left quarter is half transparent (columns 0 to 511 of 2048), so the alpha
            // channel is not constant.
            if (bpp == 4) p[3] = uint8_t(x * 4 < w ? 128 : 255);
        }
    return px;
}

// PNG inputs are written as image editors write them (adaptive filter per row, the encoder's
// default), not with the engine's faster save settings, since the unfiltering cost differs.
std::vector<uint8_t> editorPng(const std::vector<uint8_t>& px, int w, int h, bool alpha) {
    spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
    // Has to be set before encoding starts, as spng_get_png_buffer below only works with the
    // internal buffer.
    spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr ihdr{};
    ihdr.width = uint32_t(w);
    ihdr.height = uint32_t(h);
    ihdr.bit_depth = 8;
    ihdr.color_type = alpha ? SPNG_COLOR_TYPE_TRUECOLOR_ALPHA : SPNG_COLOR_TYPE_TRUECOLOR;
    spng_set_ihdr(ctx, &ihdr);
    // SPNG_FMT_PNG takes the pixels in the header's own layout, so px must hold exactly w * h * 4
    // bytes with alpha, or w * h * 3 without. Finalizing writes the closing chunk.
    spng_encode_image(ctx, px.data(), px.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
    size_t len = 0;
    int err = 0;
    // The caller owns the returned buffer, hence the copy and the free. On failure it is null and
    // the result stays empty.
    void* buf = spng_get_png_buffer(ctx, &len, &err);
    std::vector<uint8_t> out;
    if (buf) out.assign(static_cast<uint8_t*>(buf), static_cast<uint8_t*>(buf) + len);
    std::free(buf);
    spng_ctx_free(ctx);
    return out;
}

std::vector<uint8_t> encoded(int w, int h, bool alpha, eng::Image::FileType type) {
    if (type == eng::Image::FileType::PNG) return editorPng(picture(w, h, alpha ? 4 : 3), w, h, alpha);
    eng::Image img;
    std::vector<uint8_t> px = picture(w, h, alpha ? 4 : 3);
    img.initWithRawData(px.data(), px.size(), w, h, alpha ? eng::PixelFormat::RGBA8888 : eng::PixelFormat::RGB888,
                        false);
    std::vector<uint8_t> out;
    img.encode(type, &out);
    return out;
}

void reportPixels(benchmark::State& state, int w, int h) {
    // The rate multiplies the value by the iteration count and divides by the elapsed time: a 2048
    // x 2048 picture is about 4.19 Mpx, so 20 ms an iteration reads as about 210.
    state.counters["Mpx/s"] =
        benchmark::Counter(double(w) * double(h) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void decode(benchmark::State& state, bool alpha, eng::Image::FileType type) {
    const int side = 2048;
    // The library may call this function several times while it settles the iteration count. Being
    // static, all three files are made once, on the first call and ahead of the timed loop.
    static const std::vector<uint8_t> pngRgba = encoded(side, side, true, eng::Image::FileType::PNG);
    static const std::vector<uint8_t> pngRgb = encoded(side, side, false, eng::Image::FileType::PNG);
    static const std::vector<uint8_t> jpeg = encoded(side, side, false, eng::Image::FileType::JPEG);
    const std::vector<uint8_t>& file = type == eng::Image::FileType::JPEG ? jpeg : alpha ? pngRgba : pngRgb;
    state.counters["file_KB"] = double(file.size()) / 1024.0;
    for (auto _ : state) {
        // A new image each time, so allocating and releasing the pixels is part of the measured
        // decode.
        eng::Image img;
        bool ok = img.initWithImageData(file.data(), file.size());
        benchmark::DoNotOptimize(ok);
        if (!ok) state.SkipWithError("decode failed");
    }
    reportPixels(state, side, side);
}

// BENCHMARK registers functions that take only the state, so these wrappers fix the other
// arguments.
void BM_DecodePng2048Rgba(benchmark::State& s) { decode(s, true, eng::Image::FileType::PNG); }
void BM_DecodePng2048Rgb(benchmark::State& s) { decode(s, false, eng::Image::FileType::PNG); }
void BM_DecodeJpeg2048(benchmark::State& s) { decode(s, false, eng::Image::FileType::JPEG); }

void encode(benchmark::State& state, eng::Image::FileType type) {
    const int w = 1363, h = 768;
    eng::Image img;
    std::vector<uint8_t> px = picture(w, h, 4, false);
    // Loaded once before the loop, which leaves only the encoding in the timing.
    img.initWithRawData(px.data(), px.size(), w, h, eng::PixelFormat::RGBA8888, true);
    std::vector<uint8_t> out;
    for (auto _ : state) {
        bool ok = img.encode(type, &out);
        benchmark::DoNotOptimize(ok);
    }
    reportPixels(state, w, h);
}

void BM_EncodeScreenshotPng(benchmark::State& s) { encode(s, eng::Image::FileType::PNG); }
void BM_EncodeScreenshotJpeg(benchmark::State& s) { encode(s, eng::Image::FileType::JPEG); }

} // namespace

BENCHMARK(BM_DecodePng2048Rgba)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodePng2048Rgb)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeJpeg2048)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeScreenshotPng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeScreenshotJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
