// The sizes of engine objects as a file compiled without the project's definitions and options
// sees them (LayoutProbe.cpp is built that way), to compare with what the project's own build sees.
#pragma once

#include <cstddef>

namespace layout_probe {
struct Sizes {
    std::size_t refCounted, node, sprite, scene, layer, layerColor, clippingNode, drawNode, touch, image, texture,
        spriteFrame, eventListener, action, renderTexture;
};
Sizes unflaggedSizes();
} // namespace layout_probe
