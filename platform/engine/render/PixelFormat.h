// Pixel formats of images and textures.
//
// Images hold RGBA8888 or RGB888 only; textures may hold any of these on the GPU. Byte order in
// memory is the order of the letters (RGBA8888: r, g, b, a); the 16-bit formats are native-endian
// shorts with the first letter in the high bits, as GL's packed types define them.
#pragma once

#include <string>

namespace eng {

enum class PixelFormat {
    NONE,
    RGBA8888,
    RGB888,
    RGBA4444,
    RGB5A1,
    RGB565,
    A8,   // alpha only
    I8,   // intensity (luminance) only
    AI88, // luminance and alpha
};

// Bits per pixel (0 for NONE).
int pixelFormatBits(PixelFormat f);
bool pixelFormatHasAlpha(PixelFormat f);
// "RGBA8888", "RGB888", ... ("NONE" for NONE).
const char* pixelFormatName(PixelFormat f);
// Accepts the names above and the atlas-file spellings ("Alpha", "Intensity", "LuminanceAlpha");
// NONE when the name is unknown.
PixelFormat pixelFormatFromName(const std::string& name);

} // namespace eng
