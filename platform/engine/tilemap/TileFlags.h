// Flip flags that TMX keeps in the top bits of a global tile id (GID).
//
// A raw GID from a layer is (flags | gid). The tile image is transformed in this order when drawn:
// the diagonal flip (x and y swapped) first, then the horizontal flip, then the vertical flip.
// Bit 28 is the 120-degree turn of hexagonal maps; orthogonal maps ignore it, but it is still
// cleared from the GID.
#pragma once

#include <cstdint>

namespace eng {

enum TileFlip : uint32_t {
    TILE_FLIP_NONE = 0,
    TILE_FLIP_HORIZONTAL = 0x80000000u,
    TILE_FLIP_VERTICAL = 0x40000000u,
    TILE_FLIP_DIAGONAL = 0x20000000u,
    TILE_ROTATED_HEXAGONAL_120 = 0x10000000u,
};

constexpr uint32_t kTileFlagBits = 0xF0000000u;
constexpr uint32_t kTileGidBits = 0x0FFFFFFFu;

inline uint32_t tileGidOf(uint32_t raw) { return raw & kTileGidBits; }
inline uint32_t tileFlagsOf(uint32_t raw) { return raw & kTileFlagBits; }

} // namespace eng
