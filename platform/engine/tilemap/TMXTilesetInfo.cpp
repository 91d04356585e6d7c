/*
 * Answers GID questions for a tile set: which set owns a GID, where its tile lies in the image and
 * which properties it has, in each case after masking off the flip flags.
 */
#include "engine/tilemap/TMXTilesetInfo.h"

#include "engine/tilemap/TileFlags.h"

namespace eng {

bool TMXTilesetInfo::hasTile(uint32_t gid) const {
    const uint32_t g = tileGidOf(gid);
    // The first test keeps the unsigned subtraction from wrapping for GIDs below the set.
    return g >= firstGid && g - firstGid < static_cast<uint32_t>(tileCount > 0 ? tileCount : 0);
}

Rect TMXTilesetInfo::getRectForGID(uint32_t gid) const {
    if (!hasTile(gid) || columns <= 0) return Rect::ZERO;
    const uint32_t local = tileGidOf(gid) - firstGid;
    const int col = static_cast<int>(local % static_cast<uint32_t>(columns));
    const int row = static_cast<int>(local / static_cast<uint32_t>(columns));
    // With firstGid 5, 2 columns, 32-pixel tiles, margin 1 and spacing 2, GID 8 is local 3, column
    // 1, row 1, so x = y = 1 + 34 = 35.
    return Rect(float(margin + col * (int(tileSize.width) + spacing)),
                float(margin + row * (int(tileSize.height) + spacing)), tileSize.width, tileSize.height);
}

const ValueMap* TMXTilesetInfo::getTileProperties(uint32_t gid) const {
    const uint32_t g = tileGidOf(gid);
    if (g < firstGid) return nullptr;
    auto it = tileProperties.find(g - firstGid);
    return it == tileProperties.end() ? nullptr : &it->second;
}

TMXTilesetInfo* TMXTilesetInfo::findForGID(const RefVector<TMXTilesetInfo>& sets, uint32_t gid) {
    const uint32_t g = tileGidOf(gid);
    if (g == 0) return nullptr;
    // The last set starting at or below the GID owns it.
    for (size_t i = sets.size(); i-- > 0;) {
        TMXTilesetInfo* set = sets.at(i);
        if (set->firstGid <= g) return set->hasTile(g) ? set : nullptr;
    }
    return nullptr;
}

} // namespace eng
