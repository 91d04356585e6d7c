/*
 * Turns TMX text into a node tree. Both factories have readTMXMap parse and check the whole
 * document into a TMXMapInfo before any node is created, then pass it to initWithInfo, which moves
 * the data out and adds one child per layer. The later lookups read what was stored then: layers
 * by name, map properties, and tile sets by GID.
 */
#include "engine/tilemap/TMXTiledMap.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/tilemap/TMXMapReader.h"

namespace eng {

TMXTiledMap* TMXTiledMap::create(const std::string& tmxFile) {
    std::string text;
    if (tmxFile.empty() || !FileUtils::getInstance()->readFile(tmxFile, text)) {
        logPrint(LogPriority::Warn, "engine", "TMX %s: file not found", tmxFile.c_str());
        return nullptr;
    }
    TMXMapInfo info;
    if (!readTMXMap(text, tmxFile, tmxFolderOf(tmxFile), info)) return nullptr;
    // init has to succeed before initWithInfo runs. `info` is captured by reference and emptied
    // there, so it serves for one map only.
    return createAutoreleased<TMXTiledMap>(
        [&](TMXTiledMap* map) { return map->init() && map->initWithInfo(info, tmxFile); });
}

TMXTiledMap* TMXTiledMap::createWithXML(const std::string& tmxText, const std::string& resourcePath) {
    std::string dir = resourcePath;
    // The reader joins names by plain concatenation, so the separator is added here; an empty path
    // stays empty.
    if (!dir.empty() && dir.back() != '/') dir += '/';
    TMXMapInfo info;
    if (!readTMXMap(tmxText, "(text)", dir, info)) return nullptr;
    return createAutoreleased<TMXTiledMap>(
        [&](TMXTiledMap* map) { return map->init() && map->initWithInfo(info, std::string()); });
}

bool TMXTiledMap::initWithInfo(TMXMapInfo& info, const std::string& name) {
    m_fileName = name;
    m_mapSize = Size(float(info.width), float(info.height));
    m_tileSize = info.tileSize;
    m_properties = std::move(info.properties);
    // Set before the loop, since each layer is created with this list.
    m_tilesets = info.tilesets;
    setContentSize(Size(m_mapSize.width * m_tileSize.width, m_mapSize.height * m_tileSize.height));
    setAnchorPoint(Vec2::ZERO);
    int index = 0;
    for (TMXLayerInfo& li : info.layers) {
        TMXLayer* layer = TMXLayer::create(std::move(li), m_tilesets, m_tileSize);
        if (!layer) return false;
        // Read back from the layer because `li` has been moved from.
        const std::string layerName = layer->getLayerName();
        // The index is also the z-order, which puts later layers in front.
        addChild(layer, index, layerName);
        layer->setTag(index);
        m_layers.pushBack(layer);
        ++index;
    }
    return true;
}

TMXLayer* TMXTiledMap::getLayer(const std::string& layerName) const {
    for (TMXLayer* l : m_layers)
        if (l->getLayerName() == layerName) return l;
    return nullptr;
}

Value TMXTiledMap::getProperty(const std::string& name) const {
    auto it = m_properties.find(name);
    return it == m_properties.end() ? Value() : it->second;
}

TMXTilesetInfo* TMXTiledMap::getTilesetForGID(uint32_t gid) const {
    // Relies on the ascending firstGid order that readTMXMap leaves.
    return TMXTilesetInfo::findForGID(m_tilesets, gid);
}

Value TMXTiledMap::getPropertiesForGID(uint32_t gid) const {
    const TMXTilesetInfo* set = getTilesetForGID(gid);
    const ValueMap* props = set ? set->getTileProperties(gid) : nullptr;
    return props ? Value(*props) : Value();
}

} // namespace eng
