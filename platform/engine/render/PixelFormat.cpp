/*
 * Answers size, alpha and name questions about a pixel format with plain switches, and turns a
 * name back into a format by searching a table. The functions share no state. A new enum value
 * needs its own entry in the size and name switches and in the table, and in the alpha switch if
 * it carries alpha.
 */
#include "engine/render/PixelFormat.h"

namespace eng {

int pixelFormatBits(PixelFormat f) {
    switch (f) {
    case PixelFormat::RGBA8888:
        return 32;
    case PixelFormat::RGB888:
        return 24;
    case PixelFormat::RGBA4444:
    case PixelFormat::RGB5A1:
    case PixelFormat::RGB565:
    case PixelFormat::AI88:
        return 16;
    case PixelFormat::A8:
    case PixelFormat::I8:
        return 8;
    case PixelFormat::NONE:
        break;
    }
    // Reached for NONE, and for a value outside the enum.
    return 0;
}

bool pixelFormatHasAlpha(PixelFormat f) {
    switch (f) {
    case PixelFormat::RGBA8888:
    case PixelFormat::RGBA4444:
    case PixelFormat::RGB5A1:
    case PixelFormat::A8:
    case PixelFormat::AI88:
        return true;
    // RGB888, RGB565, I8 and NONE end here.
    default:
        return false;
    }
}

const char* pixelFormatName(PixelFormat f) {
    switch (f) {
    case PixelFormat::RGBA8888:
        return "RGBA8888";
    case PixelFormat::RGB888:
        return "RGB888";
    case PixelFormat::RGBA4444:
        return "RGBA4444";
    case PixelFormat::RGB5A1:
        return "RGB5A1";
    case PixelFormat::RGB565:
        return "RGB565";
    case PixelFormat::A8:
        return "A8";
    case PixelFormat::I8:
        return "I8";
    case PixelFormat::AI88:
        return "AI88";
    case PixelFormat::NONE:
        break;
    }
    return "NONE";
}

PixelFormat pixelFormatFromName(const std::string& name) {
    static const struct {
        const char* name;
        PixelFormat format;
    } kNames[] = {
        {"RGBA8888", PixelFormat::RGBA8888},
        {"RGB888", PixelFormat::RGB888},
        {"RGBA4444", PixelFormat::RGBA4444},
        {"RGB5A1", PixelFormat::RGB5A1},
        {"RGB565", PixelFormat::RGB565},
        {"A8", PixelFormat::A8},
        {"I8", PixelFormat::I8},
        {"AI88", PixelFormat::AI88},
        {"Alpha", PixelFormat::A8},
        {"Intensity", PixelFormat::I8},
        {"LuminanceAlpha", PixelFormat::AI88},
    };
    // The match is exact and case-sensitive. The last three spellings do not survive a round trip:
    // "Alpha" gives A8, which pixelFormatName writes as "A8".
    for (const auto& n : kNames)
        if (name == n.name) return n.format;
    return PixelFormat::NONE;
}

} // namespace eng
