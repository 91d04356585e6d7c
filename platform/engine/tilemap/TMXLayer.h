// One tile layer of a TMX map, as a node that draws its tiles.
//
// Tile coordinates are (column, row) with row 0 at the top of the map, as in TMX. In node space
// the layer covers (0, 0)-(columns * tile width, rows * tile height), y up: cell (c, r) has its
// bottom-left corner at (c * tw, (rows - 1 - r) * th). A tile whose set has a larger tile size
// extends to the right and upwards from that corner; the set's tile offset moves it.
//
// Drawing: every tile is one quad; the quads of one tile set go out as one quad command, so a
// layer is one draw call per tile set it uses. Quads are rebuilt only when tiles change, and
// recoloured when colour or opacity change; the per-frame work is the transform into world
// space, skipped while the transform stays the same. GIDs that name no tile of any set are kept
// (and answered) but not drawn.
#pragma once

#include "engine/base/Value.h"
#include "engine/render/QuadCommand.h"
#include "engine/scene/Node.h"
#include "engine/tilemap/TMXMapReader.h"
#include "engine/tilemap/TMXTilesetInfo.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class TMXLayer : public Node {
  public:
    // Autoreleased; null (with a log line) when the info's tile count does not match its size.
    static TMXLayer* create(TMXLayerInfo info, const RefVector<TMXTilesetInfo>& tilesets, const Size& mapTileSize);

    TMXLayer();
    ~TMXLayer() override;

    const std::string& getLayerName() const { return m_info.name; }
    // Columns and rows.
    Size getLayerSize() const { return Size(float(m_info.width), float(m_info.height)); }
    const Size& getMapTileSize() const { return m_mapTileSize; }
    // Opacity of the layer as the file gives it, 0..1 (also applied as the node's opacity).
    float getLayerOpacity() const { return m_info.opacity; }

    // The GID at a tile coordinate without its flip flags; the flags go to `flags` when given.
    // 0 for an empty cell and for a coordinate outside the layer (which also logs a line).
    uint32_t getTileGIDAt(const Vec2& tileCoord, uint32_t* flags = nullptr) const;
    // Replaces one tile; `gid` may carry flip flags, 0 empties the cell. Outside: a log line.
    void setTileGID(uint32_t gid, const Vec2& tileCoord);
    void removeTileAt(const Vec2& tileCoord) { setTileGID(0, tileCoord); }
    // Bottom-left corner of the cell in the layer's node space.
    Vec2 getPositionAt(const Vec2& tileCoord) const;
    // Every raw GID (flags kept), row by row from the top.
    const std::vector<uint32_t>& getTiles() const { return m_info.tiles; }

    const ValueMap& getProperties() const { return m_info.properties; }
    // Null when there is no such property.
    Value getProperty(const std::string& name) const;

    // The set of the first tile the layer shows (null when it shows none).
    TMXTilesetInfo* getTileset() const;
    // The set a GID belongs to (null when none has it).
    TMXTilesetInfo* getTilesetForGID(uint32_t gid) const;

    // Tiles that are drawn, and the draw calls they take.
    size_t getDrawnTileCount() const;
    size_t getBatchCount() const;

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

  protected:
    void updateColor() override;

  private:
    struct Batch;
    bool toIndex(const Vec2& tileCoord, size_t& index) const;
    void rebuildQuads();
    void recolorQuads();
    Rgba8 colorFor(const TMXTilesetInfo* set) const;

    TMXLayerInfo m_info;
    RefVector<TMXTilesetInfo> m_tilesets; // by ascending firstGid
    Size m_mapTileSize;
    std::vector<std::unique_ptr<Batch>> m_batches;
    bool m_quadsDirty = true;
    bool m_colorDirty = false;
    bool m_worldValid = false;
    Mat4 m_lastTransform;
};

} // namespace eng
