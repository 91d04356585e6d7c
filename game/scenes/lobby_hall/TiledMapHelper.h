// TiledMapHelper: the process-wide holder of one TMX tile map, and conversions between tile
// coordinates and positions in that map. The tree's lamp puzzle reads its grid from it; the map
// is a data source only and is never added to a scene.
//
// Tile coordinates are (column, row) with row 0 the top row, as in the TMX file. Positions are
// points in the map's node space with y growing upwards. Both travel as float vectors; results
// that are whole numbers are whole floats. Conversions truncate towards zero.
//
// The size-reading operations need a held map. Without one they answer a safe value, silently:
// (-1, -1) for a tile coordinate, (0, 0) for a position, a zero rectangle or size, false.
// isLineIntersectsRect reads no map and works at any time.
//
// The instance lives from the first getInstance until destroy (nothing in the game calls it), and
// keeps the map loaded last. Engine thread only.
#pragma once

#include "engine/base/Math.h"
#include "engine/base/RefCounted.h"

#include <string>

namespace eng {
class TMXTiledMap;
}

class TiledMapHelper : public eng::RefCounted {
  public:
    static TiledMapHelper* getInstance();
    // Deletes the instance, which releases its map; nothing when there is none.
    static void destroy();

    ~TiledMapHelper() override;

    // Releases the map held before, then loads and holds the file's map (none when it fails).
    void initTmxData(const std::string& file);
    // The held map; null before a successful load.
    eng::TMXTiledMap* getTmxMap() const { return m_map.get(); }

    // The tile under the position; (-1, -1) left of the map or above its top edge by a pixel or
    // more (a position less than a pixel outside still maps to column or row 0).
    eng::Vec2 tileCoordForPosition(const eng::Vec2& position) const;
    // The centre of the tile.
    eng::Vec2 positionForTileCoord(const eng::Vec2& tile) const;
    // The rectangle the tile covers.
    eng::Rect getRectForTileCoord(const eng::Vec2& tile) const;
    // 0 <= column < columns and 0 <= row < rows.
    bool isValidTileCoord(const eng::Vec2& tile) const;
    // The puzzle's maps carry no tile properties: always false.
    bool isPropertyAtTileCoord(const std::string& name, const eng::Vec2& tile) const;
    // Columns x tile width by rows x tile height, in pixels.
    eng::Size getMapSize() const;
    // True when the segment ends inside the rectangle (edges included) or crosses one of its edges.
    bool isLineIntersectsRect(const eng::Vec2& from, const eng::Vec2& to, const eng::Rect& rect) const;

  private:
    TiledMapHelper() = default;

    eng::RefPtr<eng::TMXTiledMap> m_map;

    // The single instance (it holds the helper, not a map).
    static TiledMapHelper* m_tmxMap;
};
