// Clearing the bound framebuffer with depth and stencil writes on, whatever masks a draw left
// behind; the write masks are put back afterwards.
#pragma once

#include "engine/base/Math.h"

namespace eng {

enum class ColorWrites { AsTheyAre, On };

// `mask` is a set of GL_*_BUFFER_BIT values.
void clearFramebuffer(unsigned mask, const RgbaF& color, float depth, int stencil,
                      ColorWrites colorWrites = ColorWrites::AsTheyAre);

} // namespace eng
