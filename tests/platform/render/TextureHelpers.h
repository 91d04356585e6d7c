// Engine textures made from texels in memory, for the render tests' sprites.
#pragma once

#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Math.h"
#include "engine/render/Texture2D.h"

#include <cstddef>
#include <vector>

namespace texturetest {

// A texture of w x h texels (w * h colours), rows top to bottom as sprites show them, nearest
// filtering; autoreleased. Null when the texture cannot be made.
inline eng::Texture2D* makeTexture(const std::vector<eng::Rgba8>& texels, int w, int h, bool premultiplied = true) {
    return eng::createAutoreleased<eng::Texture2D>([&](eng::Texture2D* t) {
        if (!t->initWithData(texels.data(), texels.size() * 4, eng::PixelFormat::RGBA8888, w, h,
                             eng::Size(float(w), float(h))))
            return false;
        t->setAliasTexParameters();
        t->setPremultipliedAlpha(premultiplied);
        return true;
    });
}

// A w x h texture of one colour.
inline eng::Texture2D* solidTexture(const eng::Rgba8& c, int w = 4, int h = 4) {
    return makeTexture(std::vector<eng::Rgba8>(size_t(w * h), c), w, h);
}

} // namespace texturetest
