// A TMX tile map (orthogonal) as a node: its tile layers are its children, in file order (the
// first layer at the back), each named after its layer and tagged with its index.
//
// The map's content size is columns * tile width by rows * tile height; its anchor is (0, 0).
// Creation reads the whole file at once (TMXMapReader.h says what is accepted); anything wrong
// gives null and one log line, and nothing half-built is kept.
#pragma once

#include "engine/base/Value.h"
#include "engine/scene/Node.h"
#include "engine/tilemap/TMXLayer.h"
#include "engine/tilemap/TMXTilesetInfo.h"
#include "engine/tilemap/TileFlags.h"

#include <cstdint>
#include <string>

namespace eng {

class TMXTiledMap : public Node {
  public:
    // From a file through FileUtils' search paths; image and tile-set names in it are relative
    // to the file's folder. Autoreleased, or null with a log line.
    static TMXTiledMap* create(const std::string& tmxFile);
    // From TMX text; relative names in it start at `resourcePath` (a folder, "" for the root).
    static TMXTiledMap* createWithXML(const std::string& tmxText, const std::string& resourcePath);

    TMXTiledMap() = default;
    ~TMXTiledMap() override = default;

    // Columns and rows.
    const Size& getMapSize() const { return m_mapSize; }
    // Pixels of one cell.
    const Size& getTileSize() const { return m_tileSize; }
    const std::string& getFileName() const { return m_fileName; }

    // The layer of that name (the first, when several share it); null when there is none.
    TMXLayer* getLayer(const std::string& layerName) const;
    size_t getLayerCount() const { return m_layers.size(); }
    TMXLayer* getLayerAt(size_t index) const { return m_layers.at(index); }

    const ValueMap& getProperties() const { return m_properties; }
    // Null when there is no such property.
    Value getProperty(const std::string& name) const;
    // The tile's properties as a map value; null when the tile has none (flags are ignored).
    Value getPropertiesForGID(uint32_t gid) const;

    const RefVector<TMXTilesetInfo>& getTilesets() const { return m_tilesets; }
    TMXTilesetInfo* getTilesetForGID(uint32_t gid) const;

  private:
    bool initWithInfo(TMXMapInfo& info, const std::string& name);

    Size m_mapSize;
    Size m_tileSize;
    std::string m_fileName;
    ValueMap m_properties;
    RefVector<TMXTilesetInfo> m_tilesets;
    RefVector<TMXLayer> m_layers;
};

} // namespace eng
