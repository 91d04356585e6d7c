// One tile set of a TMX map: a grid of equal tiles cut from one image.
//
// Tiles are numbered from 0 left to right, then top to bottom; tile n of the set has the global id
// firstGid + n. The grid starts `margin` pixels in from the image's edges and leaves `spacing`
// pixels between tiles; the number of columns and rows is what fits into the image actually
// loaded (the image's own width/height attributes are not trusted), capped by the set's
// tilecount when it gives one.
#pragma once

#include "engine/base/Math.h"
#include "engine/base/RefCounted.h"
#include "engine/base/Value.h"
#include "engine/render/Texture2D.h"

#include <cstdint>
#include <string>
#include <unordered_map>

namespace eng {

class TMXTilesetInfo : public RefCounted {
  public:
    std::string name;
    uint32_t firstGid = 1;
    Size tileSize;           // pixels
    int spacing = 0;         // pixels between tiles
    int margin = 0;          // pixels around the grid
    Vec2 tileOffset;         // drawing offset, x right, y down (as TMX gives it)
    std::string imageSource; // the path the image was loaded from
    Size imageSize;          // pixels of the loaded image
    int columns = 0;
    int tileCount = 0;
    // Properties of single tiles by local id (gid - firstGid).
    std::unordered_map<uint32_t, ValueMap> tileProperties;

    Texture2D* getTexture() const { return m_texture.get(); }
    void setTexture(Texture2D* texture) { m_texture = texture; }

    // True when `gid` (flags allowed) names one of this set's tiles.
    bool hasTile(uint32_t gid) const;
    // The tile's rectangle in the image, pixels, origin top-left; zero outside the set.
    Rect getRectForGID(uint32_t gid) const;
    // The tile's properties; null when it has none.
    const ValueMap* getTileProperties(uint32_t gid) const;
    // The set of `sets` (sorted by ascending firstGid) that holds the tile; null for GID 0 or a gap.
    static TMXTilesetInfo* findForGID(const RefVector<TMXTilesetInfo>& sets, uint32_t gid);

  private:
    RefPtr<Texture2D> m_texture;
};

} // namespace eng
